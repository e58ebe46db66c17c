// The history's records and cells: reading back-office records (every JSON
// number accepted, texts strict), the MT rows and totals, the table's cells
// with their SL/TP marks and P/L colours, the date ranges in the server's
// clock, and the request model's ranges and 500 ms debounce on a manual clock.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/history/date_range_type.h"
#include "business/history/history_request_view_model.h"
#include "business/history/history_tab_model.h"
#include "business/history/ui/history_table.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "res/colors/book_colors.h"
#include "support/app/app_state_reset.h"
#include "support/session_store_fixture.h"
#include "zendra_mds/business/mt_trade_record.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

using T = BookTableTitleType;

// Builds the least a trade row needs for the SL/TP rules and the price cells, with 4 price
// decimals. A test that wants the fallback for missing decimals has to reset digits itself, as
// movementAndTradeCells() does. A level or close price given as 0 stands for one that is not set.
MessageHistoryModel trade(HistoryOrderSide side, double close, double sl, double tp,
                          const QString &comment = QString())
{
    MessageHistoryModel row;
    row.side = side;
    row.closePrice = close;
    row.sl = sl;
    row.tp = tp;
    row.comment = comment;
    row.digits = 4;
    return row;
}

// Buy and sell actions get the matching order side and other actions get na, so the row's side of
// a balance or credit deal has to come from dealAction. Commission and storage keep their defaults
// until a test sets them on the deal.
Ticket deal(MtDealAction action, double closedPL, const QString &sym = QString())
{
    Ticket t;
    t.recordType = MtTradeRecordType::deal;
    t.dealAction = action;
    t.clsPL = closedPL;
    t.sym = sym;
    t.side = action == MtDealAction::buy    ? OrderSide::buy
             : action == MtDealAction::sell ? OrderSide::sell
                                            : OrderSide::na;
    return t;
}

// The leftmost and rightmost columns holding ink of a colour (red or blue);
// {-1, -1} when none does.
std::pair<int, int> inkColumns(const QImage &image, Qt::GlobalColor color)
{
    // The outer loop goes by column from the left, so the first hit fixes the left edge and each
    // later one moves the right edge; -1 marks that nothing was found yet.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The limits take strong colour and drop the pale rim of smoothed text: red blended
            // half with white is about (255, 128, 128), whose green is not below 100, so it does
            // not count.
            const bool red = pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
            const bool blue = pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100;
            if ((color == Qt::red && red) || (color == Qt::blue && blue)) {
                first = first < 0 ? x : first;
                last = x;
                // One pixel is enough for a column, so the scan goes on to the next column.
                break;
            }
        }
    }
    return {first, last};
}

// Looks the cell up by its column type, so the tests do not depend on the order of the columns.
// The marker for a missing column differs from an empty text, which a present cell may hold, such
// as the open price of a balance deal. The row has to exist.
QString cellText(const HistoryTabModel &model, int row, T type)
{
    const BookRow &cells = model.cells().at(row).cells;
    for (const DataCellTypeObj &cell : cells) {
        if (cell.type == type) {
            return cell.text;
        }
    }
    return QStringLiteral("<none>");
}

// Gives nullopt both for a cell without a colour of its own and for a missing column, so a test
// that expects a colour fails in either case.
std::optional<QColor> cellColor(const HistoryTabModel &model, int row, T type)
{
    for (const DataCellTypeObj &cell : model.cells().at(row).cells) {
        if (cell.type == type) {
            return cell.color;
        }
    }
    return std::nullopt;
}

} // namespace

// Tests the history's model layer without a server. Qt runs init() and cleanup() around each test
// row, which gives each a new session store, symbol map and manual clock. The JSON readers,
// mtRows() and slTpParts() are called as plain functions, HistoryTabModel is read through its
// cells, and the request model runs with a query callback that notes what would be sent.
class TestHistoryRecords : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;
    // The trading server's events the request model is handed.
    BusinessEventBus m_events;

    // Owns the session and store that the other objects are given, so init() makes it first.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // AppClock is given this by raw pointer and does not own it.
    std::unique_ptr<ManualClock> m_clock;
    // The symbol map the history models read, made fresh for each test.
    std::unique_ptr<SymbolMap> m_symbols;

