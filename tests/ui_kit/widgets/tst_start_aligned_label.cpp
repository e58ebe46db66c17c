// A start-aligned label places its text at the start edge whatever the
// text's own direction: Latin names in an Arabic layout stand at the right.
#include "ui_kit/widgets/start_aligned_label.h"

#include <QImage>
#include <QtTest>

namespace {

// The physical columns between which the label painted its text.
std::pair<int, int> inkColumns(QLabel &label)
{
    const QImage image = label.grab().toImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class TestStartAlignedLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textStandsAtTheStartEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("atRight");
        QTest::addRow("left to right, Latin") << Qt::LeftToRight << QStringLiteral("EUR/USD") << false;
        QTest::addRow("right to left, Latin name") << Qt::RightToLeft << QStringLiteral("EUR/USD") << true;
        QTest::addRow("right to left, digits") << Qt::RightToLeft << QStringLiteral("12") << true;
        QTest::addRow("right to left, Arabic") << Qt::RightToLeft << QStringLiteral("الرمز") << true;
        QTest::addRow("left to right, Arabic") << Qt::LeftToRight << QStringLiteral("الرمز") << false;
    }

    void textStandsAtTheStartEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QFETCH(bool, atRight);
        QWidget box;
        box.setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        StartAlignedLabel label(text, &box);
        label.setAutoFillBackground(true);
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
        label.resize(300, 30);
        // The direction arrives after the label was made, as on a change of language.
        box.setLayoutDirection(direction);
        const auto [first, last] = inkColumns(label);
        QVERIFY(first >= 0);
        if (atRight) {
            QVERIFY2(first > 150, qPrintable(QString::number(first)));
        } else {
            QVERIFY2(last < 150, qPrintable(QString::number(last)));
        }
    }
};

QTEST_MAIN(TestStartAlignedLabel)
#include "tst_start_aligned_label.moc"
