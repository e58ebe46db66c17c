// The bridge against the simulated broker over TLS: a sign-in's client built
// by the business manager reports through the business message handler, and
// what the server pushes reaches Session and the business bus.
#include "bridge_fakes.h"
#include "common/mds/business_manager.h"
#include "common/mds/business_msg_handler.h"
#include "common/storage/session.h"
#include "common/utils/app_clock.h"
#include "sim_broker.h"
#include "support/session_store_fixture.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QtTest>

#include <memory>

namespace {

// The texts expected below spell this account number out again, as in "AccountInfo:10001", so a
// new value has to be changed there as well.
const QString kAccount = QStringLiteral("10001");
const QString kPassword = QStringLiteral("SimDemo#1");

// Hands out a reference, so an assignment such as user().token = ... changes the user record
// Session gives out and not a copy.
UserInfo &user()
{
    return Session::instance().userInfo();
}

} // namespace

class TestBusinessMsgHandlerSim : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionStoreFixture> m_store;
    // AppClock gets only the raw pointer, so this object must live until cleanup() has installed
    // nullptr.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<BusRecorder> m_bus;
    // Both fakes are shared with the interfaces they are installed in; the test keeps its own
    // pointer to read the recorded calls.
    std::shared_ptr<FakeTradeMessageManager> m_tradeMessages;
    std::shared_ptr<FakePlaceOrdersMsgManager> m_placeOrders;

    // Asks the manager each time and keeps no pointer, because cleanup() resets the manager and
    // init() sets up a client again for the next test.
    ZendraClientBiz *client() const { return BusinessManager::instance().client(); }

    // Both login steps, as the sign-in runs them.
    bool login()
    {
        // QCoro::waitFor() runs an event loop until the coroutine ends, so the two login steps can
        // be written in sequence.
        const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(kAccount, kPassword));
        if (!rest.success) {
            qWarning() << "REST login failed:" << rest.message;
            return false;
        }
        // The token is put into the user record before the second step starts; that step also
        // receives the whole REST reply.
        user().token = rest.data.value(QStringLiteral("Tok")).toString();
        return QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success;
    }

    // The recorded event texts, with the bus drained first.
    QStringList events()
    {
        // Draining here means that each retry of a QTRY check sees what has arrived since the
        // previous one.
        BusRecorder::drain();
        return m_bus->texts;
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_clock = std::make_unique<ManualClock>();
        // Installed before the broker and the client exist, so that code asking AppClock during
        // their setup already gets the manual clock.
        AppClock::install(m_clock.get());

        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));

        // The address is read only after start() has succeeded, and the same one goes to Session,
        // the user record and setupBiz().
        Session::instance().setSvrAddress(m_sim->tradingAddress());
        user().hostUrl = m_sim->tradingAddress();
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = kPassword;
        m_tradeMessages = std::make_shared<FakeTradeMessageManager>();
        m_placeOrders = std::make_shared<FakePlaceOrdersMsgManager>();
        TradeMessageManagerInterface::install(m_tradeMessages);
        PlaceOrdersMsgManagerInterface::install(m_placeOrders);
        m_bus = std::make_unique<BusRecorder>();

        // The fakes and the recorder are in place by now, so whatever the new client reports from
        // its first moment on finds them.
        BusinessMsgHandler::install();
        BusinessManager::instance().setupBiz(kAccount, nullptr, m_sim->tradingAddress());
        QVERIFY(client());
    }

    // Takes things down while what they may still use exists. The manager goes first; then the
    // clock is advanced and events are processed, so that work left behind can run with the
    // recorder, fakes and broker still present. The clock is uninstalled before it is destroyed,
    // and the store, made first, goes last.
    void cleanup()
    {
        BusinessManager::resetForTest();
        m_clock->advance(1000);
        QCoreApplication::processEvents();
        m_bus.reset();
        businessEventBus().resetForTest();
        TradeMessageManagerInterface::install(nullptr);
        PlaceOrdersMsgManagerInterface::install(nullptr);
        m_sim.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        m_store.reset();
    }

    // A login reaches Session and the bus; the symbol list waits for the main
    // window, whose first frame starts the queries whose replies follow.
    void loginThenMainWindow()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        // A copy, because the live list goes on growing and is cleared before the second half of
        // the test.
        const QStringList atLogin = m_bus->texts;
        for (const QString &expected :
             {QStringLiteral("LoginInitSequences.LoginToREST"), QStringLiteral("WSMsgType.login"),
              QStringLiteral("ServerInfo"), QStringLiteral("AccountInfo:10001")}) {
            QVERIFY2(atLogin.contains(expected), qPrintable(expected));
        }
        // indexOf() gives -1 for an absent text, which would pass this comparison; the loop above
        // has already shown that LoginToREST is there.
        QVERIFY(atLogin.indexOf(QStringLiteral("LoginInitSequences.LoginToREST")) <
                atLogin.indexOf(QStringLiteral("LoginInitSequences.InitDone")));
        QVERIFY2(!atLogin.contains(QStringLiteral("symbols:6")), "the main window is not up yet");

        Session &session = Session::instance();
        QCOMPARE(session.executionMode(), QStringLiteral("position"));
        QCOMPARE(session.currentAccountInfo()->accountLogin(), kAccount);
        QCOMPARE(session.defaultAccountInfo()->accountLogin(), kAccount);
        // The six symbols are already held in Session although no "symbols:6" event has been sent;
        // the last check of this test expects them to be gone once the main page has taken over.
        QCOMPARE(session.allSymbolInfos<QList<SymbolPtr>>()->size(), 6);

        m_bus->texts.clear();
        BusinessMsgHandler::onMainPageReady();
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("positions:0")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("orders:0")), 10000);
        // The list was cleared just before onMainPageReady(), so first() is the first event after
        // it: symbols come ahead of positions and orders.
        QCOMPARE(m_bus->texts.first(), QStringLiteral("symbols:6"));
        // These calls have been collected since init(), so the exact list also rules out further
        // calls during the login.
        QCOMPARE(m_tradeMessages->calls,
                 (QStringList{QStringLiteral("clearHeldBackTexts"), QStringLiteral("refreshData")}));
        QVERIFY(!session.hasAllSymbolInfos());
    }

    void serverPushes()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        m_bus->texts.clear();

        // The first argument is the quote server's state and the second the trade server's, as the
        // next two checks show; swapped values would fail both.
        m_sim->setServerStatus(QStringLiteral("Connected"), QStringLiteral("Disconnected"));
        QTRY_VERIFY_WITH_TIMEOUT(!Session::instance().tradeServerConnected(), 10000);
        QVERIFY(Session::instance().quoteServerConnected());

        m_sim->deposit(kAccount, 250);
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("text:kDepositWithdrawServerCallBack")),
                                 10000);
        // Exactly one call, so a deposit handled twice fails here; it also makes first() on the
        // next line valid.
        QCOMPARE(m_tradeMessages->calls.filter(QStringLiteral("deposit:")).size(), 1);
        QVERIFY(m_tradeMessages->calls.filter(QStringLiteral("deposit:")).first().contains(kAccount));
    }

    // The reply to a query the handler started says the password was changed:
    // the session ends with its own kind.
    void passwordChangedEndsTheSession()
    {
        QVERIFY(login());
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("LoginInitSequences.InitDone")), 10000);
        // Set only after InitDone, so that the login itself runs without the fault. The code 13
        // given here comes back at the end of the expected event text.
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("OpenOrdReq"), 13,
                                    QStringLiteral("The password of this user has been changed."));
        // Stays in scope during the wait below, so it is still alive when the reply arrives.
        BusinessMsgHandler handler;
        handler.onRequestOrder();
        QTRY_VERIFY_WITH_TIMEOUT(events().contains(QStringLiteral("end:userPwdChanged:13")), 10000);
    }
};

QTEST_MAIN(TestBusinessMsgHandlerSim)
#include "tst_business_msg_handler_sim.moc"
