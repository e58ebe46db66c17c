// The books' table models: cell texts of orders, tickets and positions, the
// one sort cycle, the windowed quote refresh, the shown rows, the selection
// and expansion flags that stay with their records through a sort, the merge
// rule and the colour of signed amounts.
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "business/books/book_common_function.h"
#include "business/books/book_table_model.h"
#include "business/books/order_operate_panel_tabs.h"
#include "business/books/order_page_model.h"
#include "business/books/place_order_view_height_model.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_action_data_manager.h"
#include "business/books/ticket_page_model.h"
#include "business/books/ui/order_search_submit.h"
#include "business/books/ui/rect_with_triangle_indicator_painter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/colors/book_colors.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace BookFixtures;

namespace {

// Gives the text of the first cell of that column type. A row without such a cell gives "<no
// cell>", so a test can tell a column that is absent from a cell whose text is empty.
QString cellText(const BookRow &row, BookTableTitleType type)
{
    for (const DataCellTypeObj &cell : row) {
        if (cell.type == type) {
            return cell.text;
        }
    }
    return QStringLiteral("<no cell>");
}

// Works like cellText for the colour. An absent column gives an empty optional, which cannot equal
// an expected colour, so a missing cell fails the comparison instead of passing with a default
// colour.
std::optional<QColor> cellColor(const BookRow &row, BookTableTitleType type)
{
    for (const DataCellTypeObj &cell : row) {
        if (cell.type == type) {
            return cell.color;
        }
    }
    return std::nullopt;
}

// Reads the ids in the model's present order, so comparing the list with an expected one checks
// the sort result.
QStringList orderIds(const OrderPageModel &model)
{
    QStringList ids;
    for (const Order &order : model.orders()) {
        ids << order.clOrdId;
    }
    return ids;
}

// Takes the ticket list itself, not the model, and keeps its order, so the result shows how the
// model sorted the tickets.
QStringList ticketIds(const QList<TicketPtr> &tickets)
{
    QStringList ids;
    for (const TicketPtr &ticket : tickets) {
        ids << ticket->tktId;
    }
    return ids;
}

// Strips the column models down to their sort markers, in column order.
QList<ColumnSortType> sorts(const QList<ColumnSortModel> &models)
{
    QList<ColumnSortType> list;
    for (const ColumnSortModel &model : models) {
        list << model.sort;
    }
    return list;
}

} // namespace

// QTest runs the private slots as tests, with init before and cleanup after each of them and each
// data row. Tests share no models: they build their own from the settings and session made in
// init.
class TestBookTables : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Owns the session that the account settings are built from. It must therefore exist before
    // m_accountSettings is filled and be released after it is reset.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;

    // The mode belongs to the session, so models that are given the settings or the session work
    // on the same account. init calls this with "ticket", and no test here switches it.
    void setMode(const QString &mode)
    {
        m_store->session().setSvrAddress(QStringLiteral("books.test"));
        m_store->session().setExecutionMode(mode);
    }

