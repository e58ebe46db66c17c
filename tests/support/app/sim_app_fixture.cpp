/*
 * Runs the client against a simulated broker in the same process, from its stores to a signed-in
 * connection. The three constructors differ only in which hub, bus, status and application
 * information they bind, then share setUp(). After that start() comes first, because setupClient()
 * needs the broker's address, and login() needs the client that setupClient() makes. m_initDone
 * links those two: an event handler sets it and login() waits for it. The destructor takes the
 * client down before the broker and the stores.
 */
#include "support/app/sim_app_fixture.h"
#include "core/network/http_utils.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "bridge/mds/place_orders_msg_manager_interface.h"
#include "bridge/mds/trade_message_manager_interface.h"
#include "business/books/trade_message_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/storage/user_info.h"
#include "support/app/app_state_reset.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

constexpr int kLoginWaitMs = 10'000;

// The stored sign-in reads the test's server version, as start-up has it read
// the run's.
std::function<bool()> serverKindKnown(const AppConfigs &configs)
{
    // Evaluated at each call through the reference, so it follows setupClient(): version 5 answers
    // true, 0 answers false.
    return [&configs] {
        return configs.serverVersion > 0;
    };
}

} // namespace

// Not delegating: a delegating constructor would name the own hub before
// the fixture exists.
SimAppFixture::SimAppFixture(AppConfigs &configs)
    : m_events(m_ownEvents)
    , m_quotes(m_ownQuotes)
    , m_connection(m_ownConnection)
    , m_appUtils(m_ownAppUtils)
    , m_configs(configs)
    , m_store(std::make_unique<SessionStoreFixture>(serverKindKnown(configs)))
    , m_sim(std::make_unique<SimBroker>())
    , m_http(m_configs, m_store->session())
    , m_business(std::make_unique<BusinessManager>())
{
    setUp();
}

SimAppFixture::SimAppFixture(QuoteHub &quotes, AppConfigs &configs)
    : m_events(m_ownEvents)
    , m_quotes(quotes)
    , m_connection(m_ownConnection)
    , m_appUtils(m_ownAppUtils)
    , m_configs(configs)
    , m_store(std::make_unique<SessionStoreFixture>(serverKindKnown(configs)))
    , m_sim(std::make_unique<SimBroker>())
    , m_http(m_configs, m_store->session())
    , m_business(std::make_unique<BusinessManager>())
{
    setUp();
}

SimAppFixture::SimAppFixture(QuoteHub &quotes, EventBus &events, ConnectedStatusCode &connection,
                             AppUtils &app, AppConfigs &configs)
    : m_events(events)
    , m_quotes(quotes)
    , m_connection(connection)
    , m_appUtils(app)
    , m_configs(configs)
    , m_store(std::make_unique<SessionStoreFixture>(serverKindKnown(configs)))
    , m_sim(std::make_unique<SimBroker>())
    , m_http(m_configs, m_store->session())
    , m_business(std::make_unique<BusinessManager>())
{
    setUp();
}

void SimAppFixture::setUp()
{
    // Done before a client can connect: the broker presents the test CA's server certificate,
    // which the default TLS configuration must accept.
    TestCa::trustInDefaultConfiguration();
    m_sim->setQuoteInterval(0);
    connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
}

SimAppFixture::~SimAppFixture()
{
    if (QTest::currentTestFailed()) {
        for (const QString &line : std::as_const(m_simLog)) {
            qInfo().noquote() << "sim:" << line;
        }
    }
    // The client first: what it stopped (sockets, replies, coroutines) ends
    // on the event loop, before the stores it writes to go away.
    m_business->clear();
    // The trade-message store stops listening before it is let go.
    if (auto *messages = dynamic_cast<TradeMessageManager *>(m_tradeMessages.get())) {
        // Only a TradeMessageManager is asked; another implementation of the interface, or none at
        // all, makes the cast null and is just released.
        messages->unSubscribe();
    }
    // Released after the client is cleared, since its message handlers reach both through the
    // addresses messageLinks() gave them. A test that kept its own shared pointer still holds the
    // object.
    m_tradeMessages.reset();
    m_orderMessages.reset();
    resetApplicationState();
    // The status it was handed starts over connected, as a new one does.
    m_connection.setValue(ConnectedStatusCode::connected);
    m_sim.reset();
    m_store.reset();
}

