/*
 * Maps ticket actions and order values to the words and kinds the trade messages use.
 * ticketActionOf() picks the kind and ticketActionText() gives its word.
 */
#include "business/common/trade_message/ticket_action_type.h"

#include <array>

QString ticketActionText(TicketActionType type)
{
    // Indexed by the enum's value, so a new enumerator needs its text at the same position; the
    // lookup has no bounds check.
    static constexpr std::array<const char *, 6> kTexts{"",       "Open",        "Close",
                                                        "Modify", "Liquidation", "Aggregation"};
    return QString::fromLatin1(kTexts[std::size_t(type)]);
}

TicketActionType ticketActionOf(ActionType action, OrderTagType tag)
{
    // Tested before the tag, so a neutral action is an aggregation even with a liquidation tag.
    if (action == ActionType::neutral) {
        return TicketActionType::aggregation;
    }
    switch (tag) {
    case OrderTagType::na:
        return TicketActionType::na;
    case OrderTagType::vz7:
    case OrderTagType::oco:
        // Any action other than order counts as a close here, as neutral has already returned.
        return action == ActionType::order ? TicketActionType::open : TicketActionType::close;
    case OrderTagType::liquidation:
        return TicketActionType::liquidation;
    case OrderTagType::vz5:
    case OrderTagType::autoHedging:
        return TicketActionType::aggregation;
    }
    // Reached only by a value outside the listed tags. Having no default lets the compiler warn
    // when a new tag is not handled.
    return TicketActionType::na;
}

QString timeInForceName(TimeInForce tif)
{
    switch (tif) {
    case TimeInForce::GTC:
        return QStringLiteral("GTC");
    case TimeInForce::IOC:
        return QStringLiteral("IOC");
    case TimeInForce::FOK:
        return QStringLiteral("FOK");
    case TimeInForce::na:
    case TimeInForce::na2:
        break;
    }
    return QString();
}
