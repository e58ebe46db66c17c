#pragma once

#include "business/common/trade_message/trade_message_interface.h"

#include <QString>

#include <memory>
#include <utility>

// Where order entry's result messages go: the trade-message store of the
// books implements it and installs itself at start-up; until then the
// messages are only shown.
class TradeMessageSink
{
public:
    virtual ~TradeMessageSink() = default;

    // Puts a message at the front of the login's list (the current
    // account's when the login is empty).
    virtual void push(TradeMessagePtr message, const QString &login) = 0;

    // The installed store, or nullptr.
    static TradeMessageSink *current() { return slot().get(); }
    static void install(std::shared_ptr<TradeMessageSink> sink) { slot() = std::move(sink); }

private:
    static std::shared_ptr<TradeMessageSink> &slot()
    {
        static std::shared_ptr<TradeMessageSink> sink;
        return sink;
    }
};
