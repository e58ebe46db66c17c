/*
 * Exercises the sizing and drag state behind a panel that has a chart above its books and a market
 * watch at the side, plus the gesture that drops a symbol on the chart. The geometry tests lay a
 * model out, usually at height 800, move a handle or refit the window, and read back sizes and
 * signal counts. The symbol tests send points through a gesture object, which writes to the shared
 * model and, on an accepted release, opens the symbol in the main chart. Layout has to come before
 * a chart resize or hit test, because the model has no chart height until then.
 */
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/chart_books_panel_symbol_drag.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using Handle = ChartAndBooksPanelModel::DragHandle;

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so sizes left by one drag can't leak into the next row. A slot whose name ends in _data
// fills the table that the slot of the same name without the suffix reads through QFETCH.
class TestChartBooksPanelModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The chart hooks the main models made here are handed.
    MainChartHooks m_chartHooks;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // A preferences store (never opened: it answers only defaults) and the
    // signed-in state kept in it, fresh for each test; everything below that
    // keeps them goes first.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // The account's preferences of the main data manager a test makes, kept
    // past the session data that holds the manager.
    std::optional<SettingsDataManager> m_accountSettings;
    // Holds the shared panel model and, in the symbol test, the main data manager. That manager is
    // built on references to the settings, session and store, so this holder has to go before they
    // do.
    std::unique_ptr<GlobalDataManager> m_global;
    std::shared_ptr<ChartAndBooksPanelModel> m_model;

    // A model laid out in a panel of the given height.
    std::shared_ptr<ChartAndBooksPanelModel> laidOut(double panelHeight)
    {
        // This model is not registered with m_global, so a test using it works on geometry alone.
        // The layout call matters because a fresh model has no chart height, and chart drags are
        // ignored without one.
        auto model = std::make_shared<ChartAndBooksPanelModel>();
        model->layoutChartHeight(panelHeight);
        return model;
    }

