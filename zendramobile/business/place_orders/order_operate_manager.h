#pragma once

#include "business/common/order_request_slot.h"
#include "business/place_orders/place_orders_item_model.h"
#include "zendra_ams/amsInf/position.h"
#include "zendra_ams/amsInf/position_pool.h"
#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/order_request_result.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class BusinessManager;
class OrderOperatePresenter;
class SettingsDataManager;
class Session;
class ZendraAMS;

// One trader action of the books on one item (a ticket, a working order, a
// position or a list of selected tickets): asks its question under the
// order-confirmation setting, then sends the request through the
// account-management facade inside the order-request cycle, for the current
// (possibly linked) account. A view makes one per action and fills the item
// it acts on; the requests keep copies, so the object may go at once. Every
// request goes through the order-request slot the object is made with; the
// checks read the server version of the configuration and the lots and
// confirm switches of the account's preferences it is made with; the
// account is that of the signed-in state it is made with (all outlive it and
// every request). Its questions and the chart's ticket panel go through the
// presenter it is made with (the books' hooks); without one nothing is asked,
// the request that waited for a yes is not sent, and no panel opens.
//
// Profit filter: none = all, true = profitable only, false = losing only.
class OrderOperateManager
{
public:
    OrderOperateManager(OrderRequestSlot &requests, const AppConfigs &configs,
                        const SettingsDataManager &settings, const Session &session,
                        std::shared_ptr<OrderOperatePresenter> presenter);

    std::optional<Ticket> ticket;
    std::optional<Order> order;
    PositionPtr position;
    QList<Ticket> tickets;

    // ---- close all (the positions page's list) -------------------------------------
    // Position mode: every open position of the account that matches the filter.
    // `presenter` asks the question under the confirm switch of `settings`.
    static void closePositionModeAllPosition(OrderRequestSlot &requests, const SettingsDataManager &settings,
                                             const Session &session, OrderOperatePresenter *presenter,
                                             std::optional<bool> filter);
    // Ticket mode: every open ticket of the account that matches the filter.
    static void closeTicketModeAllPosition(OrderRequestSlot &requests, const SettingsDataManager &settings,
                                           const Session &session, OrderOperatePresenter *presenter,
                                           std::optional<bool> filter);
    static QString positionNoPositionTip(std::optional<bool> filter);
    static QString positionNoTicketTip(std::optional<bool> filter, const std::optional<QString> &sym = {});
    // "Are you sure to close all open ... positions?" / "... tickets?", on one line.
    static QString closeAllQuestion(bool ticketMode, std::optional<bool> filter,
                                    const std::optional<QString> &sym = {});

    // ---- one position, one order -------------------------------------------------
    // The tickets of the held position that match the filter.
    void closePosition(std::optional<bool> filter) const;
    // The cancel question, then the cancel of the held order; nothing
    // without an order.
    void closeOrder() const;
    static QString cancelQuestion(const std::optional<Order> &order);
    void cancelOrderNow() const;

    // ---- selected tickets --------------------------------------------------------------
    // One merge request for the held tickets, ids in list order; the callback
    // runs after the result was dealt with.
    void mergeTickets(std::function<void()> callback = {}) const;
    // One full close per held ticket under one overlay; every failure is
    // reported in one message box (ticket id and text).
    void closeTickets() const;

    // ---- one position (position execution mode) ----------------------------------------
    // The position close form's send: checks the amount (in lots) of the
    // quantity item (none entered: the trader is asked for one; closing the
    // whole position is never refused for its step), asks `question`, then
    // closes that amount of the held position (at market, or as a limit at
    // limitPrice with the slippage). onSuccess runs when the server accepted
    // the close; on a failure the form stays. False when refused or there is
    // nothing to close.
    bool closePositionWithInputs(const QString &question, const PlaceOrdersItems &items,
                                 std::optional<Decimal> slippage, std::optional<Decimal> limitPrice,
                                 std::function<void()> onSuccess = {}) const;

    // ---- one ticket --------------------------------------------------------------------
    // The ticket close form's send: checks the amount (in lots) of the
    // quantity item and reads the slippage item, asks `question`, then closes
    // the amount (at market, or as a limit at limitPrice with a slippage) and
    // runs closePanel at once. False when the amount was refused (the trader
    // was told; the form stays) or there is nothing to close.
    bool closeTicketWithInputs(const QString &question, const PlaceOrdersItems &items,
                               std::optional<Decimal> limitPrice,
                               std::function<void()> closePanel = {}) const;
    void closeTicket(std::optional<Decimal> closeQuantity, std::optional<Decimal> limitPrice,
                     std::optional<Decimal> slippage) const;
    // Opens the ticket panel on its close tab (the chart's close action).
    void closeTicketByPanelEntry() const;

    // ---- chart line drags --------------------------------------------------------------
    // Sends the held order (which carries the dragged price) as a modify;
    // always true.
    bool modifyOrder() const;
    // Checks and sends the ticket's new stop-loss and take-profit (0 = none);
    // false when refused or the symbol has no market-watch model (the chart
    // puts its lines back); true without a ticket.
    bool modifyTicket(double stopLoss, double takeProfit) const;

    // Accounts and the facade used by every request: the account signed in
    // to `session`, the facade of the client `business` holds; none without
    // a manager or a client.
    static QString currentAccount(const Session &session);
    static ZendraAMS *ams(const BusinessManager *business);
    // The positions of the current account only (never another account's).
    static QList<PositionPtr> accountPositions(const BusinessManager *business, const Session &session);
    static QList<PositionPtr> accountPositions(const PositionPool &pool, const QString &account);
    // The position's tickets that the pool still holds: a position keeps a
    // closed ticket until its next rebuild.
    static QList<TicketPtr> openTickets(const BusinessManager *business, const Position &position);
    // Whether a P/L passes the filter (0 is neither profitable nor losing).
    static bool passesFilter(double pl, std::optional<bool> filter);
    // The batch-close report: the one failure text, or one line per failed
    // ticket ("#id: text"). None when nothing failed (or only code 120).
    static std::optional<OrderRequestResult>
    combineFailures(const QList<std::pair<QString, std::optional<OrderRequestResult>>> &results);

private:
    QPointer<OrderRequestSlot> m_requests;
    const AppConfigs *m_configs;
    const SettingsDataManager *m_settings;
    const Session *m_session;
    std::shared_ptr<OrderOperatePresenter> m_presenter;
};
