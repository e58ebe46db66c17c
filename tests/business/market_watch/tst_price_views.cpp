// The prices every view paints, offscreen without a server: each view shows
// a symbol's own digits (the collapsed and the opened market-watch row, the
// depth book, the order entry's tiles, the books' quote column, the chart's
// buy/sell strip and tab), and the big SELL/BUY prices read left to right in
// Arabic, in both themes.
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/books/book_cell_texts.h"
#include "business/chart/ui/chart_place_order_widget.h"
#include "business/chart/ui/symbols_editor_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_row_painter.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/session_context.h"
#include "business/trade/market_controller.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/painted_text.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include <optional>

namespace {

// One symbol with the prices its last quote leaves it at. makeModel() first quotes it one unit
// lower on both sides, so bid and ask here are the values the views end up showing.
struct PricedSymbol
{
    QString name;
    int digits;
    double bid;
    double ask;
};

// Builds a symbol from one table row, enters its model in the map the session context points to,
// and runs two quotes through it. The caller gets the same model the map holds, so a view that
// looks the symbol up by name and a view that is handed the model show one set of prices.
SymbolModelPtr makeModel(SymbolMap &symbols, const AppConfigs &configs, const Session &session,
                         const PricedSymbol &priced)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = priced.name;
    symbol->secType = SecurityType::CFD;
    symbol->dec = priced.digits;
    // One place less than the digits, but not below zero: 5 digits give 4, 1 digit gives 0, and 0
    // digits stay at 0 instead of turning into -1.
    symbol->pip = std::max(priced.digits - 1, 0);
    symbol->lotSize = 1;
    symbol->minQty = 1;
    symbol->maxQty = 1000;
    symbol->qtyDec = 0;
    symbol->bid = priced.bid;
    symbol->ask = priced.ask;
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session);
    // Entered before the quotes run, under the plain name, which is also the name the chart part
    // of the test looks up.
    symbols.insert(priced.name, model);
    // Two quotes, so the prices have moved and carry their arrows.
    for (const double step : {0.0, 1.0}) {
        MarketData data;
        data.type = MarketDataType::L1;
        data.symbol = symbol;
        // One unit of the last digit. With 5 digits and a bid of 1.08471 the first quote is
        // 1.08470 and the second 1.08471. Subtracting and adding the unit may leave a tiny binary
        // remainder, which does not matter because the tests compare formatted text and not
        // doubles.
        const double unit = SymbolModel::pow10(-priced.digits);
        data.bids.append({priced.bid - unit + step * unit, 1, {}});
        data.asks.append({priced.ask - unit + step * unit, 1, {}});
        // Both calls stay inside the loop, so the first quote has gone all the way through before
        // the second arrives. Fed as one final quote, the prices would not have moved.
        model->update(data);
        model->updateMarketDataForDesktop();
    }
    return model;
}

// The price row of a tile: below its title.
QRectF priceRow(const QWidget *tile)
{
    // The top 24 pixels hold the title and are left out, so that joining the texts found in this
    // area gives the price and nothing else. A tile 60 pixels high is searched from 24 down to 60.
    return QRectF(0, 24, tile->width(), tile->height() - 24);
}

} // namespace

// Lets the data tables carry a PricedSymbol from addColumn() to QFETCH as a variant. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(PricedSymbol)

class TestPriceViews : public QObject
{
    Q_OBJECT
    AppConfigs m_configs;
    // The order of these members matters, because C++ initialises them as declared: the session
    // takes the store, the HTTP helper takes the session, and the trade manager takes the business
    // manager and all three. Moving one above something it is built from would hand out an object
    // that does not exist yet.
    SpUtils m_store;
    Session m_session{m_store};
    HttpUtils m_http{m_session};
    BusinessManager m_business;
    TradeManager m_trades{TradeClientPort::over(m_business, m_session), m_http, m_session, m_store};
    AppStateUtils m_appState;
    // Optional because the settings are built anew by init() for each row, from the configuration
    // set up there.
    std::optional<SettingsDataManager> m_accountSettings;
    // The views made here are handed this one, as the registrations hand the session's.
    SessionContext m_context;

    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    // Qt Test calls this before every row, not once per test, so each row starts dark, in English
    // and left to right, whatever the row before it had chosen.
    void init()
    {
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        m_configs.serverVersion = 0;
        m_configs.enableL2 = true;
        // The trade manager lives as long as the test object, so its map is emptied here. Each row
        // then finds only the symbol it adds itself.
        m_trades.symbols().clear();
        // The context receives addresses of this object's members. They outlive the views, which
        // are locals of the test functions.
        m_context.trades = &m_trades;
        m_context.symbols = &m_trades.symbols();
        m_context.orderRequests.setSymbols(m_trades.symbols());
        m_context.appState = &m_appState;
        m_context.http = &m_http;
        m_context.session = &m_session;
        m_context.preferencesStore = &m_store;
        m_context.configs = &m_configs;
        // emplace() destroys the settings of the previous row and builds new ones, so the pointer
        // is taken again. It reads the configuration and the session through the context, so those
        // two have to be set first.
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
    }

