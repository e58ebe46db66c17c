// The messages page offscreen: the five filters over the trade-message
// manager's messages of the current login, the event and side lists, the
// message column's width, and the page's requests (none for Custom or a
// date change, one for Search; load more only after a full page).
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/trade_message_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/dividend_message_model.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/transact_message_model.h"
#include "business/history/message_page_data_manager.h"
#include "business/history/ui/history_table.h"
#include "business/history/ui/message_page_view.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "support/app/app_state_reset.h"
#include "support/session_store_fixture.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Each test builds a data manager or a whole page over a fresh session, settings and message
// store, then compares column texts, the filter or the number of requests sent. The store's
// history query is replaced by a coroutine that notes the request in m_sent and reports success,
// so requests can be counted. The first request of a manager or page empties the login's messages;
// where rows are compared, the sample is therefore put in after that request, and queryDataBy or a
// filter choice then builds the rows from it.
const QString kLogin = QStringLiteral("10002");

// Only the event, side, quantity, symbol and message line vary, so these are what the filters can
// tell trades apart by. Time, ticket T1 and order 7001 are the same for each trade; the ticket
// check in rowsAndWidths counts on T1 three times.
TradeMessagePtr tradeMessage(TradeEventType event, const QString &side, double quantity,
                             const QString &symbol, const QString &line)
{
    auto message = std::make_shared<TradeMessageModel>();
    message->event = event;
    message->sideStr = side;
    message->tradeQuantity = quantity;
    message->lastMsg = line;
    message->timeText = QStringLiteral("2026.03.10 12:30:45");
    message->fullIdText = QStringLiteral("Order#7001");
    message->ticketId = QStringLiteral("T1");
    message->orderId = QStringLiteral("7001");
    auto sym = std::make_shared<Symbol>();
    sym->sym = symbol;
    message->symbol = sym;
    return message;
}

// Gives no side, quantity, symbol or ticket. The filter rows expect it under All Events only, and
// its ticket and order cells must come out blank.
TradeMessagePtr deposit()
{
    return std::make_shared<TransactMessageModel>(
        QStringLiteral("USD 1,000.00"), QStringLiteral("2026.03.10 09:00:00"), QStringLiteral("Deposit"));
}

// Keeps its values in members of its own: the quantity is the text "1", the symbol is
// symbolNameText and the ticket is ticketNumber. The amount and symbol filters and the ticket
// column must find them there as they do for a trade.
TradeMessagePtr dividend()
{
    auto message = std::make_shared<DividendMessageModel>();
    message->qty = QStringLiteral("1");
    message->symbolNameText = QStringLiteral("EUR/USD");
    message->timeText = QStringLiteral("2026/03/10 08:00:00");
    message->ticketNumber = QStringLiteral("55");
    return message;
}

} // namespace

// Qt Test runs init before and cleanup after each test and each data row. The store, settings and
// message manager are rebuilt each time, while the configs, global manager, app utils and event
// bus live for the whole run, so what a test leaves in those has to be undone.
class TestMessagePage : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The session's shared managers what the test makes reads.
    GlobalDataManager m_global;

    // Owns the session that the settings, the message manager and the pages are built with, so it
    // is made first in init and released last in cleanup.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // The run's trade-message store, as start-up hands it to the pages.
    AppUtils m_appUtils;
    // Declared before m_messages, so it is destroyed after the manager that was given it.
    BusinessEventBus m_events;
    // Shared with the page or data manager under test: messages put in here with reset are the
    // ones it shows.
    std::shared_ptr<TradeMessageManager> m_messages;
    // The requests of the current test in the order they were sent. init empties it, so its size
    // is the count since the test began.
    QList<TradeHistoryRequest> m_sent;

    // Makes new messages on each call, in the order the rows are expected to keep. The quantities
    // 1, 2 and 0 differ so that an amount picks known rows: 1 gives Filled and Dividend, 2 gives
    // Enter, 0 gives Modify.
    QList<TradeMessagePtr> sample()
    {
        // The prices are set nowhere but in these message lines, so the price filter has to read
        // them out of the text, trailing zero and thousands comma included.
        return {tradeMessage(TradeEventType::filled, QStringLiteral("Bought"), 1, QStringLiteral("EUR/USD"),
                             QStringLiteral("EUR/USD at 1.23450 Market")),
                tradeMessage(TradeEventType::enter, QStringLiteral("Sell"), 2, QStringLiteral("XAUUSD"),
                             QStringLiteral("XAUUSD at 1,234.5 Limit GTC")),
                tradeMessage(TradeEventType::modify, QStringLiteral("Buy"), 0, QStringLiteral("EUR/USD"),
                             QStringLiteral("EUR/USD SL 1.1000")),
                deposit(), dividend()};
    }

    // Looks the column up by type, so the tests don't depend on column order. The type must be
    // among manager.columns(): indexOf gives -1 for a missing one, which is no valid index for
    // row.at.
    QStringList column(const MessagePageDataManager &manager, BookTableTitleType type)
    {
        const int index = int(manager.columns().indexOf(type));
        QStringList texts;
        for (const BookRow &row : manager.rows()) {
            texts << row.at(index).text;
        }
        return texts;
    }

