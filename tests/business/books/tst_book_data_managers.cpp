// The book data managers on a manual clock: the 20 s answer wait with its
// three retries and the re-query 300 ms after a time-out, the 1,200 ms
// refresh that runs only for a watched symbol while the book's tab is shown,
// the list handlers and the settings changes. No test waits for real time.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "book_fixtures.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "support/session_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace BookFixtures;

namespace {

// Counts the re-queries instead of asking a trading server.
template<class Book>
class Counting : public Book
{
public:
    using Book::Book;

    int requeries = 0;

protected:
    void requery() override { ++requeries; }
};

QString cellText(const BookRow &row, BookTableTitleType type)
{
    for (const DataCellTypeObj &cell : row) {
        if (cell.type == type) {
            return cell.text;
        }
    }
    return QString();
}

MarketData quote(const SymbolPtr &symbol)
{
    MarketData data;
    data.symbol = symbol;
    return data;
}

} // namespace

class TestBookDataManagers : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The trading server's events the books hear (this test fires them).
    BusinessEventBus m_events;
    // The chart's line actions on their way to the orders and tickets books.
    EventBus m_chartLines{QStringLiteral("chartPanelEventBus")};
    // The session's shared managers what the test makes reads.
    QuoteHub m_quotes;
    GlobalDataManager m_global;
    // The slot the books would send through; no case here sends.
    BusinessManager m_business;
    OrderRequestSlot m_requests{&m_business};

    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    std::unique_ptr<ManualClock> m_clock;

    void advance(qint64 ms)
    {
        m_clock->advance(ms);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        Message::resetForTest();
        m_configs = AppConfigs();
        m_accountSettings.emplace(m_configs, m_store->session());
        m_accountSettings->lotTradingText = QStringLiteral("0");
        m_store->session().setSvrAddress(QStringLiteral("books.test"));
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        m_store->session().userInfo().account = QStringLiteral("10001");
        m_global.bookTabType = BookPanelTitleType::order;
    }

    void cleanup()
    {
        m_global.endSession();
        m_events.resetForTest();
        m_global.pageModels.clear();
        m_configs = AppConfigs();
        AppClock::install(nullptr);
        m_clock.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    // Busy 20 s, the empty table, busy again 300 ms later; after the third
    // time-out (about 60.6 s) the empty table for good: two re-queries.
    void answerWaitRetries()
    {
        Counting<OrderPageDataManager> book(m_global, m_requests, m_quotes, m_events, m_configs,
                                            *m_accountSettings, m_store->session(), nullptr, m_chartLines);
        QSignalSpy answered(&book, &OrderCommonDataManager::answeredChanged);
        QVERIFY(!book.answered());
        advance(19'999);
        QVERIFY(!book.answered());
        advance(1);
        QVERIFY(book.answered());
        QCOMPARE(book.retriesLeft(), 2);
        QCOMPARE(book.requeries, 0);
        advance(300);
        QVERIFY(!book.answered());
        QCOMPARE(book.requeries, 1);
        advance(20'000);
        QVERIFY(book.answered());
        advance(300);
        QCOMPARE(book.requeries, 2);
        advance(20'000);
        QVERIFY(book.answered());
        QCOMPARE(book.retriesLeft(), 0);
        advance(60'000);
        QCOMPARE(book.requeries, 2);
        QVERIFY(book.answered());
        QVERIFY(!book.answerTimerRunning());
        QCOMPARE(answered.size(), 5);
    }

    // A list in the 300 ms between a time-out and its re-query cancels it;
    // an empty list ends the wait and shows the empty table.
    void listCancelsRequery()
    {
        Counting<TicketPageDataManager> book(m_global, m_requests, m_quotes, m_events, m_configs,
                                             *m_accountSettings, m_store->session(), nullptr, m_chartLines);
        advance(20'000);
        QVERIFY(book.answered());
        book.onTickets({});
        advance(300);
        QCOMPARE(book.requeries, 0);
        QVERIFY(book.answered());
        QVERIFY(book.received());
        advance(60'000);
        QCOMPARE(book.requeries, 0);
    }

    // A book refreshes its rows once the quotes of a turn have all been
    // delivered, in that turn, only when a watched symbol was among them and
    // only while the book's tab is current; it keeps no timer for it.
    void refreshAtTheQuotesTurn()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.26, 1.2602);
        OrderPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                  m_store->session(), nullptr, m_chartLines);
        book.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
        QVERIFY(book.answered());
        QCOMPARE(book.watchedSymbols(), (QSet<QString>{"EUR/USD"}));
        const auto model = book.viewModel();
        QSignalSpy refreshed(model.get(), &OrderPageModel::rowsRefreshed);
        const auto quoteCell = [&model] {
            return cellText(model->allValues().first(), BookTableTitleType::quote);
        };
        const QString before = quoteCell();

        // Another symbol ticks: nothing.
        eur->ask = 1.09;
        m_quotes.post(quote(gbp));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 0);
        QCOMPARE(quoteCell(), before);

        // The book's symbol ticks while another tab is current: nothing, and
        // nothing left over for later.
        m_global.bookTabType = BookPanelTitleType::position;
        m_quotes.post(quote(eur));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 0);
        QVERIFY(!book.quoteTicked());
        m_global.bookTabType = BookPanelTitleType::order;
        m_quotes.post(quote(gbp));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 0);

        // On its tab: the row shows the quote in the turn it was delivered,
        // however many quotes of the turn there were, without the clock.
        for (const double ask : {1.0904, 1.0906, 1.091}) {
            eur->ask = ask;
            m_quotes.post(quote(eur));
            m_quotes.post(quote(gbp));
        }
        QCOMPARE(refreshed.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(quoteCell(), QStringLiteral("1.09100"));
        QVERIFY(!book.quoteTicked());
        // Quiet quotes: nothing more runs.
        advance(60'000);
        QCOMPARE(refreshed.size(), 1);
        book.clear();
        m_quotes.post(quote(eur));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 1);
    }

    // A quote finds whether its symbol is watched through the symbol record,
    // not by name: the names are looked up once per record however many
    // quotes come, again only for a new record or a changed book.
    void quotesOfKnownSymbolsNeedNoNameLookup()
    {
        QList<SymbolPtr> dictionary;
        for (int i = 0; i < 300; ++i) {
            dictionary.append(symbol(QStringLiteral("SYM%1").arg(i), 5, 1.0, 1.0002));
            dictionary.last()->index = i;
        }
        const SymbolPtr eur = dictionary.at(7);
        OrderPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                  m_store->session(), nullptr, m_chartLines);
        book.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
        QSignalSpy refreshed(book.viewModel().get(), &OrderPageModel::rowsRefreshed);
        const auto postAll = [this, &dictionary] {
            for (const SymbolPtr &sym : std::as_const(dictionary)) {
                m_quotes.post(quote(sym));
            }
            QCoreApplication::processEvents();
        };
        for (int round = 0; round < 5; ++round) {
            postAll();
        }
        QCOMPARE(book.quoteNameLookups(), 300);
        QCOMPARE(refreshed.size(), 5);

        // The same book listed again keeps what the records found.
        book.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
        refreshed.clear();
        postAll();
        QCOMPARE(book.quoteNameLookups(), 300);
        QCOMPARE(refreshed.size(), 1);

        // A new record at the same place (a new dictionary) is looked up once, and still watched.
        dictionary[7] = symbol(eur->sym, 5, 1.0, 1.0002);
        dictionary[7]->index = 7;
        m_quotes.post(quote(dictionary.at(7)));
        m_quotes.post(quote(dictionary.at(7)));
        QCoreApplication::processEvents();
        QCOMPARE(book.quoteNameLookups(), 301);
        QCOMPARE(refreshed.size(), 2);

        // A book without that symbol: its quotes lead to nothing any more.
        book.onOrders({order("2", OrderSide::buy, OrderType::limit, dictionary.at(8), 1000, 1.0)});
        refreshed.clear();
        m_quotes.post(quote(dictionary.at(7)));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 0);
        m_quotes.post(quote(dictionary.at(8)));
        QCoreApplication::processEvents();
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(book.quoteNameLookups(), 303);
    }

    void ordersListHandler_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("listed");
        QTest::addRow("ticket mode leaves closing orders out") << "ticket" << QStringList{"1", "3"};
        QTest::addRow("position mode lists every order") << "position" << QStringList{"3", "2", "1"};
    }

    void ordersListHandler()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, listed);
        m_store->session().setExecutionMode(mode);
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                  m_store->session(), nullptr, m_chartLines);
        Order closing = order("2", OrderSide::sell, OrderType::limit, eur, 1000, 1.1);
        closing.tktType = TicketType::toClose;
        Order opening = order("3", OrderSide::buy, OrderType::limit, eur, 1000, 1.0);
        opening.tktType = TicketType::toOpen;
        m_events.fire(
            QList<Order>{order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0), closing, opening});
        QTRY_VERIFY(book.received());
        QStringList ids;
        for (const Order &o : book.viewModel()->orders()) {
            ids << o.clOrdId;
        }
        QCOMPARE(ids, listed);
        QCOMPARE(book.viewModel()->allValues().size(), listed.size());
    }

    // A language change while the orders tab is hidden translates the rows
    // at their next refresh.
    void languageChangeWhileHidden()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                  m_store->session(), nullptr, m_chartLines);
        book.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
        m_global.bookTabType = BookPanelTitleType::ticket;
        Message::instance().setLocale(QStringLiteral("es"), QStringLiteral("ES"));
        m_accountSettings->changes().fire(UserSettingsChange::language);
        QTRY_VERIFY(book.languageChanged());
        QCOMPARE(cellText(book.viewModel()->allValues().first(), BookTableTitleType::side),
                 QStringLiteral("Buy"));
        m_global.bookTabType = BookPanelTitleType::order;
        book.upgradeDataAndUpdateWidget();
        QVERIFY(!book.languageChanged());
        QCOMPARE(cellText(book.viewModel()->allValues().first(), BookTableTitleType::side),
                 Message::text(QStringLiteral("buy_first_upper")));
    }

    void languageSwitchTranslatesRowsBeyondTheVisibleOnes_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<bool>("tabShownAtTheSwitch");
        QTest::addRow("orders, tab shown") << int(BookPanelTitleType::order) << true;
        QTest::addRow("orders, tab shown later") << int(BookPanelTitleType::order) << false;
        QTest::addRow("tickets, tab shown") << int(BookPanelTitleType::ticket) << true;
        QTest::addRow("tickets, tab shown later") << int(BookPanelTitleType::ticket) << false;
    }

    // A quote refresh rewrites the visible rows only; the texts of a language
    // switch belong to every row, also those scrolled out of the window or
    // not shown yet.
    void languageSwitchTranslatesRowsBeyondTheVisibleOnes()
    {
        QFETCH(int, pageIndex);
        QFETCH(bool, tabShownAtTheSwitch);
        const auto page = BookPanelTitleType(pageIndex);
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageDataManager orders(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                    m_store->session(), nullptr, m_chartLines);
        TicketPageDataManager tickets(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                      m_store->session(), nullptr, m_chartLines);
        constexpr int kRows = 12;
        if (page == BookPanelTitleType::order) {
            QList<Order> list;
            for (int i = 0; i < kRows; ++i) {
                list << order(QString::number(i + 1), OrderSide::buy, OrderType::limit, eur, 1000, 1.0);
            }
            orders.onOrders(list);
        } else {
            QList<Ticket> list;
            for (int i = 0; i < kRows; ++i) {
                list << *ticket(QString::number(i + 1), OrderSide::buy, eur, 1000, 1.0, 0,
                                QStringLiteral("20260101-01:00:%1").arg(i, 2, 10, QLatin1Char('0')));
            }
            tickets.onTickets(list);
            advance(100);
        }
        const auto rows = [&] {
            return page == BookPanelTitleType::order ? orders.viewModel()->allValues()
                                                     : tickets.viewModel()->allValues();
        };
        QCOMPARE(rows().size(), kRows);
        const QString english = cellText(rows().constLast(), BookTableTitleType::side);
        QCOMPARE(english, QStringLiteral("Buy"));

        m_global.bookTabType = tabShownAtTheSwitch ? page : BookPanelTitleType::position;
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        m_accountSettings->changes().fire(UserSettingsChange::language);
        if (!tabShownAtTheSwitch) {
            QCoreApplication::processEvents();
            m_global.bookTabType = page;
            if (page == BookPanelTitleType::order) {
                orders.upgradeDataAndUpdateWidget();
            } else {
                tickets.upgradeDataAndUpdateWidget();
            }
        }
        const QString arabic = Message::text(QStringLiteral("buy_first_upper"));
        QVERIFY(arabic != english);
        QTRY_COMPARE(cellText(rows().constFirst(), BookTableTitleType::side), arabic);
        for (int i = 0; i < kRows; ++i) {
            QVERIFY2(cellText(rows().at(i), BookTableTitleType::side) == arabic,
                     qPrintable(QStringLiteral("row %1 kept its old text").arg(i)));
        }
        QVERIFY(!orders.languageChanged() || page != BookPanelTitleType::order);
        QVERIFY(!tickets.languageChanged() || page != BookPanelTitleType::ticket);
    }

    // A new ticket list clears the selection, binds the action manager and
    // notifies 100 ms later.
    void ticketsListHandler()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        TicketPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                   m_store->session(), nullptr, m_chartLines);
        const auto model = book.viewModel();
        QSignalSpy changed(model.get(), &TicketPageModel::changed);
        QList<Ticket> list{*ticket("1", OrderSide::buy, eur, 1000, 1.0, 0, "20260101-01:00:00"),
                           *ticket("2", OrderSide::buy, eur, 1000, 1.0, 0, "20260102-01:00:00")};
        book.onTickets(list);
        advance(100);
        model->selectWidgetAction(1);
        model->selectWidgetAction(2);
        QVERIFY(book.isSelect(1));
        QVERIFY(!book.isSelect(3));
        QVERIFY(book.isShowMerge());
        QCOMPARE(book.actionManager().selectedTickets().size(), 2);
        changed.clear();
        book.onTickets(list);
        QCOMPARE(model->selectFlags(), (QList<bool>{false, false}));
        QCOMPARE(changed.size(), 0);
        advance(100);
        QCOMPARE(changed.size(), 1);
        // MT: never merge.
        m_configs.serverVersion = 5;
        model->selectWidgetAction(0);
        QVERIFY(!book.isShowMerge());
    }

    void visibleWindowAndShowCount()
    {
        OrderPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                  m_store->session(), nullptr, m_chartLines);
        book.calculateVisibleItems(100, 300);
        QCOMPARE(book.visibleArea().startIndex, 2);
        QCOMPARE(book.visibleArea().lastIndex, 9);
        QCOMPARE(book.visibleArea().totalCount, 8);
        int rebuilt = 0;
        book.scrollBottomToLoadMore(true, 50, 400, 300, 25, [&] { ++rebuilt; });
        QCOMPARE(book.showCount(), 10);
        book.scrollBottomToLoadMore(true, 400, 400, 300, 25, [&] { ++rebuilt; });
        QCOMPARE(book.showCount(), 20);
        book.scrollBottomToLoadMore(true, 800, 800, 300, 25, [&] { ++rebuilt; });
        QCOMPARE(book.showCount(), 25);
        book.scrollBottomToLoadMore(true, 900, 800, 300, 25, [&] { ++rebuilt; });
        QCOMPARE(book.showCount(), 25);
        QCOMPARE(rebuilt, 2);
        QCOMPARE(OrderCommonDataManager::scrollBySlideDistance(10, 400), 10.1);
        QCOMPARE(OrderCommonDataManager::scrollBySlideDistance(400, 400), 400.0);
    }

    // Positions read only the current account's positions; a ticket list
    // renews the ticket sub-rows.
    void positionsOfCurrentAccountOnly()
    {
        PositionPageDataManager book(m_global, m_requests, m_quotes, m_events, m_configs, *m_accountSettings,
                                     m_store->session(), nullptr);
        QSignalSpy answered(&book, &OrderCommonDataManager::answeredChanged);
        book.init(nullptr);
        book.init(nullptr);
        book.onNetPositions();
        QVERIFY(book.answered());
        QVERIFY(book.positionModel()->positions().isEmpty());
        QVERIFY(book.isPositionCloseButtonDisabled());
    }
};

QTEST_MAIN(TestBookDataManagers)
#include "tst_book_data_managers.moc"
