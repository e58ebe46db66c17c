/*
 * Checks the layer that carries a draggable panel, and the bordered frame with its plain and
 * highlighted colours. Fixture builds a layer around a button and records what its tap callback
 * reports, while dragBy() moves the panel with simulated mouse events. The tests then compare
 * start(), top() and panelRect() with the limits the layer must keep. The start offset is counted
 * from the left edge in left-to-right layouts and from the right edge in right-to-left ones.
 */
#include "support/test_env.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "widget_test_helpers.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace WidgetTest;

namespace {

// A layer of the given size (its own window) with a panel on it.
struct Fixture
{
    std::unique_ptr<PositionChangeableByDraggingWidget> layer;
    // One entry per reported tap, true when it fell on the panel. An empty list therefore also
    // shows that a drag or a button click was not taken for a tap.
    QList<bool> taps;
    QPushButton *button = nullptr;

    Fixture(QSize layerSize, double width, double height, double start, double top,
            Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        button = new QPushButton(QStringLiteral("content"));
        PositionChangeableArgs args;
        args.child = button;
        args.width = width;
        args.height = height;
        args.initialStart = start;
        args.initialTop = top;
        // The callback keeps the address of this fixture, so a Fixture must stay where it was
        // built and not be moved while its layer lives.
        args.onTap = [this](bool inside) {
            taps.append(inside);
        };
        layer = std::make_unique<PositionChangeableByDraggingWidget>(args);
        layer->setLayoutDirection(direction);
        layer->resize(layerSize);
    }

    // Drags the panel by a press on its free margin (the button takes its own presses).
    void dragBy(QPointF delta)
    {
        QWidget *panel = layer->panel();
        const QPointF from(1, 1);
        drag(panel, from, from + delta);
    }
};

} // namespace

class TestFloatingPanel : public QObject
{
    Q_OBJECT

private:
    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    // Puts the dark theme back before each test, since the light rows of framedPanel() change it
    // for the whole process.
    void init() { showTheme(true); }

