// The trade-message store: history pages of 50 inside a window, which login
// an answer belongs to, the messages the history implies, live deposits and
// withdrawals, observers and the sign-out.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/trade_message_manager.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/transact_message_model.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "support/session_store_fixture.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

// init() signs this account in as both the current and the default one, so the two coincide until
// a test changes user().account.
const QString kAccount = QStringLiteral("10001");
// A second login of the same user. Tests switch user().account to it to part the account being
// shown from the one signed in.
const QString kLinked = QStringLiteral("10002");

// One Symbol is built on the first call and shared by the reports made here. Its five decimals are
// why a price of 1.08 reads 1.08000 in the expected lines.
SymbolPtr eurusd()
{
    static SymbolPtr symbol = [] {
        auto s = std::make_shared<Symbol>();
        s->sym = QStringLiteral("EURUSD");
        s->dec = 5;
        s->lotSize = 100'000;
        return s;
    }();
    return symbol;
}

// An order event of EURUSD as the history reports it.
ExecutionReport orderReport(const QString &ordId, const QString &code, const QString &comment = QString())
{
    ExecutionReport r;
    r.sym = QStringLiteral("EURUSD");
    r.symbol = eurusd();
    r.acct = kAccount;
    r.ordId = ordId;
    r.actionType = ActionType::order;
    // The raw code and the parsed type are set from the same argument, so the two never disagree
    // in a report made here.
    r.execTypeText = code;
    r.execType = execTypeFrom(code);
    r.comment = comment;
    r.side = OrderSide::buy;
    r.ordType = OrderType::limit;
    r.tif = TimeInForce::GTC;
    r.px = 1.085;
    r.ordQty = 100'000;
    // This is the time the implied messages test expects back from time() as 2024.03.01 10:00:00.
    r.txTime = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    return r;
}

// A ticket report that makes no message (a confirmed "X" of levels the
// ticket never had).
ExecutionReport hiddenReport()
{
    // The order type is threshold while the original type is market, so there is no old pair of
    // levels to show. With code 4 and the comment X, the store counts such a report as a history
    // entry but builds no message from it.
    ExecutionReport r = orderReport(QStringLiteral("H"), QStringLiteral("4"), QStringLiteral("X"));
    r.actionType = ActionType::ticket;
    r.ordType = OrderType::threshold;
    r.origOrdType = OrderType::market;
    return r;
}

// Ids run from the prefix with 0 up to size minus one, so page(49, "C") ends at C48. A test can
// tell from an id which page a message came from and where it stood in it.
QList<ExecutionReport> page(int size, const QString &prefix)
{
    QList<ExecutionReport> reports;
    for (int i = 0; i < size; ++i) {
        reports.append(orderReport(prefix + QString::number(i), QStringLiteral("0")));
    }
    return reports;
}

// The list order is kept, so comparing the result checks the order of the messages as well as
// which ones are there.
QStringList fullIds(const QList<TradeMessagePtr> &messages)
{
    QStringList ids;
    for (const TradeMessagePtr &message : messages) {
        ids << message->fullId();
    }
    return ids;
}

} // namespace

