#pragma once

#include "business/common/trade_message/trade_message_interface.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

#include <optional>

// A trade message: one order or ticket event of an execution report, live
// (the order-result messages) or from the trade history.
class TradeMessageModel final : public TradeMessageInterface
{
public:
    // The line from the symbol name on ("EURUSD at 1.08500 Limit GTC").
    QString lastMsg;
    // "yyyy.MM.dd HH:mm:ss".
    QString timeText;
    // "Buy", "Sell", "Bought" or "Sold".
    QString sideStr;
    double tradeQuantity = 0;
    QString fullIdText;
    SymbolPtr symbol;
    std::optional<QString> errorMsg;
    TradeEventType event = TradeEventType::na;
    QString ticketId;
    QString orderId;
    OrderType orderType = OrderType::na;
    ActionType action = ActionType::neutral;
    OrderTagType tag = OrderTagType::na;

    TradeMsgType type() const override { return TradeMsgType::trade; }
    TradeEventType tradeEventType() const override { return event; }
    // The side word, the lots (when trading by lots), the quantity and the
    // line; a refused cancel without a symbol shows its error text instead.
    QString message(const SettingsDataManager &accountSettings) const override;
    QString time() const override { return timeText; }
    QString fullId() const override { return fullIdText; }
    std::optional<QString> symbolName() const override;
    std::optional<double> tradeQty() const override { return tradeQuantity; }
    // The ticket action word: na in any but ticket execution mode and for
    // working orders that are not a ticket's stop-loss/take-profit change.
    TicketActionType actionType(Session &session) const override;

    // message() for the given lots switch.
    QString message(bool tradeByLots) const;
    // actionType() for the given execution mode.
    TicketActionType actionType(ExecutionMode mode) const;
};
