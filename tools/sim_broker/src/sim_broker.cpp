/*
 * Ties the parts of the simulated broker together and turns a test's calls into what clients
 * receive. Requests and WebSockets reach one or more HTTP servers, which hand them to one shared
 * trading server and one shared back office. The feed's ticked signal drives tick(), which moves
 * the prices and has the trading server publish them. Scenario, faults, feed and engine are
 * declared ahead of the objects they are handed to, so they are built before them and destroyed
 * after them.
 */
#include "sim_broker.h"

#include "sim_gzip.h"
#include "sim_json.h"

#include <QLoggingCategory>

#include <chrono>

// Info lines are off at this default level, so the log stays quiet until a logging rule enables
// zendra.sim; listeners of logged() get the lines either way.
Q_LOGGING_CATEGORY(lcSimBroker, "zendra.sim", QtWarningMsg)

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Members are initialised in the order the header declares them, so m_scenario is ready when the
// feed and the engine take it. The argument has been moved from by then: read m_scenario instead.
SimBroker::SimBroker(SimScenario scenario, QObject *parent)
    : QObject(parent)
    , m_scenario(std::move(scenario))
    , m_feed(m_scenario.seed)
    , m_engine(m_scenario, m_feed)
{
    m_feed.setSymbols(m_scenario.symbols);
    const auto logger = [this](const QString &line) {
        log(line);
    };
    // The back office must exist before the symbol lists, closed tickets and user records, which
    // take it in their constructors, and serveWebTrader() below needs the trading server too.
    m_trading = std::make_unique<SimTradingServer>(m_scenario, m_feed, m_engine, m_faults, logger, this);
    m_backOffice = std::make_unique<SimBackOffice>(m_scenario, m_faults, logger, this);
    m_symbolLists = std::make_unique<SimSymbolLists>(m_scenario, *m_backOffice);
    m_closedTickets = std::make_unique<SimClosedTickets>(*m_backOffice);
    // The report lists every part of a trade the engine closed, newest first.
    m_closedTickets->setTradeSource([this](const QString &login) {
        QJsonArray records;
        const QList<SimDeal> deals = m_engine.deals(login);
        for (auto it = deals.crbegin(); it != deals.crend(); ++it) {
            if (it->entry != 1 || it->sym.isEmpty()) {
                continue;
            }
            // The position number becomes the ticket and the deal number the order id, so a
            // position closed in two parts gives two records with the same ticket and different
            // order ids. The side comes from the closing deal's cmd: 1 is reported as a buy,
            // anything else as a sell.
            records.append(SimClosedTickets::tradeRecord({.login = login,
                                                          .ticket = QString::number(it->position),
                                                          .clOrdId = QString::number(it->deal),
                                                          .symbol = it->sym,
                                                          .buy = it->cmd == 1,
                                                          .quantity = it->qty,
                                                          .openPrice = it->openPrice,
                                                          .closePrice = it->price,
                                                          .profit = it->profit,
                                                          .opened = it->openTime,
                                                          .closed = it->time}));
        }
        return records;
    });
    m_userRecords = std::make_unique<SimUserRecords>(m_scenario, *m_backOffice);

    serveWebTrader(m_http);
    connect(&m_feed, &SimQuoteFeed::ticked, this, &SimBroker::tick);
}

void SimBroker::setHttpLimits(const SimHttpLimits &limits)
{
    m_http.setLimits(limits);
    for (const std::unique_ptr<SimHttpServer> &host : m_accessHosts) {
        host->setLimits(limits);
    }
}

// Runs for the main port and again for each access host; the handlers lead to the same trading
// server and back office, so a further port is only another way in. A lambda below keeps a
// reference to http, which is why access hosts are held by pointer: their address stays the same
// when the vector grows.
void SimBroker::serveWebTrader(SimHttpServer &http)
{
    http.setWebSocketPath(QStringLiteral("/WEBTRADER/ws"));
    http.setGzipAnswersFrom(m_scenario.gzipThreshold);
    http.addRoute(QStringLiteral("POST"), QStringLiteral("/WEBTRADER/rest"),
                  [this](const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange) {
                      const qint64 start = steadyNs();
                      m_trading->handleRest(request, exchange);
                      // Emitted once handleRest() returns; a request left pending is therefore
                      // timed up to that return, not to its later answer.
                      Q_EMIT restHandled(request.body, start, steadyNs());
                  });
    m_backOffice->install(http);
    m_symbolLists->installIcons(http);
    connect(&http, &SimHttpServer::webSocketConnected, this,
            [this, &http](QWebSocket *socket) { m_trading->addWebSocket(socket, http.limits()); });
    connect(&http, &SimHttpServer::logLine, this, &SimBroker::log);
}