// QtTest runs init() before and cleanup() after each test slot, on one and the same object.
// Members therefore keep their values from test to test unless init() sets them again. Tests drive
// the store through refreshData() and push(), then play the server with answer().
class TestTradeMessageManager : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;
    // The trading server's events the store hears (this test fires the
    // history answers); before the store, which listens on it until it goes.
    BusinessEventBus m_events;

    // Owns the session that the settings and the message store are constructed with, so it is made
    // first in init() and released last in cleanup().
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // AppClock is given a bare pointer to this clock, so it has to be uninstalled before the clock
    // is destroyed.
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // Requests in the order the store sent them. The index passed to answer() is a position in
    // this list, which lets a test answer requests late or out of order.
    QList<TradeHistoryRequest> m_requests;
    // What the query returns at once. It only says whether the request was accepted; the history
    // itself comes later as an event on m_events.
    BizApiRet3 m_answer{true, QStringLiteral("Request is sent successfully"), {}};

    // The time zone the history windows are read in.
    AppUtils m_appUtils;
    std::shared_ptr<TradeMessageManager> m_messages;

    TradeMessageManager &store() { return *m_messages; }
    UserInfo &user() { return m_store->session().userInfo(); }

    // A fresh store; the one before stops listening.
    void freshStore()
    {
        // Null when init() calls this, since cleanup() resets the pointer. The branch matters for
        // a test that calls freshStore() again: without it the replaced store could go on hearing
        // the shared bus.
        if (m_messages) {
            m_messages->unSubscribe();
        }
        m_messages = std::make_shared<TradeMessageManager>(nullptr, m_appUtils, *m_accountSettings,
                                                           m_store->session(), m_events, m_presenter);
    }

    // The server's answer to the request at `index`, as the bridge fires it.
    void answer(int index, const QList<ExecutionReport> &reports)
    {
        // The record carries the request it answers next to the reports. The store needs that to
        // choose the login and to recognise an answer nobody waits for any more.
        m_events.fire(TradeHistoryRecord{m_requests.at(index), reports});
        // Pending events are handled here, so that whatever the store does through the event loop
        // is done before the test looks at its lists.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_accountSettings.emplace(m_configs, m_store->session());
        // Time stands at 09:30 on 15 March 2024, which makes the default history window a fixed
        // value the tests can spell out.
        m_clock =
            std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)).toMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_presenter = std::make_shared<RecordingTradeNoticePresenter>();
        user().account = kAccount;
        user().defaultAccount = kAccount;
        // The test object outlives each test, so requests left from the previous one would shift
        // the indexes that answer() and the checks use.
        m_requests.clear();
        m_answer = BizApiRet3{true, QStringLiteral("Request is sent successfully"), {}};
        freshStore();
        // The coroutine has nothing to wait for, so the request is already in the list when
        // refreshData() returns. m_answer is read at the time of the call, which lets a test
        // change the outcome after init().
        store().setHistoryQuery([this](TradeHistoryRequest request) -> QCoro::Task<BizApiRet3> {
            m_requests.append(request);
            co_return m_answer;
        });
        // Without this call refreshData() sends nothing, as nothingIsAskedBeforeSetup() shows.
        store().setup();
        // The offset is in minutes. With zero, the expected windows keep the clock's own 09:30;
        // the test of the server's clock replaces it with 900, which is 15 hours.
        m_appUtils.setServerTimeZoneSource([] { return std::optional<int>(0); });
    }

    void cleanup()
    {
        m_appUtils.setServerTimeZoneSource(nullptr);
        // The store stops listening before it is released and before the bus is reset, so no event
        // can reach it during the teardown.
        m_messages->unSubscribe();
        m_messages.reset();
        m_events.resetForTest();
        // Must come before m_clock.reset(), or AppClock would be left holding a pointer to a
        // destroyed clock.
        AppClock::install(nullptr);
        m_clock.reset();
        // The settings were constructed with the session inside m_store, so they go before it.
        m_accountSettings.reset();
        m_store.reset();
    }

    // The window without dates is read by the server on its own clock: a
    // server 15 hours ahead is already in tomorrow, and the window must
    // reach the end of its day, not this machine's.
    void defaultWindowOnTheServersClock()
    {
        m_appUtils.setServerTimeZoneSource([] { return std::optional<int>(900); });
        store().refreshData(false);
        QCOMPARE(m_requests.size(), 1);
        // 09:30 on 15 March plus 15 hours is 00:30 on 16 March for the server. Thirty days back
        // from there, across the 29 days of February 2024, is 00:30 on 15 February.
        QCOMPARE(m_requests.first().startTime, QDateTime(QDate(2024, 2, 15), QTime(0, 30, 0)));
        QCOMPARE(m_requests.first().endTime, QDateTime(QDate(2024, 3, 16), QTime(23, 59, 59)));
    }

    // refreshData(false) asks for the first page and refreshData(true) for the one after the
    // entries already received. Three pages of 50, 50 and 49 entries take the paging from its
    // start to its end.
    void firstPageAndLoadMore()
    {
        store().refreshData(false);
        QCOMPARE(m_requests.size(), 1);
        // This reference holds only until the next request, because appending to the list may move
        // its elements. It is used for the checks of the first request and not after.
        const TradeHistoryRequest &first = m_requests.first();
        QCOMPARE(first.acctList, QStringList{kAccount});
        // Offsets count from 1, so the next one is the number of entries received plus one: 51
        // after one full page, 101 after two.
        QCOMPARE(first.fetchOffset, 1);
        QCOMPARE(first.fetchCnt, 50);
        QCOMPARE(first.sorting, QStringLiteral("desc"));
        // The start lies 30 days before the clock's time and keeps the time of day, while the end
        // is stretched to the last second of the current day.
        QCOMPARE(first.startTime, QDateTime(QDate(2024, 2, 14), QTime(9, 30, 0)));
        QCOMPARE(first.endTime, QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));

        answer(0, page(50, QStringLiteral("A")));
        QCOMPARE(store().getMessages(kAccount).size(), 50);
        // A page with as many entries as were asked for may have more behind it. The store can't
        // know until a shorter page arrives.
        QVERIFY(store().canRequestMore(kAccount));

        store().refreshData(true);
        QCOMPARE(m_requests.at(1).fetchOffset, 51);
        answer(1, page(50, QStringLiteral("B")));
        store().refreshData(true);
        QCOMPARE(m_requests.at(2).fetchOffset, 101);
        // 49 entries are one short of the page size, and that is what ends the paging. The total
        // is 50 + 50 + 49 = 149.
        answer(2, page(49, QStringLiteral("C")));
        QCOMPARE(store().getMessages(kAccount).size(), 149);
        QCOMPARE(store().getMessages(kAccount).first()->fullId(), QStringLiteral("Order#A0"));
        QCOMPARE(store().getMessages(kAccount).last()->fullId(), QStringLiteral("Order#C48"));
        QVERIFY(!store().canRequestMore(kAccount));
        QCOMPARE(store().requestCount(kAccount), 3);
    }

    // Load-more before any page arrived starts over at the first page.
    void loadMoreWithoutAPageStartsOver()
    {
        // A pushed message is not a page of history, so it must not move the offset: the load-more
        // below still asks from 1, and the account's list is empty after the restart.
        store().push(std::make_shared<TransactMessageModel>(QStringLiteral("USD 1.00"), QString(),
                                                            QStringLiteral("Deposit")),
                     QString());
        store().refreshData(true);
        QCOMPARE(m_requests.at(0).fetchOffset, 1);
        QVERIFY(store().getMessages(kAccount).isEmpty());
    }

    // Regression: a full page whose entries make no message counted for
    // nothing, so load-more asked for the first page again, forever.
    void hiddenEntriesStillAdvanceThePaging()
    {
        store().refreshData(false);
        // Fifty copies of a report that makes no message. Paging counts the entries received and
        // not the messages built from them, so zero messages still lead to offset 51.
        answer(0, QList<ExecutionReport>(50, hiddenReport()));
        QVERIFY(store().getMessages(kAccount).isEmpty());
        QVERIFY(store().canRequestMore(kAccount));
        store().refreshData(true);
        QCOMPARE(m_requests.at(1).fetchOffset, 51);
    }

    void windowFromTheMessagesPage()
    {
        // The end of the window is passed first and the start second. The end's 08:00 is widened
        // to 23:59:59, so the last day is covered whole.
        store().setupDate(QDateTime(QDate(2024, 3, 10), QTime(8, 0)),
                          QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        store().refreshData(false);
        QCOMPARE(m_requests.at(0).startTime, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        QCOMPARE(m_requests.at(0).endTime, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)));
    }

    // Regression: an answer landed in the list of whichever account was
    // current when it arrived.
    void answerIsFiledUnderTheLoginItAsksFor()
    {
        store().refreshData(false);
        // From here on requests are made for the linked account, while the first request is still
        // waiting for its answer.
        user().account = kLinked;
        store().refreshData(false);
        QCOMPARE(m_requests.at(1).acctList, QStringList{kLinked});

        // This answer arrives while the linked account is current. It is filed by the account list
        // of its own request, so the three messages go to kAccount.
        answer(0, page(3, QStringLiteral("A")));
        QCOMPARE(store().getMessages(kAccount).size(), 3);
        QVERIFY(store().getMessages(kLinked).isEmpty());
        answer(1, page(2, QStringLiteral("L")));
        QCOMPARE(fullIds(store().getMessages(kLinked)), (QStringList{"Order#L0", "Order#L1"}));
        QCOMPARE(store().getMessages(kAccount).size(), 3);
    }

    // An answer to a request whose list was cleared since is dropped; the
    // newer request's answer is taken.
    void answerAfterItsListWasClearedIsDropped()
    {
        store().refreshData(false);
        // The clock stands still, so both requests name the same account, window and first page.
        // The second call starts the list over, and only its own answer may fill it.
        store().refreshData(false);
        answer(0, page(3, QStringLiteral("Old")));
        QVERIFY(store().getMessages(kAccount).isEmpty());
        answer(1, page(2, QStringLiteral("New")));
        QCOMPARE(fullIds(store().getMessages(kAccount)), (QStringList{"Order#New0", "Order#New1"}));

        // The third request is on its way when clearAll() runs. The store is then set up again,
        // and the late answer must still not appear in the emptied list.
        store().refreshData(true);
        store().clearAll();
        store().setup();
        answer(2, page(2, QStringLiteral("Late")));
        QVERIFY(store().getMessages(kAccount).isEmpty());
    }

    void pushedMessagesStandFirst()
    {
        store().refreshData(false);
        answer(0, page(2, QStringLiteral("A")));
        // The message is identified by its full id alone, which is all the order check below
        // reads.
        auto live = std::make_shared<TradeMessageModel>();
        live->fullIdText = QStringLiteral("Order#Live");
        store().push(live, kAccount);
        // The first page was short, yet this call still sends a request. canRequestMore() is a
        // hint for the caller and does not hold refreshData() back.
        store().refreshData(true);
        answer(1, page(1, QStringLiteral("B")));
        // A pushed message goes to the front and later pages are added at the end, so the live one
        // stays first after another page has loaded.
        QCOMPARE(fullIds(store().getMessages(kAccount)),
                 (QStringList{"Order#Live", "Order#A0", "Order#A1", "Order#B0"}));
    }

    void failedRequestTellsTheObservers()
    {
        QObject observer;
        QList<bool> told;
        store().addObserver(&observer, [&told](bool changed) { told << changed; });
        m_answer = BizApiRet3{false, QStringLiteral("Requires to login first"), {}};
        store().refreshData(false);
        QCoreApplication::processEvents();
        // Exactly one call, with false: the observer hears that the request ended and brought no
        // change to the list.
        QCOMPARE(told, QList<bool>{false});
        // Nothing waits for it any more.
        m_events.fire(TradeHistoryRecord{m_requests.at(0), page(2, QStringLiteral("X"))});
        QCoreApplication::processEvents();
        QVERIFY(store().getMessages(kAccount).isEmpty());
    }

    void observersEndWithTheirObject()
    {
        // Declared outside the block so that it outlives the observer, and a call made after the
        // observer's end would still be counted.
        int calls = 0;
        {
            QObject observer;
            store().addObserver(&observer, [&calls](bool) { ++calls; });
            store().push(std::make_shared<TradeMessageModel>(), QString());
            // The count is checked with no event handling in between, so push() has to tell its
            // observers before it returns.
            QCOMPARE(calls, 1);
        }
        store().push(std::make_shared<TradeMessageModel>(), QString());
        QCOMPARE(calls, 1);
    }

    void nothingIsAskedBeforeSetup()
    {
        // Replaces the store that init() had already set up. The new one gets a query but no
        // setup(), so the missing setup is the only thing that can keep the request list empty.
        freshStore();
        store().setHistoryQuery([this](TradeHistoryRequest request) -> QCoro::Task<BizApiRet3> {
            m_requests.append(request);
            co_return m_answer;
        });
        store().refreshData(false);
        QVERIFY(m_requests.isEmpty());
    }

    // A replace of a working order implies the cancel of the order it
    // replaced; a refused cancel-replace implies the refused replacement.
    void impliedHistoryMessages()
    {
        // The report's own fields describe the new order O2. The orig fields describe O1, the
        // order it replaced, with 50,000 at 1.08, and the implied cancel is built from them.
        ExecutionReport replace =
            orderReport(QStringLiteral("O2"), QStringLiteral("5"), QStringLiteral("Replace"));
        replace.origClOrdId = QStringLiteral("O1");
        replace.origOrderRef = QVariantMap{{QStringLiteral("px"), 1.08}};
        replace.origPx = 1.08;
        replace.origOrdType = OrderType::limit;
        replace.origSide = OrderSide::buy;
        replace.origOrdQty = 50'000;
        replace.origTif = TimeInForce::GTC;

        // Three sets of values meet in this report: its own fields, the orig fields with the order
        // that was to be replaced (20,000 at 1.07), and replaceOrderRef with the replacement that
        // was refused (30,000 at 1.06).
        ExecutionReport refused =
            orderReport(QStringLiteral("O3"), QStringLiteral("8"), QStringLiteral("Reject Cancel"));
        refused.refEvent = QStringLiteral("Replace");
        refused.origClOrdId = QStringLiteral("O3");
        refused.origPx = 1.07;
        refused.origOrdType = OrderType::limit;
        refused.origSide = OrderSide::buy;
        refused.origOrdQty = 20'000;
        refused.origTif = TimeInForce::GTC;
        // Named initializers must follow the order in which the struct declares its fields. Fields
        // not named keep their defaults.
        refused.replaceOrderRef = ExecReportOrder{.side = OrderSide::buy,
                                                  .px = 1.06,
                                                  .ordQty = 30'000,
                                                  .tif = TimeInForce::GTC,
                                                  .ordType = OrderType::limit};
        refused.errInfo.desc = QStringLiteral("Order not found");

        const QList<TradeMessagePtr> messages =
            TradeMessageManager::messagesOf({replace, refused}, ExecutionMode::position);
        // Each of the two reports gives its own message and one implied message.
        QCOMPARE(messages.size(), 4);
        // The list holds the common message type, and the checks need the fields of trade
        // messages. A message of another type would make this cast return null.
        const auto trade = [&](int i) {
            return std::dynamic_pointer_cast<const TradeMessageModel>(messages.at(i));
        };
        QCOMPARE(trade(0)->event, TradeEventType::replace);
        QCOMPARE(trade(0)->orderId, QStringLiteral("O2"));
        // The implied cancel follows the replace that caused it and takes its id, quantity and
        // price from the orig fields.
        QCOMPARE(trade(1)->event, TradeEventType::cancel);
        QCOMPARE(trade(1)->orderId, QStringLiteral("O1"));
        QCOMPARE(trade(1)->tradeQuantity, 50'000.0);
        QCOMPARE(trade(1)->lastMsg, QStringLiteral("EURUSD at 1.08000 Limit on DUZO GTC"));

        // For the refusal the implied message comes first: the refused replacement, then the
        // refused cancel of the order that stays.
        QCOMPARE(trade(2)->event, TradeEventType::rejectEnter);
        QCOMPARE(trade(2)->orderId, QStringLiteral("O3"));
        QCOMPARE(trade(2)->tradeQuantity, 30'000.0);
        // The price comes from replaceOrderRef, while the reason at the end is the report's own
        // error text, which both messages of the refusal share.
        QCOMPARE(trade(2)->lastMsg, QStringLiteral("EURUSD at 1.06000 Limit on DUZO GTC Order not found"));
        QCOMPARE(trade(3)->event, TradeEventType::rejectCancel);
        QCOMPARE(trade(3)->tradeQuantity, 20'000.0);
        QCOMPARE(trade(3)->lastMsg, QStringLiteral("EURUSD at 1.07000 Limit on DUZO GTC Order not found"));
        // message() puts the side word and the grouped quantity in front of the stored line. With
        // false it leaves out the lots.
        QCOMPARE(trade(3)->message(false),
                 QStringLiteral("Buy 20,000 EURUSD at 1.07000 Limit on DUZO GTC Order not found"));
        QCOMPARE(trade(3)->time(), QStringLiteral("2024.03.01 10:00:00"));
    }

    void historyMoneyEntries()
    {
        ExecutionReport deposit;
        deposit.depoWthd =
            DepoWthdModel{QStringLiteral("1234.5"), QStringLiteral("Deposit"), QStringLiteral("USD")};
        deposit.settDate = QStringLiteral("2024/03/01-10:00:00");
        ExecutionReport odd;
        // The amount arrives as text. One that is no number still makes a message, with the amount
        // shown as 0.00, so the entry isn't lost from the list.
        odd.depoWthd =
            DepoWthdModel{QStringLiteral("lots"), QStringLiteral("Deposit"), QStringLiteral("EUR")};
        // The compact date form, next to the one with slashes used above.
        odd.settDate = QStringLiteral("20240301-11:00:00");
        ExecutionReport dividend;
        dividend.dividend = DividendModel{.amount = QStringLiteral("3"),
                                          .type = QStringLiteral("Cash"),
                                          .ticketNumber = QStringLiteral("77"),
                                          .ccy = QStringLiteral("USD"),
                                          .qty = QStringLiteral("10"),
                                          .symbol = QStringLiteral("AAPL")};
        dividend.settDate = QStringLiteral("2024/03/02-00:00:00");

        const QList<TradeMessagePtr> messages =
            TradeMessageManager::messagesOf({deposit, odd, dividend}, ExecutionMode::ticket);
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(0)->type(), TradeMsgType::transact);
        QCOMPARE(messages.at(0)->message(*m_accountSettings), QStringLiteral("USD 1,234.50"));
        QCOMPARE(messages.at(0)->time(), QStringLiteral("2024.03.01 10:00:00"));
        // The event is taken from the type word that the report carries.
        QCOMPARE(messages.at(0)->tradeEventType(), TradeEventType::deposit);
        QCOMPARE(messages.at(1)->message(*m_accountSettings), QStringLiteral("EUR 0.00"));
        QCOMPARE(messages.at(2)->type(), TradeMsgType::dividend);
        QCOMPARE(messages.at(2)->fullId(), QStringLiteral("Ticket#77"));
        // A dividend's time only has its slashes turned into dots, so the hyphen before the hour
        // stays. The deposit above gets a blank there.
        QCOMPARE(messages.at(2)->time(), QStringLiteral("2024.03.02-00:00:00"));
    }

    void liveDepositsAndWithdrawals()
    {
        // The notice joins the title and the text, while the stored message keeps them apart. The
        // compact date is also brought into the form with dots.
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QStringLiteral("20240301-10:00:00"), kAccount,
                                       1, 1234.5);
        QCOMPARE(m_presenter->tradeMessages, QStringList{QStringLiteral("Deposit USD 1,234.50")});
        QList<TradeMessagePtr> messages = store().getMessages(kAccount);
        QCOMPARE(messages.size(), 1);
        auto deposit = std::dynamic_pointer_cast<const TransactMessageModel>(messages.first());
        QCOMPARE(deposit->title(), QStringLiteral("Deposit"));
        QCOMPARE(deposit->message(*m_accountSettings), QStringLiteral("USD 1,234.50"));
        QCOMPARE(deposit->time(), QStringLiteral("2024.03.01 10:00:00"));

        // Only the fourth argument's 0 sets this call apart in kind from the ones that are listed,
        // and it adds no message.
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QStringLiteral("2024/03/01-11:00:00"), kAccount,
                                       0, 50);
        QCOMPARE(store().getMessages(kAccount).size(), 1);

        // A negative amount makes a withdrawal, and the text shows it without the sign. The new
        // message becomes the first of the list.
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QStringLiteral("2024/03/01-11:00:00"), kAccount,
                                       1, -20);
        QCOMPARE(m_presenter->tradeMessages.last(), QStringLiteral("Withdrawal USD 20.00"));
        QCOMPARE(store().getMessages(kAccount).first()->time(), QStringLiteral("2024.03.01 11:00:00"));

        // Another account of the user: nothing.
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QString(), QStringLiteral("20009"), 1, 5);
        QCOMPARE(store().getMessages(kAccount).size(), 2);

        // The signed-in account's money while a linked one is shown: listed
        // under the shown one, no toast.
        user().account = kLinked;
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QStringLiteral("20240301-12:00:00"), kAccount,
                                       1, 5);
        QCOMPARE(store().getMessages(kLinked).size(), 1);
        QCOMPARE(m_presenter->tradeMessages.size(), 2);

        // The trader turned the messages off: stored, not shown.
        m_accountSettings->showOrderEntryMessage = false;
        // The money belongs to the account now shown, so the mismatch of the previous case plays
        // no part. The setting alone keeps the notice count at 2 while the list grows.
        store().dealDepositedWithdrawn(QStringLiteral("USD"), QStringLiteral("20240301-12:00:00"), kLinked, 1,
                                       5);
        QCOMPARE(store().getMessages(kLinked).size(), 2);
        QCOMPARE(m_presenter->tradeMessages.size(), 2);
    }
};

// Creates a QCoreApplication without a GUI, which is what answer() needs to handle events.
QTEST_GUILESS_MAIN(TestTradeMessageManager)
#include "tst_trade_message_manager.moc"
