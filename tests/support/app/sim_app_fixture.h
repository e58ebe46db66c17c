#pragma once

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/quote_hub.h"
#include "sim_broker.h"
#include "support/session_store_fixture.h"
#include "support/test_http.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class BusinessManager;
class PlaceOrdersMsgManagerInterface;
class TradeMessageManagerInterface;
class ZendraAMS;
class ZendraClientBiz;

// The application against the simulated broker, for one test function:
// made in init(), dropped in cleanup().
//
//     m_app = std::make_unique<SimAppFixture>(m_configs);
//     m_app->sim().addAccount(viewOnly);          // before start()
//     QVERIFY(m_app->start());                    // broker up, the session points at it
//     QVERIFY(m_app->signIn(QStringLiteral("10001")));
//     ... m_app->ams()->placeMarketOrder(...) ...
//     m_app.reset();                              // the whole application state reset
//
// The preferences store and Session live in a temporary tree under a test
// master key. The broker pushes quotes at once (no interval) and trusts the
// test CA. When the test function failed, the broker's log is printed.
class SimAppFixture : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPassword = QStringLiteral("SimDemo#1");

    // The client's quotes go to a hub of the fixture's own, or to `quotes`
    // (a test's session context's), which outlives the fixture. The business
    // manager runs commands while the fixture's own connection status, or
    // `connection` (the same context's), shows it connected. The time zone
    // of the fixture's own application information, or of `app` (the same
    // context's), follows the signed-in client's server. The client reads the
    // test's configuration `configs`, which outlives the fixture; while the
    // fixture lives, the stored sign-in reads its server version.
    explicit SimAppFixture(AppConfigs &configs);
    SimAppFixture(QuoteHub &quotes, AppConfigs &configs);
    SimAppFixture(QuoteHub &quotes, EventBus &events, ConnectedStatusCode &connection, AppUtils &app,
                  AppConfigs &configs);
    ~SimAppFixture() override;

    QuoteHub &quotes() const { return m_quotes; }
    // Where the client's other events are fired: the fixture's own bus, or
    // the test's session context's.
    EventBus &events() const { return m_events; }
    ConnectedStatusCode &connection() const { return m_connection; }
    AppUtils &appUtils() const { return m_appUtils; }
    AppConfigs &configs() const { return m_configs; }

    // The preferences store and signed-in state of the fixture's own tree,
    // for this test function only.
    SpUtils &store() const { return m_store->store(); }
    Session &session() const { return m_store->session(); }
    UserInfo &user() const { return session().userInfo(); }

    SimBroker &sim() { return *m_sim; }
    // Starts the broker and points Session's address and user at it.
    bool start();
    // The trading-server client for the account and server version (0: own
    // server, 5: MT5 gateway), then both login steps as the sign-in runs them,
    // waited until the login's start sequence is done.
    bool signIn(const QString &account, int serverVersion = 0)
    {
        return setupClient(account, serverVersion) && login(account);
    }
    // The two halves, for tests that make views between them.
    bool setupClient(const QString &account, int serverVersion = 0);
    bool login(const QString &account);

    // The books' trade messages and the order-entry messages the client's
    // message handlers hand their work to, as start-up's find them in the
    // session context (none until set: skipped, or only logged). Read at
    // every message; dropped with the client when the fixture goes.
    void setTradeMessages(std::shared_ptr<TradeMessageManagerInterface> messages);
    void setOrderMessages(std::shared_ptr<PlaceOrdersMsgManagerInterface> messages);
    // The links setupClient() hands the message handlers: the two slots
    // above, for a test that installs its handlers itself.
    BusinessMsgLinks messageLinks() const;

    // Moves a price on the broker and waits until the client `business`
    // holds has it. The quote reaches the client once its subscription of
    // the symbol is in, so the same price is published again until it
    // arrives (a random step would move it). False, with a warning, after 10 s.
    static bool setPrice(SimBroker &sim, const BusinessManager &business, const QString &name, double bid,
                         double ask);

    // The holder of the client the fixture signs in with.
    BusinessManager &business() const;
    // The HTTP client the fixture signs in through, one per fixture.
    HttpUtils &http() const { return *m_http; }
    ZendraClientBiz *client() const;
    ZendraAMS *ams() const;
    const QStringList &simLog() const { return m_simLog; }

private:
    void setUp();

    BusinessEventBus m_ownEvents;
    EventBus &m_events;
    QuoteHub m_ownQuotes;
    QuoteHub &m_quotes;
    ConnectedStatusCode m_ownConnection;
    ConnectedStatusCode &m_connection;
    AppUtils m_ownAppUtils;
    AppUtils &m_appUtils;
    AppConfigs &m_configs;
    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<SimBroker> m_sim;
    // Before the business manager, which asks through it, so it goes after.
    TestHttp m_http;
    // The holder of the trading-server client, one per fixture.
    std::unique_ptr<BusinessManager> m_business;
    // Where the message handlers find the trade and order messages.
    std::shared_ptr<TradeMessageManagerInterface> m_tradeMessages;
    std::shared_ptr<PlaceOrdersMsgManagerInterface> m_orderMessages;
    QStringList m_simLog;
    bool m_initDone = false;
};
