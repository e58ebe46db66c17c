#pragma once

#include "business/chart/chart_config.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/chart_data.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The trading-server side of chart history: whether a client is there to
// ask, whether it can take commands, and the history request itself, whose
// bars arrive afterwards as ChartData on the business event bus. The program
// asks the held client (BusinessManager); tests install a fake.
class ChartHistoryClient
{
public:
    virtual ~ChartHistoryClient() = default;

    // A trading-server client exists.
    virtual bool exists() const = 0;
    // The client is logged in and the network is up.
    virtual bool canExecuteCommands() const = 0;
    // The client speaks to an MT gateway (the request's log form differs).
    virtual bool isMtServer() const = 0;
    // loadMore: a request for earlier history (the MT form then carries its position).
    virtual QCoro::Task<BizApiRet3> queryChart(ChartRequest request, QString orgTag, bool loadMore) = 0;

    // The installed client; the held trading-server client's when none was installed.
    static ChartHistoryClient &current();
    // Tests: nullptr goes back to the held trading-server client.
    static void install(std::shared_ptr<ChartHistoryClient> client);
};

// Sends a chart's history requests and remembers whether a full request,
// one that expects an answer, is in flight.
class ChartCommand : public QObject
{
    Q_OBJECT
public:
    using AnswerHandler = std::function<void(const BizApiRet3 &)>;

    explicit ChartCommand(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    // The connection can take commands and no full request is in flight.
    bool canExecuteCommands() const;

    // Builds one request for the symbol with the configuration's type, days and
    // group size, and sends it unless the symbol is empty or no client exists.
    // With a handler the command is busy until the answer arrives. Answers the
    // request; its id is the send time in ms, kept above every earlier id of
    // this command so that two requests never share one.
    ChartRequest queryChart(const QString &symbol, const QDateTime &endTime, const ChartConfig &config,
                            const QString &origin, bool loadMore, AnswerHandler onValueCallBack = {});

private:
    QCoro::Task<> send(ChartRequest request, QString orgTag, bool loadMore, AnswerHandler handler);

    bool m_busy = false;
    qint64 m_lastRequestId = 0;
};