private Q_SLOTS:
    // The session is filled in before the objects built on it. The account has to be kLogin, the
    // login the tests pass to m_messages->reset, or the page would look for another login's
    // messages.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_store->session().setSvrAddress(QStringLiteral("messages.test"));
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        m_store->session().userInfo().account = kLogin;
        // emplace destroys the last test's settings and builds new ones on this session; it must
        // run before the message manager that is given them.
        m_accountSettings.emplace(m_configs, m_store->session());
        m_sent.clear();
        m_messages = std::make_shared<TradeMessageManager>(nullptr, m_appUtils, *m_accountSettings,
                                                           m_store->session(), m_events);
        // Takes the request by value, so the coroutine has its own copy. Only success is set in
        // the answer, which therefore counts as a short page in loadMoreOnlyAfterAFullPage.
        m_messages->setHistoryQuery([this](TradeHistoryRequest request) -> QCoro::Task<BizApiRet3> {
            m_sent.append(request);
            BizApiRet3 result;
            result.success = true;
            co_return result;
        });
    }

    // Runs after a failed test too, so the next one doesn't inherit its state. Things are taken
    // down in the reverse of their dependence: the message manager goes before the store whose
    // session it was built on.
    void cleanup()
    {
        m_global.pageModels.clear();
        resetApplicationState();
        // Assigns default values into the same object, so a dark theme set by screenshots is
        // undone while the objects that refer to m_configs keep a valid one.
        m_configs = AppConfigs();
        m_messages->unSubscribe();
        m_messages.reset();
        m_store.reset();
    }

    // The filter's values are event, side, amount, symbol and price, in that order; an empty pair
    // of braces leaves one unset, so it doesn't filter. The expected events stand in sample order.
    void filters_data()
    {
        QTest::addColumn<MessagePageDataManager::Filter>("filter");
        QTest::addColumn<QStringList>("events");
        using F = MessagePageDataManager::Filter;
        // allEvent is a set value, not an unset one, and must still let the deposit and the
        // dividend through.
        QTest::addRow("all events") << F{TradeEventType::allEvent, {}, {}, {}, {}}
                                    << QStringList{"Filled", "Enter", "Modify", "Deposit", "Dividend"};
        QTest::addRow("filled") << F{TradeEventType::filled, {}, {}, {}, {}} << QStringList{"Filled"};
        // Both side texts count as buy: Filled says "Bought" and Modify says "Buy".
        QTest::addRow("side buy keeps no movement or dividend")
            << F{{}, HistoryOrderSide::buy, {}, {}, {}} << QStringList{"Filled", "Modify"};
        QTest::addRow("side sell") << F{{}, HistoryOrderSide::sell, {}, {}, {}} << QStringList{"Enter"};
        // A trade holds the number 1 and the dividend the text "1"; both must match, and Enter
        // with 2 must not.
        QTest::addRow("amount 1 (the dividend's quantity too)")
            << F{{}, {}, QStringLiteral("1"), {}, {}} << QStringList{"Filled", "Dividend"};
        // Text that is no number counts as 0, which is Modify's quantity. The deposit, which has
        // no quantity given, must not pass as 0.
        QTest::addRow("amount abc filters as 0")
            << F{{}, {}, QStringLiteral("abc"), {}, {}} << QStringList{"Modify"};
        QTest::addRow("symbol exact")
            << F{{}, {}, {}, QStringLiteral("EUR/USD"), {}} << QStringList{"Filled", "Modify", "Dividend"};
        // The line reads 1.23450, the same number as 1.2345. Modify's 1.1000 is also a EUR/USD
        // price and must be left out.
        QTest::addRow("price with trailing zero")
            << F{{}, {}, {}, {}, QStringLiteral("1.2345")} << QStringList{"Filled"};
        // The line reads 1,234.5, so a plain text search for 1234.5 would miss it; the comma has
        // to be ignored.
        QTest::addRow("price with a thousands comma")
            << F{{}, {}, {}, {}, QStringLiteral("1234.5")} << QStringList{"Enter"};
    }
    void filters()
    {
        QFETCH(MessagePageDataManager::Filter, filter);
        QFETCH(QStringList, events);
        MessagePageDataManager manager(m_messages, nullptr, m_appUtils, *m_accountSettings,
                                       m_store->session());
        // Its first request drops the login's messages; these come after it.
        manager.onReady();
        m_messages->reset(sample(), kLogin);
        // Builds the rows anew from the messages just put in. The comparison of events covers
        // order as well as membership.
        manager.queryDataBy(filter);
        QCOMPARE(column(manager, BookTableTitleType::event), events);
    }

    // Starts with an empty store to get the message column's least width, then fills the same
    // manager and expects the column to grow.
    void rowsAndWidths()
    {
        MessagePageDataManager manager(m_messages, nullptr, m_appUtils, *m_accountSettings,
                                       m_store->session());
        manager.onReady();
        m_messages->reset({}, kLogin);
        manager.queryDataBy();
        QVERIFY(manager.rows().isEmpty());
        const int message = int(manager.columns().indexOf(BookTableTitleType::message));
        // 60 is the width without rows; the later check for more than 60 shows that the message
        // texts drive it.
        QCOMPARE(manager.columnWidths().at(message), 60.0);

        m_messages->reset(sample(), kLogin);
        manager.queryDataBy();
        QVERIFY(manager.columnWidths().at(message) > 60.0);
        QCOMPARE(column(manager, BookTableTitleType::account).first(), kLogin);
        // One time text, 2026.03.10 12:30:45, feeds two columns: the date with its dots turned to
        // slashes, and the time by itself.
        QCOMPARE(column(manager, BookTableTitleType::date).first(), QStringLiteral("2026/03/10"));
        QCOMPARE(column(manager, BookTableTitleType::time).first(), QStringLiteral("12:30:45"));
        // The trades give ticketId, the deposit nothing and the dividend its ticketNumber.
        QCOMPARE(column(manager, BookTableTitleType::ticket),
                 (QStringList{"T1", "T1", "T1", QString(), "55"}));
        // Row 3 is the deposit. A null QString equals an empty one, so either passes as a blank
        // cell.
        QCOMPARE(column(manager, BookTableTitleType::orderId).at(3), QString());
    }

    void listsOfferTheFilterValues()
    {
        MessagePageDataManager manager(m_messages, nullptr, m_appUtils, *m_accountSettings,
                                       m_store->session());
        manager.onReady();
        const QStringList events = manager.middleExpandListValue();
        // Before a kind is set, the list offers the event values. Modify is not among the 14,
        // though such messages do appear in the rows, so they can be reached through All Events or
        // another kind of filter.
        QCOMPARE(events.size(), 14);
        QCOMPARE(events.first(), QStringLiteral("All Events"));
        QVERIFY(!events.contains(QStringLiteral("Modify")));
        // The same call now answers for the side kind; the list depends on filterKind alone, not
        // on the messages held.
        manager.filterKind = MessageFilterType::side;
        QCOMPARE(manager.middleExpandListValue(),
                 (QStringList{Message::text("all"), QStringLiteral("buy"), QStringLiteral("sell")}));
    }

    // The event names and ticket action words are composed in English and
    // never looked up, also in Arabic, where the filter kind's own title is
    // translated; the filter still parses the names it shows.
    void eventNamesStayInEnglish()
    {
        // Set before the page is built, so that texts taken at construction are Arabic as well.
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        MessagePageView page(m_global, m_messages, nullptr, m_appUtils, *m_accountSettings,
                             m_store->session());
        page.resize(1200, 400);
        MessagePageDataManager &manager = *page.manager();
        // The page has sent its first request by now, so the sample put in here stays.
        m_messages->reset(sample(), kLogin);
        manager.queryDataBy();
        QCOMPARE(page.valueButton()->title(), QStringLiteral("All Events"));
        QCOMPARE(column(manager, BookTableTitleType::event),
                 (QStringList{"Filled", "Enter", "Modify", "Deposit", "Dividend"}));
        const TicketActionType action = sample().first()->actionType(m_store->session());
        QCOMPARE(column(manager, BookTableTitleType::action).first(), ticketActionText(action));

        page.toggleValueList();
        auto *events = qobject_cast<BookExpandListWidget *>(page.popupView());
        QVERIFY(events);
        QCOMPARE(events->shownItems().first(), QStringLiteral("All Events"));
        // The index counts in the shown list, where 0 is All Events. Entry 2 must come back as the
        // filled event, which shows that the English name is parsed into its value.
        events->chooseShown(2);
        QCOMPARE(manager.filter().tradeType, std::optional<TradeEventType>(TradeEventType::filled));
        QCOMPARE(page.valueButton()->title(), QStringLiteral("Filled"));

        // The side filter's "All" is a translated text.
        page.chooseKind(1);
        // Two checks are needed: the title equals the looked-up text, and that text is not the
        // English "All", so a lookup that fell back to English would fail.
        QCOMPARE(page.valueButton()->title(), Message::text(QStringLiteral("all")));
        QVERIFY(page.valueButton()->title() != QStringLiteral("All"));
        // The button must follow a language change without a new choice. This also gives the later
        // tests their English texts back.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QCOMPARE(page.valueButton()->title(), QStringLiteral("All"));
    }

    void pageRequestsAndFilters()
    {
        // The page's first request drops these messages, so the sample is put in again before rows
        // are counted.
        m_messages->reset(sample(), kLogin);
        MessagePageView page(m_global, m_messages, nullptr, m_appUtils, *m_accountSettings,
                             m_store->session());
        page.resize(1200, 400);
        QCOMPARE(m_sent.size(), 1); // the first page of today
        MessagePageDataManager &manager = *page.manager();
        // isHidden tells whether the widget itself was hidden. It works on a page that is never
        // shown, where isVisible would be false for all its widgets.
        QVERIFY(!page.busyIndicator()->isHidden());

        // Custom shows the dates and asks nothing; a date change asks nothing; Search asks.
        page.chooseRange(3);
        QVERIFY(!page.dateInputs()->isHidden());
        page.dateInputs()->tapField(TimeSelectType::start);
        auto *calendar = qobject_cast<CalendarSelectionView *>(page.popupView());
        QVERIFY(calendar);
        calendar->chooseDay(QDate(2026, 3, 1));
        // openPopup is -1 when nothing is open: choosing a day closes the calendar.
        QCOMPARE(page.openPopup(), -1);
        QCOMPARE(page.dateInputs()->startField()->text(), QStringLiteral("03/01/2026"));
        QCOMPARE(m_sent.size(), 1);
        page.search();
        QCOMPARE(m_sent.size(), 2);
        // The request starts at midnight of the chosen day, so the whole of 1 March is covered.
        QCOMPARE(m_sent.last().startTime, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));

        // Typing in the amount box filters at each character.
        page.chooseKind(2);
        // The amount kind swaps the value button for a text box; just one of the two is in use at
        // a time.
        QVERIFY(!page.valueBox()->isHidden());
        QVERIFY(page.valueButton()->isHidden());
        m_messages->reset(sample(), kLogin);
        // The single character 2 equals the quantity of Enter alone, so one row is left without a
        // confirming key.
        QTest::keyClicks(page.valueBox(), QStringLiteral("2"));
        QCOMPARE(manager.rows().size(), 1);
        QCOMPARE(*manager.filter().amount, QStringLiteral("2"));
        // The event filter is unset here, not set to allEvent: the old kind's value must not
        // linger.
        QVERIFY(!manager.filter().tradeType);

        // Choosing the kind already chosen keeps the filter.
        page.chooseKind(2);
        QCOMPARE(*manager.filter().amount, QStringLiteral("2"));

        // A new kind starts over with its own value only.
        page.chooseKind(1);
        // The side kind starts with the value all, so nothing is filtered out until a side is
        // chosen.
        QCOMPARE(manager.filter().side, std::optional<HistoryOrderSide>(HistoryOrderSide::all));
        QVERIFY(!manager.filter().amount);
        page.chooseValue(QStringLiteral("sell"));
        // The test doesn't call queryDataBy, so the choice itself must have rebuilt the rows.
        QCOMPARE(column(manager, BookTableTitleType::event), QStringList{"Enter"});
    }

    // The bar's pop-ups are the books' lists: each opens below its button,
    // shows its choices translated and closes on a choice or a press beside it.
    void filterPopups()
    {
        m_messages->reset(sample(), kLogin);
        MessagePageView page(m_global, m_messages, nullptr, m_appUtils, *m_accountSettings,
                             m_store->session());
        page.resize(1200, 400);
        page.show();
        // A real window is needed here: the test reads the list's place and clicks on
        // windowHandle(), which is null until the native window exists.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The count before the lists are used; opening, choosing and closing must not add to it.
        const int sent = int(m_sent.size());

        page.toggleKindList();
        auto *kinds = qobject_cast<BookExpandListWidget *>(page.popupView());
        QVERIFY(kinds);
        QCOMPARE(kinds->shownItems().size(), 5);
        QCOMPARE(kinds->shownItems().first(), QStringLiteral("event"));
        QVERIFY(page.kindButton()->isExpanded());
        // Below its button, at the bar's bottom edge.
        QCOMPARE(kinds->geometry().top(), 44);
        // A second toggle closes the list. The kinds pointer is not used after this.
        page.toggleKindList();
        QCOMPARE(page.openPopup(), -1);
        QVERIFY(!page.kindButton()->isExpanded());

        // The side values (the list shows their keys translated); choosing one filters.
        page.chooseKind(1);
        page.toggleValueList();
        auto *sides = qobject_cast<BookExpandListWidget *>(page.popupView());
        QVERIFY(sides);
        QCOMPARE(sides->shownItems(), (QStringList{Message::text("all"), "buy", "sell"}));
        // Index 2 of all, buy, sell is sell.
        sides->chooseShown(2);
        QCOMPARE(page.openPopup(), -1);
        QCOMPARE(page.manager()->filter().side, std::optional<HistoryOrderSide>(HistoryOrderSide::sell));
        QCOMPARE(page.valueButton()->isHidden(), false);

        // The symbol values come with a search row.
        page.chooseKind(3);
        page.toggleValueList();
        auto *names = qobject_cast<BookExpandListWidget *>(page.popupView());
        QVERIFY(names && names->searchField());

        // Opening another list closes the one open; the range list never offers All Time.
        page.toggleRangeList();
        // The symbol list was still open and the test did not close it; one id is enough because
        // one pop-up at most is open.
        QCOMPARE(page.openPopup(), int(MessagePageView::rangeList));
        auto *ranges = qobject_cast<BookExpandListWidget *>(page.popupView());
        QVERIFY(ranges);
        QCOMPARE(ranges->shownItems().size(), 4);
        QVERIFY(!ranges->shownItems().contains(QStringLiteral("order_time_menu_all_time")));

        // A press beside the list closes it and asks nothing.
        QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, QPoint(600, 300));
        QCOMPARE(page.openPopup(), -1);
        QCOMPARE(int(m_sent.size()), sent);
    }

    void loadMoreOnlyAfterAFullPage()
    {
        MessagePageView page(m_global, m_messages, nullptr, m_appUtils, *m_accountSettings,
                             m_store->session());
        MessagePageDataManager &manager = *page.manager();
        // The page has already sent its first request, so the checks compare with this count and
        // not with zero.
        const int sent = int(m_sent.size());
        // The request is still out: nothing more.
        page.onScrolledToEnd();
        QCOMPARE(m_sent.size(), sent);
        // After this the page counts as loaded, so the second scroll is held back by the short
        // answer and not by a request still running.
        manager.queryDataBy();
        QVERIFY(manager.loaded());
        // The last answer held fewer than 50 reports.
        page.onScrolledToEnd();
        QCOMPARE(m_sent.size(), sent);
    }

    // Not a check: with HISTORY_SCREENSHOT_DIR set, saves the Messages tab
    // with its event list open in the dark and light theme and in Arabic.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("HISTORY_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("HISTORY_SCREENSHOT_DIR is not set");
        }
        // The application's theme, as the terminal shows it.
        CurrentTheme::instance().attachTo(qobject_cast<QApplication *>(QCoreApplication::instance()));
        // The config flag and the theme object are separate states and are switched together, here
        // and for each look below.
        m_configs.isDark = true;
        CurrentTheme::instance().show(true);
        MessagePageView page(m_global, m_messages, nullptr, m_appUtils, *m_accountSettings,
                             m_store->session());
        page.resize(1200, 400);
        page.show();
        page.chooseRange(3);
        m_messages->reset(sample(), kLogin);
        page.manager()->queryDataBy();
        // The waits let layout and painting finish before each grab. The list is closed again at
        // the end, so the next look starts without it: "dark" gives messages_dark.png and
        // messages_dark_events.png.
        const auto shoot = [&](const QString &look) {
            QTest::qWait(200);
            page.grab().save(folder + QStringLiteral("/messages_%1.png").arg(look));
            page.toggleValueList();
            QTest::qWait(100);
            page.grab().save(folder + QStringLiteral("/messages_%1_events.png").arg(look));
            page.toggleValueList();
        };
        shoot(QStringLiteral("dark"));
        m_configs.isDark = false;
        CurrentTheme::instance().show(false);
        shoot(QStringLiteral("light"));
        m_configs.isDark = true;
        CurrentTheme::instance().show(true);
        // Direction and language apply to the whole application and are set apart from each other;
        // both are put back after the picture.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        shoot(QStringLiteral("arabic"));
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Makes a QApplication, which widgets need. The moc file is included because the Q_OBJECT class
// lives in this source file and not in a header.
QTEST_MAIN(TestMessagePage)
#include "tst_message_page.moc"
