#include "business/common/trade_message/ticket_action_type.h"

#include <array>

QString ticketActionText(TicketActionType type)
{
    static constexpr std::array<const char *, 6> kTexts{"",       "Open",        "Close",
                                                        "Modify", "Liquidation", "Aggregation"};
    return QString::fromLatin1(kTexts[std::size_t(type)]);
}
