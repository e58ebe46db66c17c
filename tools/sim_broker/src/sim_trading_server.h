#pragma once

#include "sim_faults.h"
#include "sim_http_server.h"
#include "sim_mt_dialect.h"
#include "sim_native_dialect.h"
#include "sim_trading_engine.h"
#include "sim_ws_connection.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

// The trading-server session that a REST login opens.
struct SimSession
{
    QString token;
    QString login;
    bool lessAck = false;
    bool valid = true;
    QSet<QString> level1;
    QSet<QString> level2;
    bool news = false;
    bool calendar = false;
    // The pricing domain the session's quotes come from ("SubscribeToDomain");
    // 0 until the session subscribes one: the account's own domain then.
    int domain = 0;
};

// The web-trader endpoint: REST requests routed by their "MT" type, the
// WebSocket sessions with login, heartbeat and acknowledgements, and every
// push (quotes, depth, execution bundles, account data) in the dialect of
// the account it concerns.
class SimTradingServer : public QObject
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    // What a REST route gets: the request, its session and how to answer.
    struct Request
    {
        QJsonObject message;
        QString type;
        SimSession *session = nullptr;
        const SimAccount *account = nullptr;
        const SimDialect *dialect = nullptr;
        bool isSigned = false;
        QString host;
        std::shared_ptr<SimHttpExchange> exchange;
    };
    using Route = std::function<void(SimTradingServer &server, Request &request)>;

    SimTradingServer(SimScenario &scenario, SimQuoteFeed &feed, SimTradingEngine &engine, SimFaults &faults,
                     Log log, QObject *parent = nullptr);

    // Adds or replaces the handler of one "MT" type (later issues extend the server here).
    void addRoute(const QString &type, Route route) { m_routes.insert(type, std::move(route)); }
    // What "TransferCert" left for a login ({"transfer_pwd", "cert_b64"}),
    // handed back by "ImportCert" to whoever sends the same "transfer_pwd".
    QJsonObject transferredCertificate(const QString &login) const { return m_transferredCerts.value(login); }
    void setTransferredCertificate(const QString &login, const QJsonObject &stored)
    {
        m_transferredCerts.insert(login, stored);
    }

    // Further access servers, listed by "AccessServerList" after the host asked.
    void addAccessServer(const QString &ip, const QString &name);
    // "Echo" answers of one host (as its Host header names it, "localhost:<port>")
    // come `milliseconds` late, or never when refused (the connection drops).
    void setEchoDelay(const QString &host, int milliseconds);
    void setEchoRefused(const QString &host, bool refused);
    // What holds a late echo back: a QTimer unless a test puts its own clock here.
    using Scheduler = std::function<void(const QString &host, int milliseconds, QObject *context,
                                         std::function<void()> run)>;
    void setEchoScheduler(Scheduler scheduler) { m_echoScheduler = std::move(scheduler); }
    // Echo requests received per host (lower case) since start.
    int echoCount(const QString &host) const { return m_echoCounts.value(host.toLower()); }

    // Sees the body of every REST request exactly as it arrived (tests compare request texts).
    using RequestTap = std::function<void(const QByteArray &body)>;
    void setRequestTap(RequestTap tap) { m_requestTap = std::move(tap); }

    void handleRest(const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange);
    void addWebSocket(QWebSocket *socket, const SimHttpLimits &limits = {});

    // Answers of the REST post.
    void ok(Request &request, const QJsonObject &extra = {});
    void fail(Request &request, SimError error, const QString &detail = {});

    // Pushes: to every WebSocket whose session sees `login` (its own or a linked account).
    void pushTo(const QString &login, const QJsonObject &message);
    void pushToSession(const SimSession &session, const QJsonObject &message, bool expectsAck = true);
    void publishEvents(const QList<SimEvent> &events, const QJsonObject &requestInfo = {});
    // New quotes of these symbols: fills what they trigger, then pushes them to subscribers.
    void publishQuotes(const QStringList &symbols);
    void publishDepth(const QStringList &symbols);
    // The snapshot of new subscriptions (quote_type 1: quotes, 2: depth) for
    // the session of `token`, from `names[from]` on, kSnapshotSlice names a
    // turn: a subscription of thousands of names does not hold its first
    // prices back until the last one is written.
    static constexpr qsizetype kSnapshotSlice = 200;
    void sendSnapshots(const QString &token, const SimDialect &dialect, int quoteType,
                       const QStringList &names, qsizetype from);
    // The quote of a symbol as a session sees it: a domain above the account's
    // own prices with one pip more on each side per domain step.
    SimQuote sessionQuote(const SimSession &session, const QString &sym) const;

    const SimDialect &dialectFor(const SimAccount &account) const;
    QList<SimWsConnection *> connections(const QString &login = {}) const;
    QList<SimSession> sessions() const;
    void invalidateSessions(const QString &login);

private:
    void process(Request request);
    void login(Request &request, const QString &wrapperPassword);
    void onWsText(SimWsConnection *connection, const QString &text);
    bool sees(const SimSession &session, const QString &login) const;
    bool mayAct(const Request &request, const QString &login) const;
    QJsonObject wlInfo(const SimAccount &account) const;
    QJsonArray accessServers(const QString &host) const;
    void installRoutes();
    void sendChart(Request &request, const QJsonObject &chart);
    void sendTradeHistory(Request &request, const QJsonObject &query);
    void answerEcho(Request &request);
    QJsonArray events(const QString &login) const;

    SimScenario &m_scenario;
    SimQuoteFeed &m_feed;
    SimTradingEngine &m_engine;
    SimFaults &m_faults;
    Log m_log;
    SimNativeDialect m_native;
    SimMtDialect m_mt4{4};
    SimMtDialect m_mt5{5};
    QHash<QString, Route> m_routes;
    QHash<QString, QJsonObject> m_transferredCerts;
    QHash<QString, SimSession> m_sessions;
    QList<SimWsConnection *> m_connections;
    int m_nextConnectionId = 1;
    qint64 m_nextRequestId = 1;
    struct EchoBehaviour
    {
        int delayMs = 0;
        bool refused = false;
    };
    QList<QPair<QString, QString>> m_accessServers; // ip, name
    QHash<QString, EchoBehaviour> m_echoBehaviour;  // by lower-case host
    QHash<QString, int> m_echoCounts;
    Scheduler m_echoScheduler;
    RequestTap m_requestTap;
};
