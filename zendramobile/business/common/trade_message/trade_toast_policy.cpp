/*
 * Decides message by message whether a toast repeats an earlier one. Requests leave their order id
 * and time in m_requested, and a later confirmation or refusal uses that entry up. Messages must
 * therefore be passed in the order they arrive.
 */
#include "business/common/trade_message/trade_toast_policy.h"

#include "core/utils/app_clock.h"

void TradeToastPolicy::remember(const QString &orderId, qint64 now)
{
    // An empty id would pair unrelated messages that carry none.
    if (!orderId.isEmpty()) {
        m_requested.insert(orderId, now);
    }
}

bool TradeToastPolicy::pairedWithRequest(const QString &orderId, qint64 now)
{
    const auto it = m_requested.constFind(orderId);
    if (it == m_requested.cend()) {
        return false;
    }
    const bool recent = now - *it <= kPairingMs;
    // Erased even when too old, so one request silences at most one message.
    m_requested.erase(it);
    return recent;
}

bool TradeToastPolicy::toasts(const Message &message)
{
    const qint64 now = AppClock::current().monotonicMSecs();
    // Forget what no confirmation came for.
    for (auto it = m_requested.begin(); it != m_requested.end();) {
        // An entry exactly 10000 ms old still pairs; at 10001 it is dropped and the confirmation
        // shows.
        it = now - *it > kPairingMs ? m_requested.erase(it) : std::next(it);
    }
    using E = TradeEventType;
    switch (message.event) {
    case E::cancel:
        if (message.impliedCancel) {
            return false;
        }
        remember(message.orderId, now);
        return true;
    case E::replace:
    case E::modify:
        remember(message.orderId, now);
        // Both ids are kept, so a confirmation under either one is paired.
        remember(message.replacedOrderId, now);
        return true;
    case E::enter:
        return message.orderType != OrderType::market;
    case E::x:
    case E::modifyConfirmed:
        return !pairedWithRequest(message.orderId, now);
    case E::rejectCancel:
        remember(message.orderId, now);
        return true;
    case E::rejectEnter:
        return !pairedWithRequest(message.orderId, now);
    default:
        return true;
    }
}
