// The order-entry pieces of the chart's buy and sell strip and the market
// watch's editor, offscreen: the minimum-size bubble, the chart's small lots
// editor with its preset list, and the compact chart tiles with the strip's
// width.
#include "app/global/app_configs.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/chart_lots_editor_widget.h"
#include "business/place_orders/ui/lots_minimum_hint.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/place_orders/ui/price_tile.h"
#include "business/settings/ui/settings_page.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/session_context.h"
#include "business/shell/settings_window_hooks.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/test_env.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>

#include <optional>

namespace {

// Feeds the widgets real key presses, clicks and focus changes, then compares their text, geometry
// and colours with the data model behind them. init() rebuilds the preferences and the symbol map
// before each run of a test, while the session and the store live as long as the test object. The
// editor cases follow one path: putEurUsd() makes the symbol, a LotsQtyEditorDataModel is built
// from it, and the widget is created on both inside a local window. Widgets receive the model as a
// raw pointer, so the model is declared before the window and outlives it.
const QString kSymbol = QStringLiteral("EURUSD");

// Quantities here are units of the base currency and a lot is 100,000 of them, so a minQty of 1000
// means 0.01 lots. The pip is the fourth decimal and prices carry five. The returned model is the
// same object the map holds, so prices set on it are seen through the map too.
SymbolModelPtr putEurUsd(SymbolMap &symbols, const AppConfigs &configs, const Session &session, double minQty)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = kSymbol;
    symbol->secType = SecurityType::FOR;
    symbol->baseCCY = QStringLiteral("EUR");
    symbol->termCCY = QStringLiteral("USD");
    symbol->dec = 5;
    symbol->pip = 4;
    symbol->lotSize = 100000;
    symbol->minQty = minQty;
    symbol->maxQty = 10000000;
    symbol->qtyDec = 0;
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session);
    symbols.insert(kSymbol, model);
    return model;
}

// Lot trading stays enabled for the account in both cases; only the preference changes. Passing
// false therefore tests an account that could trade by lots but chose quantities.
void tradeByLots(Session &session, SettingsDataManager &settings, bool byLots)
{
    session.userInfo().enableLotTrading = true;
    settings.setTradeByLot(byLots);
}

} // namespace

