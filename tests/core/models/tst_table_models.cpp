// The throttle (both first-run modes) under a manual clock, the table-model base's merged
// change signals and roles, and the sort proxy's ordering.
#include "core/languages/message_utils.h"
#include "core/models/table_model_base.h"
#include "core/models/table_sort_proxy.h"
#include "core/models/throttle.h"
#include "core/utils/app_clock.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Listed in the order of kQuoteColumns. The tests use the plain section numbers, 0 for Symbol up
// to 4 for Trade, so a reordering has to be made in all three places.
enum class QuoteCol { Symbol, Bid, Ask, Time, Trade };

// The place in the array is the section number. The text is the key of the header title, and the
// kind sets the alignment and whether the proxy sorts the column.
constexpr std::array kQuoteColumns{
    ColumnSpec{"symbol", QuoteCol::Symbol, CellKind::Text},
    ColumnSpec{"bid", QuoteCol::Bid, CellKind::Number},
    ColumnSpec{"ask", QuoteCol::Ask, CellKind::Number},
    ColumnSpec{"time", QuoteCol::Time, CellKind::Time},
    ColumnSpec{"trade", QuoteCol::Trade, CellKind::Action},
};

// The tests fill rows by position as symbol, bid, ask, time, so the order of the fields matters.
struct QuoteRow
{
    QString symbol;
    // None stands for a quote that has not arrived. It shows as an empty cell and sorts last,
    // which a bid of 0 would not do.
    std::optional<double> bid;
    double ask = 0;
    qint64 timeMs = 0;
};

// A quote table as the market watch would keep one: rows by symbol, cells
// changed in place, views told through the base.
class QuoteTable : public TableModelBase
{
public:
    // The columns are a constant with static lifetime, so they outlive every table built on them.
    QuoteTable()
        : TableModelBase(kQuoteColumns)
    {}

    QList<QuoteRow> rows;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Cells have no children: only the invalid root index has rows, as Qt expects of a flat
        // table.
        return parent.isValid() ? 0 : int(rows.size());
    }

    void setRows(QList<QuoteRow> list)
    {
        // The swap must lie between the two calls, so that views drop their old indexes before the
        // rows change and read the new ones only afterwards.
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
    // The value is changed at once, but the views are told later: markChanged() only notes the
    // cell, and the base sends the merged signal when its throttle runs.
    void setBid(int row, double bid)
    {
        rows[row].bid = bid;
        markChanged(row, QuoteCol::Bid);
    }
    void removeRow(int row)
    {
        // Unlike a changed cell, a removal is announced at once. Marks made earlier for this row
        // may still be waiting at that moment.
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

protected:
    // Answers only the display and sort roles. Alignment, cell kind and row key are not handled
    // here; the base supplies them from the column and rowKey().
    QVariant cellData(int row, const ColumnSpec &column, int role) const override
    {
        const QuoteRow &quote = rows.at(row);
        const auto col = QuoteCol(column.id);
        // Numbers and times are returned with their own type, so that 10 sorts after 9; as texts
        // "10" would come before "9".
        if (role == SortRole) {
            switch (col) {
            case QuoteCol::Bid:
                return quote.bid ? QVariant(*quote.bid) : QVariant();
            case QuoteCol::Ask:
                return quote.ask;
            case QuoteCol::Time:
                return quote.timeMs;
            // Symbol has no sort value of its own. The base then uses its display text, as
            // modelRolesAndHeaders() checks.
            default:
                return {};
            }
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (col) {
        case QuoteCol::Symbol:
            return quote.symbol;
        case QuoteCol::Bid:
            return quote.bid ? QString::number(*quote.bid) : QString();
        case QuoteCol::Ask:
            return QString::number(quote.ask);
        case QuoteCol::Time:
            return QString::number(quote.timeMs);
        case QuoteCol::Trade:
            return QStringLiteral("+");
        }
        return {};
    }
    // The proxy uses this key to order rows whose sort values are equal, so it should tell the
    // rows apart.
    QString rowKey(int row) const override { return rows.at(row).symbol; }
};

// The (first row, first column, last row, last column) of every dataChanged.
using Ranges = QList<std::array<int, 4>>;

// Turns the recorded signals into plain numbers, so a test can compare all of them, and their
// order, in one step.
Ranges rangesOf(const QSignalSpy &spy)
{
    Ranges ranges;
    for (const QList<QVariant> &arguments : spy) {
        const auto topLeft = arguments.at(0).value<QModelIndex>();
        const auto bottomRight = arguments.at(1).value<QModelIndex>();
        ranges.append({topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column()});
    }
    return ranges;
}

// Reads through the model that is passed in, so given a proxy it returns the symbols in sorted
// order.
QStringList column0(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, 0).data().toString();
    }
    return texts;
}

} // namespace

