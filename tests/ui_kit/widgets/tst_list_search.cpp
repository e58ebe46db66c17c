/*
 * Drives a searchable list box with key and mouse events, then checks the number formatter, first
 * as a plain function and last attached to a line edit. Typing narrows what the box shows, while a
 * click reports a position in the list it was given, so the tests keep shown rows and original
 * positions apart. A slot ending in _data fills a table, and the slot of the same name runs once
 * for each of its rows. The boxes are local to each test; only the environment and the theme
 * outlast one.
 */
#include "core/utils/format_utils.h"
#include "support/test_env.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/number_text_input_formatter.h"
#include "widget_test_helpers.h"

#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>

using namespace WidgetTest;

class TestListSearch : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that it exists before the first slot runs and lasts until the test
    // object is destroyed.
    IsolatedTestEnvironment m_env;

    // EUR stands at the start of one name and at the end of another, so a search for it tells a
    // match anywhere from a match of the beginning. The order matters too: rowBackgrounds expects
    // GBPUSD in row 1.
    static QStringList symbols()
    {
        return {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDEUR"),
                QStringLiteral("XAUUSD")};
    }

    // The row counts among the rows now shown, not in the full list. The rectangle is in viewport
    // coordinates, so the click must go to the viewport and not to the list around it.
    static void clickRow(ListSearchWidget &box, int row)
    {
        QListView *list = box.listView();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    // Runs before each data row as well, and so undoes the light theme that the last row of
    // rowBackgrounds leaves behind.
    void init() { showTheme(true); }

    void opensWithEveryItemAndTheFieldFocused()
    {
        ListSearchWidget box({.items = symbols(), .width = 126, .height = 240});
        QCOMPARE(box.size(), QSize(126, 240));
        QCOMPARE(box.filteredItems(), symbols());
        box.show();
        // A widget reports focus only while its window is active, so being exposed would not be
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QVERIFY(box.searchField()->hasFocus());
        QCOMPARE(box.searchField()->height(), 24);
        QCOMPARE(box.listView()->visualRect(box.listView()->model()->index(0, 0)).height(), 30);
    }

    void typingNarrowsErasingEmpties()
    {
        ListSearchWidget box({.items = symbols()});
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Lower case on purpose: the items are in capitals and must still match.
        QTest::keyClicks(box.searchField(), QStringLiteral("eur"));
        QCOMPARE(box.filteredItems(), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("USDEUR")}));
        // The field now holds "euru", which EURUSD contains and USDEUR does not.
        QTest::keyClicks(box.searchField(), QStringLiteral("u"));
        QCOMPARE(box.filteredItems(), QStringList{QStringLiteral("EURUSD")});
        // One Backspace for each of the four letters typed.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(box.searchField(), Qt::Key_Backspace);
        }
        QVERIFY(box.searchField()->text().isEmpty());
        // An erased search is not the same as one never typed: the list is now empty, while on
        // opening it was full.
        QVERIFY(box.filteredItems().isEmpty());
    }

    void clickReportsThePositionInTheFullList()
    {
        // Declared before the box because the callback keeps a reference to it.
        QList<int> chosen;
        // The first and last items are equal, to show which position a duplicate reports.
        const QStringList items{QStringLiteral("1001"), QStringLiteral("2002"), QStringLiteral("1001")};
        ListSearchWidget box({.items = items, .onSelected = [&](int index) {
                                  chosen.append(index);
                              }});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        clickRow(box, 2);
        clickRow(box, 1);
        // Only 2002 contains a 2, so it becomes row 0 of the shown list while its place in the
        // full list stays 1.
        QTest::keyClicks(box.searchField(), QStringLiteral("2"));
        clickRow(box, 0);
        // Row 2 reports 0, the first place of the equal text 1001; row 1 reports 1; the filtered
        // row 0 reports 1 again.
        QCOMPARE(chosen, (QList<int>{0, 1, 1}));
    }

    void rowBackgrounds_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QRgb>("expected");
        QTest::addRow("marked") << true << "GBPUSD" << false << QRgb(0xFF071B22);
        // Alpha zero: a row neither marked nor hovered has no ground of its own.
        QTest::addRow("plain") << true << "EURUSD" << false << QRgb(0x00000000);
        QTest::addRow("hovered dark") << true << "EURUSD" << true << QRgb(0xFF223033);
        QTest::addRow("hovered light") << false << "EURUSD" << true << QRgb(0xFFE4E4EB);
    }
    void rowBackgrounds()
    {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        QFETCH(bool, hovered);
        QFETCH(QRgb, expected);
        showTheme(dark);
        ListSearchWidget box({.items = symbols(), .selectedItem = QStringLiteral("GBPUSD")});
        // Hovering is passed as an argument, so no pointer has to be moved.
        QCOMPARE(box.rowBackground(text, hovered).rgba(), expected);
        // The marked row is painted in its colour.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QListView *list = box.listView();
        // Row 1 is GBPUSD, the selected item, whichever text the data row asks about. The light
        // row expects the same colour, so the mark does not depend on the theme.
        const QRect marked = list->visualRect(list->model()->index(1, 0));
        QCOMPARE(pixel(list->viewport(), marked.topLeft() + QPoint(1, 1)).rgba(), QRgb(0xFF071B22));
    }

    void searchFieldTakesTheFormatters()
    {
        ListSearchWidget box(
            {.items = {QStringLiteral("a.b_1"), QStringLiteral("c-2")},
             .inputFormatters = {FilteringTextInputFormatter::allow(FormatUtils::username())}});
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // The keys arrive one by one: the space and the slash are dropped, the rest stay, and the
        // list is filtered by the cleaned text.
        QTest::keyClicks(box.searchField(), QStringLiteral("a /.b"));
        QCOMPARE(box.searchField()->text(), QStringLiteral("a.b"));
        QCOMPARE(box.filteredItems(), QStringList{QStringLiteral("a.b_1")});
    }

    // Each row is one edit: the text before it, the text and caret it proposes, and the text and
    // caret that must result. A refused edit gives back the old text with the caret at its end.
    void numberFormatter_data()
    {
        QTest::addColumn<int>("maxDecimals");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newCaret");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addRow("two decimals accepted") << 2 << "1.2"
                                               << "1.25" << 4 << "1.25" << 4;
        QTest::addRow("third decimal refused") << 2 << "1.25"
                                               << "1.255" << 5 << "1.25" << 4;
        // The caret moves from 1 to 2 to stay behind the point once the zero is put in front.
        QTest::addRow("lone point becomes 0.") << 2 << ""
                                               << "." << 1 << "0." << 2;
        QTest::addRow("second point refused") << 2 << "1.2"
                                              << "1.2.3" << 5 << "1.2" << 3;
        QTest::addRow("empty accepted") << 2 << "1"
                                        << "" << 0 << "" << 0;
        // The last zero survives, so the text is kept as typed and not written anew from its
        // value.
        QTest::addRow("0.010 with three") << 3 << "0.01"
                                          << "0.010" << 5 << "0.010" << 5;
        // Even a limit of 0 concerns only digits after a point; whole numbers may grow.
        QTest::addRow("no point is never limited") << 0 << "12345"
                                                   << "123456" << 6 << "123456" << 6;
        // Not a number yet, but refusing it would make a negative number impossible to type.
        QTest::addRow("lone minus let through") << 2 << ""
                                                << "-" << 1 << "-" << 1;
        QTest::addRow("letters refused") << 2 << "12"
                                         << "12a" << 3 << "12" << 2;
        QTest::addRow("trailing point accepted") << 2 << "12"
                                                 << "12." << 3 << "12." << 3;
        // A 0 typed after the 1 leaves the caret at 2, and an accepted edit must not push it to
        // the end.
        QTest::addRow("caret inside kept") << 2 << "1.5"
                                           << "10.5" << 2 << "10.5" << 2;
        QTest::addRow("infinity refused") << 2 << ""
                                          << "inf" << 3 << "" << 0;
    }
    void numberFormatter()
    {
        QFETCH(int, maxDecimals);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(int, newCaret);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const NumberTextInputFormatter formatter(maxDecimals);
        // The old caret is set at the end of the old text, which is why refused rows expect its
        // length, such as 4 for "1.25".
        const TextEditingValue result =
            formatter.formatEditUpdate(TextEditingValue::caretAt(oldText, int(oldText.size())),
                                       TextEditingValue::caretAt(newText, newCaret));
        QCOMPARE(result.text, text);
        QCOMPARE(result.selectionBase, caret);
        QVERIFY(result.isCollapsed());
    }

    // No point gives -1 and a point with nothing behind it gives 0, so the two cases stay
    // distinct.
    void valueDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        QTest::addRow("none") << "125" << -1;
        QTest::addRow("two") << "1.25" << 2;
        QTest::addRow("trailing point") << "1." << 0;
        QTest::addRow("up to the next point") << "1.23.4567" << 2;
    }
    void valueDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, digits);
        QCOMPARE(NumberTextInputFormatter::getValueDigit(text), digits);
    }

    // An empty optional means the text was refused. Outer spaces, a leading plus and a missing
    // whole part are accepted; a decimal comma, nan, a double sign and Arabic-Indic digits are
    // not.
    void parsing()
    {
        QCOMPARE(NumberTextInputFormatter::strToFloat(QStringLiteral(" 1.5 ")), std::optional<double>(1.5));
        QCOMPARE(NumberTextInputFormatter::strToFloat(QStringLiteral("+2")), std::optional<double>(2));
        QCOMPARE(NumberTextInputFormatter::strToFloat(QStringLiteral(".5")), std::optional<double>(0.5));
        QVERIFY(!NumberTextInputFormatter::strToFloat(QStringLiteral("1,5")));
        QVERIFY(!NumberTextInputFormatter::strToFloat(QStringLiteral("nan")));
        QVERIFY(!NumberTextInputFormatter::strToFloat(QStringLiteral("+-1")));
        QVERIFY(!NumberTextInputFormatter::strToFloat(QStringLiteral("١٢")));
    }

    void formatterOnALineEdit()
    {
        QLineEdit field;
        TextInputFormatter::attach(&field, {std::make_shared<NumberTextInputFormatter>(2)});
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("."));
        QCOMPARE(field.text(), QStringLiteral("0."));
        QCOMPARE(field.cursorPosition(), 2);
        // The 1 and 2 fill both decimals and the 3 is refused.
        QTest::keyClicks(&field, QStringLiteral("123"));
        QCOMPARE(field.text(), QStringLiteral("0.12"));
        QTest::keyClicks(&field, QStringLiteral("."));
        QCOMPARE(field.text(), QStringLiteral("0.12"));
        // A text set by the program is the base of the next edit.
        field.setText(QStringLiteral("7"));
        // Were 0.12 still the base, refusing the x would bring it back in place of the 7.
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestListSearch)
#include "tst_list_search.moc"