bool SimAppFixture::start()
{
    if (!m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        return false;
    }
    session().setSvrAddress(m_sim->tradingAddress());
    user().hostUrl = m_sim->tradingAddress();
    user().password = kPassword;
    // Signed in to the back office too: order messages want a full sign-in.
    user().boToken = QStringLiteral("bo-token");
    return true;
}

bool SimAppFixture::setupClient(const QString &account, int serverVersion)
{
    // Set before the handlers and the client are made, as both are handed this configuration.
    m_configs.serverVersion = serverVersion;
    user().account = account;
    user().defaultAccount = account;
    m_initDone = false;
    // Subscribed before the client is set up, so an early step is not missed. Once InitDone has
    // come the flag stays true whatever step follows, until the next setupClient().
    m_events.on<LoginInitSequences>(QStringLiteral("SimAppFixture"), this, [this](LoginInitSequences step) {
        m_initDone = m_initDone || step == LoginInitSequences::InitDone;
    });
    BusinessMsgHandler::install(*m_business, m_quotes, m_events, m_configs, session(), store(), m_appUtils,
                                messageLinks());
    m_business->setConnectionStatus(m_connection);
    m_business->setupBiz(account, nullptr, m_sim->tradingAddress(), *m_http, m_configs, store(), session());
    return client() != nullptr;
}

bool SimAppFixture::login(const QString &account)
{
    if (!client()) {
        return false;
    }
    const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(account, kPassword));
    if (!rest.success) {
        qWarning() << "REST login failed:" << rest.message;
        return false;
    }
    // Stored before the second step starts; a reply without this field leaves an empty token.
    user().token = rest.data.value(QStringLiteral("Tok")).toString();
    if (!QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success) {
        return false;
    }
    // The second step's success is not the end: InitDone must have fired and the manager must
    // accept commands. Either one still missing after 10 s makes the login fail.
    return QTest::qWaitFor([this] { return m_initDone && m_business->canExecuteCommands(); }, kLoginWaitMs);
}

void SimAppFixture::setTradeMessages(std::shared_ptr<TradeMessageManagerInterface> messages)
{
    m_tradeMessages = std::move(messages);
}

void SimAppFixture::setOrderMessages(std::shared_ptr<PlaceOrdersMsgManagerInterface> messages)
{
    m_orderMessages = std::move(messages);
}

BusinessMsgLinks SimAppFixture::messageLinks() const
{
    // Addresses of the members, not copies of the shared pointers, so messages set after
    // setupClient() are found too. They are valid only while the fixture lives.
    return BusinessMsgLinks{.tradeMessages = &m_tradeMessages, .orderMessages = &m_orderMessages};
}

BusinessManager &SimAppFixture::business() const
{
    return *m_business;
}

ZendraClientBiz *SimAppFixture::client() const
{
    return m_business->client();
}

bool SimAppFixture::setPrice(SimBroker &sim, const BusinessManager &business, const QString &name, double bid,
                             double ask)
{
    // Looked up on every check: a symbol list may replace the symbol.
    const auto held = [&] {
        ZendraAMS *ams = business.ams();
        const SymbolPtr symbol = ams ? ams->findSymbolByName(name) : SymbolPtr();
        // Compared exactly, so the caller must pick prices that reach the client unrounded.
        return symbol && symbol->bid == bid && symbol->ask == ask;
    };
    QDeadlineTimer deadline(kLoginWaitMs);
    while (!deadline.hasExpired()) {
        sim.setPrice(name, bid, ask);
        // Each round publishes once and gives it 100 ms, so a price that never arrives is sent
        // about 100 times before the 10 s are over.
        if (QTest::qWaitFor(held, 100)) {
            return true;
        }
    }
    qWarning() << "the price of" << name << "did not reach the client";
    return false;
}

ZendraAMS *SimAppFixture::ams() const
{
    return m_business->ams();
}
