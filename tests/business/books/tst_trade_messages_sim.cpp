// Trade messages against the simulated broker over TLS: the history pages of
// the own server, paged by 50, and each answer kept under the account it was
// asked for while the trader switches accounts.
#include "business/books/modules/trade_message_manager.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/trade_message/transact_message_model.h"
#include "common/mds/business_event_bus.h"
#include "common/mds/business_manager.h"
#include "common/mds/business_msg_handler.h"
#include "common/mds/business_msg_handler/session_store_fixture.h"
#include "common/storage/session.h"
#include "common/utils/app_clock.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QtTest>

#include <memory>

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kLinked = QStringLiteral("10002");
const QString kPassword = QStringLiteral("SimDemo#1");

UserInfo &user()
{
    return Session::instance().userInfo();
}

QStringList texts(const QList<TradeMessagePtr> &messages)
{
    QStringList list;
    for (const TradeMessagePtr &message : messages) {
        list << message->message();
    }
    return list;
}

} // namespace

class TestTradeMessagesSim : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimBroker> m_sim;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;

    ZendraClientBiz *client() const { return BusinessManager::instance().client(); }
    TradeMessageManager &store() { return *TradeMessageManager::instance(); }

    // Both login steps, as the sign-in runs them.
    bool login()
    {
        const BizApiRet3 rest = QCoro::waitFor(client()->api()->login(kAccount, kPassword));
        if (!rest.success) {
            qWarning() << "REST login failed:" << rest.message;
            return false;
        }
        user().token = rest.data.value(QStringLiteral("Tok")).toString();
        if (!QCoro::waitFor(client()->api()->loginSuccessAndInitWS(rest)).success) {
            return false;
        }
        // Requests go out once the login sequence is done.
        return QTest::qWaitFor([] { return BusinessManager::instance().canExecuteCommands(); }, 10000);
    }

private Q_SLOTS:
    void initTestCase() { TestCa::trustInDefaultConfiguration(); }

    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        // The history window is read against the server's real clock.
        m_clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));

        Session::instance().setSvrAddress(m_sim->tradingAddress());
        user().hostUrl = m_sim->tradingAddress();
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = kPassword;
        m_presenter = RecordingTradeNoticePresenter::install();
        TradeMessageManager::resetForTest();
        TradeMessageManagerInterface::install(TradeMessageManager::instance());
        store().setup();

        BusinessMsgHandler::install();
        BusinessManager::instance().setupBiz(kAccount, nullptr, m_sim->tradingAddress());
        QVERIFY(client());
    }

    void cleanup()
    {
        BusinessManager::resetForTest();
        m_clock->advance(1000);
        QCoreApplication::processEvents();
        TradeMessageManagerInterface::install(nullptr);
        TradeMessageManager::resetForTest();
        businessEventBus().resetForTest();
        TradeNoticePresenter::install(nullptr);
        m_sim.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        m_store.reset();
    }

    // 55 deposits: a full first page, newest first, then the last 5.
    void historyPagesOfFifty()
    {
        for (int i = 0; i < 55; ++i) {
            m_sim->deposit(kAccount, 100 + i);
        }
        QVERIFY(login());

        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 50, 10000);
        QList<TradeMessagePtr> messages = store().getMessages(kAccount);
        QCOMPARE(messages.first()->message(), QStringLiteral("USD 154.00"));
        QCOMPARE(messages.first()->tradeEventType(), TradeEventType::deposit);
        QCOMPARE(messages.last()->message(), QStringLiteral("USD 105.00"));
        QVERIFY(store().canRequestMore(kAccount));

        store().refreshData(true);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 55, 10000);
        messages = store().getMessages(kAccount);
        QCOMPARE(texts(messages.mid(50)),
                 (QStringList{"USD 104.00", "USD 103.00", "USD 102.00", "USD 101.00", "USD 100.00"}));
        QVERIFY(!store().canRequestMore(kAccount));

        // A first page again starts over.
        store().refreshData(false);
        QVERIFY(store().getMessages(kAccount).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 50, 10000);
    }

    // The trader switches to the linked account while the first account's
    // history is on its way: each answer lands in its own account's list.
    void accountSwitchDuringAHistoryLoad()
    {
        m_sim->deposit(kAccount, 10);
        m_sim->withdraw(kAccount, 4);
        m_sim->deposit(kLinked, 7);
        QVERIFY(login());

        store().refreshData(false);
        user().account = kLinked;
        store().refreshData(false);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kLinked).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(store().getMessages(kAccount).size(), 2, 10000);
        QCOMPARE(texts(store().getMessages(kAccount)), (QStringList{"USD 4.00", "USD 10.00"}));
        QCOMPARE(store().getMessages(kAccount).first()->tradeEventType(), TradeEventType::withdrawal);
        QCOMPARE(texts(store().getMessages(kLinked)), QStringList{"USD 7.00"});
        QCOMPARE(store().requestCount(kAccount), 1);
        QCOMPARE(store().requestCount(kLinked), 1);
    }
};

QTEST_MAIN(TestTradeMessagesSim)
#include "tst_trade_messages_sim.moc"
