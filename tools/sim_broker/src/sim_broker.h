#pragma once

#include "sim_back_office.h"
#include "sim_closed_tickets.h"
#include "sim_faults.h"
#include "sim_http_server.h"
#include "sim_quote_feed.h"
#include "sim_scenario.h"
#include "sim_symbol_lists.h"
#include "sim_trading_engine.h"
#include "sim_trading_server.h"
#include "sim_user_records.h"

#include <QObject>

#include <memory>
#include <vector>

// The simulated broker: one TLS port with the back office under "/BOAPI"
// and the web-trader endpoint under "/WEBTRADER" ("/rest" and "/ws"),
// speaking the own server's dialect or the MT gateway's per account.
//
// Tests start it in-process on an ephemeral port:
//     SimBroker sim;                       // the shipped demo scenario
//     sim.setQuoteInterval(0);             // quotes only when asked
//     QVERIFY(sim.start(ca.serverCertificate(), ca.serverKey()));
//     ... sim.tradingAddress() == "localhost:<port>/WEBTRADER"
//     sim.pushQuoteNow("EUR/USD");
class SimBroker : public QObject
{
    Q_OBJECT
public:
    explicit SimBroker(SimScenario scenario = SimScenario::demo(), QObject *parent = nullptr);
    ~SimBroker() override;

    // Listens on `port` (0: an ephemeral one) of `address`; false when it cannot.
    bool start(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0,
               const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const { return m_port; }
    // "localhost:<port>": the host a client signs in to.
    QString host() const;
    // "localhost:<port>/WEBTRADER": the trading-server address built from it.
    QString tradingAddress() const { return host() + QStringLiteral("/WEBTRADER"); }

    // Another access server of the broker, after start(): a port of its own
    // with the web-trader endpoint and the back office of this broker, listed
    // in "AccessServerList" under `name`. Answers its host ("localhost:<port>"),
    // "" when it cannot listen. Its echoes are steered through tradingServer()
    // (setEchoDelay, setEchoRefused).
    QString addAccessHost(const QString &name);

    // Accounts and symbols may be changed at any time; symbols added after
    // start() join the feed with addSymbol().
    SimScenario &scenario() { return m_scenario; }
    void addAccount(const SimAccount &account) { m_scenario.addAccount(account); }
    void addSymbol(const SimSymbol &symbol);
    SimFaults &faults() { return m_faults; }
    SimTradingEngine &engine() { return m_engine; }
    SimTradingServer &tradingServer() { return *m_trading; }
    SimBackOffice &backOffice() { return *m_backOffice; }
    SimSymbolLists &symbolLists() { return *m_symbolLists; }
    SimClosedTickets &closedTickets() { return *m_closedTickets; }
    SimUserRecords &userRecords() { return *m_userRecords; }
    SimQuoteFeed &feed() { return m_feed; }
    // What clients may send: for connections accepted from now on, on every port.
    void setHttpLimits(const SimHttpLimits &limits);

    // Quotes: the timer steps every symbol each interval (0 stops it). Also
    // before start(), which would otherwise start the scenario's interval.
    void setQuoteInterval(int milliseconds)
    {
        m_scenario.quoteIntervalMs = milliseconds;
        m_feed.setInterval(milliseconds);
    }
    // Steps one symbol (all symbols when empty) and pushes at once.
    void pushQuoteNow(const QString &sym = {});
    // Puts a symbol at a price and pushes it, the quote and, to the sessions
    // that follow its depth, the book (working orders may fill).
    void setPrice(const QString &sym, double bid, double ask);
    void pushDepthNow(const QString &sym);

    // Money movements and server events.
    void deposit(const QString &login, double amount);
    void withdraw(const QString &login, double amount);
    void payDividend(const QString &login, const QString &sym, double amount);
    void setServerStatus(const QString &quote, const QString &trade);
    void pushNews(const QString &id, const QString &headline, const QString &body);
    void pushCalendar(const QJsonObject &event);
    // Pushes "Logout" and ends the account's sessions.
    void forceLogout(const QString &login);
    // Makes the account's session tokens invalid (the next request answers the token error).
    void expireSessions(const QString &login = {});

    // Socket-level faults on the account's WebSockets (all when empty).
    void closeWebSockets(const QString &login = {});
    void sendMalformedFrame(const QString &login = {});
    // A gzip binary frame that inflates to `inflatedBytes` (a decompression bomb).
    void sendHugeGzip(qsizetype inflatedBytes, const QString &login = {});
    void sendRawText(const QString &text, const QString &login = {});
    void sendRawBinary(const QByteArray &data, const QString &login = {});

    // Acknowledgement bookkeeping summed over the account's WebSockets.
    SimWsConnection::Counters counters(const QString &login = {}) const;
    int webSocketCount(const QString &login = {}) const;

Q_SIGNALS:
    // One line per request, connection and push-worthy event.
    void logged(const QString &line);
    // A trading-server request handled (answered and its pushes written, or
    // left pending): its body and when the handling began and ended, in
    // nanoseconds of std::chrono::steady_clock. Benchmarks tell the broker's
    // own time apart with it.
    void restHandled(const QByteArray &body, qint64 startNs, qint64 endNs);

private:
    void log(const QString &line);
    void tick();
    void serveWebTrader(SimHttpServer &http);

    SimScenario m_scenario;
    SimFaults m_faults;
    SimQuoteFeed m_feed;
    SimTradingEngine m_engine;
    SimHttpServer m_http;
    std::unique_ptr<SimTradingServer> m_trading;
    std::unique_ptr<SimBackOffice> m_backOffice;
    std::unique_ptr<SimSymbolLists> m_symbolLists;
    std::unique_ptr<SimClosedTickets> m_closedTickets;
    std::unique_ptr<SimUserRecords> m_userRecords;
    quint16 m_port = 0;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHostAddress m_address;
    std::vector<std::unique_ptr<SimHttpServer>> m_accessHosts;
};
