/*
 * Sends chart history requests to the trading server and tracks whether one that expects an answer
 * is in flight. ChartCommand::queryChart() builds the request and returns it at once, while send()
 * runs on as a coroutine, awaits the client, clears m_busy and passes the answer to the handler.
 */
#include "business/chart/chart_command.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QPointer>

#include <exception>

namespace {

// The request runs on its own; whatever it throws goes to the log rather
// than being lost with the task.
QCoro::Task<> detached(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        Log::e(QStringLiteral("chart request failed: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        Log::e(QStringLiteral("chart request failed"));
    }
}

} // namespace

bool BusinessChartHistory::exists() const
{
    return m_business && m_business->api();
}

bool BusinessChartHistory::canExecuteCommands() const
{
    return m_business && m_business->canExecuteCommands();
}

// Any server version other than 0 counts; ChartCommand uses this only to choose the logged form of
// a request.
bool BusinessChartHistory::isMtServer() const
{
    return m_configs.serverVersion != 0;
}

QCoro::Task<BizApiRet3> BusinessChartHistory::queryChart(ChartRequest request, QString orgTag, bool loadMore)
{
    // Looked up for each request, so a client replaced in the manager is picked up. Without one
    // the caller gets a failed answer, not an exception.
    KorrinClientAPI *client = m_business ? m_business->api() : nullptr;
    if (!client) {
        co_return BizApiRet3{false, QStringLiteral("no trading-server client"), {}};
    }
    co_return co_await client->queryChart(std::move(request), std::move(orgTag), loadMore);
}

ChartCommand::ChartCommand(const BusinessManager *business, const AppConfigs &configs,
                           std::shared_ptr<ChartHistoryClient> client, QObject *parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : std::make_shared<BusinessChartHistory>(business, configs))
{}

bool ChartCommand::canExecuteCommands() const
{
    return client().canExecuteCommands() && !m_busy;
}

ChartRequest ChartCommand::queryChart(const QString &symbol, const QDateTime &endTime,
                                      const ChartConfig &config, const QString &origin, bool loadMore,
                                      AnswerHandler onValueCallBack)
{
    // The clock may stand still or step back: with a last id of 1000 and a clock at 1000 or 900,
    // the new id is 1001.
    const qint64 id = std::max(AppClock::current().currentMSecsSinceEpoch(), m_lastRequestId + 1);
    m_lastRequestId = id;
    const ChartRequest request(id, symbol, config.type, config.days, endTime.toUTC(), config.groupSize);
    // The request is returned unsent, though its id is used up.
    if (symbol.isEmpty()) {
        return request;
    }
    ChartHistoryClient &history = client();
    const bool withoutAnswer = !onValueCallBack;
    if (history.exists()) {
        if (onValueCallBack) {
            // Set before the coroutine starts, because it runs at once up to its first suspension;
            // an immediate answer would clear the flag too early if it were set afterwards.
            m_busy = true;
        }
        detached(send(request, origin + QStringLiteral(", ") + symbol, loadMore, std::move(onValueCallBack)));
    }
    const QByteArray text = history.isMtServer() ? request.toMTString(loadMore) : request.toString();
    Log::d(QStringLiteral("ChartHisReq.ChartRequest=") + QString::fromUtf8(text) +
           QStringLiteral("\nChartConfig.") + symbol + QStringLiteral("=") + config.toString() +
           QStringLiteral(",loadMore=") + (withoutAnswer ? QStringLiteral("true") : QStringLiteral("false")));
    return request;
}

QCoro::Task<> ChartCommand::send(ChartRequest request, QString orgTag, bool loadMore, AnswerHandler handler)
{
    // The command may be destroyed while the answer is awaited, so the members below are touched
    // only if it still exists.
    QPointer<ChartCommand> self(this);
    const BizApiRet3 answer = co_await client().queryChart(std::move(request), std::move(orgTag), loadMore);
    if (!self || !handler) {
        co_return;
    }
    // Cleared before the handler runs, so the handler can already send the next full request.
    m_busy = false;
    handler(answer);
}
