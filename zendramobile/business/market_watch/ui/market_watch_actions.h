#pragma once

#include "business/place_orders/place_orders_item_model.h"

#include <QString>

#include <memory>

class AppConfigs;
class BusinessManager;
class GlobalDataManager;
class HttpUtils;
class LotsQtyEditorDataModel;
class NetWorkUtils;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class QWidget;
class Session;
class SignInHelper;
class SettingsDataManager;
struct SessionContext;

// What the market-watch rows open and send.
namespace MarketWatchActions {
// The order-entry panel for the symbol, over the window that holds `context`;
// the panel is handed the session's context.
void openOrderEntry(QWidget *context, const QString &symbol, SessionContext &session);
// The symbol-detail window for the symbol, over the window that holds
// `context`; it reads the symbol's record of the client `business` holds,
// reads the rest through http and turns `network`'s toast switch off while
// its schedule request runs; the run's configuration tells its server and
// `session` whether the back office is signed in, `backOffice` (may be null)
// when its background login ends.
void openSymbolDetail(QWidget *context, const QString &symbol, BusinessManager *business,
                      NetWorkUtils *network, HttpUtils &http, SignInHelper *backOffice,
                      const AppConfigs &configs, const Session &session);
// Shows the symbol on the main chart the session's manager holds.
void addToChart(const QString &symbol, GlobalDataManager &global);
// A market order of the editor's size (0 without an editor) through the
// order command, confirmed first through `orderEntry` (the session's
// order-entry presenter) when the account's order-confirm setting is on.
void placeMarketOrder(OrderRequestSlot &requests, const QString &symbol, TradingType side,
                      const LotsQtyEditorDataModel *lots, const SettingsDataManager &accountSettings,
                      Session &session, std::shared_ptr<PlaceOrdersPresenter> orderEntry);
} // namespace MarketWatchActions
