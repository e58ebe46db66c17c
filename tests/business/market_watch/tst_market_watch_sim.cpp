// The market-watch panel against the simulated broker over TLS: rows from the
// server's dictionary and the account's list, quotes that repaint without
// rebuilding, search finding hidden symbols, adding and deleting symbols
// through the back office, the favourites page, a double click opening the
// order entry, a market order from the opened row's BUY button, and Delete
// on a row in delete mode.
#include "../common/recording_trade_notice_presenter.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/trade/trade_client_port.h"
#include "core/network/http_utils.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "business/chart/ui/chart_place_order_widget.h"
#include "business/chart/ui/symbols_editor_widget.h"
#include "business/common/back_office/af_url.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_depth_widget.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/market_watch/ui/market_watch_page.h"
#include "business/market_watch/ui/market_watch_row_painter.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/market_watch/ui/symbol_detail_widget.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/market_lots_editor_widget.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/settings/account_list_view_model.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "business/trade/trade_view_model.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"
#include "sim_json.h"
#include "startup/market_watch_link.h"
#include "support/app/sim_app_fixture.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "zendra_mds/business/account_info.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");
const QString kGbpUsd = QStringLiteral("GBP/USD");
const QString kGold = QStringLiteral("XAUUSD");
const QString kLogin = QStringLiteral("10001");

QStringList rowNames(const MarketWatchListView *list)
{
    QStringList names;
    const MarketWatchRowsModel *rows = list->rowsModel();
    for (int row = 0; row < rows->rowCount(); ++row) {
        names << rows->index(row).data().toString();
    }
    return names;
}

int rowNamed(const MarketWatchListView *list, const QString &name)
{
    return int(rowNames(list).indexOf(name));
}

QStringList jsonNames(const QJsonValue &value)
{
    QStringList names;
    for (const QJsonValue &name : value.toArray()) {
        names << name.toString();
    }
    return names;
}

// Counts the depth subscriptions (and their ends) of one symbol that reach the server.
struct DepthRequests
{
    int subscribed = 0;
    int unsubscribed = 0;

    void tap(const QByteArray &body, const QString &name)
    {
        const std::optional<QJsonObject> message = SimJson::parseObject(body);
        if (!message || message->value(QLatin1String("MT")).toString() != QLatin1String("QReq")) {
            return;
        }
        const std::optional<QJsonObject> request =
            SimJson::objectOrText(message->value(QLatin1String("QReq")));
        if (!request || request->value(QLatin1String("quote_type")).toInt() != 2 ||
            !request->value(QLatin1String("sym")).toArray().contains(name)) {
            return;
        }
        ++(request->value(QLatin1String("sub_type")).toInt() == 1 ? subscribed : unsubscribed);
    }
};

// The pixels of exactly `color` the widget paints now: in its lower half (the
// price row of a tile, below its title), or all of it.
int inkOf(QWidget *widget, const QColor &color, bool lowerHalf = true)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = lowerHalf ? image.height() / 2 : 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
        }
    }
    return count;
}

void clickAt(MarketWatchListView *list, const QPoint &at)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestMarketWatchSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The market watch's tabs and symbol lists, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;
    // Whether the program is in the foreground, a fresh one for each test.
    std::unique_ptr<AppStateUtils> m_appState;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    // Outlives the application, whose timers may be armed on it.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimAppFixture> m_app;
    std::unique_ptr<PageNavigator> m_navigator;
    QPointer<MarketWatchPage> m_page;

    std::shared_ptr<TradeViewModel> controller()
    {
        return std::dynamic_pointer_cast<TradeViewModel>(
            m_context.globalData.heldItem(GlobalDataManager::Item::tradeViewModelDesktop));
    }

    QJsonObject storedList() const { return m_app->sim().symbolLists().symbolList(kLogin).toObject(); }

    // The panel in a window, signed in to the account whose back-office list
    // shows EUR/USD and GBP/USD with EUR/USD as the favourite.
    bool openPanel()
    {
        if (!showPanel()) {
            return false;
        }
        const auto lists = controller();
        if (!lists) {
            return false;
        }
        // The back office's own list, as the sign-in reads it.
        QCoro::waitFor(lists->tradeListViewModel()->getBoSymbolList());
        const bool shown = QTest::qWaitFor(
            [this] {
                const QStringList names = rowNames(m_page->listPage()->list());
                return names.contains(kEurUsd) && names.contains(kGbpUsd);
            },
            10000);
        if (!shown) {
            qWarning() << "rows:" << rowNames(m_page->listPage()->list());
        }
        return shown;
    }

    // Signs in and shows the panel; `beforePanel` runs once the account is set up.
    bool showPanel(const std::function<void()> &beforePanel = {})
    {
        const QJsonObject list{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEurUsd, kGbpUsd}}}},
                               {"fav_symbol_list", QJsonArray{kEurUsd}}};
        m_app->sim().symbolLists().setSymbolList(kLogin, list);
        // The back office answers at the broker's host, as after a sign-in through the page.
        UserInfo &user = m_app->session().userInfo();
        user.hostUrl = m_app->sim().host();
        user.boSignedIn = true;
        AF::PostArgs signIn;
        signIn.params = QVariantMap{{QStringLiteral("login"), kLogin},
                                    {QStringLiteral("password"), SimAppFixture::kPassword}};
        const HttpResponse answer =
            QCoro::waitFor(AF::post(m_app->http(), AFUrl::loginBO(user.hostUrl), std::move(signIn)));
        user.boToken = answer.data.toMap()
                           .value(QStringLiteral("data"))
                           .toMap()
                           .value(QStringLiteral("token"))
                           .toString();
        if (user.boToken.isEmpty()) {
            qWarning() << "no back-office token";
            return false;
        }
        if (!m_app->setupClient(kLogin)) {
            return false;
        }
        if (beforePanel) {
            beforePanel();
        }
        TradeRegistration::install(m_context, m_app->business(), *m_trades);
        PlaceOrdersRegistration::install(m_context);
        m_app->setOrderMessages(m_context.orderMessages);
        m_navigator = std::make_unique<PageNavigator>();
        PageNavigator::setAppNavigator(m_navigator.get());
        auto *host = new QWidget;
        m_page = new MarketWatchPage(m_context, host);
        m_page->setGeometry(0, 0, 400, 900);
        m_navigator->push(host);
        m_navigator->resize(1200, 900);
        m_navigator->show();
        return QTest::qWaitForWindowExposed(m_navigator.get()) && m_app->login(kLogin);
    }

