// Numbers in a right-to-left table keep their minus at the left of the digits
// and stay on the cell's trailing edge; Arabic texts keep the table's direction.
#include "ui_kit/widgets/left_to_right_cells.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QtTest>

namespace {

// Checks how numbers and mixed texts are ordered and aligned in right-to-left tables, partly by
// comparing strings and style options and partly by rendering to images and comparing pixels. The
// pixel tests render the expected look with plain Qt drawing and ask the delegate or the text
// helper for the same image; some also require plain drawing to differ in a right-to-left setting.
// OpenDelegate makes the protected initStyleOption callable, so the last test can inspect the
// prepared option without painting.
class OpenDelegate final : public LeftToRightCellDelegate
{
public:
    using LeftToRightCellDelegate::initStyleOption;
};

// One cell painted by the delegate, black on white.
QImage paintCell(const QStyledItemDelegate &delegate, Qt::LayoutDirection direction, Qt::Alignment alignment,
                 const QString &text)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    // The alignment travels through the model because QStyledItemDelegate fills displayAlignment
    // from this role, replacing whatever the option held.
    model.setData(model.index(0, 0), QVariant::fromValue(alignment | Qt::AlignVCenter),
                  Qt::TextAlignmentRole);
    QTableView view;
    // Must come before initFrom, which copies the view's direction into the option.
    view.setLayoutDirection(direction);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    // Rectangle and text colour are set after initFrom, which would otherwise overwrite them with
    // the view's own. The fixed size lets images from different calls be compared directly.
    option.rect = QRect(0, 0, 160, 30);
    option.palette.setColor(QPalette::Text, Qt::black);
    QImage image(option.rect.size(), QImage::Format_RGB32);
    // A new QImage has undefined content, so without this fill equal texts could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name. QFETCH looks columns
// up by name and type, so a renamed column must be changed in both places.
class TestLeftToRightCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLeftToRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("leftToRight");
        QTest::addRow("negative amount") << QStringLiteral("-12.00") << true;
        QTest::addRow("date and time") << QStringLiteral("2026-01-02 10:00:00") << true;
        QTest::addRow("Latin symbol") << QStringLiteral("EURUSD.m") << true;
        // A text with no letters at all counts as left to right.
        QTest::addRow("empty") << QString() << true;
        QTest::addRow("Arabic word") << QStringLiteral("\u0634\u0631\u0627\u0621") << false;
        // The leading minus and digit don't decide the direction; the Arabic word after them does.
        QTest::addRow("Arabic with a number") << QStringLiteral("-5 \u0634\u0631\u0627\u0621") << false;
        QTest::addRow("Hebrew") << QStringLiteral("\u05d0\u05d1") << false;
    }

    void readsLeftToRight()
    {
        QFETCH(QString, text);
        QFETCH(bool, leftToRight);
        QCOMPARE(LeftToRightText::readsLeftToRight(text), leftToRight);
    }

    void isolateNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("isolated");
        const QString pl = QStringLiteral("\u0627\u0644\u0631\u0628\u062d"); // "profit"
        // Unicode's left-to-right isolate and its closing mark. Both are invisible, so a failed
        // comparison may print two strings that look alike.
        const QChar lri(0x2066);
        const QChar pdi(0x2069);
        QTest::addRow("no Arabic: unchanged")
            << QStringLiteral("P&L: -12.00 Swap: 1,234.5") << QStringLiteral("P&L: -12.00 Swap: 1,234.5");
        // The sign belongs inside the isolate, while the colon and the spaces stay outside.
        QTest::addRow("negative amount")
            << pl + QStringLiteral(": -12.00 ") + pl
            << pl + QStringLiteral(": ") + lri + QStringLiteral("-12.00") + pdi + QStringLiteral(" ") + pl;
        // Each number gets its own pair of marks, with the space between them outside; the comma,
        // point and per cent sign stay with their digits.
        QTest::addRow("thousands and per cent")
            << pl + QStringLiteral(" 1,234.56% +3")
            << pl + QStringLiteral(" ") + lri + QStringLiteral("1,234.56%") + pdi + QStringLiteral(" ") +
                   lri + QStringLiteral("+3") + pdi;
        // The hyphens join the date into one isolate instead of splitting it into three numbers.
        QTest::addRow("date") << pl + QStringLiteral(" 2026-01-02")
                              << pl + QStringLiteral(" ") + lri + QStringLiteral("2026-01-02") + pdi;
        QTest::addRow("Arabic only") << pl << pl;
    }

    void isolateNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, isolated);
        QCOMPARE(LeftToRightText::isolateNumbers(text), isolated);
    }

    // Laid out right to left, the isolated minus stands at the left of the
    // digits; the plain text puts it at their right ("12.00-").
    void isolatedMinusStandsLeftOfTheDigits()
    {
        const QString text = QStringLiteral("\u0627\u0644\u0631\u0628\u062d: -12.00");
        const auto minusLeftOfDigits = [](const QString &shown) {
            // The minus in red, everything else in black; in the right
            // reading the minus is the leftmost ink.
            QTextLayout layout(shown);
            QTextOption option;
            // Sets the base direction explicitly, so both strings are laid out under the same
            // right-to-left rules.
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            QTextCharFormat red;
            red.setForeground(Qt::red);
            // Searched in the string being shown, because the inserted mark shifts it: the minus
            // is at index 7 in the plain text and at 8 in the isolated one.
            const int minus = int(shown.indexOf(QLatin1Char('-')));
            layout.setFormats({QTextLayout::FormatRange{minus, 1, red}});
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(300);
            layout.endLayout();
            QImage image(300, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                // The inner scope ends the painter before the pixels are read.
                QPainter painter(&image);
                painter.setPen(Qt::black);
                layout.draw(&painter, QPointF(0, 5));
            }
            // Starting values that mean "not found": no red column, and a first black column
            // beyond the right edge.
            int lastRed = -1;
            int firstBlack = image.width();
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The thresholds skip pale antialiased edge pixels, which count as neither red
                    // nor black.
                    if (pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100) {
                        lastRed = x;
                    } else if (qGray(pixel.rgb()) < 100) {
                        firstBlack = std::min(firstBlack, x);
                    }
                }
            }
            // Columns are scanned from left to right, so lastRed ends as the rightmost red one.
            // Requiring it to be at least 0 keeps a minus that was never drawn from passing.
            return lastRed >= 0 && lastRed <= firstBlack;
        };
        // The plain text has to fail the same check, which shows that the check can tell the two
        // orders apart.
        QVERIFY(!minusLeftOfDigits(text));
        QVERIFY(minusLeftOfDigits(LeftToRightText::isolateNumbers(text)));
    }

    // A number on the trailing edge of a right-to-left table paints exactly
    // like the same text on the leading (left) edge of a left-to-right one.
    void numbersPaintLeftToRightAtTheTrailingEdge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plainDelegateGetsItWrong");
        QTest::addRow("negative amount") << QStringLiteral("-12.00") << true;
        QTest::addRow("negative with thousands") << QStringLiteral("-1,234.56") << true;
        // The space separates two number runs, and a right-to-left paragraph shows them swapped,
        // with the time left of the date.
        QTest::addRow("date and time") << QStringLiteral("2026-01-02 10:00:00") << true;
        // A single run of digits has nothing to reorder, so the plain delegate already matches.
        QTest::addRow("positive amount") << QStringLiteral("12.00") << false;
    }

    void numbersPaintLeftToRightAtTheTrailingEdge()
    {
        QFETCH(QString, text);
        QFETCH(bool, plainDelegateGetsItWrong);
        const QStyledItemDelegate plain;
        const LeftToRightCellDelegate cells;
        // Leading is the left edge here, and trailing is also the left edge in a right-to-left
        // table, so the images can match pixel for pixel.
        const QImage reference = paintCell(plain, Qt::LeftToRight, Qt::AlignLeading, text);
        QCOMPARE(paintCell(cells, Qt::RightToLeft, Qt::AlignTrailing, text), reference);
        // The fault the delegate mends: the bidi rules alone reorder the text.
        QCOMPARE(paintCell(plain, Qt::RightToLeft, Qt::AlignTrailing, text) != reference,
                 plainDelegateGetsItWrong);
        // Left to right nothing changes.
        QCOMPARE(paintCell(cells, Qt::LeftToRight, Qt::AlignTrailing, text),
                 paintCell(plain, Qt::LeftToRight, Qt::AlignTrailing, text));
    }

    // Rows that paint their own cells: a number at the start edge of a
    // right-to-left row paints like a left-to-right text at the right.
    void drawCellText()
    {
        const auto draw = [](Qt::LayoutDirection direction, Qt::Alignment alignment, const QString &text,
                             bool shared) {
            QImage image(160, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            // drawCellText gets no direction argument, so the painter has to carry it before the
            // call.
            painter.setLayoutDirection(direction);
            if (shared) {
                LeftToRightText::drawCellText(painter, QRectF(0, 0, 160, 30), alignment | Qt::AlignVCenter,
                                              text);
            } else {
                painter.drawText(QRectF(0, 0, 160, 30), int(alignment | Qt::AlignVCenter), text);
            }
            return image;
        };
        const QString amount = QStringLiteral("-4.50");
        const QImage reference = draw(Qt::LeftToRight, Qt::AlignRight, amount, false);
        QCOMPARE(draw(Qt::RightToLeft, Qt::AlignLeading, amount, true), reference);
        // Plain drawText also uses the right edge here, but the minus moves to the other side of
        // the digits.
        QVERIFY(draw(Qt::RightToLeft, Qt::AlignLeading, amount, false) != reference);
        QCOMPARE(draw(Qt::LeftToRight, Qt::AlignTrailing, amount, true), reference);
    }

    void optionDirectionAndSide_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("tableDirection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<Qt::LayoutDirection>("textDirection");
        QTest::addColumn<int>("side"); // physical: left or right
        const QString arabic = QStringLiteral("\u0634\u0631\u0627\u0621");
        // Trailing in a right-to-left table is the left side, and it must stay so although the
        // text direction changes to left to right.
        QTest::addRow("rtl number, trailing")
            << Qt::RightToLeft << QStringLiteral("-1.5") << int(Qt::AlignTrailing) << Qt::LeftToRight
            << int(Qt::AlignLeft);
        QTest::addRow("rtl Latin, leading")
            << Qt::RightToLeft << QStringLiteral("EURUSD") << int(Qt::AlignLeading) << Qt::LeftToRight
            << int(Qt::AlignRight);
        // Arabic keeps the table's direction, so leading is still mirrored to the right.
        QTest::addRow("rtl Arabic, leading")
            << Qt::RightToLeft << arabic << int(Qt::AlignLeading) << Qt::RightToLeft << int(Qt::AlignRight);
        QTest::addRow("ltr number, trailing")
            << Qt::LeftToRight << QStringLiteral("-1.5") << int(Qt::AlignTrailing) << Qt::LeftToRight
            << int(Qt::AlignRight);
    }

    void optionDirectionAndSide()
    {
        QFETCH(Qt::LayoutDirection, tableDirection);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(Qt::LayoutDirection, textDirection);
        QFETCH(int, side);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), text);
        model.setData(model.index(0, 0), QVariant::fromValue(Qt::Alignment(alignment) | Qt::AlignVCenter),
                      Qt::TextAlignmentRole);
        QTableView view;
        view.setLayoutDirection(tableDirection);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        OpenDelegate delegate;
        // The option enters with the table's direction and is compared afterwards with the
        // direction expected for the text.
        delegate.initStyleOption(&option, model.index(0, 0));
        QCOMPARE(option.direction, textDirection);
        // The physical side the style paints the text at.
        const Qt::Alignment painted = QStyle::visualAlignment(option.direction, option.displayAlignment);
        // The mask drops the vertical flag. AlignHCenter is kept in it so that a centred result
        // fails instead of going unnoticed.
        QCOMPARE(int(painted & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)), side);
        // The displayed string must stay as the model gave it, with no direction marks added.
        QCOMPARE(option.text, text);
    }
};

// Supplies main() with the application object that the widgets and fonts need.
QTEST_MAIN(TestLeftToRightCells)
#include "tst_left_to_right_cells.moc"
