/*
 * Composes the text and ticket action of a trade message when they are read. The public overrides
 * fetch the lots switch or the execution mode and hand it to overloads that depend only on that
 * argument and the message's own fields, so they can be called without settings or a session.
 */
#include "business/common/trade_message/trade_message_model.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/message_history_value_format.h"
#include "core/storage/session.h"

#include <algorithm>

namespace {

// The quantity text of a message: at most `decimals` decimals, trailing
// zeros of the fraction and a bare point dropped.
QString quantityText(double value, int decimals)
{
    // Rounding can leave zeros at the end: 1.499 with 2 decimals comes back as "1.50" and ends as
    // "1.5", and 1.001 comes back as "1.00" and ends as "1".
    const QString text = MessageHistoryValueDoubleFormat::formatQuantity(value, decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) {
        return text;
    }
    const qsizetype secondPoint = text.indexOf(QLatin1Char('.'), point + 1);
    QString fraction = text.mid(point + 1, secondPoint < 0 ? -1 : secondPoint - point - 1);
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    return fraction.isEmpty() ? text.left(point) : text.left(point + 1) + fraction;
}

} // namespace

QString TradeMessageModel::message(const SettingsDataManager &accountSettings) const
{
    return message(accountSettings.isTradeByLots());
}

QString TradeMessageModel::message(bool tradeByLots) const
{
    if (event == TradeEventType::rejectCancel && !symbol) {
        return errorMsg.value_or(QStringLiteral("Order Not Found"));
    }
    // At least two decimals are allowed even when the symbol has fewer, so half a lot still reads
    // 0.5.
    const int decimals = std::max(2, symbol ? symbol->dec : 2);
    QString text = sideStr;
    if (tradeByLots) {
        // A missing symbol or zero lot size counts as 1. A "Buy" of 150000 at a lot size of 100000
        // starts "Buy 1.5 lots 150,000".
        const double lotSize = symbol && symbol->lotSize != 0 ? symbol->lotSize : 1;
        const double lots = tradeQuantity / lotSize;
        text += QLatin1Char(' ') + quantityText(lots, decimals) + QLatin1Char(' ') +
                (lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot"));
    }
    text += QLatin1Char(' ') + quantityText(tradeQuantity, decimals);
    text += QLatin1Char(' ') + lastMsg;
    return text;
}

std::optional<QString> TradeMessageModel::symbolName() const
{
    if (!symbol) {
        return std::nullopt;
    }
    return symbol->sym;
}

TicketActionType TradeMessageModel::actionType(Session &session) const
{
    return actionType(executionModeFrom(session.executionMode()));
}

TicketActionType TradeMessageModel::actionType(ExecutionMode mode) const
{
    // An arrow in the line of an entered ticket message marks a change of its levels, which keeps
    // its action word although its order type may be a working one.
    const bool ticketLevelsChange = action == ActionType::ticket && event == TradeEventType::enter &&
                                    lastMsg.contains(QStringLiteral("->"));
    // A limit order being entered stops here with na, but the same order once filled goes on, as
    // do market orders and messages without an order type.
    if (orderType != OrderType::market && event != TradeEventType::filled && orderType != OrderType::na &&
        !ticketLevelsChange) {
        return TicketActionType::na;
    }
    if (mode != ExecutionMode::ticket) {
        return TicketActionType::na;
    }
    return ticketActionOf(action, tag);
}
