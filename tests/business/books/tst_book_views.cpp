// The book views' rules that need no server: the column widths of a book
// table, the book panel's tab sets with the tab it opens on, and the panel's
// page-changed observers.
#include "business/books/book_panel_view_model.h"
#include "business/books/book_table_layout.h"

#include <QtTest>

// Drives the layout calculation, the tab rules and the panel model directly and compares plain
// values. Qt Test runs columnWidths, tabSets and pageChangedTabs once for each row of the _data
// slot of the same name; the remaining tests carry their own input. Each test builds its own
// layout or panel, so no state passes between them and their order does not matter. The panel is
// made from a server version and a mode, turns a page index into a tab and calls its observers
// inside pageChangedNotify, which is why results are checked straight after that call.
class TestBookViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The row width is the column sum plus the leading space plus a fixed 16. In the stretching
    // row 1041 - 25 - 16 leaves 1000 for columns that need 800, a factor of 1.25. Values must be
    // doubles to match the column types, so 1000.0 / 800 also avoids an integer division that
    // would give 1.
    void columnWidths_data()
    {
        QTest::addColumn<QList<double>>("own");
        QTest::addColumn<double>("leading");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<bool>("scrolls");
        // The default widths of the table below sum to 800.
        QTest::newRow("wider view stretches")
            << QList<double>{} << 25.0 << 1041.0 << 1000.0 / 800 << 1041.0 << false;
        // Columns are not shrunk: 800 + 25 + 16 = 841 exceeds 700, so the factor stays 1 and the
        // table scrolls.
        QTest::newRow("narrower view scrolls") << QList<double>{} << 25.0 << 700.0 << 1.0 << 841.0 << true;
        // The boundary case: 800 + 16 equals the available 816, and an equal width does not count
        // as scrolling.
        QTest::newRow("exact fit keeps bases") << QList<double>{} << 0.0 << 816.0 << 1.0 << 816.0 << false;
        // Two widths for ten columns cannot be matched up, so the defaults apply: 816 against 500
        // scrolls.
        QTest::newRow("short own list ignored")
            << QList<double>{100, 100} << 0.0 << 500.0 << 1.0 << 816.0 << true;
    }

    void columnWidths()
    {
        QFETCH(QList<double>, own);
        QFETCH(double, leading);
        QFETCH(double, available);
        QFETCH(double, factor);
        QFETCH(double, rowWidth);
        QFETCH(bool, scrolls);
        using T = BookTableTitleType;
        // 65 + 60 + 80 + 110 + 85 + 140 + 75 + 85 + 50 + 50
        const QList<T> table{T::ticket, T::side, T::symbol, T::price, T::quote,
                             T::slTp,   T::time, T::pl,     T::close, T::close};
        // The expected factors and row widths are worked out from this sum, so a changed default
        // width fails here first and the data rows then need new numbers.
        QCOMPARE(bookTableWidth(table), 800.0);
        const BookTableLayout layout = BookTableLayout::compute(table, own, leading, available);
        QCOMPARE(layout.columns.size(), table.size());
        for (int i = 0; i < table.size(); ++i) {
            // The expectation starts from the default width even when the row passes its own list,
            // which is what proves a short list is ignored. The message on failure is the column's
            // index.
            QVERIFY2(qFuzzyCompare(layout.columns.at(i), bookColumnWidth(table.at(i)) * factor),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(layout.rowWidth, rowWidth);
        QCOMPARE(layout.scrolls, scrolls);
    }

    void ownWidthsOfFullLength()
    {
        using T = BookTableTitleType;
        // One width per column, so the list is used in place of the defaults: 816 - 16 = 800 is
        // shared over 100 + 300, a factor of 2, giving 200 and 600.
        const BookTableLayout layout = BookTableLayout::compute({T::ticket, T::symbol}, {100, 300}, 0, 816);
        QCOMPARE(layout.columns, (QList<double>{200, 600}));
        QCOMPARE(layout.rowWidth, 816.0);
    }

    // Version 0 stands for the own server and the versions above it, here 1 and 5, for a gateway.
    // The mode adds the Ticket and History tabs on the own server, while a gateway has them in
    // either mode.
    void tabSets_data()
    {
        using T = BookPanelTitleType;
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<BookPanelTitleType>>("tabs");
        QTest::addColumn<int>("first");
        QTest::newRow("own server, position mode")
            << 0 << "position"
            << QList<T>{T::order, T::position, T::message, T::account, T::priceAlert, T::news, T::economic}
            << 1;
        // An unset mode gives the same tabs and the same opening tab as position mode.
        QTest::newRow("own server, mode not set")
            << 0 << "na"
            << QList<T>{T::order, T::position, T::message, T::account, T::priceAlert, T::news, T::economic}
            << 1;
        QTest::newRow("own server, ticket mode")
            << 0 << "ticket" << QList<T>{T::order,   T::ticket,     T::position, T::message, T::account,
                                         T::history, T::priceAlert, T::news,     T::economic}
            << 1;
        QTest::newRow("gateway") << 5 << "ticket" << QList<T>{T::order,      T::ticket, T::history,
                                                              T::priceAlert, T::news,   T::economic}
                                 << 1;
        // A gateway never holds positions: without a Position tab the panel opens on Order.
        QTest::newRow("gateway, position mode")
            << 1 << "position"
            << QList<T>{T::order, T::ticket, T::history, T::priceAlert, T::news, T::economic} << 0;
    }

    void tabSets()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, mode);
        QFETCH(QList<BookPanelTitleType>, tabs);
        QFETCH(int, first);
        const QList<BookPanelTitleType> types = BookPanelTabs::titleTypes(serverVersion, mode);
        QCOMPARE(types, tabs);
        // The index refers to the list just computed, so a tab missing from it cannot be chosen.
        QCOMPARE(BookPanelTabs::firstIndex(types, mode), first);
        for (BookPanelTitleType type : types) {
            QVERIFY(!BookPanelTabs::titleKey(type).isEmpty());
        }
    }

    // Every observer hears the chosen tab, right-hand tabs included.
    void pageChangedTabs_data()
    {
        using T = BookDesktopTabType;
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<BookDesktopTabType>("tab");
        // The index counts through the order listed in tabSets_data: Order 0, Ticket 1, History 2,
        // Price Alert 3, News 4. The same tab is at 7 on the own server in ticket mode, because
        // three more tabs precede it.
        QTest::newRow("gateway, news") << 1 << "ticket" << 4 << T::news;
        QTest::newRow("ticket mode, news") << 0 << "ticket" << 7 << T::news;
        QTest::newRow("ticket mode, history") << 0 << "ticket" << 5 << T::history;
        QTest::newRow("position mode, position") << 0 << "position" << 1 << T::position;
        QTest::newRow("position mode, calendar") << 0 << "position" << 6 << T::economic;
        // Position mode has seven tabs, so the last index is 6. With 7 the observers are still
        // called, and receive na.
        QTest::newRow("past the last tab") << 0 << "position" << 7 << T::na;
    }

    void pageChangedTabs()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, mode);
        QFETCH(int, index);
        QFETCH(BookDesktopTabType, tab);
        BookPanelViewModel panel(serverVersion, mode);
        // The right-hand tabs are the same three for every server version and mode in the data.
        QCOMPARE(panel.rightTabs(),
                 (QList<BookDesktopTabType>{BookDesktopTabType::priceAlert, BookDesktopTabType::news,
                                            BookDesktopTabType::economic}));
        QList<BookDesktopTabType> heard;
        panel.addPageChangedObserver(QStringLiteral("a"), [&](BookDesktopTabType t) { heard.append(t); });
        panel.addPageChangedObserver(QStringLiteral("b"), [&](BookDesktopTabType t) { heard.append(t); });
        panel.pageChangedNotify(index);
        // Two entries, one from each observer name; a missed or doubled call would change the
        // length.
        QCOMPARE(heard, (QList<BookDesktopTabType>{tab, tab}));
        if (tab != BookDesktopTabType::na) {
            QVERIFY(!bookDesktopTabTitleKey(tab).isEmpty());
        }
    }

    void pageChangedObservers()
    {
        BookPanelViewModel panel(0, QStringLiteral("ticket"));
        QStringList calls;
        const auto record = [&](const QString &who) {
            // The name is captured by value because the returned callback outlives the argument,
            // while calls is shared by reference so that the order across observers is recorded.
            return [&calls, who](BookDesktopTabType) {
                calls.append(who);
            };
        };
        panel.addPageChangedObserver(QStringLiteral("first"), record(QStringLiteral("first")));
        panel.addPageChangedObserver(QStringLiteral("second"), record(QStringLiteral("second")));
        // Replacing keeps the place in the order.
        panel.addPageChangedObserver(QStringLiteral("first"), record(QStringLiteral("first again")));
        panel.pageChangedNotify(0);
        QCOMPARE(calls, (QStringList{QStringLiteral("first again"), QStringLiteral("second")}));

        calls.clear();
        panel.removePageChangedObserver(QStringLiteral("first"));
        QVERIFY(!panel.hasPageChangedObserver(QStringLiteral("first")));
        panel.pageChangedNotify(0);
        QCOMPARE(calls, QStringList{QStringLiteral("second")});

        // A page that goes while others are told is not called any more.
        calls.clear();
        // It is registered before "last", so the removal happens while "last" is still waiting for
        // its turn in the same notification.
        panel.addPageChangedObserver(QStringLiteral("remover"), [&](BookDesktopTabType) {
            calls.append(QStringLiteral("remover"));
            panel.removePageChangedObserver(QStringLiteral("last"));
        });
        panel.addPageChangedObserver(QStringLiteral("last"), record(QStringLiteral("last")));
        panel.pageChangedNotify(0);
        QCOMPARE(calls, (QStringList{QStringLiteral("second"), QStringLiteral("remover")}));

        // Clearing drops the observers as well as both tab lists.
        panel.clear();
        QVERIFY(panel.mainTabs().isEmpty() && panel.rightTabs().isEmpty());
        QVERIFY(!panel.hasPageChangedObserver(QStringLiteral("second")));
    }

    // An observer with a context goes with it.
    void pageChangedObserverContext()
    {
        BookPanelViewModel panel(0, QStringLiteral("position"));
        int calls = 0;
        auto context = std::make_unique<QObject>();
        panel.addPageChangedObserver(QStringLiteral("page"), context.get(),
                                     [&](BookDesktopTabType) { ++calls; });
        panel.pageChangedNotify(1);
        QCOMPARE(calls, 1);
        // Destroying the context replaces an explicit removal: the next notification must leave
        // the count at 1, and the name must no longer be registered.
        context.reset();
        panel.pageChangedNotify(1);
        QCOMPARE(calls, 1);
        QVERIFY(!panel.hasPageChangedObserver(QStringLiteral("page")));
    }
};

// No application object is created, so these tests must not come to rely on widgets or an event
// loop.
QTEST_APPLESS_MAIN(TestBookViews)
#include "tst_book_views.moc"