QString SimBroker::addAccessHost(const QString &name)
{
    if (m_port == 0) {
        return {};
    }
    auto http = std::make_unique<SimHttpServer>();
    http->setLimits(m_http.limits());
    serveWebTrader(*http);
    // Port 0 asks the system for a free port, so the host is known only after listening and is
    // listed only then. A server that fails is destroyed on return.
    const quint16 port = http->listen(m_address, 0, m_certificate, m_key);
    if (port == 0) {
        log(QStringLiteral("cannot listen for access server %1").arg(name));
        return {};
    }
    const QString host = QStringLiteral("localhost:%1").arg(port);
    m_accessHosts.push_back(std::move(http));
    m_trading->addAccessServer(host, name);
    log(QStringLiteral("access server %1 listening on https://%2").arg(name, host));
    return host;
}

SimBroker::~SimBroker() = default;

bool SimBroker::start(const QSslCertificate &certificate, const QSslKey &key, quint16 port,
                      const QHostAddress &address)
{
    // Holds the port really opened, which differs from the argument when that is 0; a result of 0
    // means failure, and the feed's interval is then left alone.
    m_port = m_http.listen(address, port, certificate, key);
    m_certificate = certificate;
    m_key = key;
    m_address = address;
    if (m_port == 0) {
        log(QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port));
        return false;
    }
    m_feed.setInterval(m_scenario.quoteIntervalMs);
    log(QStringLiteral("listening on https://%1 (%2 accounts, %3 symbols, quotes every %4 ms)")
            .arg(host())
            .arg(m_scenario.accounts.size())
            .arg(m_scenario.symbols.size())
            .arg(m_scenario.quoteIntervalMs));
    return true;
}

QString SimBroker::host() const
{
    // The name is localhost whatever address start() was given, and before a successful start the
    // port reads 0.
    return QStringLiteral("localhost:%1").arg(m_port);
}

// Both have to be told: tick() takes its names from the scenario, and the feed is then asked to
// step them.
void SimBroker::addSymbol(const SimSymbol &symbol)
{
    m_scenario.addSymbol(symbol);
    m_feed.addSymbol(symbol);
}

void SimBroker::log(const QString &line)
{
    qCInfo(lcSimBroker).noquote() << line;
    Q_EMIT logged(line);
}

void SimBroker::tick()
{
    QStringList names;
    for (const SimSymbol &s : std::as_const(m_scenario.symbols)) {
        m_feed.step(s.name);
        names.append(s.name);
    }
    m_trading->publishQuotes(names);
    m_trading->publishDepth(names);
}

void SimBroker::pushQuoteNow(const QString &sym)
{
    // The empty case goes through tick() and so pushes depth as well; a named symbol pushes its
    // quote alone.
    if (sym.isEmpty()) {
        tick();
        return;
    }
    m_feed.step(sym);
    m_trading->publishQuotes({sym});
}

void SimBroker::setPrice(const QString &sym, double bid, double ask)
{
    m_feed.setPrice(sym, bid, ask);
    m_trading->publishQuotes({sym});
    // The book moves with the price: sessions that follow its depth see it at once.
    m_trading->publishDepth({sym});
}

void SimBroker::pushDepthNow(const QString &sym)
{
    m_trading->publishDepth({sym});
}

void SimBroker::deposit(const QString &login, double amount)
{
    // The method sets the sign, not the caller: deposit(-50) credits 50 and withdraw(50) books
    // -50. payDividend() passes its amount on unchanged, so a negative one stays negative.
    m_trading->publishEvents({m_engine.moneyMovement(login, QStringLiteral("Deposit"), qAbs(amount))});
}

void SimBroker::withdraw(const QString &login, double amount)
{
    m_trading->publishEvents({m_engine.moneyMovement(login, QStringLiteral("Withdrawal"), -qAbs(amount))});
}

void SimBroker::payDividend(const QString &login, const QString &sym, double amount)
{
    m_trading->publishEvents({m_engine.moneyMovement(login, QStringLiteral("Dividend"), amount, sym)});
}

