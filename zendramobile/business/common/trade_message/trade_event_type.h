#pragma once

#include <QString>

// The event of a trade message, as the messages page filters them. The order
// is fixed: the page lists its filter in it.
enum class TradeEventType {
    distributed,
    allocated,
    dividend,
    deposit,
    withdrawal,
    filled,
    enter,
    rejectEnter,
    cancel,
    rejectCancel,
    x,
    replace,
    rejectReplace,
    modify,
    modifyConfirmed,
    modifyRejected,
    allEvent,
    na,
};

// The value whose word equals the text trimmed and lower-cased ("Reject
// Enter" -> rejectEnter, "Modify SL/TP" -> modify); na for any other text.
TradeEventType tradeEventTypeFrom(const QString &text);
