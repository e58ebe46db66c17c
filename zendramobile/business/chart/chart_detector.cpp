/*
 * Keeps a few clock times and flags and derives from them whether a chart's history is still
 * current. A due reload after a reconnect is decided first, and only then the overdue answer to an
 * earlier request. Both paths store the request time, which starts a new wait.
 */
#include "business/chart/chart_detector.h"

#include "business/chart/chart_config.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"

#include <QDateTime>

qint64 ChartDetector::secondsDifferenceBid() const
{
    if (!lastPushTime || !dataLoadedTime) {
        return 0;
    }
    return (*lastPushTime - *dataLoadedTime) / 1000;
}

void ChartDetector::reset()
{
    lastPushTime.reset();
    dataLoadedTime.reset();
    newestBarTime.reset();
    historySetTime.reset();
    reconnected = false;
}

void ChartDetector::onReloadChartBarsSuccessfully()
{
    answered = true;
    watchedInterval.reset();
    watchdogTime.reset();
}

void ChartDetector::clear()
{
    reset();
    onReloadChartBarsSuccessfully();
}

bool ChartDetector::localBuildDetection(const ChartConfig &config)
{
    const qint64 now = AppClock::current().currentMSecsSinceEpoch();
    if (reconnected) {
        const qint64 length = config.intervalToMilliseconds();
        // At 60-minute bars and longer, the age of the newest bar counts too: on a daily chart
        // whose history was set two hours ago, a newest bar five hours old already makes the
        // reload due.
        const bool due = !historySetTime || now - *historySetTime > length ||
                         (length >= ChartConfig::intervalToMilliseconds(QStringLiteral("60")) &&
                          newestBarTime && now - *newestBarTime > kStaleNewestBarMs);
        if (due) {
            watchdogTime = now;
            watchedInterval = config.interval;
            answered = false;
            Log::d(QStringLiteral("============") + toString() + QStringLiteral(" reconnectWs@") +
                   QDateTime::fromMSecsSinceEpoch(now).toString(Qt::ISODateWithMs) +
                   QStringLiteral(", interval=") + config.interval + QStringLiteral("."));
            return false;
        }
    }
    if (answered) {
        return true;
    }
    if (config.interval != watchedInterval || !watchdogTime) {
        return true;
    }
    // The division drops the fraction, so 30,999 ms still counts as 30 and waits; 31,000 ms asks
    // again.
    if ((now - *watchdogTime) / 1000 <= kAnswerWaitSeconds) {
        return true;
    }
    Log::d(QStringLiteral("============WARNING! In localBuildDetection, NO response was received from "
                          "ChartHisReq within 30 seconds."));
    watchdogTime = now;
    return false;
}
