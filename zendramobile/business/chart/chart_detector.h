#pragma once

#include <QString>

#include <optional>

struct ChartConfig;

// The watchdog of one chart page: the times that show whether the page is
// current, and the decision, on every quote, whether the history must be
// fetched and sent again. Times are milliseconds since the epoch on the
// application clock.
//
// After the trading connection reconnected, an old history is reloaded. A
// reload the watchdog asked for waits for the page's confirmation; without
// one within 30 seconds it warns and asks again, until the page confirms it
// or the interval changes.
class ChartDetector
{
public:
    static constexpr qint64 kAnswerWaitSeconds = 30;
    static constexpr qint64 kStaleNewestBarMs = 14'400'000; // 4 hours
    static constexpr qint64 kStalePageSeconds = 60;

    // Local time of the last "pushChartData".
    std::optional<qint64> lastPushTime;
    // Local time of the last "CHART_DATA_LOADED".
    std::optional<qint64> dataLoadedTime;
    // UTC time of the newest bar once a full history was assembled.
    std::optional<qint64> newestBarTime;
    // Local time at which that history was assembled.
    std::optional<qint64> historySetTime;
    // The connection reconnected and no history request has succeeded since.
    bool reconnected = false;
    // False while a reload the watchdog asked for waits for the page's confirmation.
    bool answered = true;
    // The interval when the watchdog asked for that reload.
    std::optional<QString> watchedInterval;
    // Local time of the watchdog's last reload request or warning.
    std::optional<qint64> watchdogTime;

    // Whole seconds from the data-loaded time to the last push; 0 when either is empty.
    qint64 secondsDifferenceBid() const;
    // Quotes were pushed more than a minute after the page last reported loaded data.
    bool reloadChartView() const { return secondsDifferenceBid() > kStalePageSeconds; }

    // The four times go, and the reconnected flag.
    void reset();
    // The page confirmed the reloaded history.
    void onReloadChartBarsSuccessfully();
    void clear();

    // True: the page is current. False: reload the history.
    bool localBuildDetection(const ChartConfig &config);

    QString toString() const { return QStringLiteral("ChartDetector"); }
};
