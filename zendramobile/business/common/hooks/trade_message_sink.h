#pragma once

#include "business/common/trade_message/trade_message_interface.h"

#include <QString>

// Where order entry's result messages go: the trade-message store of the
// books implements it, and the books' registration keeps it in the session
// context for order entry's message manager, which is handed it. Without one
// the messages are only shown.
class TradeMessageSink
{
public:
    virtual ~TradeMessageSink() = default;

    // Puts a message at the front of the login's list (the current
    // account's when the login is empty).
    virtual void push(TradeMessagePtr message, const QString &login) = 0;
};