private Q_SLOTS:
    // The store comes first because the HTTP client and the preferences are given its session. The
    // clock is installed last, ready for the models that a test makes.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(m_store->session());
        m_accountSettings.emplace(m_configs, m_store->session());
        m_symbols = std::make_unique<SymbolMap>();
        // 2026-03-10 14:30 local time.
        m_clock =
            std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(14, 30)).toMSecsSinceEpoch());
        // From here the application's time stands still unless a test advances it. 14:30 is
        // neither a day's start nor its end, so a range that kept the time of day instead of going
        // to 00:00:00 or 23:59:59 would fail its test.
        AppClock::install(m_clock.get());
    }

    void cleanup()
    {
        // The clock is taken out of AppClock before m_clock is reset, as the raw pointer would
        // dangle otherwise.
        AppClock::install(nullptr);
        resetApplicationState();
        // requestRangesAndDebounce() sets serverVersion to 5 in this object; a new one keeps the
        // next test from running on the MT path.
        m_configs = AppConfigs();
        m_clock.reset();
        m_symbols.reset();
        m_store.reset();
    }

    // Titles are matched in spellings such as SELL and Buy. An empty or unknown title gives the
    // value all and no error, so a caller cannot tell a misspelt side from no side.
    void sideFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<HistoryOrderSide>("side");
        QTest::addRow("SELL") << QStringLiteral("SELL") << HistoryOrderSide::sell;
        QTest::addRow("Buy") << QStringLiteral("Buy") << HistoryOrderSide::buy;
        QTest::addRow("Deposit") << QStringLiteral("Deposit") << HistoryOrderSide::deposit;
        QTest::addRow("COMMISSIONDAILY")
            << QStringLiteral("COMMISSIONDAILY") << HistoryOrderSide::commissionDaily;
        QTest::addRow("empty") << QString() << HistoryOrderSide::all;
        QTest::addRow("unknown") << QStringLiteral("sideways") << HistoryOrderSide::all;
    }
    void sideFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(HistoryOrderSide, side);
        QCOMPARE(HistoryOrderSides::fromTitle(title), side);
    }

    void availableSidesFollowTheDealActions()
    {
        QCOMPARE(HistoryOrderSides::availableValues(false).size(), 5);
        const QList<HistoryOrderSide> mt = HistoryOrderSides::availableValues(true);
        QCOMPARE(mt.size(), 22);
        // The MT list can be indexed with a deal action's number. The two probes check that for
        // balance and soCompensationCredit, so a side put in or taken out ahead of them shifts the
        // entry and fails here, while the size of 22 catches a change at the end.
        QCOMPARE(mt.at(int(MtDealAction::balance)), HistoryOrderSide::balance);
        QCOMPARE(mt.at(int(MtDealAction::soCompensationCredit)), HistoryOrderSide::soCompensationCredit);
    }

    // Texts must be texts; numbers may be any JSON number (an integral 100 too).
    void movementKinds_data()
    {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<bool>("readable");
        QTest::addRow("integral amount and NO")
            << QVariantMap{{"NO", qint64(3)}, {"amount", qint64(100)}} << true;
        QTest::addRow("real amount") << QVariantMap{{"amount", 250.5}, {"type", "Deposit"}} << true;
        // A whole number that arrives as a double still counts as whole: 2.0 is accepted, while
        // 2.5 below cannot become an integer without losing its fraction and makes the record
        // unreadable.
        QTest::addRow("NO as 2.0") << QVariantMap{{"NO", 2.0}} << true;
        QTest::addRow("NO with a fraction") << QVariantMap{{"NO", 2.5}} << false;
        // A text is not turned into a number, even when its characters would allow it.
        QTest::addRow("amount as text") << QVariantMap{{"amount", "100"}} << false;
        QTest::addRow("type as number") << QVariantMap{{"type", qint64(1)}} << false;
        // An unreadable member inside the nested dividend makes the whole movement unreadable, not
        // just the dividend.
        QTest::addRow("dividend symbol as number")
            << QVariantMap{{"Dividend", QVariantMap{{"Symbol", qint64(5)}}}} << false;
    }
    void movementKinds()
    {
        QFETCH(QVariantMap, json);
        QFETCH(bool, readable);
        // fromJson() returns a variant of the model or an error, so the alternative it holds is
        // the result under test.
        const auto read = HistoryDepositWithdrawModel::fromJson(json);
        QCOMPARE(std::holds_alternative<HistoryDepositWithdrawModel>(read), readable);
    }

    void dividendOnlyWhenItHasMembers()
    {
        // An empty Dividend object reads like an absent one: the movement is readable and its
        // dividend stays unset.
        const auto empty = HistoryDepositWithdrawModel::fromJson({{"Dividend", QVariantMap{}}});
        QVERIFY(!std::get<HistoryDepositWithdrawModel>(empty).dividend);
        const auto symbol =
            HistoryDepositWithdrawModel::fromJson({{"Dividend", QVariantMap{{"Symbol", "AAPL"}}}});
        const std::optional<Dividend> &dividend = std::get<HistoryDepositWithdrawModel>(symbol).dividend;
        QVERIFY(dividend);
        QCOMPARE(dividend->symbol(), std::optional<QString>(QStringLiteral("AAPL")));
        // Members the object lacks stay unset and do not become empty texts, so a caller can tell
        // absent from empty.
        QVERIFY(!dividend->qty());
    }

    void totalsTakeAnyNumber()
    {
        // Integral and real JSON numbers both become doubles. A total sent as 0 is kept as 0,
        // while one that was not sent, here the swap, stays unset.
        const auto totals = HistoryTotalModel::fromJson(
            {{"TotalProfitLoss", qint64(0)}, {"TotalDeposit", qint64(100)}, {"TotalWithdraw", 50.25}});
        const HistoryTotalModel &read = std::get<HistoryTotalModel>(totals);
        QCOMPARE(read.totalDeposit, std::optional<double>(100));
        QCOMPARE(read.totalProfitLoss, std::optional<double>(0));
        QVERIFY(!read.totalSwap);
        // One total of the wrong kind makes the whole answer a read error.
        QVERIFY(std::holds_alternative<HistoryReadError>(HistoryTotalModel::fromJson({{"TotalSwap", "1"}})));
    }

    void tradeRowFromTicketRecord()
    {
        // What the row makes of these fields: Side S becomes sell, the leading # leaves the
        // symbol, OpenDate and OpenTime are joined with a space, and syscomment turns into the
        // comment. QuantityClosed of 200 fills both the quantity and the closed quantity.
        const auto record = HistoryDataModel::fromJson({{"Side", "S"},
                                                        {"Symbol", "#XAUUSD"},
                                                        {"QuantityClosed", qint64(200)},
                                                        {"OpenDate", "2026/03/09"},
                                                        {"OpenTime", "10:00:00"},
                                                        {"TicketNO", "77"},
                                                        {"syscomment", "RISK_OCO"},
                                                        {"recordType", "Ticket"}});
        // std::get throws if the record above was not readable, which fails the test at this
        // point.
        const MessageHistoryModel row =
            HistoryRequestViewModel::tradeRow(nullptr, std::get<HistoryDataModel>(record));
        QCOMPARE(row.side, HistoryOrderSide::sell);
        QCOMPARE(row.symbol, QStringLiteral("XAUUSD"));
        // No symbol record: lot size 1 and no price decimals.
        QCOMPARE(row.quantity, std::optional<double>(200));
        QCOMPARE(row.closedQuantity, std::optional<double>(200));
        QVERIFY(!row.digits);
        QCOMPARE(row.openTime, std::optional<QString>(QStringLiteral("2026/03/09 10:00:00")));
        QCOMPARE(row.comment, std::optional<QString>(QStringLiteral("RISK_OCO")));
        // A text where a text belongs, else the record is unreadable.
        QVERIFY(
            std::holds_alternative<HistoryReadError>(HistoryDataModel::fromJson({{"Symbol", qint64(1)}})));
    }

    void mtTotalsAndFilter()
    {
        MtTradeHistory history;
        // A balance deal counts by its sign, 100 as a deposit and -50 as a withdrawal. The credit
        // of 500 must not enter the deposits, which would then be 600.
        history.deals = {deal(MtDealAction::balance, -50), deal(MtDealAction::balance, 100),
                         deal(MtDealAction::credit, 500),
                         deal(MtDealAction::buy, 12.5, QStringLiteral("EURUSD"))};
        history.deals[3].opCmsn = -3;
        history.deals[3].storage = -1.2;
        HistoryTotalModel totals;
        QList<HistoryRow> rows = HistoryRequestViewModel::mtRows(nullptr, history, std::nullopt, totals);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(totals.totalDeposit, std::optional<double>(100));
        QCOMPARE(totals.totalWithdraw, std::optional<double>(-50));
        QCOMPARE(totals.totalClosedPL, std::optional<double>(12.5));
        QCOMPARE(totals.totalCommission, std::optional<double>(-3));
        // The profit of the deals goes into totalClosedPL; this total reads 0 and is not left
        // unset.
        QCOMPARE(totals.totalProfitLoss, std::optional<double>(0));
        // Newest last in the answer, first in the rows; a balance deal's side is its action.
        QCOMPARE(std::get<MessageHistoryModel>(rows.first()).side, HistoryOrderSide::buy);
        QCOMPARE(std::get<MessageHistoryModel>(rows.last()).side, HistoryOrderSide::balance);

        // The filter matches part of a symbol whatever its case, so eur finds EURUSD. The balance
        // and credit deals have no symbol and leave both the rows and the sums, which takes the
        // deposits from 100 to 0. The same totals object is passed again, and a closed profit of
        // 12.5, not 25, shows that the sums start afresh.
        rows = HistoryRequestViewModel::mtRows(nullptr, history, QStringLiteral("eur"), totals);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(totals.totalDeposit, std::optional<double>(0));
        QCOMPARE(totals.totalClosedPL, std::optional<double>(12.5));
    }

    // A sell has its stop-loss above the market and its take-profit below, a buy the other way
    // round. The cases cover two ways to a mark: the close price reached or passed a level, or the
    // comment is RISK_OCO and one level is nearer to the close price.
    void slTpMarks_data()
    {
        QTest::addColumn<MessageHistoryModel>("row");
        QTest::addColumn<bool>("mt");
        QTest::addColumn<bool>("slMarked");
        QTest::addColumn<bool>("tpMarked");
        using S = HistoryOrderSide;
        QTest::addRow("sell stopped at its stop-loss")
            << trade(S::sell, 1.1050, 1.1050, 1.0900) << false << true << false;
        // 1.0890 lies below the sell's take-profit of 1.0900, so the level counts as passed though
        // the prices are not equal.
        QTest::addRow("sell past its take-profit")
            << trade(S::sell, 1.0890, 1.1050, 1.0900) << false << false << true;
        // The close price is 0.0050 from the stop-loss and 0.0020 from the take-profit, so the
        // take-profit gets the mark although the price reached neither.
        QTest::addRow("buy RISK_OCO nearer the take-profit")
            << trade(S::buy, 1.1000, 1.0950, 1.1020, QStringLiteral("RISK_OCO")) << false << false << true;
        QTest::addRow("buy between the levels, plain comment")
            << trade(S::buy, 1.1000, 1.0950, 1.1020) << false << false << false;
        // Both levels are 0.0020 away, so neither is nearer and no mark is given.
        QTest::addRow("buy RISK_OCO, equal distances")
            << trade(S::buy, 1.1000, 1.0980, 1.1020, QStringLiteral("RISK_OCO")) << false << false << false;
        // The take-profit of 0 is a missing level, not a price: taken as a price, a buy closed at
        // 1.1000 would already have passed it.
        QTest::addRow("buy RISK_OCO with only a stop-loss")
            << trade(S::buy, 1.1000, 1.0950, 0, QStringLiteral("RISK_OCO")) << false << true << false;
        // The prices are those of the first case, so the mt flag alone takes the mark away.
        QTest::addRow("never on MT") << trade(S::sell, 1.1050, 1.1050, 1.0900) << true << false << false;
        // Taken as a price, 0 would lie below the take-profit of 1.0900 and mark the sell, so a
        // missing close price must not be compared with the levels.
        QTest::addRow("no close price") << trade(S::sell, 0, 1.1050, 1.0900) << false << false << false;
    }
    void slTpMarks()
    {
        QFETCH(MessageHistoryModel, row);
        QFETCH(bool, mt);
        QFETCH(bool, slMarked);
        QFETCH(bool, tpMarked);
        const SlTpParts parts = HistoryTabModel::slTpParts(row, mt);
        QCOMPARE(parts.slColor.has_value(), slMarked);
        QCOMPARE(parts.tpColor.has_value(), tpMarked);
        // The colour is compared just where a mark is expected, since reading an empty optional is
        // undefined. The stop-loss has the colour of negative amounts and the take-profit that of
        // positive ones.
        if (slMarked) {
            QCOMPARE(*parts.slColor, BookColors::amountBelow());
        }
        if (tpMarked) {
            QCOMPARE(*parts.tpColor, BookColors::amountAbove());
        }
    }

    void movementAndTradeCells()
    {
        HistoryTabModel model(nullptr, *m_accountSettings, m_store->session(), *m_symbols);
        // setupTitles() chooses the columns that setHistoryValue() then makes cells for, so the
        // titles come first.
        model.setupTitles(false);
        QVERIFY(!model.columns().contains(T::lots));
        // The amount has no sign in the model: it is the Withdrawal type that turns 250 into
        // -250.00 and picks the colour for negative amounts.
        HistoryDepositWithdrawModel withdrawal;
        withdrawal.type = QStringLiteral("Withdrawal");
        withdrawal.amount = 250.0;
        HistoryDepositWithdrawModel deposit;
        deposit.type = QStringLiteral("Deposit");
        deposit.amount = 250.0;
        // Zero counts as neither gain nor loss, so its cell has a grey and not the colour of the
        // deposit above.
        HistoryDepositWithdrawModel zero;
        zero.type = QStringLiteral("Deposit");
        zero.amount = 0.0;
        MessageHistoryModel ticket = trade(HistoryOrderSide::buy, 1.25, 0, 0);
        // trade() sets 4 decimals, which would give 1.2000; they have to go for the fallback to
        // show.
        ticket.digits.reset();
        ticket.openPrice = 1.2;
        model.setHistoryValue({withdrawal, deposit, zero, ticket}, {false, true});
        QCOMPARE(model.cells().size(), 4);
        QCOMPARE(cellText(model, 0, T::realizedPL), QStringLiteral("-250.00"));
        QCOMPARE(cellColor(model, 0, T::realizedPL), std::optional<QColor>(BookColors::amountBelow()));
        QCOMPARE(cellText(model, 1, T::realizedPL), QStringLiteral("250.00"));
        QCOMPARE(cellColor(model, 1, T::realizedPL), std::optional<QColor>(BookColors::amountAbove()));
        QCOMPARE(cellText(model, 2, T::realizedPL), QStringLiteral("0.00"));
        QCOMPARE(cellColor(model, 2, T::realizedPL), std::optional<QColor>(BookColors::amountZeroGrey(true)));
        // Without a symbol record prices show 5 decimals.
        QCOMPARE(cellText(model, 3, T::openPrice), QStringLiteral("1.20000"));
        QCOMPARE(cellText(model, 3, T::side), Message::text(QStringLiteral("buy")));
        QCOMPARE(cellText(model, 3, T::slTp), QStringLiteral("0/0"));

        // Trading by lots brings the lots column.
        model.setupTitles(true);
        // The rows are set again after the change of columns, so that the new cells include the
        // lots.
        model.setHistoryValue({ticket}, {false, true});
        QVERIFY(cellText(model, 0, T::lots) != QStringLiteral("<none>"));
    }

    void dividendLotsTakeTheSymbolsDecimals()
    {
        // Lot and quantity steps of 0.01 with a lot size of 1 give this symbol its two lots
        // decimals.
        auto acme = std::make_shared<Symbol>();
        acme->sym = QStringLiteral("ACME");
        acme->lotSize = 1;
        acme->minimumLot = 0.01;
        acme->minQty = 0.01;
        acme->maxQty = 1000;
        m_symbols->insert(acme->sym, SymbolModel::fromSym(acme, m_configs, m_store->session()));
        // The detail's values are set by position: 2 is the symbol, and 10 is the amount that both
        // the lots and the quantity cells show, given as text.
        const auto movement = [](const QString &symbol) {
            HistoryDepositWithdrawModel row;
            row.type = QStringLiteral("Dividend");
            row.amount = 3.5;
            Dividend detail;
            if (!symbol.isEmpty()) {
                detail.setValue(2, symbol);
            }
            detail.setValue(10, QStringLiteral("1.23456"));
            row.dividend = detail;
            return row;
        };

        HistoryTabModel model(nullptr, *m_accountSettings, m_store->session(), *m_symbols);
        model.setupTitles(true);
        // A symbol the market watch does not know: 6 decimals.
        model.setHistoryValue({movement(QStringLiteral("OTHER"))}, {false, true});
        QCOMPARE(cellText(model, 0, T::lots), QStringLiteral("1.23456"));
        // The symbol's lots decimals (2), kept for the later rows of the rebuild.
        model.setHistoryValue({movement(QStringLiteral("OTHER")), movement(QStringLiteral("ACME")),
                               movement(QStringLiteral("OTHER"))},
                              {false, true});
        // Rows are built in order, so the same OTHER row reads differently by its place: 1.23456
        // before ACME brings two decimals and 1.23 after it. Another row order gives other texts.
        QCOMPARE(cellText(model, 0, T::lots), QStringLiteral("1.23456"));
        QCOMPARE(cellText(model, 1, T::lots), QStringLiteral("1.23"));
        QCOMPARE(cellText(model, 2, T::lots), QStringLiteral("1.23"));
        // The quantity cell shows the full number and is not cut to the lots decimals.
        QCOMPARE(cellText(model, 1, T::quantity), QStringLiteral("1.23456"));
        // A new rebuild starts without them.
        model.setHistoryValue({movement(QStringLiteral("OTHER"))}, {false, true});
        QCOMPARE(cellText(model, 0, T::lots), QStringLiteral("1.23456"));
    }

    void commentWidensTheColumnForOneRebuild()
    {
        HistoryTabModel model(nullptr, *m_accountSettings, m_store->session(), *m_symbols);
        model.setupTitles(false);
        // Widths are kept by column position, so the comment's place is looked up in the columns
        // of the same model.
        const qsizetype comment = model.columns().indexOf(T::comment);
        HistoryDepositWithdrawModel movement;
        movement.type = QStringLiteral("Deposit");
        movement.amount = 5.0;
        movement.comment = QStringLiteral("A rather long comment from the back office about this transfer");
        model.setHistoryValue({movement}, {false, true});
        QVERIFY(model.columnWidths().at(comment) > HistoryTabModel::kMinCommentWidth);
        model.setHistoryValue({trade(HistoryOrderSide::buy, 1, 0, 0)}, {false, true});
        // The trade has no comment, so the width is back at its minimum: it is worked out from the
        // rows of each rebuild and is not the widest seen so far.
        QCOMPARE(model.columnWidths().at(comment), HistoryTabModel::kMinCommentWidth);
    }

    // The SL/TP cell reads "sl/tp" in every language: in a right-to-left
    // table it moves to the cell's start (right) edge, its parts keep their
    // order (it once read "tp/sl" in Arabic).
    void slTpCellReadsLeftToRightInRightToLeftTables()
    {
        // The table model below hands out a pointer to this row, so the row has to outlive the
        // model and hold a cell for each column.
        BookRow cells;
        const ColumnTable columns = HistoryTableModel::historyColumns(false);
        for (const ColumnSpec &column : columns) {
            cells.append(DataCellTypeObj{100, T(column.id), QString(), std::nullopt});
        }
        HistoryTableModel model(
            columns, [] { return 1; }, [&cells](int) { return &cells; },
            [](int) {
                // Text and colour alternate, stop-loss first. Pure red and pure blue let
                // inkColumns() tell the two parts apart in the picture.
                return QVariantList{QStringLiteral("1.1000"), QColor(Qt::red), QStringLiteral("1.3000"),
                                    QColor(Qt::blue)};
            });
        HistoryTableView view(&model, {});
        const int section = model.sectionOf(T::slTp);
        QVERIFY(section >= 0);
        QAbstractItemDelegate *delegate = view.itemDelegateForColumn(section);
        QVERIFY(delegate);
        // Draws the one cell through its delegate into an image, without a window. The view gets
        // the direction first because initFrom() copies it into the option; the painter is given
        // it as well, since it does not read the option.
        const auto paint = [&](Qt::LayoutDirection direction) {
            view.setLayoutDirection(direction);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = QRect(0, 0, 200, 30);
            QImage image(option.rect.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setLayoutDirection(direction);
            delegate->paint(&painter, option, model.index(0, section));
            return image;
        };
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const QImage image = paint(direction);
            const auto [slFirst, slLast] = inkColumns(image, Qt::red);
            const auto [tpFirst, tpLast] = inkColumns(image, Qt::blue);
            // A part that was not drawn has columns of -1, which could slip through the order
            // check below: a missing stop-loss would end at -1, left of anything.
            QVERIFY(slFirst >= 0 && tpFirst >= 0);
            QVERIFY2(slLast < tpFirst, "the stop loss stands left of the take profit");
            // In a cell 200 px wide the take-profit has to end in columns 189 to 195 and the
            // stop-loss has to begin right of column 100, so the whole text has moved and not just
            // one part.
            if (direction == Qt::RightToLeft) {
                // The mirror of the left-to-right cell's 4 px start margin.
                QVERIFY(tpLast > image.width() - 12 && tpLast < image.width() - 4);
                QVERIFY(slFirst > image.width() / 2);
            } else {
                // The text begins in columns 4 to 11, at the margin or a little after it, as a
                // glyph's ink need not start at its left edge.
                QVERIFY(slFirst >= 4 && slFirst < 12);
            }
        }
    }

    void mtBalanceDealCells()
    {
        HistoryTabModel model(nullptr, *m_accountSettings, m_store->session(), *m_symbols);
        model.setupTitles(false);
        // The deal has just a close time and a closed profit. The open time cell shows that close
        // time, the open price stays empty, and the amount comes from closedPL.
        MessageHistoryModel balance;
        balance.side = HistoryOrderSide::balance;
        balance.closedPL = 100;
        balance.closeTime = QStringLiteral("2026.03.10 10:00:00");
        model.setHistoryValue({balance}, {true, true});
        QCOMPARE(cellText(model, 0, T::side), QStringLiteral("balance"));
        QCOMPARE(cellText(model, 0, T::openTime), QStringLiteral("2026.03.10 10:00:00"));
        QCOMPARE(cellText(model, 0, T::openPrice), QString());
        QCOMPARE(cellText(model, 0, T::realizedPL), QStringLiteral("100.00"));
    }

    // The offsets are minutes, and zones with half or quarter hours are the point: cut to whole
    // hours, +0:30 would not move the clock at all and -3:30 would give 9:00 instead of 8:30.
    void serverClockUsesFullMinutes_data()
    {
        QTest::addColumn<int>("offsetMinutes");
        QTest::addColumn<QDateTime>("expected");
        QTest::addRow("+0:30") << 30 << QDateTime(QDate(2026, 3, 10), QTime(12, 30));
        QTest::addRow("+5:30") << 330 << QDateTime(QDate(2026, 3, 10), QTime(17, 30));
        QTest::addRow("-3:30") << -210 << QDateTime(QDate(2026, 3, 10), QTime(8, 30));
        // 825 minutes are 13 h 45 min, so noon becomes 25:45, which is 01:45 of the next day.
        QTest::addRow("+13:45 crosses midnight") << 825 << QDateTime(QDate(2026, 3, 11), QTime(1, 45));
        QTest::addRow("0") << 0 << QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    }
    void serverClockUsesFullMinutes()
    {
        QFETCH(int, offsetMinutes);
        QFETCH(QDateTime, expected);
        // The input is noon UTC expressed in the machine's own zone, so the result must not depend
        // on where the test runs. Date and time are compared apart because the expected values are
        // built as local times and just their clock reading counts.
        const QDateTime utcNoon(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
        const QDateTime server = DateRanges::toServerClock(utcNoon.toLocalTime(), offsetMinutes);
        QCOMPARE(server.date(), expected.date());
        QCOMPARE(server.time(), expected.time());
    }

    void weekRangeOfTheDateInputs()
    {
        HistoryTabModel model(nullptr, *m_accountSettings, m_store->session(), *m_symbols);
        const QDateTime now = AppClock::current().currentDateTime();
        model.setupDate(DateRangeType::week, now, 0);
        QCOMPARE(model.rangeLabel, QStringLiteral("order_time_menu_last_week"));
        // The week is seven days with today among them: 10 March less 6 days gives 4 March at
        // 00:00 local time, which is then put into the server's clock.
        QCOMPARE(model.startDate->toString(),
                 DateRanges::toServerClock(QDateTime(now.date().addDays(-6), QTime(0, 0)), 0).toString());
        // Going to custom sets both dates to today and does not keep the week's start of 4 March.
        model.setupDate(DateRangeType::custom, now, 0);
        QVERIFY(model.selectTimeCustom());
        QCOMPARE(model.startDate->date(), now.date());
        QCOMPARE(model.endDate->date(), now.date());
    }

    // Ranges as the request computes them, and the debounce of refreshes (MT
    // path, so the sent requests are counted without a server).
    void requestRangesAndDebounce()
    {
        // Version 5 puts the request model on the path that hands its queries to the callback set
        // below; cleanup() takes it back.
        m_configs.serverVersion = 5;
        HistoryRequestViewModel model(nullptr, m_events, m_http, m_configs, m_store->session(),
                                      m_store->store());
        QList<TradeHistoryRequest> sent;
        // The callback notes the request and gives no answer, so the model stays loading; the
        // checks on isLoading() rest on that.
        model.setMtQuery([&sent](const TradeHistoryRequest &request) { sent.append(request); });
        const QDate today = AppClock::current().currentDateTime().date();

        model.queryDataByDate(false, DateRangeType::week);
        QCOMPARE(sent.size(), 1);
        // With the clock at 10 March, the week runs from 4 March 00:00:00 to 10 March 23:59:59.
        QCOMPARE(sent.last().startTime, QDateTime(today.addDays(-6), QTime(0, 0)));
        QCOMPARE(sent.last().endTime, QDateTime(today, QTime(23, 59, 59)));
        QCOMPARE(sent.last().fetchCnt, 20);
        // No start date means today, and the end's 08:00 is widened to 23:59:59 of its day. Page 3
        // of 20 rows gives an offset of (3 - 1) * 20 = 40. The start lies after the end here and
        // the request still goes out: the order of custom dates is not checked at this level.
        model.queryDataByDate(false, DateRangeType::custom, std::nullopt,
                              QDateTime(today.addDays(-1), QTime(8, 0)), 3);
        QCOMPARE(sent.last().startTime, QDateTime(today, QTime(0, 0)));
        QCOMPARE(sent.last().endTime, QDateTime(today.addDays(-1), QTime(23, 59, 59)));
        QCOMPARE(sent.last().fetchOffset, 40);
        QVERIFY(model.isLoading());

        // Two execution reports 200 ms apart: one refresh, 500 ms after the second.
        sent.clear();
        // The calls come at 0 and 200 ms. At 699 ms nothing has gone out, though 500 ms have
        // passed since the first call, so the second one restarted the wait; at 700 ms one request
        // goes.
        model.refreshData();
        m_clock->advance(200);
        model.refreshData();
        m_clock->advance(499);
        QCOMPARE(sent.size(), 0);
        m_clock->advance(1);
        QCOMPARE(sent.size(), 1);
        // A long further wait shows that the first call left no request of its own behind.
        m_clock->advance(2000);
        QCOMPARE(sent.size(), 1);

        // An answer that never comes ends the loading after its time-out.
        QVERIFY(model.isLoading());
        // The request went out 2000 ms ago and is still loading, so the time-out has to be longer
        // than that. One full time-out from here is then enough to end it.
        m_clock->advance(HistoryRequestViewModel::kMtAnswerTimeoutMs);
        QVERIFY(!model.isLoading());
    }
};

// HistoryTableView is a widget, so the test needs the QApplication that QTEST_MAIN makes in a
// program using Qt Widgets. The .moc include after it is there because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestHistoryRecords)
#include "tst_history_records.moc"
