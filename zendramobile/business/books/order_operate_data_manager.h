#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/place_orders_view_model.h"
#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// The observer of a books' modify form: the order-panel observer of the
// item's symbol with the form's behaviour.
class OrdersOperateModel : public PlaceOrdersObserver
{
    Q_OBJECT
public:
    using PlaceOrdersObserver::PlaceOrdersObserver;
};

// The view model of the modify forms of a working order (one per tab: market,
// limit, stop, and threshold in position mode or for a threshold order). Its
// field tables start from the order; the form's price buttons send through
// modifyAction.
class OrderOperateDataManager : public PlaceOrdersViewModel
{
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("Order Operate");
    static inline const QString kMarketName = QStringLiteral("Order Operate market");

    // `configs`, `settings` and `session` (the session's) outlive the view model.
    // A form places no new order: it has no order-entry presenter.
    OrderOperateDataManager(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                            const SettingsDataManager &settings, Session &session, QWidget *context,
                            const Order &order, const QString &name, const QString &symbolName,
                            OrderType orderType, QObject *parent = nullptr);

    const Order &order() const { return m_order; }
    const QList<OrderType> &orderTypes() const { return m_orderTypes; }
    OrdersOperateModel *operateModel() const { return static_cast<OrdersOperateModel *>(dataManager()); }
    // The fields of the form's table (behaviour orderModify, the form's type).
    PlaceOrdersItems currentItems() const;

    // Checks the form's fields and sends the modification; the callback runs
    // once the answer was dealt with.
    bool modifyAction(std::function<void()> callback = {}) const;

    // The form goes: the type list emptied, the table emptied, the observer
    // stops listening and leaves the registry.
    void clear() override;

    // The symbol a form of the order works on: its record's name, else its text.
    static QString symbolNameOf(const Order &order);
    // The price tiles of a modify form: the sell tile off for a buy order,
    // the buy tile off for a sell order.
    static PlaceOrderButtonDisableType buttonState(const Order &order);

protected:
    std::shared_ptr<PlaceOrdersObserver> addObserverInstance(const QString &symbol,
                                                             std::optional<BehaviorType> behavior,
                                                             std::optional<OrderType> orderType) override;

private:
    void fillItems();

    QPointer<QWidget> m_context;
    Order m_order;
    OrderType m_orderType;
    QList<OrderType> m_orderTypes;
};

// The view model of a ticket's modify form (behaviour ticketModify): its
// fields start from the ticket; the form sends through ticketModifyAction.
class TicketOperateDataManager : public PlaceOrdersViewModel
{
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("Ticket Modify");

    // `configs`, `settings` and `session` (the session's) outlive the view model.
    // A form places no new order: it has no order-entry presenter.
    TicketOperateDataManager(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                             const SettingsDataManager &settings, Session &session, QWidget *context,
                             const Ticket &ticket, const QString &name, const QString &symbolName,
                             BehaviorType behavior = BehaviorType::ticketModify, QObject *parent = nullptr);

    const Ticket &ticket() const { return m_ticket; }
    OrdersOperateModel *operateModel() const { return static_cast<OrdersOperateModel *>(dataManager()); }
    PlaceOrdersItems currentItems() const;

    bool ticketModifyAction(std::function<void()> callback = {}) const;
    void clear() override;

    static QString symbolNameOf(const Ticket &ticket);

protected:
    std::shared_ptr<PlaceOrdersObserver> addObserverInstance(const QString &symbol,
                                                             std::optional<BehaviorType> behavior,
                                                             std::optional<OrderType> orderType) override;

private:
    void fillItems();

    QPointer<QWidget> m_context;
    Ticket m_ticket;
};

// Map kind -> item of the items whose kind is wanted; a later item of a kind
// replaces an earlier one, kinds the list lacks are absent.
QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> getItemModelMap(const PlaceOrdersItems &items,
                                                               const QList<PlaceOrdersItemType> &wanted);

// The wanted field kinds of the modify forms.
QList<PlaceOrdersItemType> orderModifyFormKinds(OrderType formType);
QList<PlaceOrdersItemType> ticketModifyFormKinds();

// The start of the ticket and position close forms: the price tiles (the buy
// tile off for a buy ticket or long position, the sell tile off otherwise)
// and the proposed amount, the open quantity in lots of the symbol's lot size.
struct CloseFormStart
{
    PlaceOrderButtonDisableType buttons = PlaceOrderButtonDisableType::all;
    Decimal quantity;

    static CloseFormStart forTicket(const Ticket &ticket);
    static CloseFormStart forPosition(const Position &position);
};
