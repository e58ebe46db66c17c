#pragma once

#include "business/common/trade_message/trade_event_type.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QHash>
#include <QString>

// Which order-result messages also show as a toast: one toast per thing the
// trader did, saying what happened. Every message is still kept for the
// messages page; only the toast of a message that repeats another is left
// out:
// - the cancel that a replace of a working order implies (the replace says it);
// - a market order taken in (its fill, with the price, or its refusal follows);
// - the confirmation ("X", "Modify Confirmed") of a cancel or replace whose
//   request showed a toast just before;
// - the refused entry that follows a refused cancel of the same order.
// A confirmation with no request before it (the server cancelled the order)
// still shows.
class TradeToastPolicy
{
public:
    // How long a request's toast stands for its confirmation.
    static constexpr qint64 kPairingMs = 10'000;

    struct Message
    {
        TradeEventType event = TradeEventType::na;
        OrderType orderType = OrderType::na;
        QString orderId;
        // The order a replace takes the place of.
        QString replacedOrderId;
        // The cancel a replace of a working order implies.
        bool impliedCancel = false;
    };

    // Whether the message shows as a toast; remembers what it needs for the next ones.
    bool toasts(const Message &message);
    void clear() { m_requested.clear(); }

private:
    void remember(const QString &orderId, qint64 now);
    bool pairedWithRequest(const QString &orderId, qint64 now);

    // Orders whose request (or refused cancel) just showed, with when.
    QHash<QString, qint64> m_requested;
};