private Q_SLOTS:
    void init()
    {
        // The environment comes first so that the store, session and holder are all created inside
        // it; cleanup removes it last for the same reason.
        m_env = std::make_unique<IsolatedTestEnvironment>();
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
        m_global = std::make_unique<GlobalDataManager>();
        // Asking the holder makes the model and keeps it there, so m_model is a second share of
        // the same object and not a separate panel.
        m_model = m_global->chartAndBooksPanelModel();
    }

    void cleanup()
    {
        // The order runs from users to what they use: the model and holder first, then the
        // settings built on the session, then the session built on the store. Resetting the
        // session or store earlier would leave the objects above with dangling references.
        m_model.reset();
        m_global.reset();
        m_accountSettings.reset();
        m_session.reset();
        m_store.reset();
        m_env.reset();
    }

    void firstLayout()
    {
        QCOMPARE(m_model->chartHeight(), std::nullopt);
        QCOMPARE(m_model->booksHeight(), 312.0);
        QCOMPARE(m_model->marketWidth(), 380.0);
        QCOMPARE(m_model->screenWidth(), 230.0);
        // With books at 312 and the 7 between the parts, 469 adds up to 788, which is 12 less than
        // the 800 passed in.
        QCOMPARE(m_model->layoutChartHeight(800), 469.0);
        // Only the first build derives it; later builds keep what drags made.
        QCOMPARE(m_model->layoutChartHeight(900), 469.0);
        QCOMPARE(m_model->chartAndBooksPanelHeight(), 469.0 + 312 + 7);
        QCOMPARE(m_model->booksPanelWithSpace(), 319.0);
    }

    void chartResizeDrag_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("chartHeight");
        QTest::addColumn<double>("booksHeight");
        // Panel 800: chart 469, books 312.
        QTest::addRow("down 100") << 100.0 << 569.0 << 212.0;
        // A drag moves height between the two parts and keeps their sum at 781. Both limits are
        // exclusive: 191 leaves the books 312 - 191 = 121 and is accepted, while 192 would leave
        // exactly 120 and is refused. Upwards, -268 leaves the chart 201, and -269 would leave
        // exactly 200.
        QTest::addRow("up 100") << -100.0 << 369.0 << 412.0;
        QTest::addRow("books just above 120") << 191.0 << 660.0 << 121.0;
        QTest::addRow("books exactly 120 refused") << 192.0 << 469.0 << 312.0;
        QTest::addRow("chart just above 200") << -268.0 << 201.0 << 580.0;
        QTest::addRow("chart exactly 200 refused") << -269.0 << 469.0 << 312.0;
        QTest::addRow("far past a limit is dropped, not clamped") << -1000.0 << 469.0 << 312.0;
    }

    void chartResizeDrag()
    {
        QFETCH(double, dy);
        QFETCH(double, chartHeight);
        QFETCH(double, booksHeight);
        // Layout and the start of the drag both come before the spy is made, so the spy counts
        // only what the move itself emits.
        m_model->layoutChartHeight(800);
        m_model->startDragging(Handle::chartResize);
        QSignalSpy updates(m_model.get(), &ChartAndBooksPanelModel::updated);
        m_model->inChartResizeDragging(dy);
        QCOMPARE(m_model->chartHeight(), std::optional<double>(chartHeight));
        QCOMPARE(m_model->booksHeight(), booksHeight);
        // A chart height still at 469 marks a refused move, which must emit nothing. This works
        // because no row in the table is accepted with a zero move.
        QCOMPARE(updates.count(), chartHeight == 469.0 ? 0 : 1);
        // The books watch the height only when the drag ends.
        QCOMPARE(m_model->booksHeightAtDragEnd(), 312.0);
        // A second spy, created after the move, shows that the books are told once at the end of
        // the drag, and not at all when the move was refused and their height is still 312.
        QSignalSpy atEnd(m_model.get(), &ChartAndBooksPanelModel::booksHeightAtDragEndChanged);
        m_model->endDragging(Handle::chartResize);
        QCOMPARE(m_model->booksHeightAtDragEnd(), booksHeight);
        QCOMPARE(atEnd.count(), booksHeight == 312.0 ? 0 : 1);
    }

    void chartResizeNeedsDragAndLayout()
    {
        // This spy exists before the drag starts, so the start is counted here. The move without a
        // layout, the layout itself and the zero move must add nothing to that single
        // notification.
        QSignalSpy updates(m_model.get(), &ChartAndBooksPanelModel::updated);
        m_model->startDragging(Handle::chartResize);
        m_model->inChartResizeDragging(10); // no layout yet: no chart height
        QCOMPARE(m_model->booksHeight(), 312.0);
        m_model->layoutChartHeight(800);
        m_model->inChartResizeDragging(0);
        QCOMPARE(updates.count(), 1); // only the start of the drag
        m_model->endDragging(Handle::chartResize);
        m_model->inChartResizeDragging(10); // no longer dragging
        QCOMPARE(m_model->chartHeight(), std::optional<double>(469));
        // Starting twice or ending an idle handle notifies nothing.
        updates.clear();
        // The chart handle is already idle, so this emits nothing. Of the two starts that follow,
        // only the first changes state, which gives the total of one.
        m_model->endDragging(Handle::chartResize);
        m_model->startDragging(Handle::marketResize);
        m_model->startDragging(Handle::marketResize);
        QCOMPARE(updates.count(), 1);
    }

    void marketResizeDrag_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<double>("width");
        // Unlike the chart limits, both ends of the market range are inclusive: widths from 160 to
        // 380 are accepted. A step that would leave the range is dropped whole, so -221 from 380
        // would give 159 and the width stays 380.
        QTest::addRow("at 380 further towards the chart refused") << 380.0 << 1.0 << false << 380.0;
        QTest::addRow("narrower") << 380.0 << -100.0 << false << 280.0;
        QTest::addRow("exactly 160 accepted") << 380.0 << -220.0 << false << 160.0;
        QTest::addRow("below 160 refused") << 380.0 << -221.0 << false << 380.0;
        QTest::addRow("back to exactly 380 accepted") << 160.0 << 220.0 << false << 380.0;
        QTest::addRow("at 160 further back refused") << 160.0 << -1.0 << false << 160.0;
        // In right-to-left layout the sign of the move is flipped: 200 - (-50) = 250, and 200 - 40
        // = 160, which is just inside the range.
        QTest::addRow("rtl: a move to the left widens") << 200.0 << -50.0 << true << 250.0;
        QTest::addRow("rtl: a move to the right narrows") << 200.0 << 40.0 << true << 160.0;
        QTest::addRow("rtl: at 380 further left refused") << 380.0 << -1.0 << true << 380.0;
    }

    void marketResizeDrag()
    {
        QFETCH(double, start);
        QFETCH(double, dx);
        QFETCH(bool, rightToLeft);
        QFETCH(double, width);
        m_model->startDragging(Handle::marketResize);
        // There is no setter for the width, so the starting value is reached by a first drag from
        // the default 380. A start of 200, for example, sends -180, and a start of 380 sends 0 and
        // changes nothing. It is always done left to right, so the sign doesn't depend on the row.
        m_model->inMarketResizeDragging(start - 380.0, false);
        QCOMPARE(m_model->marketWidth(), start);
        m_model->inMarketResizeDragging(dx, rightToLeft);
        QCOMPARE(m_model->marketWidth(), width);
    }

    void endingMarketDragRecordsBooksHeight()
    {
        auto model = laidOut(800);
        model->startDragging(Handle::chartResize);
        model->inChartResizeDragging(50);
        // The chart drag has not ended; the end of a market drag records the books height too.
        model->startDragging(Handle::marketResize);
        // The market move leaves the books alone, so the 262 checked below is 312 - 50 from the
        // chart drag that is still running.
        model->inMarketResizeDragging(-10, false);
        model->endDragging(Handle::marketResize);
        QCOMPARE(model->booksHeightAtDragEnd(), 262.0);
        QVERIFY(!model->marketResizeDragging());
    }

    void windowFit_data()
    {
        QTest::addColumn<double>("booksBefore");
        QTest::addColumn<double>("safeHeight");
        QTest::addColumn<double>("booksAfter");
        QTest::addColumn<bool>("chartHeightDropped");
        QTest::addColumn<bool>("notified");
        // Panel laid out at 800: chart 469, books 312, panel height 788.
        QTest::addRow("height 200: books take avail - 52") << 312.0 << 200.0 << 44.0 << true << true;
        // The height available to chart and books is the safe height less 104. So 600 gives 496,
        // enough for books of 312, while 300 gives 196, and the books are cut to that. At 200 only
        // 96 is available, and the books get 96 - 52 = 44.
        QTest::addRow("height 600: books keep 312") << 312.0 << 600.0 << 312.0 << true << true;
        QTest::addRow("height 300: books shrink to avail") << 312.0 << 300.0 << 196.0 << true << true;
        QTest::addRow("height 156: e 0, books grow back to 120") << 44.0 << 156.0 << 120.0 << true << true;
        // Here 892.5 - 104 = 788.5, which is 0.5 away from the current 788 and still counts as the
        // same fit. With 892.6 the difference is 0.6, so the chart height is dropped to be derived
        // again at the next layout.
        QTest::addRow("unchanged fit within 0.5") << 312.0 << 892.5 << 312.0 << false << false;
        QTest::addRow("fit just over 0.5") << 312.0 << 892.6 << 312.0 << true << true;
    }

    void windowFit()
    {
        QFETCH(double, booksBefore);
        QFETCH(double, safeHeight);
        QFETCH(double, booksAfter);
        QFETCH(bool, chartHeightDropped);
        QFETCH(bool, notified);
        auto model = laidOut(800);
        // The smaller starting height can only be reached through an earlier fit: safe height 200
        // brings the books to 44. That fit also drops the chart height, so the model is laid out
        // again; otherwise the later check for a dropped height would pass without testing
        // anything.
        if (booksBefore != 312.0) {
            model->updatePositionByScreenSize(200, 1000); // books 44
            model->layoutChartHeight(800);
        }
        QCOMPARE(model->booksHeight(), booksBefore);
        QSignalSpy updates(model.get(), &ChartAndBooksPanelModel::updated);
        QSignalSpy atEnd(model.get(), &ChartAndBooksPanelModel::booksHeightAtDragEndChanged);
        model->updatePositionByScreenSize(safeHeight, 1200);
        QCOMPARE(model->booksHeight(), booksAfter);
        QCOMPARE(!model->chartHeight().has_value(), chartHeightDropped);
        QCOMPARE(updates.count(), notified ? 1 : 0);
        // The new width is stored even in the row where the height fit is unchanged and nobody is
        // notified. A window fit also never emits the drag-end signal, whatever happens to the
        // books.
        QCOMPARE(model->screenWidth(), 1200.0);
        QCOMPARE(atEnd.count(), 0);
    }

    void tinyWindowChangesNothing()
    {
        auto model = laidOut(800);
        QSignalSpy updates(model.get(), &ChartAndBooksPanelModel::updated);
        // A height of 20 is less than the 104 taken off it, so nothing is left for the panel. The
        // whole call is ignored, including the width of 999.
        model->updatePositionByScreenSize(20, 999);
        QCOMPARE(model->screenWidth(), 230.0);
        QCOMPARE(model->chartHeight(), std::optional<double>(469));
        QCOMPARE(updates.count(), 0);
    }

    void handlesMirrorInRightToLeft()
    {
        auto model = laidOut(800);
        const QSizeF panel(1200, 700);
        // The handle is 5 wide and starts 5 past the market width, at 380 + 5 = 385. Mirrored, its
        // left edge is 1200 - 385 - 5 = 810.
        QCOMPARE(model->marketHandleRect(panel, false), QRectF(385, 0, 5, 700));
        QCOMPARE(model->marketHandleRect(panel, true), QRectF(810, 0, 5, 700));
        // The chart part is 1200 - 390 = 810 wide; its handle 804 wide at the start side.
        QCOMPARE(model->chartHandleRect(1200, false), QRectF(0, 469, 804, 5));
        QCOMPARE(model->chartHandleRect(1200, true), QRectF(6, 469, 804, 5));
        // The bubble starts 10 beyond the pointer and 24 above it. In right-to-left layout it lies
        // on the other side, so its own width counts too: 500 - 10 - 60 = 430.
        QCOMPARE(ChartAndBooksPanelModel::bubbleTopLeft(QPointF(500, 300), 60, false), QPointF(510, 276));
        QCOMPARE(ChartAndBooksPanelModel::bubbleTopLeft(QPointF(500, 300), 60, true), QPointF(430, 276));
        // Only one handle shows while the other is dragged, neither during a symbol drag.
        model->startDragging(Handle::chartResize);
        QVERIFY(!model->marketHandleShown());
        QVERIFY(model->chartHandleShown());
        QVERIFY(model->chartCoverShown());
    }

    void dropHitTest_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("over");
        // Window 1200 wide, market watch 380, chart 469 high.
        QTest::addRow("ltr inside") << false << QPointF(600, 300) << true;
        // All four edges are exclusive. Left to right, x must lie between 380 + 5 = 385 and 1200 -
        // 20 = 1180; y must be above 80 and below 106 + 469 = 575.
        QTest::addRow("ltr x = 385 exactly") << false << QPointF(385, 300) << false;
        QTest::addRow("ltr x just right of the market") << false << QPointF(385.5, 300) << true;
        QTest::addRow("ltr x = 1180 exactly") << false << QPointF(1180, 300) << false;
        QTest::addRow("ltr x just left of the edge margin") << false << QPointF(1179.5, 300) << true;
        QTest::addRow("title bar, y = 80") << false << QPointF(600, 80) << false;
        QTest::addRow("just below the tab strip") << false << QPointF(600, 80.5) << true;
        QTest::addRow("books: y - 106 = chart height") << false << QPointF(600, 575) << false;
        QTest::addRow("just above the books") << false << QPointF(600, 574.5) << true;
        // The horizontal range is mirrored within the window width: 1200 - 1180 = 20 on the left
        // and 1200 - 385 = 815 on the right. The vertical limits don't change.
        QTest::addRow("rtl x = 20 exactly") << true << QPointF(20, 300) << false;
        QTest::addRow("rtl inside") << true << QPointF(400, 300) << true;
        QTest::addRow("rtl x = 815 exactly (market side)") << true << QPointF(815, 300) << false;
        QTest::addRow("rtl x just left of the market") << true << QPointF(814.5, 300) << true;
        QTest::addRow("rtl over the market watch") << true << QPointF(1000, 300) << false;
    }

    void dropHitTest()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(QPointF, point);
        QFETCH(bool, over);
        m_model->layoutChartHeight(800);
        // The hit test needs the window width, which is 230 by default, so the fit must run as
        // well as the layout. Safe height 892 is chosen because 892 - 104 equals the current 788
        // and leaves the chart at 469.
        m_model->updatePositionByScreenSize(892, 1200); // avail 788: the layout stands
        QCOMPARE(m_model->chartHeight(), std::optional<double>(469));
        QCOMPARE(m_model->isOverChart(point, rightToLeft), over);
        // No layout yet: nothing is over the chart.
        QVERIFY(!ChartAndBooksPanelModel().isOverChart(point, rightToLeft));
    }

    void symbolDragOpensTheSymbol()
    {
        m_session->userInfo().chartIndexInSymbols = 0;
        // The settings are placed in a member and not a local, because the manager keeps using
        // them and m_global still holds the manager when this function returns.
        SettingsDataManager &accountSettings = m_accountSettings.emplace(m_configs, *m_session);
        auto manager = std::make_shared<MainDataManager>(
            m_chartHooks, m_configs, accountSettings, *m_session, *m_store, QStringLiteral("EUR/USD"), false,
            QStringList{QStringLiteral("EUR/USD"), QStringLiteral("XAUUSD")});
        m_global->setMainDataManager(manager);
        MainDataModel *chart = manager->dataManager();
        m_model->layoutChartHeight(800);
        m_model->updatePositionByScreenSize(892, 1200);

        QSignalSpy updates(m_model.get(), &ChartAndBooksPanelModel::updated);
        // The gesture takes the model, an enabled flag and the symbol. It shares m_model, so its
        // effects can be read from the model directly.
        DragSymbolToChartGesture drag(m_model, true, QStringLiteral("XAUUSD"));
        drag.onPanStart(QPointF(100, 200));
        QVERIFY(m_model->symbolDragging());
        QCOMPARE(m_model->draggedSymbol(), QStringLiteral("XAUUSD"));
        QCOMPARE(m_model->dragPoint(), QPointF(100, 200));
        drag.onPanUpdate(QPointF(600, 300));
        QCOMPARE(m_model->dragPoint(), QPointF(600, 300));
        // The result says whether a symbol was opened. The release point passes the hit test,
        // since 600 lies between 385 and 1180, and 300 between 80 and 575.
        QVERIFY(drag.onPanEnd(QPointF(600, 300), false));
        // One notification each for start, move and end: opening the symbol and clearing the drag
        // state together must not emit more than one.
        QCOMPARE(updates.count(), 3);
        // The symbol's existing tab is selected; no second tab.
        QCOMPARE(chart->chartPanelSymbols().symbols,
                 (QStringList{QStringLiteral("EUR/USD"), QStringLiteral("XAUUSD")}));
        QCOMPARE(chart->title(), QStringLiteral("XAUUSD"));
        QVERIFY(!m_model->symbolDragging());
        QCOMPARE(m_model->draggedSymbol(), QString());
        QCOMPARE(m_model->dragPoint(), QPointF());

        // A release over the books clears the bubble and opens nothing.
        DragSymbolToChartGesture other(m_model, true, QStringLiteral("US30"));
        other.onPanStart(QPointF(600, 300));
        // At y = 700 the point is below the chart's limit of 575, so the release is refused
        // although its x would be accepted.
        QVERIFY(!other.onPanEnd(QPointF(600, 700), false));
        QCOMPARE(m_model->draggedSymbol(), QString());
        QCOMPARE(chart->chartPanelSymbols().count(), 2);
        // Over the chart in right-to-left layout a new tab is added.
        other.onPanStart(QPointF(600, 300));
        // The same gesture object can be used for another drag after a refused release. The point
        // is judged with the mirrored range, where 400 lies between 20 and 815.
        QVERIFY(other.onPanEnd(QPointF(400, 300), true));
        QCOMPARE(chart->chartPanelSymbols().symbols.last(), QStringLiteral("US30"));
        QCOMPARE(chart->title(), QStringLiteral("US30"));
        // Clears the manager while the settings, session, store and hooks it was built with are
        // still alive.
        manager->clear();
    }

    void dragsThatNeverStart()
    {
        m_model->layoutChartHeight(800);
        int taps = 0;
        // Disabling stops only the drag; the tap action passed as the last argument still has to
        // run.
        DragSymbolToChartGesture disabled(m_model, false, QStringLiteral("EUR/USD"), [&taps]() { ++taps; });
        disabled.onPanStart(QPointF(600, 300));
        QVERIFY(!m_model->symbolDragging());
        disabled.onTap();
        QCOMPARE(taps, 1);
        for (const std::optional<QString> &name :
             {std::optional<QString>(), std::optional<QString>(QString())}) {
            // A missing name and an empty one are treated alike: without a symbol to show, the
            // start is ignored even though the gesture is enabled.
            DragSymbolToChartGesture nameless(m_model, true, name);
            nameless.onPanStart(QPointF(600, 300));
            QVERIFY(!m_model->symbolDragging());
            nameless.onTap(); // no action given: nothing happens
        }
        // Without a main chart manager a release over the chart opens nothing but still clears.
        DragSymbolToChartGesture drag(m_model, true, QStringLiteral("EUR/USD"));
        drag.onPanStart(QPointF(600, 300));
        QVERIFY(!drag.onPanEnd(QPointF(600, 300), false));
        QCOMPARE(m_model->draggedSymbol(), QString());
    }

    void cancelledDragLeavesNoBubble()
    {
        DragSymbolToChartGesture drag(m_model, true, QStringLiteral("EUR/USD"));
        drag.onPanStart(QPointF(600, 300));
        // Created after the start, so the single notification counted below belongs to the cancel.
        // A second cancel finds no drag and must stay silent.
        QSignalSpy updates(m_model.get(), &ChartAndBooksPanelModel::updated);
        drag.onPanCancel();
        QVERIFY(!m_model->symbolDragging());
        QCOMPARE(m_model->draggedSymbol(), QString());
        QCOMPARE(updates.count(), 1);
        drag.onPanCancel(); // no drag running: nothing
        QCOMPARE(updates.count(), 1);
    }

    void panelDisposalEndsTheSessionsPanel()
    {
        m_model->layoutChartHeight(800);
        m_model->setFullScreenChart(true);
        // This getter only reports what is held and doesn't create a panel, unlike
        // chartAndBooksPanelModel(). The checks after the disposal rely on that, since the
        // creating getter would put a new panel in place.
        QCOMPARE(m_global->heldChartAndBooksPanelModel(), m_model);
        // Handing over null clears the old model before letting it go. m_model keeps that object
        // alive, so the test can see that its chart height is dropped while the full-screen flag
        // survives.
        m_global->setChartAndBooksPanelModel(nullptr);
        QVERIFY(!m_global->heldChartAndBooksPanelModel());
        QCOMPARE(m_model->chartHeight(), std::nullopt);
        QVERIFY(m_model->fullScreenChart());
        // A gesture made after the disposal finds no panel and drags nothing.
        DragSymbolToChartGesture drag(m_global->heldChartAndBooksPanelModel(), true,
                                      QStringLiteral("EUR/USD"));
        // The gesture was built with a null model, so starting it must be harmless.
        drag.onPanStart(QPointF(600, 300));
        QVERIFY(!m_model->symbolDragging());
    }
};

// Supplies the main function that runs the slots. The class with Q_OBJECT is defined in this
// source file and not in a header, so the generated moc code has to be included after it or the
// test won't link.
QTEST_MAIN(TestChartBooksPanelModel)
#include "tst_chart_books_panel_model.moc"
