/*
 * Finds the event of a message from its word by searching a fixed table in order; a text that
 * matches no entry gives na.
 */
#include "business/common/trade_message/trade_event_type.h"

#include <array>
#include <utility>

namespace {

// Words must be lower case, since the input is lowered before an exact comparison. The size must
// equal the number of entries: a larger one would add pairs of distributed with a null word, which
// an empty text would match.
constexpr std::array<std::pair<TradeEventType, const char *>, 17> kWords{{
    {TradeEventType::distributed, "distributed"},
    {TradeEventType::allocated, "allocated"},
    {TradeEventType::dividend, "dividend"},
    {TradeEventType::deposit, "deposit"},
    {TradeEventType::withdrawal, "withdrawal"},
    {TradeEventType::filled, "filled"},
    {TradeEventType::enter, "enter"},
    {TradeEventType::rejectEnter, "reject enter"},
    {TradeEventType::cancel, "cancel"},
    {TradeEventType::rejectCancel, "reject cancel"},
    {TradeEventType::x, "x"},
    {TradeEventType::replace, "replace"},
    {TradeEventType::rejectReplace, "reject replace"},
    {TradeEventType::modify, "modify sl/tp"},
    {TradeEventType::modifyConfirmed, "modify confirmed"},
    {TradeEventType::modifyRejected, "modify rejected"},
    {TradeEventType::allEvent, "all events"},
}};

} // namespace

TradeEventType tradeEventTypeFrom(const QString &text)
{
    // " Modify SL/TP " becomes "modify sl/tp" and matches, while the bare enumerator name "modify"
    // does not.
    const QString word = text.trimmed().toLower();
    for (const auto &[type, known] : kWords) {
        if (word == QLatin1String(known)) {
            return type;
        }
    }
    return TradeEventType::na;
}
