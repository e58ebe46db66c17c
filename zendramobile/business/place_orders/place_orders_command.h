#pragma once

#include "business/common/order_request_slot.h"
#include "business/place_orders/place_orders_item_model.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/order_draft.h"
#include "zendra_mds/business/order_request_result.h"
#include "zendra_mds/business/symbol.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LotsQtyEditorDataModel;
class PlaceOrdersPresenter;
class Session;
class SettingsDataManager;
class SymbolMap;
class SymbolModel;
class TradeNoticePresenter;

// What an order surface asks for; filled by name. Prices of 0 are "not given".
struct PlaceOrderArgs
{
    QString symbol;
    OrderType orderType = OrderType::market;
    OrderSide side = OrderSide::buy;
    // Units, and the same amount in lots; the command fills in the one left at 0.
    Decimal qty;
    Decimal lots;
    ExecInst execInst = ExecInst::PartialFill;
    TimeInForce tif = TimeInForce::GTC;
    // Pips; -1 = none.
    Decimal slippage;
    // A market order that its slippage made a limit order at the quote moved
    // by it: meant to be filled at once.
    bool limitFromSlippage = false;
    Decimal limitPrice;
    Decimal stopPrice;
    Decimal sl;
    Decimal tp;
    Decimal upperBound;
    Decimal lowerBound;
    // Ask the trader before sending (the order-confirm setting).
    bool needDiaLog = false;
    // Told the minimum amount (lots or units) when the entered one is below it.
    std::function<void(double minimum)> minQtyCallback;
};

// A checked order: the draft that goes out as it is, and the amount in lots
// the confirmation names.
struct PlaceOrderRequest
{
    OrderDraft draft;
    double lots = 0;
    bool byLots = false;
    bool limitFromSlippage = false;
};

// The one road from every order-entry surface (the order panels, the
// market-watch row's price buttons, the chart's buy and sell strip) to the
// trading server: reads the panel's fields, checks symbol, amount, prices,
// stop loss and take profit in a fixed order, asks for confirmation when the
// setting is on (and always when a pending order would be filled at once),
// and sends the checked draft through the account-management facade inside
// the order-request cycle. Each refusal is told on its own channel: the
// centred toast for the amount limits and an unknown symbol, the message box
// for missing or wrong prices and a zero amount, the trading guard's own
// alert for an account that may not trade. Holds no state but the
// order-request slot its requests go through (whose symbol map it looks the
// symbol up in), the account's preferences (the confirm setting and the lots
// switch) and the signed-in state (the account and its minimum quantity) it
// reads, and the order entry's presenter that asks for the confirmation and
// shows the trading guard's refusal (the session's; none: nothing is asked,
// see PlaceOrdersPresenter).
class PlaceOrdersCommand
{
public:
    PlaceOrdersCommand(OrderRequestSlot &requests, const SettingsDataManager &settings, Session &session,
                       std::shared_ptr<PlaceOrdersPresenter> presenter)
        : m_requests(&requests)
        , m_settings(settings)
        , m_session(session)
        , m_presenter(std::move(presenter))
    {}

    // The panel's fields of its purpose and order type, turned into arguments.
    void placeOrderByDataModel(const PlaceOrdersDataModel &dataModel, const QString &symbol, OrderSide side);
    // Checks, then confirms or sends.
    void placeOrderBy(PlaceOrderArgs args);

    // The checks of placeOrderBy: the checked order, or none after the
    // refusal has been shown.
    std::optional<PlaceOrderRequest> validate(PlaceOrderArgs args) const;
    // The question of the confirmation dialog, in the current language;
    // prices are written with the symbol's digits.
    static QString confirmationText(const PlaceOrderRequest &request);
    // A limit or stop order whose price the market has reached already is
    // filled at once: the words that say so (a buy stop at or below the ask,
    // a sell stop at or above the bid, a buy limit at or above the ask, a
    // sell limit at or below the bid); none otherwise.
    static std::optional<QString> fillsAtOnceHint(const PlaceOrderRequest &request, const SymbolModel &model);
    // Sends the draft in one request cycle and answers the facade's result
    // (none when nothing was sent: an order type without a command).
    static QCoro::Task<std::optional<OrderRequestResult>>
    executePlaceOrderInterFace(OrderRequestSlot &requests, OrderDraft draft);

    // The arguments placeOrderByDataModel reads from the fields, without the
    // confirm setting; none when the symbol is not in `symbols` (none: no
    // symbol is known; toast shown through `notices`; none: only logged).
    static std::optional<PlaceOrderArgs>
    argsFromDataModel(TradeNoticePresenter *notices, const SymbolMap *symbols,
                      const SettingsDataManager &settings, const Session &session,
                      const PlaceOrdersDataModel &dataModel, const QString &symbol, OrderSide side);

private:
    static void execute(OrderRequestSlot &requests, const OrderDraft &draft);
    // Where the refusals are shown: the notices of the slot, while it is there.
    TradeNoticePresenter *slotNotices() const;
    // The symbol map of the slot, while it is there.
    const SymbolMap *slotSymbols() const;

    QPointer<OrderRequestSlot> m_requests;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<PlaceOrdersPresenter> m_presenter;
};