private Q_SLOTS:
    // The order matters: the store comes first because the settings are constructed from its
    // session, and the settings come before the change to lotTradingText, which needs a filled
    // optional.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        // The message catalogue is one shared instance, and windowedRefresh leaves it in Spanish.
        // Without this reset, later tests that expect "Buy" or "Open" would depend on the order in
        // which the tests run.
        Message::resetForTest();
        m_configs = AppConfigs();
        m_accountSettings.emplace(m_configs, m_store->session());
        // Units unless a test trades by lots.
        m_accountSettings->lotTradingText = QStringLiteral("0");
        setMode(QStringLiteral("ticket"));
    }

    // Releases in the reverse order of init: the settings first, then the store whose session they
    // were built from.
    void cleanup()
    {
        m_configs = AppConfigs();
        m_accountSettings.reset();
        m_store.reset();
    }

    // Uses three orders that take different routes to their texts: a threshold order with two
    // prices, a stop order whose price is in stopPx, and an order without a symbol record.
    void orderCells()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageModel model(*m_accountSettings, true);
        Order threshold = order(QStringLiteral("7"), OrderSide::buy, OrderType::threshold, eur, 150'000, 1.1);
        // The second price becomes the part after the slash in the price cell: 1.1 and 1.05 at 5
        // digits give "1.10000/1.05000".
        threshold.px2 = 1.05;
        threshold.tktId = QStringLiteral("T7");
        Order stop = order(QStringLiteral("8"), OrderSide::sell, OrderType::stop, eur, 1'000, 0);
        // The order's ordinary price is 0, so the expected "1.07000" can come only from stopPx.
        stop.stopPx = 1.07;
        stop.sl = 1.09;
        Order orphan = order(QStringLiteral("9"), OrderSide::buy, OrderType::limit, nullptr, 2'000, 1.1);
        model.ordersChanged({threshold, stop, orphan});
        // ordersChanged already sorts the list, but the cell texts are checked after this call.
        // Default options build the rows in full.
        model.updateOrderValues({});

        const QList<BookRow> &rows = model.allValues();
        QCOMPARE(rows.size(), 3);
        // Ticket mode: the ticket id column first, descending (the orders
        // without a ticket id keep their order).
        QCOMPARE(orderIds(model), (QStringList{"7", "8", "9"}));
        const BookRow &t = rows.at(0);
        QCOMPARE(model.titleTypes().first(), BookTableTitleType::ticket);
        QCOMPARE(cellText(t, BookTableTitleType::ticket), QStringLiteral("T7"));
        QCOMPARE(cellText(t, BookTableTitleType::price), QStringLiteral("1.10000/1.05000"));
        QCOMPARE(cellText(t, BookTableTitleType::type), QStringLiteral("Threshold"));
        QCOMPARE(cellText(t, BookTableTitleType::side), QStringLiteral("Buy"));
        // A buy order is quoted at the ask: 1.0802 padded to the symbol's 5 digits. The sell order
        // in the next row takes the bid and shows 1.08000.
        QCOMPARE(cellText(t, BookTableTitleType::quote), QStringLiteral("1.08020"));
        QCOMPARE(cellText(t, BookTableTitleType::size), QStringLiteral("150,000"));
        // With neither value set the cell reads "0/0" without decimals. A value that is set gets
        // the symbol's digits while the other side stays a bare 0, as in "1.09000/0" for the stop
        // order below.
        QCOMPARE(cellText(t, BookTableTitleType::slTp), QStringLiteral("0/0"));
        QCOMPARE(cellText(t, BookTableTitleType::status), QStringLiteral("Open"));
        QCOMPARE(cellText(t, BookTableTitleType::date), QStringLiteral("2026/01/02"));
        QCOMPARE(cellText(t, BookTableTitleType::time), QStringLiteral("03:04:05"));
        // The action column carries no text cell in the row, so code that reads rows must search
        // by type and cannot rely on the column position.
        QCOMPARE(cellText(t, BookTableTitleType::orderAction), QStringLiteral("<no cell>"));

        const BookRow &s = rows.at(1);
        QCOMPARE(cellText(s, BookTableTitleType::price), QStringLiteral("1.07000"));
        QCOMPARE(cellText(s, BookTableTitleType::quote), QStringLiteral("1.08000"));
        QCOMPARE(cellText(s, BookTableTitleType::slTp), QStringLiteral("1.09000/0"));

        // Without a symbol record: 6 digits, quote 0.00, units even by lots.
        const BookRow &o = rows.at(2);
        // The name still appears although the symbol pointer is null, so it does not depend on the
        // symbol record.
        QCOMPARE(cellText(o, BookTableTitleType::symbol), QStringLiteral("GONE"));
        QCOMPARE(cellText(o, BookTableTitleType::price), QStringLiteral("1.100000"));
        QCOMPARE(cellText(o, BookTableTitleType::quote), QStringLiteral("0.00"));

        // The second constructor argument decides whether the ticket column leads. Without it the
        // order id comes first and the table is 65 narrower: 1057 against 992.
        OrderPageModel positionModel(*m_accountSettings, false);
        QCOMPARE(positionModel.titleTypes().first(), BookTableTitleType::orderId);
        QCOMPARE(positionModel.tableWidth(), 992.0);
        QCOMPARE(model.tableWidth(), 1057.0);
    }

    // Covers the server-dependent columns, the values that move from the ticket to its summary,
    // the lot texts and the MT fields.
    void ticketCells()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        TicketPageModel native(*m_accountSettings, true);
        // The own server's table has 16 columns and its sub-rows one fewer. The MT table has 14,
        // because it lacks the closed columns.
        QCOMPARE(native.titleTypes().size(), 16);
        QCOMPARE(native.subTitleTypes().size(), 15);
        QCOMPARE(TicketPageModel(*m_accountSettings, false).titleTypes().size(), 14);

        TicketPtr buy = ticket(QStringLiteral("1"), OrderSide::buy, eur, 150'000, 1.07, 25.5);
        buy->clsPL = -3;
        // The last argument is a time text that cannot be parsed. The date cell is expected to
        // show it unchanged instead of staying empty.
        TicketPtr sell =
            ticket(QStringLiteral("2"), OrderSide::sell, eur, 1'000, 1.09, 0, QStringLiteral("garbled"));
        // The ticket now has a summary, so its stop-loss and swap are read from there. TP is left
        // unset and shows as 0.00 next to 1.10000.
        sell->ticketSummary = TicketSummary{};
        sell->ticketSummary->SL = 1.1;
        sell->ticketSummary->swap = -1.25;
        native.ticketsChanged({buy, sell});
        native.updateTicketValues({});

        // Ticket ids descending.
        QCOMPARE(ticketIds(native.tickets()), (QStringList{"2", "1"}));
        // The buy ticket was passed first but sits in row 1, because ticket 2 sorts ahead of
        // ticket 1.
        const BookRow &b = native.allValues().at(1);
        QCOMPARE(cellText(b, BookTableTitleType::slTp), QStringLiteral("0.00/0.00"));
        // Tickets take the opposite side to orders: an open buy is valued at the bid, the price at
        // which it could be closed. The sell ticket therefore shows the ask, 1.08020.
        QCOMPARE(cellText(b, BookTableTitleType::quote), QStringLiteral("1.08000"));
        QCOMPARE(cellText(b, BookTableTitleType::qty), QStringLiteral("150,000"));
        QCOMPARE(cellText(b, BookTableTitleType::pl), QStringLiteral("25.50"));
        // The two amounts of one ticket are coloured separately: the floating 25.5 counts as above
        // zero, while clsPL of -3 counts as below.
        QCOMPARE(cellColor(b, BookTableTitleType::pl), BookColors::amountAbove());
        QCOMPARE(cellColor(b, BookTableTitleType::closePL), BookColors::amountBelow());
        QCOMPARE(cellText(b, BookTableTitleType::swap), QStringLiteral("0.00"));
        QCOMPARE(cellText(b, BookTableTitleType::date), QStringLiteral("2026/01/02"));
        QCOMPARE(cellText(b, BookTableTitleType::time), QStringLiteral("03:04:05"));
        const BookRow &s = native.allValues().at(0);
        QCOMPARE(cellText(s, BookTableTitleType::slTp), QStringLiteral("1.10000/0.00"));
        QCOMPARE(cellText(s, BookTableTitleType::quote), QStringLiteral("1.08020"));
        QCOMPARE(cellText(s, BookTableTitleType::swap), QStringLiteral("-1.25"));
        QCOMPARE(cellText(s, BookTableTitleType::pl), QStringLiteral("0.00"));
        QCOMPARE(cellColor(s, BookTableTitleType::pl), BookColors::amountZeroGrey(true));
        QCOMPARE(cellText(s, BookTableTitleType::date), QStringLiteral("garbled"));

        // Trading by lots: 1.5 Lots.
        m_accountSettings->lotTradingText = QStringLiteral("1");
        // The setting is read when the row is built, so the existing model picks up the change
        // without being made anew. 150,000 units shown as 1.5 lots means 100,000 units a lot here.
        QCOMPARE(cellText(native.buildRowData(*buy), BookTableTitleType::qty), QStringLiteral("1.5 Lots"));

        // MT: storage as swap, the MT commission, no closed columns.
        TicketPageModel mt(*m_accountSettings, false);
        // The row is built straight from the ticket, without putting it into the model's list, so
        // no refresh is needed before reading the cells.
        TicketPtr mtTicket = ticket(QStringLiteral("5"), OrderSide::buy, eur, 1'000, 1.07);
        mtTicket->mtVer = 5;
        mtTicket->storage = -2;
        mtTicket->opCmsn = -0.5;
        const BookRow row = mt.buildRowData(*mtTicket);
        QCOMPARE(cellText(row, BookTableTitleType::swap), QStringLiteral("-2.00"));
        QCOMPARE(cellText(row, BookTableTitleType::commission), QStringLiteral("-0.50"));
        QCOMPARE(cellText(row, BookTableTitleType::closePL), QStringLiteral("<no cell>"));
    }

    // First click descending, second ascending, third descending; another
    // column returns the previous one to none.
    void sortCycle()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.26, 1.2602);
        OrderPageModel model(*m_accountSettings, false);
        // The orders arrive as 1, 2, 3 and are sorted at once by the first column, descending,
        // which gives 3, 2, 1 before any click.
        model.ordersChanged({order("1", OrderSide::buy, OrderType::limit, gbp, 1, 1.2),
                             order("2", OrderSide::sell, OrderType::limit, eur, 1, 1.1),
                             order("3", OrderSide::buy, OrderType::limit, eur, 1, 1.0)});
        QCOMPARE(sorts(model.sortModels()).first(), ColumnSortType::descend);
        QCOMPARE(orderIds(model), (QStringList{"3", "2", "1"}));

        // The spy is attached after the list was set, so it counts just the click: one click must
        // give one notification.
        QSignalSpy changed(&model, &OrderPageModel::changed);
        // Columns are looked up by type, which keeps the test valid if the column order changes.
        const int quote = int(model.titleTypes().indexOf(BookTableTitleType::quote));
        model.selectTitleSortMethod(quote);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.sortModels().first().sort, ColumnSortType::none);
        QCOMPARE(model.sortModels().at(quote).sort, ColumnSortType::descend);
        // Buy orders at the ask, sell orders at the bid: 1.2602, 1.0802, 1.08.
        QCOMPARE(orderIds(model), (QStringList{"1", "3", "2"}));
        model.selectTitleSortMethod(quote);
        QCOMPARE(model.sortModels().at(quote).sort, ColumnSortType::ascend);
        // Ascending is the exact reverse: order 2 at 1.08, order 3 at 1.0802, order 1 at 1.2602.
        QCOMPARE(orderIds(model), (QStringList{"2", "3", "1"}));
        model.selectTitleSortMethod(quote);
        QCOMPARE(model.sortModels().at(quote).sort, ColumnSortType::descend);

        const int price = int(model.titleTypes().indexOf(BookTableTitleType::price));
        model.selectTitleSortMethod(price);
        QCOMPARE(model.sortModels().at(quote).sort, ColumnSortType::none);
        QCOMPARE(model.sortModels().at(price).sort, ColumnSortType::descend);
        // The limit prices decide now: 1.2, 1.1 and 1.0 put the orders back into 1, 2, 3.
        QCOMPARE(orderIds(model), (QStringList{"1", "2", "3"}));
        // A new list keeps the active order.
        model.ordersChanged({order("4", OrderSide::buy, OrderType::limit, eur, 1, 0.9),
                             order("5", OrderSide::buy, OrderType::limit, eur, 1, 1.3)});
        // Still descending by price: order 5 at 1.3 comes before order 4 at 0.9, although it was
        // passed second.
        QCOMPARE(orderIds(model), (QStringList{"5", "4"}));
        // A column without sort value still turns its marker.
        const int status = int(model.titleTypes().indexOf(BookTableTitleType::status));
        model.selectTitleSortMethod(status);
        QCOMPARE(model.sortModels().at(status).sort, ColumnSortType::descend);
        // An index outside the columns changes nothing.
        model.selectTitleSortMethod(99);
        // The rejected index must not be stored, so the sort index still names the status column.
        QCOMPARE(model.sortIndex(), status);
    }

    // A quote refresh rewrites only the quote cells of the visible rows.
    void windowedRefresh()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageModel model(*m_accountSettings, false);
        QList<Order> orders;
        for (int i = 0; i < 25; ++i) {
            // The orders are buys of one symbol, so their quote cells should show the same ask. A
            // differing text then tells whether a row was refreshed, whatever the sort order.
            orders << order(QStringLiteral("%1").arg(100 + i), OrderSide::buy, OrderType::limit, eur, 1, 1.0);
        }
        model.ordersChanged(orders);
        BookRefreshOptions rebuild;
        // Shows 20 of the 25 rows, which leaves rows 20 to 24 built but hidden for the checks
        // further down.
        rebuild.showCount = 20;
        model.updateOrderValues(rebuild);
        QCOMPARE(model.showValues().size(), 20);

        // The orders share this symbol by pointer, so the new ask reaches them at once. The cells
        // hold finished text and keep the old quote until a refresh rewrites them.
        eur->ask = 1.09;
        QSignalSpy refreshed(&model, &OrderPageModel::rowsRefreshed);
        BookRefreshOptions tick;
        tick.quoteUpdate = true;
        // The area is given as first row, last row and number of rows: 5 to 9 is five rows.
        tick.area = VisibleArea{5, 9, 5};
        model.updateOrderValues(tick);
        // One refresh gives one signal, whose two arguments are the first and last refreshed row,
        // both inclusive.
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().at(0).toInt(), 5);
        QCOMPARE(refreshed.first().at(1).toInt(), 9);
        for (int i = 0; i < 25; ++i) {
            // The loop also reads the hidden rows, so it proves that nothing outside 5 to 9 was
            // touched, neither above nor below the window.
            const QString expected = i >= 5 && i <= 9 ? QStringLiteral("1.09000") : QStringLiteral("1.08020");
            QCOMPARE(cellText(model.allValues().at(i), BookTableTitleType::quote), expected);
        }

        // A window that ends beyond the shown rows, or one row only: every shown row.
        tick.area = VisibleArea{18, 22, 5};
        eur->ask = 1.1;
        model.updateOrderValues(tick);
        QCOMPARE(cellText(model.allValues().at(0), BookTableTitleType::quote), QStringLiteral("1.10000"));
        // Row 19 is the last shown row. The window's end of 22 lies past it, so the refresh covers
        // rows 0 to 19.
        QCOMPARE(cellText(model.allValues().at(19), BookTableTitleType::quote), QStringLiteral("1.10000"));
        // Row 20 is the first hidden row and still has the text of the first build, since neither
        // refresh reached it.
        QCOMPARE(cellText(model.allValues().at(20), BookTableTitleType::quote), QStringLiteral("1.08020"));
        // All rows with updateShowValue off.
        tick.area.reset();
        tick.updateShowValue = false;
        model.updateOrderValues(tick);
        // Row 24 is hidden, so its new text proves that the refresh went past the shown rows.
        QCOMPARE(cellText(model.allValues().at(24), BookTableTitleType::quote), QStringLiteral("1.10000"));

        // Translated cells only after a language change.
        QCOMPARE(cellText(model.allValues().at(0), BookTableTitleType::side), QStringLiteral("Buy"));
        Message::instance().setLocale(QStringLiteral("es"), QStringLiteral("ES"));
        // This refresh covers the full list but carries no language flag. The side cell keeps
        // "Buy" although the locale is already Spanish, which keeps frequent quote updates from
        // translating texts again.
        model.updateOrderValues(tick);
        QCOMPARE(cellText(model.allValues().at(0), BookTableTitleType::side), QStringLiteral("Buy"));
        tick.languageChanged = true;
        model.updateOrderValues(tick);
        // The expected text is taken from the catalogue by its key, so the test does not depend on
        // the wording of the translation.
        QCOMPARE(cellText(model.allValues().at(0), BookTableTitleType::side),
                 Message::text(QStringLiteral("buy_first_upper")));
    }

    // The shown rows are a leading part of the full list: 10 by default, then as many as asked
    // for, limited by the number of orders.
    void showCount()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderPageModel model(*m_accountSettings, false);
        QList<Order> orders;
        for (int i = 0; i < 25; ++i) {
            orders << order(QString::number(i), OrderSide::buy, OrderType::limit, eur, 1, 1.0);
        }
        model.ordersChanged(orders);
        model.updateOrderValues({});
        QCOMPARE(model.showValues().size(), 10);
        model.setShowValues(20);
        QCOMPARE(model.showValues().size(), 20);
        model.setShowValues(30);
        // Asking for 30 of 25 orders gives 25, so the caller need not clamp the count.
        QCOMPARE(model.showValues().size(), 25);
        // Fewer than 10 shown: only a reassignment changes them.
        OrderPageModel few(*m_accountSettings, false);
        few.ordersChanged(orders.mid(0, 4));
        few.updateOrderValues({});
        QCOMPARE(few.showValues().size(), 4);
    }

    // Selection flags follow their tickets through a sort, so merge and
    // close act on what the trader picked.
    void selectionStaysWithTicketsThroughSort()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.26, 1.2602);
        auto model = std::make_shared<TicketPageModel>(*m_accountSettings, true);
        TicketActionDataManager actions;
        // The manager works on the model's own selection object. Binding once, before there are
        // tickets, is enough for it to follow later lists, clicks and sorts.
        actions.bind(model->selection());
        model->ticketsChanged({ticket("1", OrderSide::buy, eur, 1000, 1.0),
                               ticket("2", OrderSide::buy, gbp, 1000, 1.0),
                               ticket("3", OrderSide::buy, eur, 1000, 1.0)});
        model->updateTicketValues({});
        QCOMPARE(ticketIds(model->tickets()), (QStringList{"3", "2", "1"}));

        // Rows 0 and 2: tickets 3 and 1, both EUR/USD.
        model->selectWidgetAction(1);
        // The index counts the header box as 0, so a row's index is its number plus one: 3 means
        // row 2.
        model->selectWidgetAction(3);
        // Merge is offered because two tickets are selected and both are EUR/USD.
        QVERIFY(actions.isShowMerge());
        const int symbolColumn = int(model->titleTypes().indexOf(BookTableTitleType::symbol));
        model->selectTitleSortMethod(symbolColumn);
        // Descending by symbol: GBP first.
        QCOMPARE(model->tickets().first()->tktId, QStringLiteral("2"));
        // The GBP ticket moved to row 0 unselected, and the two picked tickets moved to rows 1 and
        // 2 with their flags. Flags left at their old rows would read true, false, true.
        QCOMPARE(model->selectFlags(), (QList<bool>{false, true, true}));
        QStringList picked;
        for (const Ticket &t : actions.selectedTickets()) {
            picked << t.tktId;
        }
        // The picked tickets come back in table order, not in the order of the clicks.
        QCOMPARE(picked, (QStringList{"3", "1"}));
        QVERIFY(actions.isShowMerge());

        // A third ticket of another symbol withdraws merge; all selected ticks the box.
        model->selectWidgetAction(1);
        QVERIFY(!actions.isShowMerge());
        QVERIFY(model->isSelectAll());
        QVERIFY(model->selectAllTicked());
        // Clicking a selected row again deselects it, and one missing row is enough to clear the
        // select-all state.
        model->selectWidgetAction(2);
        QVERIFY(!model->isSelectAll());
        // The box toggles all; a row body selects that row alone.
        model->selectWidgetAction(0);
        QCOMPARE(model->selectFlags(), (QList<bool>{true, true, true}));
        model->selectWidgetAction(0);
        // The box selects everything while a row is unselected and clears everything once all are
        // selected, so two clicks from a partial selection end with none.
        QCOMPARE(model->selectFlags(), (QList<bool>{false, false, false}));
        model->selectWidgetAction(1);
        // The second argument false stands for a click on the row body, which drops the earlier
        // pick of row 0. A click without it would have added row 2 to the selection.
        model->selectWidgetAction(3, false);
        QCOMPARE(model->selectFlags(), (QList<bool>{false, false, true}));
        // A single ticket has nothing to merge with.
        QVERIFY(!actions.isShowMerge());

        // A flag beyond the tickets is ignored.
        model->selection()->selections = {true, false, true, true};
        // Four flags stand against three tickets. The flags for rows 0 and 2 count, and the fourth
        // has no ticket behind it.
        QCOMPARE(actions.selectedTickets().size(), 2);
        // A new list clears the selection.
        model->ticketsChanged(model->tickets());
        // The same tickets were handed back, and the flags are cleared all the same: a new list
        // resets the selection without comparing its contents.
        QCOMPARE(model->selectFlags(), (QList<bool>{false, false, false}));
    }

    // Sub-rows are the tickets of one symbol, built as a separate list which the caller keeps and
    // passes back for refreshing.
    void ticketSubRowsAndRefresh()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        TicketPageModel model(*m_accountSettings, true);
        TicketPtr one = ticket("1", OrderSide::buy, eur, 1000, 1.0, 5);
        // The second ticket has another symbol, so the single sub-row below shows that the filter
        // works.
        model.ticketsChanged({one, ticket("2", OrderSide::sell, symbol("GBP/USD", 5, 1, 1), 1000, 1.0)});
        model.updateTicketValues({});
        // Naming a symbol makes the call return rows for that symbol's tickets, each with the 15
        // sub-row columns.
        QList<BookRow> sub = model.updateTicketValues({.symName = QStringLiteral("EUR/USD")});
        QCOMPARE(sub.size(), 1);
        QCOMPARE(sub.first().size(), 15);
        // The model holds the same ticket object, so the change needs no new list. Cells that are
        // already built still say 5.00.
        one->totalPL = -7;
        TicketPageModel::TicketRefresh refresh;
        refresh.options.quoteUpdate = true;
        refresh.symName = QStringLiteral("EUR/USD");
        // The refresh writes into the caller's rows in place. Text and colour must change
        // together, because the amount went from above zero to below.
        model.updateTicketValues(refresh, &sub);
        QCOMPARE(cellText(sub.first(), BookTableTitleType::pl), QStringLiteral("-7.00"));
        QCOMPARE(cellColor(sub.first(), BookTableTitleType::pl), BookColors::amountBelow());
        // The model's own rows stay as built.
        QCOMPARE(cellText(model.allValues().at(1), BookTableTitleType::pl), QStringLiteral("5.00"));
    }

    // Covers the three sides a position can show, short, flat and long, and which amounts come
    // from the net positions.
    void positionCells()
    {
        // Declared before the positions and the models, so it is destroyed after them.
        PositionPool pool;
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.26, 1.2602);
        const SymbolPtr jpy = symbol(QStringLiteral("USD/JPY"), 3, 150.1, 150.2);
        // A quantity of 0 makes the position flat, even though it has the side buy and a price of
        // 1.07.
        PositionPtr flat = position(pool, eur, OrderSide::buy, 0, 1.07);
        PositionPtr shortGbp = position(pool, gbp, OrderSide::sell, 2000, 1.25, -12.5);
        PositionPtr longJpy = position(pool, jpy, OrderSide::buy, 3000, 149.0, 30);
        longJpy->netPositions[0].clsPL = 4;
        longJpy->netPositions[0].commission = -1;
        longJpy->closedPL = 100; // the tickets' sum in ticket mode; the column shows the net positions'

        PositionPageModel model(*m_accountSettings, m_store->session());
        QCOMPARE(model.tableWidth(), 1150.0);
        model.positionsChanged({flat, shortGbp, longJpy});
        model.setPositionValues({});
        // Side descending: sell first, then the two buys in their order.
        QCOMPARE(model.positions().first(), shortGbp);
        const BookRow &s = model.rows().at(0).rowValues;
        QCOMPARE(cellText(s, BookTableTitleType::side), QStringLiteral("Short"));
        // The quantity is passed as 2000 and shown with a minus for a short position. The sign
        // also decides the cell's colour.
        QCOMPARE(cellText(s, BookTableTitleType::position), QStringLiteral("-2,000"));
        QCOMPARE(cellColor(s, BookTableTitleType::position), BookColors::amountBelow());
        // A short position is valued at the ask, at which it would be bought back, like a sell
        // ticket.
        QCOMPARE(cellText(s, BookTableTitleType::quote), QStringLiteral("1.26020"));
        QCOMPARE(cellText(s, BookTableTitleType::openPL), QStringLiteral("-12.50"));

        // The flat and the long position are both buys, so the rows are looked up instead of
        // relying on how the sort leaves equal ones.
        const int flatRow = int(model.positions().indexOf(flat));
        const BookRow &f = model.rows().at(flatRow).rowValues;
        QCOMPARE(cellText(f, BookTableTitleType::side), QStringLiteral("Flat"));
        // Price and quote are blanked to 0.00 for a flat position, although the record has a price
        // and the symbol a live quote.
        QCOMPARE(cellText(f, BookTableTitleType::price), QStringLiteral("0.00"));
        QCOMPARE(cellText(f, BookTableTitleType::quote), QStringLiteral("0.00"));
        QCOMPARE(cellColor(f, BookTableTitleType::position), BookColors::amountZeroGrey(true));

        const int jpyRow = int(model.positions().indexOf(longJpy));
        const BookRow &j = model.rows().at(jpyRow).rowValues;
        QCOMPARE(cellText(j, BookTableTitleType::position), QStringLiteral("3,000"));
        QCOMPARE(cellColor(j, BookTableTitleType::position), BookColors::amountAbove());
        // The closed amount is the net position's 4, not the 100 stored on the position itself.
        QCOMPARE(cellText(j, BookTableTitleType::closePL), QStringLiteral("4.00"));
        QCOMPARE(cellText(j, BookTableTitleType::todayCommission), QStringLiteral("-1.00"));
        // Position mode (no tickets model): the position's own total.
        QCOMPARE(cellText(j, BookTableTitleType::pl), QStringLiteral("30.00"));
        // Ticket mode: net-position closed P&L + floating + net-position commission.
        QCOMPARE(PositionPageModel::plValue(*longJpy, true), 33.0);

        // A flat position still sorts by its live quote.
        const int quote = int(model.titleTypes().indexOf(BookTableTitleType::quote));
        model.selectTitleSortMethod(quote);
        // Descending by quote puts the long USD/JPY at its bid of 150.1 first, then the short
        // GBP/USD at its ask of 1.2602. The flat EUR/USD comes last, at about 1.08.
        QCOMPARE(model.positions().first(), longJpy);
        QCOMPARE(model.positions().last(), flat);

        // Position mode: close-all enabled while a position holds a quantity.
        QVERIFY(!model.isPositionCloseButtonDisabled(false));
        PositionPageModel empty(*m_accountSettings, m_store->session());
        // The list is not empty, but its single position holds no quantity, so there is nothing to
        // close.
        empty.positionsChanged({flat});
        empty.setPositionValues({});
        QVERIFY(empty.isPositionCloseButtonDisabled(false));
        // The argument true asks for ticket mode. No ticket model was given, so there are no
        // tickets to close either.
        QVERIFY(empty.isPositionCloseButtonDisabled(true));
    }

    // The expanded row stays with its position through a sort; a new list
    // collapses every row.
    void expansionStaysWithPositionThroughSort()
    {
        PositionPool pool;
        // Quantity and prices are the same for both positions, so the symbol name alone decides
        // their order.
        PositionPtr a = position(pool, symbol("AAA", 2, 1, 1), OrderSide::buy, 1, 1);
        PositionPtr b = position(pool, symbol("BBB", 2, 1, 1), OrderSide::buy, 1, 1);
        PositionPageModel model(*m_accountSettings, m_store->session());
        model.positionsChanged({a, b});
        const int symbolColumn = int(model.titleTypes().indexOf(BookTableTitleType::symbol));
        model.selectTitleSortMethod(symbolColumn);
        QCOMPARE(model.positions().first(), b);
        // The index here is the plain row number from 0, unlike the ticket selection, where 0 is
        // the header box.
        model.toggleExpand(0);
        QCOMPARE(model.expandFlags(), (QList<bool>{true, false}));
        model.selectTitleSortMethod(symbolColumn);
        QCOMPARE(model.positions().first(), a);
        // The second click sorts ascending, so position b moves to row 1 and takes its expanded
        // flag along.
        QCOMPARE(model.expandFlags(), (QList<bool>{false, true}));
        model.toggleExpand(0);
        // Expanding row 0 folds row 1 again: at most one position is open at a time.
        QCOMPARE(model.expandFlags(), (QList<bool>{true, false}));
        model.positionsChanged({a, b});
        QCOMPARE(model.expandFlags(), (QList<bool>{false, false}));
    }

    // In ticket mode a position's row carries the tickets of its symbol as sub-rows, taken from
    // the ticket model passed with the refresh.
    void ticketSubRowsOfPositions()
    {
        PositionPool pool;
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        auto tickets = std::make_shared<TicketPageModel>(*m_accountSettings, true);
        tickets->ticketsChanged(
            {ticket("1", OrderSide::buy, eur, 1000, 1.0), ticket("2", OrderSide::buy, eur, 1000, 1.0)});
        PositionPageModel model(*m_accountSettings, m_store->session());
        model.positionsChanged({position(pool, eur, OrderSide::buy, 2000, 1.0)});
        // The ticket model is passed as a plain pointer without ownership, so the caller has to
        // keep it alive. The shared pointer above does that for the whole test.
        model.setPositionValues({.ticketModel = tickets.get()});
        QCOMPARE(model.rows().first().tableValues.size(), 2);
        // The tickets seen in the last refresh are what enables close-all in ticket mode.
        QVERIFY(!model.isPositionCloseButtonDisabled(true));
        // A ticket list with one ticket fewer renews the sub-rows.
        tickets->ticketsChanged({tickets->tickets().first()});
        // This is a refresh, not a rebuild: the positions are the same, and the shorter ticket
        // list alone has to make the sub-rows follow.
        model.setPositionValues({.quoteUpdate = true, .ticketUpdate = true, .ticketModel = tickets.get()});
        QCOMPARE(model.rows().first().tableValues.size(), 1);
        // The row keeps its tickets beside their cell rows, and both lists must shrink together or
        // a sub-row would point at the wrong ticket.
        QCOMPARE(model.rows().first().tickets.size(), 1);
    }

    // The colours are written as 0xAARRGGBB. The grey flag matters for zero amounts, where it
    // chooses between the muted and the plain text colour of the theme.
    void amountColours_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QColor>("colour");
        QTest::addRow("above") << 0.01 << true << true << QColor::fromRgba(0xFF18B004);
        QTest::addRow("below") << -0.01 << false << true << QColor::fromRgba(0xFFFF0000);
        // Comparisons with NaN are false, so it counts neither as above zero nor as equal to zero
        // and ends in the same colour as a loss.
        QTest::addRow("not a number is red")
            << std::numeric_limits<double>::quiet_NaN() << true << true << QColor::fromRgba(0xFFFF0000);
        QTest::addRow("zero, dark grey") << 0.0 << true << true << QColor::fromRgba(0xFFB8B8B8);
        // In floating point -0.0 equals 0.0, so a tiny loss rounded to minus zero must not turn
        // red.
        QTest::addRow("minus zero, light grey") << -0.0 << false << true << QColor::fromRgba(0xFF505059);
        QTest::addRow("zero, dark plain") << 0.0 << true << false << QColor::fromRgba(0xFFFFFFFF);
        QTest::addRow("zero, light plain") << 0.0 << false << false << QColor::fromRgba(0xFF3C3C42);
    }

    void amountColours()
    {
        QFETCH(double, amount);
        QFETCH(bool, dark);
        QFETCH(bool, grey);
        QFETCH(QColor, colour);
        // The theme on show decides, not the stored preference.
        m_configs.isDark = !dark;
        // With the theme on show and the stored preference set to opposite values, reading the
        // wrong one would give the other theme's colour for zero amounts.
        CurrentTheme::instance().show(dark);
        QCOMPARE(BookCommonFunction::judgePriceColor(amount, grey), colour);
        // The theme object is shared by the whole run, so dark is put back for the tests that
        // follow.
        CurrentTheme::instance().show(true);
        m_configs.isDark = true;
    }

    // The order type travels as an int and is cast back in the test, so OrderType needs no
    // registration as a meta type.
    void panelHeights_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("slTpOpen");
        QTest::addColumn<bool>("bothEntered");
        QTest::addColumn<bool>("optionsOpen");
        QTest::addColumn<bool>("lotsValid");
        QTest::addColumn<double>("height");
        QTest::addRow("market, own server, all entered")
            << int(OrderType::market) << true << true << true << false << true << 496.0;
        // The options are marked open here although the gateway has none. The height must ignore
        // that flag when native is false.
        QTest::addRow("market, MT gateway: no options, 50 lower")
            << int(OrderType::market) << false << false << false << true << true << 239.0;
        QTest::addRow("threshold, folded")
            << int(OrderType::threshold) << true << false << true << false << false << 445.0;
        QTest::addRow("limit, options open")
            << int(OrderType::limit) << true << false << false << true << false << 540.0;
    }

    void panelHeights()
    {
        QFETCH(int, type);
        QFETCH(bool, native);
        QFETCH(bool, slTpOpen);
        QFETCH(bool, bothEntered);
        QFETCH(bool, optionsOpen);
        QFETCH(bool, lotsValid);
        QFETCH(double, height);
        PlaceOrderViewHeightModel model;
        model.orderType = OrderType(type);
        model.slTpOpen = slTpOpen;
        // One data column sets both entered flags, so the rows cover both values or neither, not a
        // single one.
        model.stopLossEntered = bothEntered;
        model.takeProfitEntered = bothEntered;
        model.optionsOpen = optionsOpen;
        model.lotsValid = lotsValid;
        // The server kind is an argument and not part of the model, so the same panel state can be
        // measured for either server.
        QCOMPARE(model.height(native), height);
    }

    void ticketPanelHeights()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        TicketPtr held = ticket("1", OrderSide::buy, eur, 1000, 1.0);
        // Just the take-profit is set, directly on the ticket, because there is no summary yet.
        held->tp = 1.1;
        QCOMPARE(TicketPanelHeightModel::fromTicket(*held).height(0), 462.0);
        QCOMPARE(TicketPanelHeightModel::fromTicket(*held).height(1), 317.0);
        // The summary's stop-loss and take-profit count when the ticket has one.
        held->ticketSummary = TicketSummary{};
        held->ticketSummary->SL = 1.0;
        held->ticketSummary->TP = 1.2;
        // With stop-loss and take-profit both present in the summary, the panel is 20 higher than
        // with the take-profit alone: 482 against 462.
        QCOMPARE(TicketPanelHeightModel::fromTicket(*held).height(0), 482.0);
    }

    // A threshold order opens on its own tab, which exists in either mode.
    void orderPanelTabs()
    {
        // The symbol is null in these orders: the choice of tabs depends on the order's type, not
        // on its symbol.
        Order threshold = order("1", OrderSide::buy, OrderType::threshold, nullptr, 1, 1);
        QCOMPARE(OrderOperatePanelTabs::titleKeys(threshold, true).size(), 4);
        // Indexes start at 0, so 3 is the last of the four tabs.
        QCOMPARE(OrderOperatePanelTabs::firstShown(threshold, true), 3);
        QCOMPARE(OrderOperatePanelTabs::orderTypes(threshold, false).last(), OrderType::threshold);
        Order limit = order("2", OrderSide::buy, OrderType::limit, nullptr, 1, 1);
        QCOMPARE(OrderOperatePanelTabs::titleKeys(limit, true),
                 (QList<QString>{"behavior_type_market", "behavior_type_limit", "behavior_type_stop"}));
        // The result is a position within titleKeys for the same arguments: market is 0, limit 1,
        // stop 2. The two functions have to stay in step or the panel opens on the wrong tab.
        QCOMPARE(OrderOperatePanelTabs::firstShown(limit, true), 1);
        QCOMPARE(OrderOperatePanelTabs::orderTypes(limit, false).size(), 3);
        // For order types the flag adds a fourth entry to a limit order's three. A threshold order
        // gets its own type even without the flag.
        QCOMPARE(OrderOperatePanelTabs::orderTypes(limit, true).size(), 4);
        Order stop = order("3", OrderSide::sell, OrderType::stop, nullptr, 1, 1);
        QCOMPARE(OrderOperatePanelTabs::titleKeys(stop, false), QList<QString>{"behavior_type_stop"});
        // Without the flag a stop order has its own tab alone, so the index is 0. With the flag
        // the same order opens on tab 2.
        QCOMPARE(OrderOperatePanelTabs::firstShown(stop, false), 0);
        QCOMPARE(OrderOperatePanelTabs::firstShown(stop, true), 2);
    }

    void columnTitles()
    {
        QCOMPARE(bookColumnTitle(BookTableTitleType::openPL), QStringLiteral("OPEN P&L"));
        // The button columns have no title. A null and an empty QString compare equal, so either
        // result passes.
        QCOMPARE(bookColumnTitle(BookTableTitleType::orderAction), QString());
        QCOMPARE(bookColumnTitle(BookTableTitleType::close), QString());
        QCOMPARE(bookColumnWidth(BookTableTitleType::todayCommission), 120.0);
        QCOMPARE(bookColumnWidth(BookTableTitleType::openTime), 140.0);
    }

    // The views' table: the shown rows, cells by column kind, colours, and
    // a quote refresh repaints only the live cells of the refreshed rows.
    void tableModelsForTheViews()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        auto book = std::make_shared<OrderPageModel>(*m_accountSettings, false);
        // The table listens to the shared book model. The model's data changes first, and notify
        // then tells the table to pass the change on to its views.
        OrderTableModel table(book);
        QCOMPARE(table.rowCount(), 0);
        // The 12 columns exist before there are rows, so a view can draw its header for an empty
        // book.
        QCOMPARE(table.columnCount(), 12);
        QList<Order> orders;
        for (int i = 0; i < 12; ++i) {
            orders << order(QStringLiteral("%1").arg(100 + i), OrderSide::buy, OrderType::limit, eur, 1, 1.0);
        }
        book->ordersChanged(orders);
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        book->updateOrderValues({});
        book->notify();
        // The new list and the rebuilt rows reach the views as a single reset.
        QCOMPARE(reset.size(), 1);
        // Twelve orders are held, but the table offers just the default 10 shown rows.
        QCOMPARE(table.rowCount(), 10);
        const int quote = table.sectionOf(BookTableTitleType::quote);
        QCOMPARE(table.index(0, quote).data().toString(), QStringLiteral("1.08020"));
        // The row key is the order id. The ids run from 100 to 111 and sort descending, so row 0
        // is 111.
        QCOMPARE(table.index(0, 0).data(TableModelBase::RowKeyRole).toString(), QStringLiteral("111"));
        QVERIFY(!table.index(0, table.sectionOf(BookTableTitleType::orderAction)).data().isValid());

        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        eur->ask = 1.09;
        BookRefreshOptions tick;
        tick.quoteUpdate = true;
        tick.area = VisibleArea{3, 5, 3};
        book->updateOrderValues(tick);
        book->notify();
        // The count is still 1 from the first build: a quote refresh must not reset the table,
        // since a reset would make views drop their selection and current index.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(changed.size(), 1);
        const QModelIndex topLeft = changed.first().at(0).toModelIndex();
        const QModelIndex bottomRight = changed.first().at(1).toModelIndex();
        QCOMPARE(topLeft.row(), 3);
        QCOMPARE(bottomRight.row(), 5);
        // The changed range may be wider than the quote column, but it has to include it and end
        // before the date column, whose text a quote cannot change.
        QVERIFY(topLeft.column() <= quote && quote <= bottomRight.column());
        QVERIFY(bottomRight.column() < table.sectionOf(BookTableTitleType::date));
        QCOMPARE(table.index(3, quote).data().toString(), QStringLiteral("1.09000"));
        // Row 0 lies outside the window of rows 3 to 5, so the table still gives the old quote.
        QCOMPARE(table.index(0, quote).data().toString(), QStringLiteral("1.08020"));

        // Colours of the signed cells; the closed columns only on the own server.
        auto tickets = std::make_shared<TicketPageModel>(*m_accountSettings, true);
        TicketTableModel ticketTable(tickets);
        QCOMPARE(ticketTable.columnCount(), 16);
        tickets->ticketsChanged({ticket("1", OrderSide::buy, eur, 1000, 1.0, -4)});
        tickets->updateTicketValues({});
        tickets->notify();
        // The colour reaches the view through the foreground role, and the amount of -4 has to
        // give the below-zero colour.
        QCOMPARE(ticketTable.index(0, ticketTable.sectionOf(BookTableTitleType::pl))
                     .data(Qt::ForegroundRole)
                     .value<QColor>(),
                 BookColors::amountBelow());
        QCOMPARE(TicketTableModel(std::make_shared<TicketPageModel>(*m_accountSettings, false)).columnCount(),
                 14);

        PositionPool pool;
        auto positions = std::make_shared<PositionPageModel>(*m_accountSettings, m_store->session());
        PositionTableModel positionTable(positions);
        positions->positionsChanged({position(pool, eur, OrderSide::buy, 1000, 1.0)});
        positions->setPositionValues({});
        positions->notify();
        QCOMPARE(positionTable.rowCount(), 1);
        // A position is keyed by its symbol name, where an order is keyed by its id.
        QCOMPARE(positionTable.index(0, 0).data(TableModelBase::RowKeyRole).toString(),
                 QStringLiteral("EUR/USD"));
    }

    void helpers()
    {
        QCOMPARE(AccountTableTitle::value(AccountTableTitleType::profitLoss),
                 QStringLiteral("PROFIT & LOSS"));
        // The comparison result follows the usual sign rule: 1 when the first value is greater, 0
        // when both are equal.
        QCOMPARE(BookCommonFunction::compareValues(QStringLiteral("b"), QStringLiteral("a")), 1);
        QCOMPARE(BookCommonFunction::compareValues(2.0, 2.0), 0);
        // The bubble: the box and a pointer 16 wide, 8 below the bottom middle.
        const QPainterPath path = RectWithTriangleIndicatorPainter::path(QRectF(0, 0, 100, 30));
        // The box ends at y = 30 and the tip is at (50, 38), so (50, 37) lies just inside the
        // pointer. The pointer's base runs from x = 42 to 58, which leaves (41, 31) outside.
        QVERIFY(path.contains(QPointF(50, 37)));
        QVERIFY(!path.contains(QPointF(41, 31)));
        // The pointer adds its 8 to the height of 30 and nothing to the width.
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 38));
        // Two submits of the search field within a second: only the first goes through.
        int submits = 0;
        // The callback counts through a reference, so the counter is declared before the search
        // object and outlives it.
        OrderSearchSubmit search([&](const QString &, const QString &) { ++submits; });
        QVERIFY(search.onSubmitted(QStringLiteral("EUR"), QString()));
        // The return value tells the caller whether the submit went through. The text is the same
        // as before, and the callback must not run a second time.
        QVERIFY(!search.onSubmitted(QStringLiteral("EUR"), QString()));
        QCOMPARE(submits, 1);
    }
};

// QTest finds the tests through the meta-object of the class. The class is defined in this source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(TestBookTables)
#include "tst_book_tables.moc"
