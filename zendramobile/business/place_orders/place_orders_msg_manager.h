#pragma once

#include "bridge/mds/place_orders_msg_manager_interface.h"
#include "business/common/order_request_slot.h"
#include "business/common/trade_message/trade_toast_policy.h"
#include "zendra_mds/business/execution_all_data.h"
#include "zendra_mds/business/order.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppConfigs;
class AppUtils;
class BusinessManager;
class EventBus;
class Session;
class SettingsDataManager;
class TradeManager;
class TradeMessageModel;
class TradeMessageSink;
class TradeNoticePresenter;

// The event of an order-result message.
enum class ExecEventMsgType {
    na,
    enter,
    partFilled,
    filled,
    haveCanceled,
    haveReplaced,
    cancel,
    replace,
    rejected,
    rejectEnter,
    rejectCancel,
    rejectReplace,
    distributed,
    allocated,
};

// Turns what the trading server reports about the current account's orders
// (execution bundles, refused cancels and cancel-replaces, MT refusals) into
// one-line trade messages, composed in English: each one goes on the
// trade-message stack, into the trade-message store and, when sound is on,
// plays the placed or the failed sound. The same entry points end the
// pending order request as soon as the server answers for the current
// account, and announce changes of a ticket ("TicketModifyAction") on the
// trading server's events bus it is made with.
//
//     Order#C1 Enter Buy 100 EURUSD at 1.08500 Limit GTC
//     Ticket#555 Modify SL/TP Sell 100,000 EURUSD SL: 1.10000 TP: 1.30000 -> SL: 1.05000 TP: 1.35000
//
// A message is dropped whole (other account, ignored method, empty word of a
// ticket message, duplicate within 6 s) or shown, stored and sounded
// together. Of its own it keeps only which messages just showed a toast (its
// TradeToastPolicy); the orders it reads from the pools of the
// account-management facade as they stand when a message arrives. The
// pending request it ends is the one of the order-request slot it is made with.
class PlaceOrdersMsgManager final : public PlaceOrdersMsgManagerInterface
{
public:
    // The business manager (the session's, may be null) holds the client
    // whose order and position pools the messages read; `events` (the
    // session's serverEvents) hears the ticket changes; `trades` (the
    // session's) remembers the messages that just came; `app` (the
    // session's) tells the server's time zone; `configs` the server version
    // and `settings` the lots, sound and message switches (both the
    // session's); `session` the signed-in account and its execution mode.
    // All outlive this. `sink` is the books' trade-message store the messages
    // are filed in (none: they are only shown and sounded).
    PlaceOrdersMsgManager(OrderRequestSlot &requests, BusinessManager *business, EventBus &events,
                          TradeManager &trades, const AppUtils &app, const AppConfigs &configs,
                          const SettingsDataManager &settings, Session &session,
                          std::shared_ptr<TradeMessageSink> sink = nullptr);

    static constexpr const char *kPlacedSound = "assets/sounds/order_placed_successfully.wav";
    static constexpr const char *kFailedSound = "assets/sounds/order_placed_failed.wav";

    void onExecutionDataHandle(const ExecutionAllData &data) override;
    void onExecutionOrdRejectData(const KorrinErrInfo &errInfo, const std::optional<KorrinOrdRejInfo> &reject,
                                  const std::optional<ReqConfirmInfo> &confirmation) override;

    // Composes the message of one event and delivers it (see the class comment).
    // `impliedByReplace`: the cancel that a replace of a working order implies
    // (kept, but shown by the replace's own toast).
    void toastOrderMsg(ExecEventMsgType event, Order order, const ExecutionAllData &bundle,
                       const QString &ticketId, const std::optional<QString> &errMsg = std::nullopt,
                       bool impliedByReplace = false);
    // Puts the text on the trade-message stack of `notices` (none: nowhere)
    // while the application is in the foreground (of the client `business`
    // holds; no client counts as foreground) and the trader has not turned
    // the messages off (`settings`).
    static void toastTopMsg(TradeNoticePresenter *notices, const BusinessManager *business,
                            const SettingsDataManager &settings, const QString &text);
    // Delivers one composed message of `login` when it is the current
    // account and the same text (with the same `extra`) did not just come:
    // toast, store, sound (the failed one with `failed`). `trades` keeps the
    // texts that just came; `settings` has the sound and message switches.
    // Without `toast` the message is kept and sounded but not shown
    // (TradeToastPolicy: it repeats another one's toast).
    void deliverMessage(const BusinessManager *business, TradeManager &trades,
                        const SettingsDataManager &settings, const QString &text,
                        const std::shared_ptr<TradeMessageModel> &message, const QString &login,
                        const std::optional<QVariantMap> &extra, bool failed, bool toast = true);
    // The server answered for the current account: the pending request ends.
    void stopOrderRequest();
    // The order a report is about: `order` with its zero prices and
    // quantities taken from the report, or one built from the report alone.
    static Order setNewOrder(const std::optional<Order> &order, const ExecutionReport &report);
    // A threshold order keeps the bounds the request carried.
    static void setReplaceSaveOrder(Order &order, const std::optional<Order> &orderInfo);
    // The first non-empty text.
    static QString fetchTicketId(const QStringList &ids);

private:
    // What the trader is shown: the notices of the order-request slot, while
    // it is there.
    TradeNoticePresenter *notices() const;

    QPointer<OrderRequestSlot> m_requests;
    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    TradeManager &m_trades;
    const AppUtils &m_app;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::shared_ptr<TradeMessageSink> m_sink;
    TradeToastPolicy m_toastPolicy;
};