class TestTableModels : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        // Each test starts with a fresh clock whose time moves only through advance(). No test
        // waits for real time, and timers of one test cannot reach the next.
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
    }
    void cleanup()
    {
        // The clock must be taken out of AppClock before it is destroyed, or AppClock would be
        // left pointing at a deleted object.
        AppClock::install(nullptr);
        m_clock.reset();
        // modelRolesAndHeaders() switches to Arabic but expects English at its start, so the
        // locale is put back for whichever test follows.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
    }

    void throttleMergesABurstIntoOneRun()
    {
        int runs = 0;
        Throttle throttle([&]() { ++runs; });
        QCOMPARE(m_clock->pendingTimers(), 0);
        for (int i = 0; i < 500; ++i) {
            throttle.request();
        }
        // One timer for the whole burst, and nothing runs inside the caller.
        QCOMPARE(m_clock->pendingTimers(), 1);
        QCOMPARE(runs, 0);
        // Advancing by 0 fires the timers that are already due without moving the time, like one
        // turn of the event loop.
        m_clock->advance(0);
        QCOMPARE(runs, 1);
        QVERIFY(!throttle.isPending());
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    void throttleRunsAtMostOncePerIntervalAndAlwaysAfterTheLastRequest()
    {
        int runs = 0;
        int shown = -1;
        int latest = 0;
        QList<qint64> runTimes;
        Throttle throttle([&]() {
            ++runs;
            shown = latest;
            runTimes << m_clock->monotonicMSecs();
        });
        const int interval = throttle.intervalMs();
        // A quote every millisecond for 200 ms.
        for (int ms = 0; ms < 200; ++ms) {
            // The value is set before the request, so whichever run comes next already sees it.
            latest = ms;
            throttle.request();
            m_clock->advance(1);
        }
        // Compares neighbouring runs. The index in the failure message tells which gap was too
        // short.
        for (int i = 1; i < runTimes.size(); ++i) {
            QVERIFY2(runTimes.at(i) - runTimes.at(i - 1) >= interval, qPrintable(QString::number(i)));
        }
        // One run may come at the start and one more for each full interval. With an interval of
        // 30 ms that would be 200 / 30 + 1 = 7 at most.
        QVERIFY(runs <= 200 / interval + 1);
        // The trailing run shows the last quote.
        m_clock->advance(interval);
        // The last value of the loop is 199. A throttle that dropped the final request would still
        // show an older one.
        QCOMPARE(shown, 199);
        QVERIFY(!throttle.isPending());
        QCOMPARE(m_clock->pendingTimers(), 0);
        // Quiet for an interval: the next request goes out on the next turn.
        m_clock->advance(interval);
        const int before = runs;
        throttle.request();
        m_clock->advance(0);
        QCOMPARE(runs, before + 1);
    }

    void throttleFlushNowCancelAndRequestsFromTheFlush()
    {
        int runs = 0;
        // The action has to reach the throttle it is passed to, which does not exist yet at that
        // point. The pointer is set right after construction and before any request.
        Throttle *self = nullptr;
        Throttle throttle([&]() {
            // A flush that changes data again waits for the next interval, it does not loop.
            if (++runs == 1) {
                self->request();
            }
        });
        self = &throttle;
        throttle.request();
        // Runs the action inside this call. That first run requests again, so one run is counted
        // and another is already pending.
        throttle.flushNow();
        QCOMPARE(runs, 1);
        QVERIFY(throttle.isPending());
        // One millisecond short of the interval nothing may run yet; the next one brings the
        // second run.
        m_clock->advance(throttle.intervalMs() - 1);
        QCOMPARE(runs, 1);
        m_clock->advance(1);
        QCOMPARE(runs, 2);

        throttle.flushNow(); // nothing pending: nothing runs
        QCOMPARE(runs, 2);
        throttle.request();
        // Cancelling drops the request together with its timer, so no time that passes afterwards
        // can start it.
        throttle.cancel();
        m_clock->advance(100);
        QCOMPARE(runs, 2);
        QCOMPARE(m_clock->pendingTimers(), 0);

        // Gone with a run pending: its timer goes with it.
        auto *doomed = new Throttle([&]() { ++runs; });
        doomed->request();
        delete doomed;
        QCOMPARE(m_clock->pendingTimers(), 0);
        m_clock->advance(100);
        QCOMPARE(runs, 2);
    }

    void throttleFirstRequestAfterQuietFollowsItsMode_data()
    {
        QTest::addColumn<Throttle::FirstRun>("firstRun");
        QTest::addColumn<int>("runsInsideTheCaller");

        QTest::addRow("deferred waits for the event loop") << Throttle::FirstRun::deferred << 0;
        QTest::addRow("at once runs inside the caller") << Throttle::FirstRun::atOnce << 1;
    }

    void throttleFirstRequestAfterQuietFollowsItsMode()
    {
        QFETCH(Throttle::FirstRun, firstRun);
        QFETCH(int, runsInsideTheCaller);
        QList<int> shown;
        // The interval is given here as 30 ms, and the steps below are counted against it.
        Throttle throttle(30, firstRun);
        throttle.call([&] { shown << 1; });
        QCOMPARE(shown.size(), runsInsideTheCaller);
        // In deferred mode the action runs now. In the other mode it has already run, and this
        // must not run it a second time.
        m_clock->advance(0);
        QCOMPARE(shown, QList<int>{1});

        // Calls inside the interval wait; the latest one's action replaces the
        // ones before it and runs once when the interval ends.
        m_clock->advance(10);
        throttle.call([&] { shown << 2; });
        throttle.call([&] { shown << 3; });
        QVERIFY(throttle.isPending());
        // 10 + 19 = 29 ms since the first run, still inside the interval. The next millisecond
        // makes it 30, and only the action that adds 3 runs.
        m_clock->advance(19);
        QCOMPARE(shown, QList<int>{1});
        m_clock->advance(1);
        QCOMPARE(shown, (QList<int>{1, 3}));
        QCOMPARE(m_clock->pendingTimers(), 0);

        // A cancelled call never runs, and the next quiet request keeps the mode.
        throttle.call([&] { shown << 4; });
        throttle.cancel();
        m_clock->advance(100);
        QCOMPARE(shown, (QList<int>{1, 3}));
        throttle.call([&] { shown << 5; });
        // The two entries from before, plus one if the mode runs inside the caller.
        QCOMPARE(shown.size(), 2 + runsInsideTheCaller);
        m_clock->advance(0);
        QCOMPARE(shown, (QList<int>{1, 3, 5}));
    }

    void modelMergesChangedCellsPerRunOfRows()
    {
        QuoteTable table;
        QList<QuoteRow> rows;
        for (int i = 0; i < 10; ++i) {
            rows.append({QStringLiteral("S%1").arg(i), 1.0 + i, 2.0 + i, i});
        }
        table.setRows(rows);
        QSignalSpy changes(&table, &QAbstractItemModel::dataChanged);
        // These 200 marks on four rows must end in the two signals checked below.
        for (int tick = 0; tick < 50; ++tick) {
            table.setBid(2, 1.5 + tick);
            table.setBid(3, 1.5);
            table.setBid(1, 1.5);
            table.setBid(7, 1.5);
        }
        table.markChanged(3, QuoteCol::Ask);
        QVERIFY(table.changesPending());
        QCOMPARE(changes.count(), 0);
        m_clock->advance(0);
        // Rows 1 to 3 touch and become one range; row 7 stands alone. The first range reaches
        // column 2 because the ask of row 3 was marked, so it also covers the unchanged asks of
        // rows 1 and 2.
        QCOMPARE(rangesOf(changes), (Ranges{{1, 1, 3, 2}, {7, 1, 7, 1}}));
        QVERIFY(!table.changesPending());
        // The last tick set 1.5 + 49 = 50.5: the cell has the latest value and none from the ticks
        // between.
        QCOMPARE(table.index(2, 1).data().toString(), QStringLiteral("50.5"));

        // A whole row; then a mark of a column the table lacks changes nothing.
        changes.clear();
        table.markRowChanged(4);
        table.markChanged(5, 99);
        table.flushChanges();
        QCOMPARE(rangesOf(changes), (Ranges{{4, 0, 4, 4}}));

        // Marks of rows that went away are dropped, never sent as bad indexes.
        changes.clear();
        table.setBid(9, 3.0);
        // Nine rows remain, 0 to 8, so the waiting mark for row 9 points past the end. Row 40
        // below never existed, and both must be left out of the signal.
        table.removeRow(9);
        table.setBid(8, 3.0);
        table.markRowChanged(40);
        // The changes were flushed just before, so the next run is due only after a frame and
        // advancing by 0 would not be enough.
        m_clock->advance(RefreshInterval::kFrameMs);
        QCOMPARE(rangesOf(changes), (Ranges{{8, 1, 8, 1}}));
    }

    void modelRolesAndHeaders()
    {
        QuoteTable table;
        table.setRows({{QStringLiteral("EUR/USD"), std::nullopt, 1.1, 5}});
        const auto align = [&](int column) {
            return table.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        };
        // Leading and trailing follow the layout direction, so the columns turn round in a
        // right-to-left language.
        QCOMPARE(align(0), Qt::AlignVCenter | Qt::AlignLeading);
        QCOMPARE(align(1), Qt::AlignVCenter | Qt::AlignTrailing);
        QCOMPARE(align(3), Qt::AlignVCenter | Qt::AlignTrailing);
        QCOMPARE(table.index(0, 4).data(TableModelBase::CellKindRole).toInt(), int(CellKind::Action));
        QCOMPARE(table.index(0, 2).data(TableModelBase::RowKeyRole).toString(), QStringLiteral("EUR/USD"));
        // Sort values keep their type; a text column sorts by its display text.
        QCOMPARE(table.index(0, 2).data(TableModelBase::SortRole).typeId(), int(QMetaType::Double));
        QCOMPARE(table.index(0, 3).data(TableModelBase::SortRole).typeId(), int(QMetaType::LongLong));
        QCOMPARE(table.index(0, 0).data(TableModelBase::SortRole).toString(), QStringLiteral("EUR/USD"));
        // Out of range asks answer nothing.
        QVERIFY(!table.data(table.index(0, 4).siblingAtColumn(7)).isValid());
        QVERIFY(!table.data(QModelIndex()).isValid());
        QVERIFY(!table.headerData(9, Qt::Horizontal).isValid());
        QCOMPARE(table.sectionOf(QuoteCol::Ask), 2);
        QCOMPARE(table.sectionOf(42), -1);

        QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Symbol"));
        QSignalSpy headers(&table, &QAbstractItemModel::headerDataChanged);
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        // A change of language sends one signal for the header, and the model needs no call of its
        // own for it.
        QCOMPARE(headers.count(), 1);
        QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), Message::text(QStringLiteral("symbol")));
        // The comparison above would also hold if both sides had stayed English; this one shows
        // that the title really changed.
        QVERIFY(table.headerData(0, Qt::Horizontal).toString() != QStringLiteral("Symbol"));
    }

    void proxySortsByValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // Rows: (symbol, bid, ask, time)
        //   "EUR10" 9, 2, 30 | "EUR2" none, 10, 10 | "eur3" 10, 2, 20 | "AUD" 0.5, 1, 40
        QTest::addRow("numbers by value, not by text; ties by key")
            << 2 << int(Qt::AscendingOrder) << QStringList{"AUD", "eur3", "EUR10", "EUR2"};
        // Only the values are reversed. In the tie at 2, eur3 still stands before EUR10.
        QTest::addRow("equal values keep their keys' order descending too")
            << 2 << int(Qt::DescendingOrder) << QStringList{"EUR2", "eur3", "EUR10", "AUD"};
        QTest::addRow("texts: case ignored, numbers inside by value")
            << 0 << int(Qt::AscendingOrder) << QStringList{"AUD", "EUR2", "eur3", "EUR10"};
        QTest::addRow("an empty cell goes last ascending")
            << 1 << int(Qt::AscendingOrder) << QStringList{"AUD", "EUR10", "eur3", "EUR2"};
        // EUR2 has no bid and stays at the end in both directions, so the empty cell is not simply
        // treated as the smallest value.
        QTest::addRow("an empty cell goes last descending")
            << 1 << int(Qt::DescendingOrder) << QStringList{"eur3", "EUR10", "AUD", "EUR2"};
        QTest::addRow("times by value")
            << 3 << int(Qt::DescendingOrder) << QStringList{"AUD", "EUR10", "eur3", "EUR2"};
        // The expected order is that of the source rows.
        QTest::addRow("an action column does not sort")
            << 4 << int(Qt::AscendingOrder) << QStringList{"EUR10", "EUR2", "eur3", "AUD"};
    }
    void proxySortsByValue()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        QuoteTable table;
        table.setRows({{QStringLiteral("EUR10"), 9.0, 2, 30},
                       {QStringLiteral("EUR2"), std::nullopt, 10, 10},
                       {QStringLiteral("eur3"), 10.0, 2, 20},
                       {QStringLiteral("AUD"), 0.5, 1, 40}});
        // Declared after the table, so the proxy is destroyed first and never refers to a source
        // that is gone.
        TableSortProxy proxy;
        proxy.setSourceModel(&table);
        proxy.sort(column, Qt::SortOrder(order));
        QCOMPARE(column0(proxy), expected);
    }

    void proxyFollowsThrottledChanges()
    {
        QuoteTable table;
        table.setRows({{QStringLiteral("A"), 1.0, 1, 0},
                       {QStringLiteral("B"), 2.0, 1, 0},
                       {QStringLiteral("C"), 3.0, 1, 0}});
        TableSortProxy proxy;
        proxy.setSourceModel(&table);
        proxy.sort(1, Qt::AscendingOrder);
        QCOMPARE(column0(proxy), (QStringList{"A", "B", "C"}));
        // The bid of A goes from 1 to 9 in the table at once, but the proxy hears of it only
        // through dataChanged, which is still waiting.
        table.setBid(0, 9.0);
        // The order changes with the flush, not with every quote.
        QCOMPARE(column0(proxy), (QStringList{"A", "B", "C"}));
        m_clock->advance(0);
        // The bids are now 2, 3 and 9 for B, C and A, so the merged signal alone was enough to
        // sort the rows again.
        QCOMPARE(column0(proxy), (QStringList{"B", "C", "A"}));
    }
};

QTEST_MAIN(TestTableModels)
#include "tst_table_models.moc"