    // Language and layout direction belong to the whole application and would otherwise stay
    // Arabic after such a row. The theme is not put back here; init() sets it before the next row.
    void cleanup()
    {
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        m_configs = AppConfigs();
        m_trades.symbols().clear();
    }

    void everyViewShowsTheSymbolsDigits_data()
    {
        // The column names are the names QFETCH uses in the test function, so a column and its
        // variable have to be renamed together.
        QTest::addColumn<PricedSymbol>("symbol");
        QTest::addColumn<QString>("bidText");
        QTest::addColumn<QString>("askText");
        // Symbols of fewer than two digits used to show two decimals in the
        // market watch (US30 at "42,348.60") while the books showed one.
        QTest::addRow("0 digits, an index in whole points")
            << PricedSymbol{QStringLiteral("JP225"), 0, 38123, 38131} << QStringLiteral("38,123")
            << QStringLiteral("38,131");
        QTest::addRow("1 digit, US30") << PricedSymbol{QStringLiteral("US30"), 1, 42348.6, 42350.1}
                                       << QStringLiteral("42,348.6") << QStringLiteral("42,350.1");
        QTest::addRow("2 digits, gold") << PricedSymbol{QStringLiteral("XAUUSD"), 2, 2348.65, 2349.05}
                                        << QStringLiteral("2,348.65") << QStringLiteral("2,349.05");
        QTest::addRow("3 digits, yen") << PricedSymbol{QStringLiteral("USD/JPY"), 3, 151.598, 151.612}
                                       << QStringLiteral("151.598") << QStringLiteral("151.612");
        QTest::addRow("4 digits") << PricedSymbol{QStringLiteral("XAGUSD"), 4, 29.1234, 29.1301}
                                  << QStringLiteral("29.1234") << QStringLiteral("29.1301");
        QTest::addRow("5 digits") << PricedSymbol{QStringLiteral("EUR/USD"), 5, 1.08471, 1.08483}
                                  << QStringLiteral("1.08471") << QStringLiteral("1.08483");
        // A price below one keeps its leading zero, and all six decimals are expected although the
        // quote is built with floating-point steps.
        QTest::addRow("6 digits") << PricedSymbol{QStringLiteral("XRPUSD"), 6, 0.512345, 0.512987}
                                  << QStringLiteral("0.512345") << QStringLiteral("0.512987");
    }

