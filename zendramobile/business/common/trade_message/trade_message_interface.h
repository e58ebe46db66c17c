#pragma once

#include "business/common/trade_message/ticket_action_type.h"
#include "business/common/trade_message/trade_event_type.h"

#include <QString>

#include <memory>
#include <optional>

class Session;
class SettingsDataManager;

// The kinds of entry of the trade-message list.
enum class TradeMsgType { trade, transact, dividend };

// One entry of the trade-message list of an account, as the messages page
// reads it. Entries are made once and never changed; texts that depend on
// the lots switch are composed when read.
class TradeMessageInterface
{
public:
    virtual ~TradeMessageInterface() = default;

    virtual TradeMsgType type() const = 0;
    virtual TradeEventType tradeEventType() const = 0;
    // The line shown on the messages page, sizes in lots or units as the
    // account's preferences say.
    virtual QString message(const SettingsDataManager &accountSettings) const = 0;
    // "yyyy.MM.dd HH:mm:ss".
    virtual QString time() const = 0;
    // "Order#..." or "Ticket#..."; empty for deposits and withdrawals.
    virtual QString fullId() const = 0;
    virtual std::optional<QString> symbolName() const { return std::nullopt; }
    virtual std::optional<double> tradeQty() const { return std::nullopt; }
    // The ticket action word in the execution mode of the signed-in state `session`.
    virtual TicketActionType actionType(Session &) const { return TicketActionType::na; }
};

using TradeMessagePtr = std::shared_ptr<const TradeMessageInterface>;
