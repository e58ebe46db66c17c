/*
 * Carries out what a market-watch row asks for: two functions open a widget in an overlay, one
 * changes the chart's symbol and one sends a market order. They keep no state and work on the
 * objects the caller passes in. If the layer, the manager or the chart model is null, the rest of
 * the action is skipped without a message.
 */
#include "business/market_watch/ui/market_watch_actions.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/market_watch/ui/symbol_detail_widget.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/place_orders_command.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QPointer>

void MarketWatchActions::openOrderEntry(QWidget *context, const QString &symbol, SessionContext &session)
{
    if (OverlayLayer *layer = OverlayLayer::open(context, new PlaceOrderEntryWidget(symbol, session))) {
        layer->setObjectName(QStringLiteral("marketWatchPlaceOrderLayer"));
    }
}

void MarketWatchActions::openSymbolDetail(QWidget *context, const QString &symbol, BusinessManager *business,
                                          NetWorkUtils *network, HttpUtils &http, SignInHelper *backOffice,
                                          const AppConfigs &configs, const Session &session)
{
    // The host is looked up before the layer exists because the widget takes it in its
    // constructor. The QPointer becomes null if that window is destroyed.
    const QPointer<QWidget> host = OverlayLayer::hostFor(context);
    if (OverlayLayer *layer =
            OverlayLayer::open(context, new SymbolDetailWidget(symbol, business, network, http, backOffice,
                                                               configs, session, host))) {
        layer->setObjectName(QStringLiteral("symbolDetailLayer"));
    }
}

void MarketWatchActions::addToChart(const QString &symbol, GlobalDataManager &global)
{
    if (const auto manager = global.mainDataManager()) {
        if (MainDataModel *chart = manager->dataManager()) {
            chart->changeSymbol(symbol);
        }
    }
}

void MarketWatchActions::placeMarketOrder(OrderRequestSlot &requests, const QString &symbol, TradingType side,
                                          const LotsQtyEditorDataModel *lots,
                                          const SettingsDataManager &accountSettings, Session &session,
                                          std::shared_ptr<PlaceOrdersPresenter> orderEntry)
{
    PlaceOrderArgs args;
    args.symbol = symbol;
    args.orderType = OrderType::market;
    // Any side other than buy is sent as a sell.
    args.side = side == TradingType::buy ? OrderSide::buy : OrderSide::sell;
    // Without an editor both sizes keep the values PlaceOrderArgs starts with. A volume that
    // Decimal cannot take becomes a default Decimal.
    if (lots) {
        args.qty = Decimal::fromDouble(lots->inputRealVolume()).value_or(Decimal());
        args.lots = Decimal::fromDouble(lots->inputRealLots()).value_or(Decimal());
    }
    args.needDiaLog = accountSettings.isOrderConfirm();
    // The command is a temporary that ends with this statement. The presenter is moved into it, so
    // this function holds no share of it afterwards.
    PlaceOrdersCommand(requests, accountSettings, session, std::move(orderEntry))
        .placeOrderBy(std::move(args));
}