    // One symbol, one text: what each view paints for the bid and the ask.
    void everyViewShowsTheSymbolsDigits()
    {
        QFETCH(PricedSymbol, symbol);
        QFETCH(QString, bidText);
        QFETCH(QString, askText);
        const SymbolModelPtr model = makeModel(m_trades.symbols(), m_configs, m_session, symbol);
        // The model's own texts come first. QCOMPARE leaves the function when it fails, so a wrong
        // text here stops the row before any view is blamed for it.
        QCOMPARE(model->bidPrice().priceText(), bidText);
        QCOMPARE(model->askPrice().priceText(), askText);

        // The collapsed market-watch row, as its painter draws it.
        {
            MarketWatchRowsModel rows(m_context.symbolChanges);
            rows.setRows({model});
            MarketWatchRowDelegate delegate(m_context.symbolIcons, *m_context.configs,
                                            m_context.connectionStatus, [] { return 100; });
            const QRect rect(0, 0, 378, MarketWatchRowLayout::kSymbolRowHeight);
            // Computed from the same rectangle the delegate paints into, so that the test knows
            // where the bid and ask cells lie without repeating their coordinates.
            const MarketWatchRowLayout layout = MarketWatchRowLayout::symbolRow(rect, false, false, false);
            const PaintedText painted(rect.size(), [&](QPainter &painter) {
                QStyleOptionViewItem option;
                option.rect = rect;
                delegate.paint(&painter, option, rows.index(0));
            });
            // The search area reaches 40 pixels above and below the cell, so the check does not
            // depend on how high the text sits in the row. Sideways it stays within two pixels of
            // the cell.
            QCOMPARE(painted.joined(layout.bid.adjusted(-1, -40, -2, 40)), bidText);
            QCOMPARE(painted.joined(layout.ask.adjusted(-1, -40, -2, 40)), askText);
        }

        // The opened row: its SELL/BUY tiles and its depth book.
        {
            MarketWatchSymbolDetailCell cell(model, true, nullptr, m_context);
            // The cell is never shown, so no parent layout gives it a size. It has to be sized by
            // hand before its tiles have room to paint.
            cell.resize(378, cell.sizeHint().height());
            PlaceOrdersViewWidget *tiles = cell.priceButtons();
            // The stored text is compared before the painted one, which tells a wrong value apart
            // from a correct value that is painted wrongly.
            QCOMPARE(tiles->leftTile()->priceText(), bidText);
            QCOMPARE(tiles->rightTile()->priceText(), askText);
            QCOMPARE(PaintedText(tiles->leftTile()).joined(priceRow(tiles->leftTile())), bidText);
            QCOMPARE(PaintedText(tiles->rightTile()).joined(priceRow(tiles->rightTile())), askText);
        }
        // A depth row is made from the raw price and the digits, not from the symbol model, so its
        // formatting has to be checked separately against the same text.
        MDEntry level;
        level.p = symbol.bid;
        level.s = 10;
        QCOMPARE(DepthModel::fromSym(level, symbol.digits, 0).price, bidText);

        // The order entry's tiles, as its market page makes them.
        {
            PlaceOrdersViewArgs args;
            args.showSpread = true;
            args.showDivider = true;
            args.bottomPadding = 25;
            args.connection = &m_context.connectionStatus;
            PlaceOrdersViewWidget tiles(model, args);
            // Only the width is forced; the height is the one the widget already has after its
            // construction.
            tiles.resize(378, tiles.height());
            QCOMPARE(PaintedText(tiles.leftTile()).joined(priceRow(tiles.leftTile())), bidText);
            QCOMPARE(PaintedText(tiles.rightTile()).joined(priceRow(tiles.rightTile())), askText);
        }

        // The books' quote column: the live closing price of a sell and of a buy.
        QCOMPARE(BookCells::price(model->symbol(), BookCells::closingQuote(model->symbol(), OrderSide::buy)),
                 bidText);
        // A sell is closed by buying back, so it is priced at the ask, while a buy is closed at
        // the bid. For US30 a buy shows 42,348.6 and a sell 42,350.1.
        QCOMPARE(BookCells::price(model->symbol(), BookCells::closingQuote(model->symbol(), OrderSide::sell)),
                 askText);

        // The chart's buy/sell strip and its tab.
        {
            ChartPlaceOrderWidget strip(model, m_context.orderRequests, *m_context.accountSettings, m_session,
                                        m_context.connectionStatus, nullptr);
            // A strip that reports no width of its own gets 300 pixels, since its tiles could not
            // paint a price in an empty rectangle.
            strip.resize(strip.stripWidth() > 0 ? strip.stripWidth() : 300,
                         ChartPlaceOrderWidget::kBoxHeight);
            PlaceOrdersButtonWidget *sell = strip.buttons()->leftTile();
            PlaceOrdersButtonWidget *buy = strip.buttons()->rightTile();
            QCOMPARE(PaintedText(sell).joined(priceRow(sell)), bidText);
            QCOMPARE(PaintedText(buy).joined(priceRow(buy)), askText);

            // The chart's data model reaches symbols through these hooks. Here they answer for the
            // row's one symbol and give null for any other name.
            MainChartHooks hooks;
            hooks.findSymByName = [&model](const QString &name) {
                return name == model->name() ? model->symbol() : nullptr;
            };
            // Hands back the model that already received the quotes instead of building one from
            // the record. A new model would not have gone through makeModel().
            hooks.makeSymbolModel = [&model](const SymbolPtr &record) -> std::shared_ptr<SymbolModelApi> {
                return record ? model : nullptr;
            };
            m_business.setSymbolMapLookup(
                [&model](const QString &name) { return name == model->name() ? model->symbol() : nullptr; });
            // The chart opens on the row's symbol by name and finds it through the hooks, so they
            // have to be filled before this line.
            const auto chart = std::make_shared<MainDataModel>(hooks, m_configs, *m_context.accountSettings,
                                                               m_session, m_store, symbol.name);
            SymbolsEditorWidget tab(chart, &m_business, m_context.connectionStatus);
            // The tab is compared by the texts it holds; unlike the strip above, it is not painted
            // here.
            QCOMPARE(tab.bidText(), bidText);
            QCOMPARE(tab.askText(), askText);
            m_business.setSymbolMapLookup({});
        }
    }