    // The panel is 200 high and begins at (100, 100) on a layer of 1000 x 700. At a width of 400
    // its start may run from 0 to 1000 - 400 = 600 and its top from 0 to 700 - 200 = 500.
    void dragStaysInsideTheLayer_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("top");
        QTest::addRow("far right stops at 600")
            << Qt::LeftToRight << 400.0 << 5000.0 << 0.0 << 600.0 << 100.0;
        QTest::addRow("far left stops at 0") << Qt::LeftToRight << 400.0 << -5000.0 << 0.0 << 0.0 << 100.0;
        QTest::addRow("down stops at the bottom")
            << Qt::LeftToRight << 400.0 << 0.0 << 5000.0 << 100.0 << 500.0;
        QTest::addRow("up stops at 0") << Qt::LeftToRight << 400.0 << 0.0 << -5000.0 << 100.0 << 0.0;
        // Here the upper limit would be 1000 - 1200 = -200. Zero wins, so the panel's leading edge
        // stays in view.
        QTest::addRow("wider than the layer sits at 0")
            << Qt::LeftToRight << 1200.0 << 300.0 << 0.0 << 0.0 << 100.0;
        // Start is counted from the right edge here, so moving 60 to the right lowers it from 100
        // to 40.
        QTest::addRow("rtl right lowers start") << Qt::RightToLeft << 400.0 << 60.0 << 0.0 << 40.0 << 100.0;
        QTest::addRow("rtl far left stops at 600")
            << Qt::RightToLeft << 400.0 << -5000.0 << 0.0 << 600.0 << 100.0;
    }
    void dragStaysInsideTheLayer()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(double, panelWidth);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, start);
        QFETCH(double, top);
        Fixture fixture(QSize(1000, 700), panelWidth, 200, 100, 100, direction);
        const double leftBefore = fixture.layer->panelRect().left();
        fixture.dragBy({dx, dy});
        QCOMPARE(fixture.layer->start(), start);
        QCOMPARE(fixture.layer->top(), top);
        // The computed rectangle alone is not enough: the real child widget must have followed it,
        // rounded to whole pixels.
        QCOMPARE(fixture.layer->panel()->geometry().topLeft(),
                 fixture.layer->panelRect().topLeft().toPoint());
        // Applies to the one right-to-left row that meets no limit. The left edge goes from 1000 -
        // 100 - 400 = 500 to 560, so the panel follows the pointer although start falls.
        if (direction == Qt::RightToLeft && dx > 0) {
            QCOMPARE(fixture.layer->panelRect().left(), leftBefore + dx);
        }
        QVERIFY(fixture.taps.isEmpty());
    }

    // A negative start is raised to 0 at once, but a negative top is kept until the panel is
    // dragged. The drag of 1 would give -14, which is then raised to 0.
    void initialOffsets()
    {
        Fixture fixture(QSize(1000, 700), 400, 200, -30, -15);
        QCOMPARE(fixture.layer->start(), 0.0);
        QCOMPARE(fixture.layer->top(), -15.0);
        // The first drag brings the top back inside.
        fixture.dragBy({0, 1});
        QCOMPARE(fixture.layer->top(), 0.0);
    }

    // After a shrink the limit is the window size less 120, not less the panel's size: 600 - 120 =
    // 480 across and 450 - 120 = 330 down. A window of 100 would give -20, so both offsets become
    // 0.
    void windowShrinkPullsThePanelBack_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("top");
        QTest::addRow("inside") << QSize(1000, 700) << 500.0 << 400.0;
        QTest::addRow("narrower") << QSize(600, 700) << 480.0 << 400.0;
        QTest::addRow("lower") << QSize(1000, 450) << 500.0 << 330.0;
        QTest::addRow("tiny window") << QSize(100, 100) << 0.0 << 0.0;
    }
    void windowShrinkPullsThePanelBack()
    {
        QFETCH(QSize, window);
        QFETCH(double, start);
        QFETCH(double, top);
        Fixture fixture(QSize(1000, 700), 200, 100, 500, 400);
        // The layer has to be visible, because Qt holds back the resize event of a hidden widget
        // until it is shown.
        fixture.layer->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.layer.get()));
        QCoreApplication::processEvents();
        fixture.layer->resize(window);
        // The fit runs once the resize has been handled.
        QCOMPARE(fixture.layer->start(), 500.0);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.layer->start(), start);
        QCOMPARE(fixture.layer->top(), top);
    }

    // Points exactly on the panel's edge count as inside, so x = 500 is a hit and 501 is not.
    // Right to left the panel starts at 1000 - 100 - 400 = 500, which makes the same x its left
    // edge.
    void tapsReportWhetherInside_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // Panel 400 x 200 at start 100, top 100 on a layer 1000 wide.
        QTest::addRow("left edge") << Qt::LeftToRight << QPointF(100, 150) << true;
        QTest::addRow("right edge") << Qt::LeftToRight << QPointF(500, 300) << true;
        QTest::addRow("beside") << Qt::LeftToRight << QPointF(501, 150) << false;
        QTest::addRow("above") << Qt::LeftToRight << QPointF(200, 99) << false;
        QTest::addRow("rtl at W - start - width") << Qt::RightToLeft << QPointF(500, 150) << true;
        QTest::addRow("rtl at the ltr place") << Qt::RightToLeft << QPointF(150, 150) << false;
    }
    void tapsReportWhetherInside()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        Fixture fixture(QSize(1000, 700), 400, 200, 100, 100, direction);
        press(fixture.layer.get(), point);
        QCOMPARE(fixture.taps, QList<bool>{inside});
    }

    void contentKeepsItsOwnClicks()
    {
        Fixture fixture(QSize(1000, 700), 400, 200, 100, 100);
        fixture.layer->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.layer.get()));
        // Gives the button a known size, so that (10, 10) surely lands on it.
        fixture.button->resize(100, 30);
        QSignalSpy clicked(fixture.button, &QPushButton::clicked);
        QTest::mouseClick(fixture.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(fixture.taps.isEmpty());
        QCOMPARE(fixture.layer->start(), 100.0);
        // A click on the layer beside the panel reaches the layer.
        QTest::mouseClick(fixture.layer.get(), Qt::LeftButton, {}, QPoint(800, 600));
        QCOMPARE(fixture.taps, QList<bool>{false});
    }

    void veilFillsTheLayer()
    {
        PositionChangeableArgs args;
        args.width = 100;
        args.height = 50;
        args.initialStart = 10;
        args.initialTop = 10;
        // The alpha 0x4D is 77 of 255, a veil of about 30 percent black.
        args.veilColor = QColor::fromRgba(0x4D000000);
        PositionChangeableByDraggingWidget layer(args);
        layer.resize(300, 200);
        // The panel covers only 10 to 110 across and 10 to 60 down, so this point shows the bare
        // veil.
        const QColor veil = pixel(&layer, {250, 150});
        QCOMPARE(veil.alpha(), 0x4D);
    }

    void framedPanel_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QColor>("outer");
        QTest::addColumn<QColor>("inner");
        // QColor ignores the alpha byte when built from a plain RGB number, so the translucency
        // has to be set separately.
        QColor darkBorder(0xFF575757);
        darkBorder.setAlphaF(0.6f);
        QColor lightBorder(0xFFE7E7EE);
        lightBorder.setAlphaF(0.6f);
        QTest::addRow("dark") << true << false << darkBorder << QColor(0xFF3E3E3E);
        QTest::addRow("light") << false << false << lightBorder << QColor(0xFF9797A6);
        QTest::addRow("dark highlighted") << true << true << QColor(0xFF1B4351) << QColor(0xFFC1C1C1);
        QTest::addRow("light highlighted") << false << true << QColor(0xFF1DA2BB) << QColor(0xFF686859);
    }
    void framedPanel()
    {
        QFETCH(bool, dark);
        QFETCH(bool, highlighted);
        QFETCH(QColor, outer);
        QFETCH(QColor, inner);
        showTheme(dark);
        auto *child = new QWidget;
        ClassicStyleShadowBorderWidget frame(
            {.child = child, .width = 300, .height = 200, .highlighted = highlighted});
        QCOMPARE(frame.size(), QSize(300, 200));
        QCOMPARE(frame.outerBorderColor().rgba(), outer.rgba());
        QCOMPARE(frame.innerBorderColor().rgba(), inner.rgba());
        // The frame has an outer band of 5 and an inner line of 1. In 300 x 200 this leaves 290 x
        // 190 within the band and 288 x 188 for the child.
        QCOMPARE(frame.innerRect(), QRectF(5, 5, 290, 190));
        QCOMPARE(child->geometry(), QRect(6, 6, 288, 188));
        QCOMPARE(frame.innerBackground(), CurrentTheme::data().scaffoldColor);
        // Row 2 lies in the outer band and row 5 on the inner line. The band can be translucent,
        // and such a colour may come back slightly rounded, so it is compared with a tolerance.
        QVERIFY(nearlyEqual(pixel(&frame, {150, 2}), outer));
        QCOMPARE(pixel(&frame, {150, 5}).rgba(), inner.rgba());
        // Flipping the highlight on a finished frame must change its colours without rebuilding
        // it.
        frame.setHighlighted(!highlighted);
        QVERIFY(frame.outerBorderColor() != outer);
    }
};

// Runs the slots above under a QApplication, with init() called before each test and each data
// row.
QTEST_MAIN(TestFloatingPanel)
#include "tst_floating_panel.moc"