private Q_SLOTS:
    void init()
    {
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_context.quotes, m_context.serverEvents,
                                                m_context.connectionStatus, m_context.app, m_configs);
        m_context.business = &m_app->business();
        m_context.http = &m_app->http();
        m_context.session = &m_app->session();
        m_context.preferencesStore = &m_app->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        m_context.orderRequests.setBusiness(m_app->business());
        m_context.orderRequests.setSession(*m_context.session);
        m_trades =
            std::make_unique<TradeManager>(TradeClientPort::over(m_app->business(), *m_context.session),
                                           m_app->http(), *m_context.session, *m_context.preferencesStore);
        m_context.trades = m_trades.get();
        m_context.symbols = &m_trades->symbols();
        m_context.orderRequests.setSymbols(m_trades->symbols());
        m_appState = std::make_unique<AppStateUtils>();
        m_context.appState = m_appState.get();
        QVERIFY(m_app->start());
    }

    void cleanup()
    {
        delete m_page;
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        // The next test starts a session of its own.
        m_context.globalData.endSession();
        m_context.marketWatch = {};
        // The order messages read this case's lists.
        m_context.orderMessages = nullptr;
        m_context.trades = nullptr;
        m_context.symbols = nullptr;
        m_trades.reset();
        m_context.appState = nullptr;
        m_appState.reset();
        m_app.reset();
        AppClock::install(nullptr);
        m_clock.reset();
    }

    // The same prices read the same spread in pips on an MT gateway as on the
    // own server (the gateway sends no pip size; its spread read ten times too
    // large), and the change counts from the day's open where the gateway
    // sends no beginning-of-day bid.
    void spreadAndChangeInPipsOnBothServers_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("own server") << kLogin << 0;
        QTest::addRow("MT gateway") << QStringLiteral("50001") << 5;
    }
    void spreadAndChangeInPipsOnBothServers()
    {
        QFETCH(QString, account);
        QFETCH(int, serverVersion);
        m_app->sim().setPrice(kEurUsd, 1.0850, 1.08512);
        QVERIFY(m_app->signIn(account, serverVersion));
        QCOMPARE(m_configs.serverVersion, serverVersion);
        const SymbolPtr symbol = m_app->business().findSymByName(kEurUsd);
        QVERIFY(symbol);
        const std::shared_ptr<SymbolModel> model = SymbolModel::fromSym(symbol, m_configs, m_app->session());
        QCOMPARE(model->spreadText(), QStringLiteral("1.2"));

        MarketData quote;
        quote.type = MarketDataType::L1;
        quote.symbol = symbol;
        quote.bids.append(MDEntry{1.0855, 0, {}});
        quote.asks.append(MDEntry{1.08562, 0, {}});
        quote.h = 1.0870;
        quote.l = 1.0840;
        quote.o = symbol->bodBid > 0 ? symbol->bodBid : 1.0850;
        model->update(quote);
        model->updateMarketDataForDesktop();
        QCOMPARE(model->spreadText(), QStringLiteral("1.2"));
        QCOMPARE(model->changeText(), NumberFormat::fixed((1.0855 - *quote.o) * 10'000, 1));
    }

    // The broker drops the connection: the connection shows lost at the
    // first sign (it used to show "connecting", with the status dots running
    // green, until the quick reconnection gave up some 30 s later), the rows'
    // frozen prices are marked stale, and both end once it is back.
    void outageShowsAtOnceAndMarksPricesStale()
    {
        QVERIFY(openPanel());
        ConnectedStatusCode &code = m_context.connectionStatus;
        const MarketWatchRowDelegate &rows = *m_page->listPage()->list()->rowDelegate();
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::connected), 10000);
        QVERIFY(!rows.pricesStale());
        const QColor live = rows.priceColor();
        QVERIFY(live != CurrentTheme::data().disabledColor);

        // The quick reconnection gives up after 30 s: well before that, on
        // the close itself, the outage shows.
        m_app->sim().closeWebSockets();
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::lost), 15000);
        QVERIFY(rows.pricesStale());
        QCOMPARE(rows.priceColor(), CurrentTheme::data().disabledColor);

        // The client comes back and the quotes flow: no mark any more.
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::connected), 30000);
        QVERIFY(!rows.pricesStale());
        QCOMPARE(rows.priceColor(), live);
    }

    // The broker drops the connection while quotes flow: every price on
    // screen turns stale together with the collapsed rows (the opened row's
    // SELL/BUY tiles and their arrows, its depth book, the order entry's
    // tiles, the chart's buy/sell strip and its tab), and all of them are live
    // again once the quotes flow again. Only the collapsed rows used to grey.
    void everyPriceReadsStaleThroughAnOutage()
    {
        QVERIFY(openPanel());
        ConnectedStatusCode &code = m_context.connectionStatus;
        const MarketWatchRowDelegate &rows = *m_page->listPage()->list()->rowDelegate();
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        MarketWatchSymbolDetailCell *cell = list->detailCell();
        MarketWatchDepthWidget *depth = cell->depthView();
        QVERIFY(depth);
        QTRY_VERIFY_WITH_TIMEOUT(depth->showsBook(), 10000);
        const SymbolModelPtr eur = m_trades->symbols().value(kEurUsd);

        // The order entry and the chart's strip and tab of the same symbol, beside the list.
        QWidget entryWindow;
        auto *entry = new PlaceOrderEntryWidget(kEurUsd, m_context, &entryWindow);
        entryWindow.resize(420, 700);
        entryWindow.show();
        PlaceOrdersViewWidget *entryTiles = nullptr;
        QTRY_VERIFY(
            (entryTiles = entry->findChild<PlaceOrdersViewWidget *>(QStringLiteral("tradingButtons"))));
        QWidget chart;
        auto *strip =
            new ChartPlaceOrderWidget(eur, m_context.orderRequests, *m_context.accountSettings,
                                      *m_context.session, code, m_context.placeOrdersPresenter, &chart);
        MainChartHooks hooks;
        hooks.findSymByName = [this](const QString &name) {
            return m_app->business().findSymByName(name);
        };
        hooks.makeSymbolModel = [this](const SymbolPtr &symbol) -> std::shared_ptr<SymbolModelApi> {
            return symbol ? m_trades->symbols().value(symbol->sym) : nullptr;
        };
        const auto chartModel = std::make_shared<MainDataModel>(hooks, m_configs, *m_context.accountSettings,
                                                                *m_context.session, m_app->store(), kEurUsd);
        auto *tab = new SymbolsEditorWidget(chartModel, &m_app->business(), code, &chart);
        strip->setGeometry(0, 40, 400, ChartPlaceOrderWidget::kBoxHeight);
        tab->setGeometry(0, 0, 800, 30);
        chart.resize(800, 120);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));

        const QList<PlaceOrdersButtonWidget *> tiles{
            cell->priceButtons()->leftTile(), cell->priceButtons()->rightTile(),
            entryTiles->leftTile(),           entryTiles->rightTile(),
            strip->buttons()->leftTile(),     strip->buttons()->rightTile()};
        const QColor grey = CurrentTheme::data().disabledColor;
        // Every surface at once: stale (true) or live (false), as read and as painted.
        const auto allRead = [&](bool stale) {
            bool same = rows.pricesStale() == stale && depth->pricesStale() == stale &&
                        (depth->textColor() == grey) == stale && tab->pricesStale() == stale &&
                        (tab->priceColor() == grey) == stale &&
                        cell->priceButtons()->pricesStale() == stale && entryTiles->pricesStale() == stale &&
                        strip->buttons()->pricesStale() == stale;
            for (PlaceOrdersButtonWidget *tile : tiles) {
                same = same && tile->pricesStale() == stale && (tile->priceColor() == grey) == stale &&
                       (!stale || tile->arrowIcon().isEmpty());
            }
            return same;
        };

        // Quotes flow: the prices move, the arrows show, nothing is grey.
        m_app->sim().setPrice(kEurUsd, 1.10001, 1.10021);
        QTRY_COMPARE_WITH_TIMEOUT(eur->bidPrice().priceText(), QStringLiteral("1.10001"), 10000);
        m_app->sim().setPrice(kEurUsd, 1.10011, 1.10031);
        QTRY_COMPARE_WITH_TIMEOUT(eur->bidPrice().priceText(), QStringLiteral("1.10011"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::connected), 10000);
        QVERIFY(allRead(false));
        for (PlaceOrdersButtonWidget *tile : tiles) {
            QVERIFY2(!tile->arrowIcon().isEmpty(), qPrintable(tile->objectName()));
        }
        const PlaceOrdersButtonWidget *sell = cell->priceButtons()->leftTile();
        const QColor livePrice = sell->priceColor();
        QVERIFY(inkOf(cell->priceButtons()->leftTile(), livePrice) > 0);
        QCOMPARE(inkOf(cell->priceButtons()->leftTile(), grey), 0);

        // The outage: every price reads stale at once, the frozen texts kept.
        m_app->sim().closeWebSockets();
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::lost), 10000);
        QVERIFY(allRead(true));
        QCOMPARE(tab->bidText(), sell->priceText());
        QVERIFY(inkOf(cell->priceButtons()->leftTile(), grey) > 0);
        QCOMPARE(inkOf(cell->priceButtons()->leftTile(), livePrice), 0);
        QVERIFY(inkOf(entryTiles->rightTile(), grey) > 0);
        QVERIFY(inkOf(strip->buttons()->rightTile(), grey) > 0);
        QVERIFY(inkOf(depth, grey, false) > 0);

        // The client comes back and the quotes flow: all live again.
        QTRY_COMPARE_WITH_TIMEOUT(code.value(), int(ConnectedStatusCode::connected), 30000);
        m_app->sim().setPrice(kEurUsd, 1.10041, 1.10061);
        QTRY_COMPARE_WITH_TIMEOUT(eur->bidPrice().priceText(), QStringLiteral("1.10041"), 10000);
        QVERIFY(allRead(false));
        QVERIFY(inkOf(cell->priceButtons()->leftTile(), livePrice) > 0);
        QCOMPARE(inkOf(cell->priceButtons()->leftTile(), grey), 0);
        QCOMPARE(tab->bidText(), sell->priceText());
        QCOMPARE(inkOf(depth, grey, false), 0);
    }

    void rowsQuotesSearchAndEdits()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        QVERIFY(!m_page->listPage()->spinner()->isVisible());
        // Tab headers and symbols from the dictionary, the selected symbol opened.
        const QStringList names = rowNames(list);
        QCOMPARE(names.first(), QStringLiteral("FX"));
        QVERIFY(names.indexOf(kEurUsd) < names.indexOf(kGbpUsd));
        QVERIFY2(!names.contains(kGold), qPrintable(names.join(u',')));
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        QCOMPARE(list->detailCell()->symbol()->name(), kEurUsd);
        QVERIFY(list->detailCell()->lotsEditor());

        // A quote repaints the row's prices; nothing is rebuilt.
        const qsizetype widgets = list->viewport()->findChildren<QWidget *>().size();
        QSignalSpy priceRows(list->rowsModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(list->rowsModel(), &QAbstractItemModel::modelReset);
        const SymbolModelPtr gbp = m_trades->symbols().value(kGbpUsd);
        m_app->sim().setPrice(kGbpUsd, 1.30001, 1.30019);
        QTRY_COMPARE_WITH_TIMEOUT(gbp->bidPrice().priceText(), QStringLiteral("1.30001"), 10000);
        QTRY_VERIFY(!priceRows.isEmpty());
        const int gbpRow = rowNamed(list, kGbpUsd);
        QVERIFY(std::any_of(priceRows.cbegin(), priceRows.cend(), [gbpRow](const QList<QVariant> &args) {
            return args.at(0).toModelIndex().row() <= gbpRow && args.at(1).toModelIndex().row() >= gbpRow;
        }));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(list->viewport()->findChildren<QWidget *>().size(), widgets);

        // Opening the search shows the field; the list stays until a character is typed.
        MarketWatchEditHeader *header = m_page->listPage()->header();
        QTest::mouseClick(header->searchEntry(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::search);
        QCOMPARE(rowNames(list), names);
        QTest::keyClicks(header->searchField(), QStringLiteral("xau"));
        QTRY_VERIFY(rowNames(list).contains(kGold));
        QVERIFY(!rowNames(list).contains(kEurUsd));
        QVERIFY(rowNames(list).contains(QStringLiteral("FX")));
        // Deleting every character leaves search mode with the whole list back.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(header->searchField(), Qt::Key_Backspace);
        }
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
        QCOMPARE(rowNames(list), names);

        // A hidden symbol found by search is added through the back office.
        QTest::mouseClick(header->searchEntry(), Qt::LeftButton);
        QTest::keyClicks(header->searchField(), QStringLiteral("XAU"));
        QTRY_VERIFY(rowNamed(list, kGold) >= 0);
        const QRect add = list->actionRect(rowNamed(list, kGold));
        QVERIFY(!add.isEmpty());
        clickAt(list, add.center());
        QTRY_VERIFY_WITH_TIMEOUT(
            jsonNames(storedList().value("default_symbol_list").toObject().value("3Metals")).contains(kGold),
            10000);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
        QTRY_VERIFY(rowNamed(list, kGold) >= 0);
        QVERIFY(m_trades->symbols().value(kGold)->isUsed());

        // Delete mode: a tap opens nothing; the delete icon removes the symbol
        // once the back office stored the list.
        QTest::mouseClick(header->editIcon(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::delete_);
        QVERIFY(!list->detailCell());
        const SymbolModelPtr selected = controller()->selectedSymbol();
        list->tapRow(rowNamed(list, kGbpUsd));
        QCOMPARE(controller()->selectedSymbol(), selected);
        const QRect remove = list->actionRect(rowNamed(list, kGbpUsd));
        QVERIFY(!remove.isEmpty());
        clickAt(list, remove.center());
        QTRY_VERIFY_WITH_TIMEOUT(!rowNames(list).contains(kGbpUsd), 10000);
        QVERIFY(
            !jsonNames(storedList().value("default_symbol_list").toObject().value("3FX")).contains(kGbpUsd));
        QTest::mouseClick(header->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
        QTRY_VERIFY(list->detailCell());

        // The favourites page lists the favourites without add icons; the
        // trade list keeps its place meanwhile.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        const int scrolled = list->verticalScrollBar()->value();
        QTest::mouseClick(m_page->tabBar(), Qt::LeftButton, {}, m_page->tabBar()->tabRect(1).center());
        QCOMPARE(m_page->selectedIndex(), 1);
        MarketWatchListView *favorites = m_page->favoritePage()->list();
        QTRY_COMPARE(rowNames(favorites), QStringList{kEurUsd});
        QVERIFY(favorites->actionRect(0).isEmpty());
        QTest::mouseClick(m_page->tabBar(), Qt::LeftButton, {}, m_page->tabBar()->tabRect(0).center());
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
    }

    // In the older sign-in process, a switch to the linked account reloads
    // the market watch with that account's lists through the session's own
    // wiring, also when the switcher's model ends while the server answers
    // the switch (the trader closes the list): the reload used to be skipped
    // then, leaving the first account's symbols on show.
    void linkedAccountSwitchReloadsTheLists_data()
    {
        QTest::addColumn<bool>("modelEndsDuringTheRequest");
        QTest::addRow("the list stays open") << false;
        QTest::addRow("the list's model ends during the request was not reloaded") << true;
    }
    void linkedAccountSwitchReloadsTheLists()
    {
        QFETCH(bool, modelEndsDuringTheRequest);
        const QString linked = QStringLiteral("10002");
        m_app->sim().symbolLists().setSymbolList(
            linked, QJsonObject{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kGbpUsd}}}},
                                {"fav_symbol_list", QJsonArray{kGbpUsd}}});
        MarketWatchLink::install(m_context.marketWatch, m_context.globalData, *m_trades);
        QVERIFY(openPanel());
        QVERIFY(!m_context.session->isNewLoginProcess);
        MarketWatchListView *list = m_page->listPage()->list();
        QVERIFY(rowNames(list).contains(kEurUsd));
        QTRY_VERIFY_WITH_TIMEOUT(
            SessionAccountInfoAdapter::accountOf(m_context.session->defaultAccountInfo()), 10000);

        auto *model = new AccountListViewModel(m_context.marketWatch, m_context.business,
                                               m_context.serverEvents, *m_context.session);
        model->prepareDatasourceForDesktop();
        QVERIFY(model->loaded());
        const QPointer<AccountListViewModel> alive(model);
        int closes = 0;
        for (const LinkedAccount &row : model->rows()) {
            if (row.login == linked) {
                model->subscribeAccount(row, [&closes] { ++closes; });
            }
        }
        QVERIFY(model->switching());
        if (modelEndsDuringTheRequest) {
            // The domain request is out and its answer cannot have come yet.
            delete model;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_context.session->userInfo().account, linked, 10000);
        QCOMPARE(closes, 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList names = rowNames(list);
                return names.contains(kGbpUsd) && !names.contains(kEurUsd);
            }(),
            10000);
        delete alive.data();
    }

    void orderFromTheOpenedRowAndDoubleClick()
    {
        QVERIFY(openPanel());
        const auto presenter = RecordingTradeNoticePresenter::setOn(m_context.orderRequests);
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        MarketWatchSymbolDetailCell *cell = list->detailCell();
        LotsQtyEditorDataModel *lots = cell->lotsModel();
        QVERIFY(lots);
        QLineEdit *field = cell->lotsEditor()->editor()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, lots->isLots ? QStringLiteral("0.1") : QStringLiteral("10k"));
        QCOMPARE(lots->inputRealVolume(), 10000.0);

        // BUY with confirmation off: the order goes out and its message comes back.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        QTest::qWait(2100); // the application-wide press guard of the sign-in
        QTest::mouseClick(cell->priceButtons()->rightTile(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!presenter->tradeMessages.isEmpty(), 10000);
        // One toast: the fill, with its price.
        QVERIFY2(
            presenter->tradeMessages.first().contains(QStringLiteral("Filled Bought 10,000 EUR/USD at 1.0")),
            qPrintable(presenter->tradeMessages.first()));

        // A double click on a closed row opens the order entry for its symbol.
        const QRect gbp = list->visualRect(list->rowsModel()->index(rowNamed(list, kGbpUsd)));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, gbp.center());
        PlaceOrderEntryWidget *entry = nullptr;
        QTRY_VERIFY((entry = m_navigator->findChild<PlaceOrderEntryWidget *>()) != nullptr);
        entry->closePanel();
        // The double click opened nothing in the list.
        QCOMPARE(controller()->selectedSymbol()->name(), kEurUsd);

        // A single click opens the row, closing the one opened before.
        clickAt(list, gbp.center());
        QTRY_COMPARE(list->detailCell() ? list->detailCell()->symbol()->name() : QString(), kGbpUsd);
        QVERIFY(!m_trades->symbols().value(kEurUsd)->isExpanded());
    }

    void depthAndSymbolDetail()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        MarketWatchSymbolDetailCell *cell = list->detailCell();

        // The opened row subscribes its depth; the book fills the two columns.
        MarketWatchDepthWidget *depth = cell->depthView();
        QVERIFY(depth);
        QTRY_VERIFY_WITH_TIMEOUT(depth->showsBook(), 10000);
        m_app->sim().setPrice(kEurUsd, 1.10001, 1.10021);
        m_app->sim().pushDepthNow(kEurUsd);
        QTRY_VERIFY_WITH_TIMEOUT(!m_trades->marketController()->market().bids.isEmpty(), 10000);
        const Market &book = m_trades->marketController()->market();
        QCOMPARE(depth->height(),
                 MarketWatchDepthWidget::columnHeight(int(book.bids.size()), int(book.asks.size())) + 1);
        // Rebuilding the list on the same symbol object keeps the view and asks nothing again.
        const qint64 stamp = depth->timeStamp();
        controller()->collectionSymbolModel(kGbpUsd);
        QCOMPARE(list->detailCell(), cell);
        QCOMPARE(cell->depthView()->timeStamp(), stamp);

        // The detail icon opens the symbol's trading conditions from the back office.
        HoverImageWidget *info =
            cell->header()->findChild<HoverImageWidget *>(QStringLiteral("detailSymbolInfo"));
        QVERIFY(info);
        QTest::mouseClick(info, Qt::LeftButton);
        SymbolDetailWidget *detail = nullptr;
        QTRY_VERIFY((detail = m_navigator->findChild<SymbolDetailWidget *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(detail->isLoaded(), 10000);
        QCOMPARE(detail->infoRows().first().second, kEurUsd);
        QCOMPARE(detail->infoRows().at(1).second, QStringLiteral("5"));
        QCOMPARE(detail->swapRows().size(), 5);
        QCOMPARE(detail->tradeRows().size(), 5);
        QCOMPARE(detail->tradeRows().first().second, QStringLiteral("00:00:00 - \n22:00:00"));
        QCOMPARE(detail->requestCount(), 1);
        detail->closeWindow();
        QTRY_VERIFY(!m_navigator->findChild<SymbolDetailWidget *>());
    }

    // Edits made while the back office's list is still on its way: the rows
    // come from the list stored here; the trader adds gold, makes it a
    // favourite and removes GBP/USD. The back office's list, changed
    // elsewhere meanwhile, then arrives: the panel and the back office end
    // with that list plus the trader's edits.
    void editsBeforeTheListArrivesAreKept()
    {
        const QString listPath = QStringLiteral("/v1/users/accountSymbolList");
        SimBackOffice &backOffice = m_app->sim().backOffice();
        backOffice.holdAnswers(QStringLiteral("GET"), listPath);
        const QString usdJpy = QStringLiteral("USD/JPY");
        const QJsonObject stored{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEurUsd, kGbpUsd}}}},
                                 {"fav_symbol_list", QJsonArray{kEurUsd}}};
        QVERIFY(showPanel([this, &stored] {
            // The main window is up: the dictionary goes to the lists as it comes.
            m_app->session().mainPageReady = true;
            // What the last session stored here, read at start.
            m_app->store().setString(m_trades->getKey(), QString::fromUtf8(QJsonDocument(stored).toJson()));
            m_trades->resetData();
            m_trades->symbolJson();
        }));
        m_app->sim().symbolLists().setSymbolList(
            kLogin,
            QJsonObject{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEurUsd, kGbpUsd, usdJpy}}}},
                        {"fav_symbol_list", QJsonArray{kEurUsd}}});
        QTRY_COMPARE_WITH_TIMEOUT(backOffice.heldCount(), 1, 10000);
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY_WITH_TIMEOUT(rowNames(list).contains(kGbpUsd), 10000);
        QVERIFY(!m_trades->remoteListKnown());

        const auto lists = controller();
        lists->addSymbolModel(kGold);
        lists->collectionSymbolModel(kGold);
        lists->removeSymbolModel(kGbpUsd);
        QTRY_VERIFY(rowNamed(list, kGold) >= 0);
        // The removal waits for the back office, which has not been asked yet.
        QVERIFY(m_trades->symbols().value(kGbpUsd)->isRemoving());
        QCOMPARE(m_app->sim().symbolLists().requestCount(QStringLiteral("PUT")), 0);

        backOffice.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!rowNames(list).contains(kGbpUsd), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rowNames(list).contains(usdJpy), 10000);
        QVERIFY(rowNames(list).contains(kGold));
        QVERIFY(rowNames(list).contains(kEurUsd));
        // Two PUTs: the list with the replayed edits, then the removal.
        QTRY_VERIFY_WITH_TIMEOUT(
            jsonNames(storedList().value("default_symbol_list").toObject().value("3FX")) ==
                (QStringList{kEurUsd, usdJpy}),
            10000);
        QTRY_VERIFY(!m_trades->uploadInFlight());
        QCOMPARE(m_app->sim().symbolLists().requestCount(QStringLiteral("PUT")), 2);
        const QJsonObject kept = storedList();
        QCOMPARE(jsonNames(kept.value("default_symbol_list").toObject().value("3Metals")),
                 QStringList{kGold});
        QCOMPARE(jsonNames(kept.value("fav_symbol_list")), (QStringList{kGold, kEurUsd}));
        QCOMPARE(m_trades->symbolJson(), kept.toVariantMap());
        QTest::mouseClick(m_page->tabBar(), Qt::LeftButton, {}, m_page->tabBar()->tabRect(1).center());
        QTRY_COMPARE(rowNames(m_page->favoritePage()->list()), (QStringList{kGold, kEurUsd}));
    }

    // A language switch while signed in, with a row open: the row keeps its
    // lots text and the spread under it, painted over the price buttons, and
    // the buttons' titles follow the language.
    void liveLanguageSwitchKeepsTheOpenedRowTexts()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        MarketWatchSymbolDetailCell *cell = list->detailCell();
        QTRY_VERIFY(!cell->lotsEditor()->spreadLabel()->text().isEmpty());
        const QString lotsText = cell->lotsEditor()->editor()->field()->text();
        QVERIFY(!lotsText.isEmpty());

        MessagesController::changeLanguageToUse(m_configs, m_app->store(), MultiLanguage::arAE,
                                                MainDataManager::languageListener(m_context.globalData));
        QCOMPARE(Message::instance().layoutDirection(), Qt::RightToLeft);
        QTRY_COMPARE(m_page->layoutDirection(), Qt::RightToLeft);
        // The row lays itself out again on a later turn, with the lots editor
        // over the rebuilt price buttons.
        const auto laidOut = [list] {
            MarketWatchSymbolDetailCell *opened = list->detailCell();
            MarketLotsEditorWidget *lots = opened ? opened->lotsEditor() : nullptr;
            return lots && opened->children().last() == lots &&
                   opened->priceButtons()->geometry().intersects(lots->geometry()) &&
                   opened->priceButtons()->rightTile()->title() == Message::text(QStringLiteral("buy"));
        };
        QTRY_VERIFY(laidOut());
        cell = list->detailCell();
        MarketLotsEditorWidget *editor = cell->lotsEditor();
        QVERIFY(editor);
        QLineEdit *field = editor->editor()->field();
        QLabel *spread = editor->spreadLabel();
        QVERIFY(field->isVisible());
        QVERIFY(spread->isVisible());
        QCOMPARE(field->text(), lotsText);
        QCOMPARE(spread->text(), cell->symbol()->spreadText());
        QVERIFY(!spread->text().isEmpty());
        // Over the middle of the price buttons and inside the row.
        QVERIFY(cell->rect().contains(editor->geometry()));
        QVERIFY(cell->priceButtons()->geometry().intersects(editor->geometry()));
        QCOMPARE(cell->children().last(), editor);
        // Something is painted where the spread stands, and the field holds its text.
        const QImage shot = cell->grab().toImage();
        const QRect spreadArea(editor->mapTo(cell, spread->geometry().topLeft()), spread->size());
        const QColor background = shot.pixelColor(spreadArea.topLeft());
        bool painted = false;
        for (int y = spreadArea.top(); y <= spreadArea.bottom() && !painted; ++y) {
            for (int x = spreadArea.left(); x <= spreadArea.right() && !painted; ++x) {
                painted = shot.pixelColor(x, y) != background;
            }
        }
        QVERIFY2(painted, "the spread is not painted");
        QCOMPARE(cell->priceButtons()->leftTile()->title(), Message::text(QStringLiteral("sell")));
        QCOMPARE(cell->priceButtons()->rightTile()->title(), Message::text(QStringLiteral("buy")));
        QVERIFY(cell->priceButtons()->leftTile()->title() != QStringLiteral("SELL"));
    }

    // The delete icon's spinner turns while a removal runs, and only while
    // the list is on screen; nothing runs once it ends, is hidden or the
    // delete mode is left.
    void removalSpinnerTurnsOnlyWhileShown()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        MarketWatchEditHeader *header = m_page->listPage()->header();
        const SymbolModelPtr gbp = m_trades->symbols().value(kGbpUsd);
        QVERIFY(gbp);
        gbp->setIsRemoving(true);
        QVERIFY2(!list->spinnerRunning(), "no spinner outside delete mode");
        gbp->setIsRemoving(false);

        QTest::mouseClick(header->editIcon(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::delete_);
        QVERIFY(!list->spinnerRunning());
        gbp->setIsRemoving(true);
        QVERIFY(list->spinnerRunning());
        const int angle = list->rowDelegate()->state().spinnerAngle;
        QTRY_VERIFY(list->rowDelegate()->state().spinnerAngle != angle);

        // The favourites page hides the trade list; the whole panel hidden too.
        QTest::mouseClick(m_page->tabBar(), Qt::LeftButton, {}, m_page->tabBar()->tabRect(1).center());
        QVERIFY(!list->isVisible());
        QVERIFY(!list->spinnerRunning());
        QTest::mouseClick(m_page->tabBar(), Qt::LeftButton, {}, m_page->tabBar()->tabRect(0).center());
        QVERIFY(list->spinnerRunning());
        m_page->hide();
        QVERIFY(!list->spinnerRunning());
        m_page->show();
        QVERIFY(list->spinnerRunning());

        // The removal ends; a second one stops when the delete mode is left.
        gbp->setIsRemoving(false);
        QVERIFY(!list->spinnerRunning());
        gbp->setIsRemoving(true);
        QVERIFY(list->spinnerRunning());
        QTest::mouseClick(header->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
        QVERIFY(!list->spinnerRunning());
        gbp->setIsRemoving(false);
    }

    // Delete on the current row removes the symbol as the row's delete icon
    // does, only in delete mode where the icons show; the keyboard stays on
    // the row that takes the removed one's place.
    void deleteKeyRemovesInDeleteMode()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        MarketWatchEditHeader *header = m_page->listPage()->header();
        QApplication::setActiveWindow(m_navigator.get());
        QTRY_VERIFY(rowNamed(list, kGbpUsd) >= 0);
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(list->rowsModel()->index(rowNamed(list, kGbpUsd)));
        QTest::keyClick(list, Qt::Key_Delete);
        QTest::qWait(300);
        QVERIFY2(rowNames(list).contains(kGbpUsd), "Delete removed a row outside delete mode");
        QVERIFY(!m_trades->symbols().value(kGbpUsd)->isRemoving());

        QTest::mouseClick(header->editIcon(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::delete_);
        list->setFocus(Qt::TabFocusReason);
        const int gbpRow = rowNamed(list, kGbpUsd);
        list->setCurrentIndex(list->rowsModel()->index(gbpRow));
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(!rowNames(list).contains(kGbpUsd), 10000);
        QVERIFY(
            !jsonNames(storedList().value("default_symbol_list").toObject().value("3FX")).contains(kGbpUsd));
        QVERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), std::min(gbpRow, list->rowsModel()->rowCount() - 1));
        QTest::mouseClick(header->doneButton(), Qt::LeftButton);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
    }

    // The opened row's depth after the program was in the background: under a
    // minute nothing happens; after two minutes with a book older than 10 s
    // the server sees the depth subscription ended and made again.
    void depthSubscribedAgainAfterTheBackground()
    {
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->depthView());
        MarketWatchDepthWidget *depth = list->detailCell()->depthView();
        QTRY_VERIFY_WITH_TIMEOUT(depth->showsBook(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_trades->marketController()->market().time.has_value(), 10000);
        const QDateTime bookTime = *m_trades->marketController()->market().time;
        const auto serverFollowsDepth = [this] {
            const QList<SimSession> sessions = m_app->sim().tradingServer().sessions();
            return std::any_of(sessions.cbegin(), sessions.cend(), [](const SimSession &session) {
                return session.login == kLogin && session.level2.contains(kEurUsd);
            });
        };

        auto requests = std::make_shared<DepthRequests>();
        m_app->sim().tradingServer().setRequestTap(
            [requests](const QByteArray &body) { requests->tap(body, kEurUsd); });
        // Wall-clock time moves by jumps, so the connection's own timers stay put.
        // The manual clock's monotonic time goes on from the system clock's:
        // what was stamped before the switch (the depth throttle's last run,
        // acknowledgements due) must not lie in its future, or it would hold
        // the next book until the polls below had moved the clock that far.
        const qint64 monotonic = AppClock::current().monotonicMSecs();
        m_clock = std::make_unique<ManualClock>(bookTime.toMSecsSinceEpoch());
        m_clock->advance(monotonic);
        m_clock->setCurrentMSecsSinceEpoch(bookTime.toMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        AppStateUtils &state = *m_appState;
        const auto awayFor = [&](qint64 msecs) {
            state.onAppForegroundChanged(false);
            m_clock->setCurrentMSecsSinceEpoch(m_clock->currentMSecsSinceEpoch() + msecs);
            state.onAppForegroundChanged(true);
        };
        // The pause between ending and making the subscription runs on the clock.
        const auto subscribedAgain = [&](int times) {
            m_clock->advance(TradeManager::kResubscribePauseMs / 4);
            return requests->subscribed >= times;
        };

        // 40 s away (the book is 40 s old by then): nothing is asked.
        awayFor(40 * 1000);
        // Two minutes away: the stale book is asked for again, once.
        awayFor(2 * 60 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(subscribedAgain(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(depth->showsBook(), 10000);
        QCOMPARE(requests->subscribed, 1);
        // Each depth view of the row (the trade list's and the hidden
        // favourites page's) renews it once; the 40 s return renewed nothing.
        const int views = int(m_page->findChildren<MarketWatchDepthWidget *>().size());
        QVERIFY(views >= 1);
        QCOMPARE(requests->unsubscribed, views);
        QVERIFY(serverFollowsDepth());

        // The new book is stamped on arrival; 10 s later it still counts as fresh, 11 s later not.
        MarketController *controller = m_trades->marketController();
        const auto newBook = [&] {
            m_clock->advance(50); // the depth throttle runs on the clock
            return controller->market().time && *controller->market().time > bookTime;
        };
        QTRY_VERIFY_WITH_TIMEOUT(newBook(), 10000);
        const qint64 arrived = controller->market().time->toMSecsSinceEpoch();
        m_clock->setCurrentMSecsSinceEpoch(arrived + 10 * 1000);
        depth->onReturnFromBackground(2);
        m_clock->setCurrentMSecsSinceEpoch(arrived + 11 * 1000);
        depth->onReturnFromBackground(2);
        QTRY_VERIFY_WITH_TIMEOUT(subscribedAgain(2), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(depth->showsBook(), 10000);
        QCOMPARE(requests->unsubscribed, views + 1);
        QCOMPARE(requests->subscribed, 2);
        QVERIFY(serverFollowsDepth());
        QCOMPARE(list->detailCell()->depthView(), depth);
    }

    // Not a check: with MW_SCREENSHOT_DIR set, saves the panel in the dark
    // and light theme and in Arabic, to look at by eye.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("MW_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            QSKIP("MW_SCREENSHOT_DIR is not set");
        }
        QVERIFY(openPanel());
        MarketWatchListView *list = m_page->listPage()->list();
        QTRY_VERIFY(list->detailCell() && list->detailCell()->isVisible());
        m_app->sim().pushDepthNow(kEurUsd);
        QTest::qWait(500);
        m_page->grab().save(folder + QStringLiteral("/market_watch_dark.png"));
        CurrentTheme::instance().show(false);
        QTest::qWait(200);
        m_page->grab().save(folder + QStringLiteral("/market_watch_light.png"));
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        QTest::qWait(300);
        m_page->grab().save(folder + QStringLiteral("/market_watch_arabic.png"));
    }
};

QTEST_MAIN(TestMarketWatchSim)
#include "tst_market_watch_sim.moc"
