#pragma once

#include "business/common/trade_message/trade_message_model.h"
#include "zendra_mds/business/ticket.h"

#include <QString>

#include <memory>
#include <optional>

// The trade message of a fill on an MT gateway. The gateway never reports a
// market order as an order: its fill arrives only as the deal it made (a
// "Deal" record, next to the position it opened or changed). The message
// reads as the own server's fill does: "Ticket#" + position, "Filled",
// "Bought" or "Sold", the lots when trading by lots, the quantity, the
// symbol and the deal's price.
struct MtFillMessage
{
    // The whole line, as the toast shows it.
    QString text;
    // The record the messages page keeps.
    std::shared_ptr<TradeMessageModel> message;

    // None for a record that is not a buy or sell deal (a position, a
    // balance or credit deal, no quantity).
    static std::optional<MtFillMessage> of(const Ticket &deal, bool tradeByLots);
};
