// The book views' rules that need no server: the column widths of a book
// table and the book panel's tab sets with the tab it opens on.
#include "business/books/desktop/book_table_layout.h"

#include <QtTest>

class TestBookViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("narrower view scrolls") << QList<double>{} << 25.0 << 700.0 << 1.0 << 841.0 << true;
        QTest::newRow("exact fit keeps bases") << QList<double>{} << 0.0 << 816.0 << 1.0 << 816.0 << false;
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
        QCOMPARE(bookTableWidth(table), 800.0);
        const BookTableLayout layout = BookTableLayout::compute(table, own, leading, available);
        QCOMPARE(layout.columns.size(), table.size());
        for (int i = 0; i < table.size(); ++i) {
            QVERIFY2(qFuzzyCompare(layout.columns.at(i), bookColumnWidth(table.at(i)) * factor),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(layout.rowWidth, rowWidth);
        QCOMPARE(layout.scrolls, scrolls);
    }

    void ownWidthsOfFullLength()
    {
        using T = BookTableTitleType;
        const BookTableLayout layout = BookTableLayout::compute({T::ticket, T::symbol}, {100, 300}, 0, 816);
        QCOMPARE(layout.columns, (QList<double>{200, 600}));
        QCOMPARE(layout.rowWidth, 816.0);
    }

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
        QCOMPARE(BookPanelTabs::firstIndex(types, mode), first);
        for (BookPanelTitleType type : types) {
            QVERIFY(!BookPanelTabs::titleKey(type).isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(TestBookViews)
#include "tst_book_views.moc"
