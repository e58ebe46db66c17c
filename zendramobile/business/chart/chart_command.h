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

class AppConfigs;
class BusinessManager;

// The trading-server side of chart history: whether a client is there to
// ask, whether it can take commands, and the history request itself, whose
// bars arrive afterwards as ChartData on the session's trading-server bus.
// The program asks the client its business manager holds
// (BusinessChartHistory); tests hand a fake to the chart model or command
// they make.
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
};

// The history of the trading-server client a business manager holds now;
// without a manager (or a client) there is none to ask.
class BusinessChartHistory final : public ChartHistoryClient
{
public:
    // The configuration tells the server's kind; it outlives the history.
    BusinessChartHistory(const BusinessManager *business, const AppConfigs &configs)
        : m_business(business)
        , m_configs(configs)
    {}

    bool exists() const override;
    bool canExecuteCommands() const override;
    bool isMtServer() const override;
    QCoro::Task<BizApiRet3> queryChart(ChartRequest request, QString orgTag, bool loadMore) override;

private:
    const BusinessManager *m_business;
    const AppConfigs &m_configs;
};

// Sends a chart's history requests and remembers whether a full request,
// one that expects an answer, is in flight.
class ChartCommand : public QObject
{
    Q_OBJECT
public:
    using AnswerHandler = std::function<void(const BizApiRet3 &)>;

    // The manager (the session's, may be null) holds the client the requests
    // go to; it outlives the command, as does the run's configuration. A
    // `client` handed in (tests) is asked instead of the manager's.
    ChartCommand(const BusinessManager *business, const AppConfigs &configs,
                 std::shared_ptr<ChartHistoryClient> client = nullptr, QObject *parent = nullptr);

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
    ChartHistoryClient &client() const { return *m_client; }

    // The client handed in, else the manager's.
    std::shared_ptr<ChartHistoryClient> m_client;
    bool m_busy = false;
    qint64 m_lastRequestId = 0;
};