void SimBroker::setServerStatus(const QString &quote, const QString &trade)
{
    const QJsonObject message{
        {QStringLiteral("MT"), QStringLiteral("ServerStatus")},
        {QStringLiteral("ServerStatus"),
         QJsonObject{{QStringLiteral("Quote"), quote}, {QStringLiteral("Trade"), trade}}}};
    // Status goes out without a look at the session's flags; news and calendar want the matching
    // flag and a valid session.
    for (const SimSession &s : m_trading->sessions()) {
        m_trading->pushToSession(s, message);
    }
}

void SimBroker::pushNews(const QString &id, const QString &headline, const QString &body)
{
    const QJsonObject message{
        {QStringLiteral("MT"), QStringLiteral("News")},
        {QStringLiteral("Id"), id},
        {QStringLiteral("HdLn"), headline},
        {QStringLiteral("DateTime"), SimJson::fixTime(QDateTime::currentDateTimeUtc(), false)},
        {QStringLiteral("Body"), body}};
    for (const SimSession &s : m_trading->sessions()) {
        if (s.news && s.valid) {
            m_trading->pushToSession(s, message);
        }
    }
}

void SimBroker::pushCalendar(const QJsonObject &event)
{
    const QJsonObject message{{QStringLiteral("MT"), QStringLiteral("Calendar")},
                              {QStringLiteral("Calendar"), QJsonArray{event}}};
    for (const SimSession &s : m_trading->sessions()) {
        if (s.calendar && s.valid) {
            m_trading->pushToSession(s, message);
        }
    }
}

void SimBroker::forceLogout(const QString &login)
{
    // The push comes before the sessions are invalidated, so a client hears of the log-out ahead
    // of a token error. expireSessions() leaves the push out.
    for (const SimSession &s : m_trading->sessions()) {
        if (s.login == login) {
            m_trading->pushToSession(s, QJsonObject{{QStringLiteral("MT"), QStringLiteral("Logout")}});
        }
    }
    m_trading->invalidateSessions(login);
    log(QStringLiteral("forced log-out of %1").arg(login));
}

void SimBroker::expireSessions(const QString &login)
{
    m_trading->invalidateSessions(login);
    log(QStringLiteral("sessions expired for %1").arg(login.isEmpty() ? QStringLiteral("everyone") : login));
}

void SimBroker::closeWebSockets(const QString &login)
{
    for (SimWsConnection *c : m_trading->connections(login)) {
        log(QStringLiteral("fault: closing WS #%1").arg(c->id()));
        c->close();
    }
}

void SimBroker::sendMalformedFrame(const QString &login)
{
    // The text stops right after a key's colon with two objects still open, so a JSON parser runs
    // out of input.
    sendRawText(QStringLiteral("{\"MT\":\"Q\",\"Q\":{\"s\":"), login);
}

void SimBroker::sendHugeGzip(qsizetype inflatedBytes, const QString &login)
{
    // Spaces compress about a thousandfold, so the frame itself stays small.
    QByteArray payload = "{\"MT\":\"News\",\"Body\":\"";
    // A size of 32 or less gives no padding, and the frame is then a short but complete News
    // message.
    payload.append(QByteArray(qMax<qsizetype>(0, inflatedBytes - 32), ' '));
    payload.append("\"}");
    sendRawBinary(SimGzip::compress(payload), login);
}

void SimBroker::sendRawText(const QString &text, const QString &login)
{
    for (SimWsConnection *c : m_trading->connections(login)) {
        log(QStringLiteral("fault: raw text frame to WS #%1").arg(c->id()));
        c->sendText(text);
    }
}

void SimBroker::sendRawBinary(const QByteArray &data, const QString &login)
{
    for (SimWsConnection *c : m_trading->connections(login)) {
        log(QStringLiteral("fault: raw binary frame (%1 bytes) to WS #%2").arg(data.size()).arg(c->id()));
        c->sendBinary(data);
    }
}

SimWsConnection::Counters SimBroker::counters(const QString &login) const
{
    SimWsConnection::Counters sum;
    // Only connections that connections() still returns add to the sum.
    for (SimWsConnection *c : m_trading->connections(login)) {
        const SimWsConnection::Counters n = c->counters();
        sum.framesSent += n.framesSent;
        sum.acksExpected += n.acksExpected;
        sum.acksReceived += n.acksReceived;
        sum.pingsReceived += n.pingsReceived;
        sum.framesReceived += n.framesReceived;
    }
    return sum;
}

int SimBroker::webSocketCount(const QString &login) const
{
    return int(m_trading->connections(login).size());
}