class TestChartStripViews : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The preferences store (never opened) and the signed-in state, kept for
    // the whole run as the views and the cases share them.
    SpUtils m_store;
    // Built from m_store, and m_http is built from this session in turn. Members are constructed
    // in the order they are declared, so this order has to stay.
    Session m_session{m_store};

    // The HTTP client the settings' pages are handed; none of these tests sends a request.
    HttpUtils m_http{m_session};
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // The symbol map of each test, handed to the views.
    std::unique_ptr<SymbolMap> m_symbols;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the preferences or symbols of the one before.
    void init()
    {
        // A failed check returns from its test at once, which can skip that test's own restoring
        // of the dark theme. Setting it here keeps such a failure from spreading to the next test.
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_configs.serverVersion = 0;
        m_session.setExecutionMode(QStringLiteral("ticket"));
        m_accountSettings.emplace(m_configs, m_session);
        m_symbols = std::make_unique<SymbolMap>();
        // The assignment above destroyed the previous map, so the context and its order-request
        // slot must both be pointed at the new one.
        m_context.symbols = m_symbols.get();
        m_context.orderRequests.setSymbols(*m_symbols);
        // By lots is the starting point; a case that needs quantities switches over before it
        // builds its data model.
        tradeByLots(m_session, *m_accountSettings, true);
    }

    void alertPathIsABoxWithADownwardArrow()
    {
        // The height passed in includes the arrow: the bounds are exactly 100 by 40, not a 40-high
        // box with an arrow added below.
        const QPainterPath path = lotsAlertPath(100, 40);
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 40));
        QVERIFY(path.contains(QPointF(50, 35)));  // in the arrow
        QVERIFY(!path.contains(QPointF(20, 35))); // beside the arrow, under the box
        QVERIFY(path.contains(QPointF(5, 5)));
    }

    void hintTextShowsThePlainMinimum_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 0.01 << "Lots must be larger than 0.01";
        QTest::newRow("whole number keeps .0") << 1.0 << "Lots must be larger than 1.0";
        // The text has no thousands separator: 1000.0, not 1,000.0.
        QTest::newRow("units") << 1000.0 << "Lots must be larger than 1000.0";
    }

    void hintTextShowsThePlainMinimum()
    {
        QFETCH(double, minimum);
        QFETCH(QString, text);
        QCOMPARE(lotsLessHintText(minimum), text);
    }

    // The bubble shows only for the market watch's editor while trading by
    // lots, for an empty size or one below the minimum, and goes when the
    // field loses focus.
    void minimumBubbleInMarketModeOnly_data()
    {
        // The mode travels as an int, so the enum needs no metatype declaration; the test casts it
        // back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<bool>("shown");
        QTest::newRow("market by lots") << int(LotsEditorMode::market) << true << true;
        QTest::newRow("market by quantity") << int(LotsEditorMode::market) << false << false;
        QTest::newRow("chart") << int(LotsEditorMode::chart) << true << false;
        QTest::newRow("order") << int(LotsEditorMode::order) << true << false;
    }

    // Rows that expect no bubble end after the first check. The market row goes on through a size
    // below the minimum, a valid one, an empty field again and finally the loss of focus.
    void minimumBubbleInMarketModeOnly()
    {
        QFETCH(int, mode);
        QFETCH(bool, byLots);
        QFETCH(bool, shown);
        // Has to come before the data model is made, since the model is built from these settings.
        tradeByLots(m_session, *m_accountSettings, byLots);
        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000); // 0.01 lots
        auto model = LotsQtyEditorDataModel::fromSym(*symbol->symbol(), *m_accountSettings, m_session);
        model->updateLotsQtyEditor(*symbol->symbol(), *m_accountSettings, m_session);
        LotsEditorArgs args;
        args.model = model.get();
        args.mode = LotsEditorMode(mode);
        args.symbol = symbol->symbol();
        QWidget window;
        window.resize(400, 200);
        auto *editor = new LotsEditorCommonWidget(*m_accountSettings, m_session, args, &window);
        editor->setGeometry(150, 80, 96, 32);
        // A second widget that accepts focus, so that the editor can lose it later.
        auto *other = new QLineEdit(&window);
        other->move(0, 160);
        window.show();
        // isVisible() is true only when all ancestors are shown too, so the checks on the bubble
        // mean nothing before the window is up.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor->updateLotsQtyEditor(true);

        editor->field()->setFocus();
        editor->field()->selectAll();
        // Emptied with a key because QLineEdit emits textEdited for typing but not for clear() or
        // setText(), which would be a different path from a user's.
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        QCOMPARE(editor->hintShown(), shown);
        // The bubble may not exist in the modes that never show it, so the pointer is tested
        // before isVisible() is called.
        QCOMPARE(editor->hintBubble() && editor->hintBubble()->isVisible(), shown);
        if (!shown) {
            return;
        }
        LotsMinimumHintBubble *bubble = editor->hintBubble();
        QCOMPARE(bubble->text(), QStringLiteral("Lots must be larger than 0.01"));
        // 30 before the field's start and 35 above its top, over the window.
        QCOMPARE(bubble->geometry().topLeft(), QPoint(150 - 30, 80 - 35));
        // The text is drawn in a visible colour: inside the box some pixels
        // differ from its fill.
        const QImage picture = bubble->grab().toImage();
        const QRgb fill = CurrentTheme::data().dividerColor.rgb();
        bool inked = false;
        // The grabbed picture is measured in device pixels and the arrow's height in logical ones.
        // At a ratio of 2 the arrow covers twice as many rows, hence the multiplication.
        const int boxHeight =
            picture.height() - LotsMinimumHintBubble::kArrowHeight * picture.devicePixelRatio();
        // Looks for one pixel that is not the fill and stops there. The margin of 4 pixels keeps
        // the box's edges out, where blending with what lies around could pass for text.
        for (int y = 4; y < boxHeight - 4 && !inked; ++y) {
            for (int x = 4; x < picture.width() - 4 && !inked; ++x) {
                inked = picture.pixel(x, y) != fill;
            }
        }
        QVERIFY(inked);
        // The third decimal is refused, so "0.001" leaves "0.00", which is still below the minimum
        // and keeps the bubble up. Backspace then gives "0.0", and typing 2 makes "0.02", above
        // 0.01, which hides it.
        QTest::keyClicks(editor->field(), QStringLiteral("0.001"));
        QCOMPARE(editor->field()->text(), QStringLiteral("0.00")); // two decimals at 0.01 lots
        QVERIFY(bubble->isVisible());
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        QTest::keyClicks(editor->field(), QStringLiteral("2"));
        QVERIFY(!bubble->isVisible());
        // The field is emptied once more so that the bubble is showing when the focus moves;
        // otherwise its absence afterwards would prove nothing about focus.
        editor->field()->selectAll();
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        QVERIFY(bubble->isVisible());
        other->setFocus();
        QVERIFY(!editor->hintShown());
        QVERIFY(!bubble->isVisible());
    }

    // A QPointer turns null only when its object is destroyed, so a bubble that was merely hidden
    // would fail here. No events are processed after the delete, so a bubble left to deleteLater()
    // would fail as well.
    void bubbleGoesWithItsEditor()
    {
        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000);
        auto model = LotsQtyEditorDataModel::fromSym(*symbol->symbol(), *m_accountSettings, m_session);
        LotsEditorArgs args;
        args.model = model.get();
        args.mode = LotsEditorMode::market;
        args.symbol = symbol->symbol();
        QWidget window;
        auto *editor = new LotsEditorCommonWidget(*m_accountSettings, m_session, args, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor->field()->setFocus();
        editor->field()->clear();
        // clear() is a change made by code. Typing a digit and removing it leaves the field just
        // as empty, but by way of user edits.
        QTest::keyClick(editor->field(), Qt::Key_0);
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        QPointer<LotsMinimumHintBubble> bubble = editor->hintBubble();
        // Without this check the last one would also pass if no bubble had ever been made.
        QVERIFY(bubble);
        delete editor;
        QVERIFY(!bubble);
    }

    // The arrow opens and closes the preset list, focusing the field closes
    // it, and a preset is applied without the change callback.
    void chartEditorPresetList()
    {
        // Trading by quantity makes the presets amounts with a unit, such as 10K, instead of lots.
        tradeByLots(m_session, *m_accountSettings, false);
        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000);
        // Both prices are in place before the editor is built, so the symbol has a spread for the
        // label to show: 0.0002, or 2 pips at the fourth decimal.
        symbol->setBid(1.1);
        symbol->setAsk(1.1002);
        symbol->updateBSObs();
        auto model = LotsQtyEditorDataModel::fromSym(*symbol->symbol(), *m_accountSettings, m_session);
        model->updateLotsQtyEditor(*symbol->symbol(), *m_accountSettings, m_session);
        // Declared before the window because the callback writes to it by reference for as long as
        // the editor lives.
        ChartLotsEditorWidget *ready = nullptr;
        QWidget window;
        window.resize(300, 200);
        auto *chart = new ChartLotsEditorWidget(
            *m_accountSettings, m_session, model.get(),
            [&ready](ChartLotsEditorWidget *editor) { ready = editor; }, symbol, &window);
        chart->move(100, 10);
        auto *other = new QLineEdit(&window);
        other->move(0, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(ready, chart);
        QCOMPARE(chart->size(), QSize(72, 118));
        QCOMPARE(chart->spreadLabel()->text(), symbol->spreadText());
        // Closed, only the field and the spread take the pointer.
        QVERIFY(!chart->mask().contains(QPoint(30, 80)));

        // The arrow is found by its object name, so renaming it in the widget breaks this lookup.
        QTest::mouseClick(chart->editor()->findChild<QWidget *>(QStringLiteral("lotsArrow")), Qt::LeftButton);
        QVERIFY(chart->lotListShown());
        QCOMPARE(chart->presetList()->geometry().topLeft(), QPoint(10, 18));
        QCOMPARE(chart->presetList()->width(), 55);
        QVERIFY(chart->presetList()->height() <= 100);
        // An empty region from mask() means that no mask is set and the whole widget takes the
        // pointer, so either form is accepted while the list is open.
        QVERIFY(chart->mask().isEmpty() || chart->mask().contains(QPoint(30, 80)));
        QCOMPARE(chart->presetList()->item(0)->text(), QStringLiteral("10K"));

        // The preset is split into a number and a unit: 10 and "K" are stored, the field joins
        // them as "10K", and the real volume is 10 × 1000 = 10,000 units.
        chart->choosePreset(0);
        QVERIFY(!chart->lotListShown());
        QCOMPARE(model->input, std::optional<double>(10));
        QCOMPARE(model->unit, QStringLiteral("K"));
        QCOMPARE(chart->editor()->field()->text(), QStringLiteral("10K"));
        QCOMPARE(model->inputRealVolume(), 10000.0);

        // Focus must be elsewhere first: setFocus() on a field that already has it sends no
        // focus-in event, and the list would have no signal to close on.
        other->setFocus();
        chart->toggleLotList();
        QVERIFY(chart->lotListShown());
        chart->editor()->field()->setFocus();
        QVERIFY(!chart->lotListShown());
        // Starting closed, two toggles open the list and close it again.
        chart->toggleLotList();
        chart->toggleLotList();
        QVERIFY(!chart->lotListShown());
    }

    // The field's text follows a change of theme while the editor lives.
    void chartEditorFollowsTheTheme()
    {
        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000);
        auto model = LotsQtyEditorDataModel::fromSym(*symbol->symbol(), *m_accountSettings, m_session);
        model->updateLotsQtyEditor(*symbol->symbol(), *m_accountSettings, m_session);
        QWidget window;
        auto *chart =
            new ChartLotsEditorWidget(*m_accountSettings, m_session, model.get(), {}, symbol, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read under the dark theme that init() set, as the value the light one is compared with.
        const QColor dark = chart->editor()->field()->palette().color(QPalette::Text);
        CurrentTheme::instance().show(false);
        // Lets updates queued by the theme change reach the field before its colour is read.
        QCoreApplication::processEvents();
        const QColor light = chart->editor()->field()->palette().color(QPalette::Text);
        QCOMPARE(light, CurrentTheme::data().palette().color(QPalette::Text));
        // Guards against a pass by coincidence, where the field never changed because both themes
        // had the same text colour.
        QVERIFY(light != dark);
        // The preset list's text is opaque in either theme.
        const auto *list = chart->findChild<QListWidget *>();
        QVERIFY(list);
        QCOMPARE(list->palette().color(QPalette::Text).alpha(), 255);
        // No events are processed between this change and the next check, so the list's text must
        // already be opaque when show() returns.
        CurrentTheme::instance().show(true);
        QCOMPARE(list->palette().color(QPalette::Text).alpha(), 255);
    }

    void chartEditorMirrorsItsListInArabic()
    {
        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000);
        auto model = LotsQtyEditorDataModel::fromSym(*symbol->symbol(), *m_accountSettings, m_session);
        model->updateLotsQtyEditor(*symbol->symbol(), *m_accountSettings, m_session);
        QWidget window;
        // Only the direction is switched, not the language. Child widgets inherit it from the
        // window, so the editor needs no setting of its own.
        window.setLayoutDirection(Qt::RightToLeft);
        auto *chart =
            new ChartLotsEditorWidget(*m_accountSettings, m_session, model.get(), {}, symbol, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chart->toggleLotList();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. The list keeps
        // its inset of 10, now from the right edge of the 72-wide editor, and so ends at 61.
        QCOMPARE(chart->presetList()->geometry().right(), 72 - 10 - 1);
    }

    // The chart tiles are the compact ones; the strip is 236 wide until both
    // prices are known, then twice the wider tile.
    void chartTilesAndStripWidth()
    {
        const QFont base;
        QCOMPARE(PlaceOrdersButtonWidgetForChart::stripWidth(QStringLiteral("--"), QStringLiteral("1.10000"),
                                                             base),
                 236.0);
        QCOMPARE(PlaceOrdersButtonWidgetForChart::stripWidth(QStringLiteral("1.10000"), QStringLiteral("--"),
                                                             base),
                 236.0);
        // The width expected below must be measured with the same two fonts that stripWidth()
        // derives from the base font, or the sums would not match.
        const QFont small = PlaceOrdersButtonWidgetForChart::smallFont(base);
        const QFont big = PlaceOrdersButtonWidgetForChart::bigFont(base);
        QCOMPARE(small.pixelSize(), 12);
        QCOMPARE(big.pixelSize(), 30);
        const double wide = PriceTile::priceTextWidth(QStringLiteral("12,345.67"), small, big);
        // Both tiles take the width of the longer price, so "1.2" has no influence on the result.
        QCOMPARE(PlaceOrdersButtonWidgetForChart::stripWidth(QStringLiteral("12,345.67"),
                                                             QStringLiteral("1.2"), base),
                 2 * wide);
        // Short prices still give tiles of at least 118.
        QCOMPARE(PlaceOrdersButtonWidgetForChart::stripWidth(QStringLiteral("1"), QStringLiteral("2"), base),
                 236.0);

        const SymbolModelPtr symbol = putEurUsd(*m_symbols, m_configs, m_session, 1000);
        PlaceOrdersViewArgs args;
        args.pathMode = MarketCustomPathMode::chart;
        // Collects the sides in the order they are pressed, so a swap of the two tiles' actions
        // would show as a reversed list.
        QList<TradingType> pressed;
        args.onTap = [&pressed](TradingType side) {
            pressed.append(side);
        };
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        PlaceOrdersViewWidget &pair = *new PlaceOrdersViewWidget(symbol, args, &window);
        QVERIFY(qobject_cast<PlaceOrdersButtonWidgetForChart *>(pair.leftTile()));
        QVERIFY(qobject_cast<PlaceOrdersButtonWidgetForChart *>(pair.rightTile()));
        QCOMPARE(pair.height(), 74);
        // A width of 236 leaves 118 for each tile, the least a tile may have.
        pair.resize(236, pair.height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // SELL stays on the left in a right-to-left window.
        QVERIFY(pair.leftTile()->x() < pair.rightTile()->x());
        // Both points lie towards the outer ends of the tiles, away from the middle where the two
        // meet, and within the height of 74.
        QTest::mouseClick(pair.leftTile(), Qt::LeftButton, {}, QPoint(10, 60));
        QTest::mouseClick(pair.rightTile(), Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(pressed, (QList<TradingType>{TradingType::sell, TradingType::buy}));
    }

    // The selector's settings icon opens the settings window on its order-entry
    // page through the hook the settings install.
    void selectorSettingsIconOpensTheOrderEntryPage()
    {
        // The context has to be filled before install() is handed it. The settings pointer refers
        // to the object init() made for this test.
        m_context.http = &m_http;
        m_context.session = &m_session;
        m_context.preferencesStore = &m_store;
        m_context.configs = &m_configs;
        m_context.accountSettings = &*m_accountSettings;
        // The settings window's pages are handed the back office's logins.
        SignInHelper backOffice;
        m_context.backOffice = &backOffice;
        SettingsRegistration::install(m_context);
        // Runs on an early return too. It is declared after the local back office and before the
        // window, so the window goes first, then the context drops its hook and pointer, and only
        // then is the back office destroyed.
        const auto uninstall = qScopeGuard([this] {
            m_context.settingsWindow = {};
            m_context.backOffice = nullptr;
        });
        QWidget window;
        window.resize(1200, 800);
        auto *selector = new OrderSymbolSelectorWidget(kSymbol, m_symbols.get(), {}, true, &window,
                                                       &m_context.settingsWindow);
        selector->setGeometry(0, 0, 400, 46);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *icon = selector->findChild<QWidget *>(QStringLiteral("symbolSelectorSettings"));
        QVERIFY(icon);
        QTest::mouseClick(icon, Qt::LeftButton);
        SettingsPage *settings = nullptr;
        // The page may appear some time after the click, so the search is repeated until it
        // succeeds or times out. The assignment inside the condition keeps the page found by the
        // last attempt.
        QTRY_VERIFY((settings = window.findChild<SettingsPage *>()) != nullptr);
        QCOMPARE(settings->shownItem(), UserSettings::order);
    }
};

// The test class is declared in this .cpp, so the file moc generates for it must be included
// below, or the definitions Q_OBJECT calls for would be absent when linking.
QTEST_MAIN(TestChartStripViews)
#include "tst_chart_strip_views.moc"