    // The rows cover prices with a group comma and a point (US30, gold), with a point alone
    // (EUR/USD) and with a comma alone (JP225), since these marks are what can change place in
    // right-to-left text.
    void bigPricesReadLeftToRightInArabic_data()
    {
        QTest::addColumn<PricedSymbol>("symbol");
        QTest::addColumn<bool>("dark");
        const PricedSymbol us30{QStringLiteral("US30"), 1, 42348.6, 42350.1};
        const PricedSymbol gold{QStringLiteral("XAUUSD"), 2, 2348.65, 2349.05};
        const PricedSymbol eur{QStringLiteral("EUR/USD"), 5, 1.08471, 1.08483};
        const PricedSymbol index{QStringLiteral("JP225"), 0, 38123, 38131};
        QTest::addRow("US30, dark") << us30 << true;
        QTest::addRow("US30, light") << us30 << false;
        QTest::addRow("gold, dark") << gold << true;
        QTest::addRow("EUR/USD, light") << eur << false;
        QTest::addRow("whole points, dark") << index << true;
    }

    // In Arabic the big prices of the SELL/BUY tiles painted as ".2,348 6":
    // the point of "2,348." went to the front of the digits. Every tile that
    // shows them (opened row, order entry, chart strip) paints the price as
    // left-to-right runs, in the order of its text.
    void bigPricesReadLeftToRightInArabic()
    {
        QFETCH(PricedSymbol, symbol);
        QFETCH(bool, dark);
        // Theme, language and direction are switched before the model and the widgets exist, so
        // that everything below is built under them.
        CurrentTheme::instance().show(dark);
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const SymbolModelPtr model = makeModel(m_trades.symbols(), m_configs, m_session, symbol);

        QWidget window;
        // A child widget takes its parent's direction unless it sets its own, so the tiles are
        // placed under a parent that pulls them to the right-to-left side.
        window.setLayoutDirection(Qt::RightToLeft);
        // The window owns this cell and the two views made below, and deletes them when it goes
        // out of scope. That is why they are created with new and not deleted here.
        auto *cell = new MarketWatchSymbolDetailCell(model, true, nullptr, m_context, &window);
        cell->resize(378, cell->sizeHint().height());
        PlaceOrdersViewArgs args;
        args.showSpread = true;
        args.showDivider = true;
        args.bottomPadding = 25;
        auto *entry = new PlaceOrdersViewWidget(model, args, &window);
        entry->resize(378, entry->height());
        auto *strip = new ChartPlaceOrderWidget(model, m_context.orderRequests, *m_context.accountSettings,
                                                m_session, m_context.connectionStatus, nullptr, &window);
        strip->resize(300, ChartPlaceOrderWidget::kBoxHeight);
        const QList<PlaceOrdersButtonWidget *> tiles{cell->priceButtons()->leftTile(),
                                                     cell->priceButtons()->rightTile(),
                                                     entry->leftTile(),
                                                     entry->rightTile(),
                                                     strip->buttons()->leftTile(),
                                                     strip->buttons()->rightTile()};
        for (PlaceOrdersButtonWidget *tile : tiles) {
            // Holds only if the tile fixes its own direction, because the window around it is
            // right to left.
            QCOMPARE(tile->layoutDirection(), Qt::LeftToRight);
            // Six tiles pass through this loop, so the failure message carries the names of the
            // tile and its parent.
            const QString name = tile->objectName() + QLatin1Char(' ') + tile->parentWidget()->objectName();
            // Painted on its own, and through the painter of a page that draws
            // it into a picture (a panel's slide or fade), which starts out in
            // the application's direction.
            const auto fault = [tile](const PaintedText &painted) {
                // Checked before the text, because a run can hold the right characters and still
                // be laid out in the wrong direction.
                if (painted.anyRightToLeft(priceRow(tile))) {
                    return QStringLiteral("a run laid out right to left");
                }
                // Gives an empty string when the painted text equals the tile's own, and otherwise
                // the text as painted, so that the failure message shows what came out.
                const QString text = painted.joined(priceRow(tile));
                return text == tile->priceText() ? QString() : text;
            };
            const QString own = fault(PaintedText(tile));
            QVERIFY2(own.isEmpty(), qPrintable(name + QStringLiteral(": ") + own));
            const QString picture =
                fault(PaintedText(tile->size(), [tile](QPainter &painter) { tile->render(&painter); }));
            QVERIFY2(picture.isEmpty(), qPrintable(name + QStringLiteral(" in a picture: ") + picture));
        }
    }
};

QTEST_MAIN(TestPriceViews)
#include "tst_price_views.moc"
