/*
 * Feeds the working-orders table from two event sources: order lists from the business bus and
 * line actions from the chart bus. A list is filtered, sorted by time, handed to the model for its
 * column sort, turned into rows and then passed on to the chart. Between lists, quote passes
 * rewrite the live cells of the existing rows. Chart actions look their order up in the model by
 * id and go out through a short-lived OrderOperateManager. Listeners are registered during
 * construction and removed in clear and again in the destructor.
 */
#include "business/books/order_page_data_manager.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/book_action_hooks.h"
#include "business/books/book_cell_texts.h"
#include "business/common/order_common_function.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/chart_panel_books.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "core/storage/session.h"
#include "core/utils/event_bus.h"

#include <QSet>

OrderPageDataManager::OrderPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests,
                                           QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                                           const SettingsDataManager &settings, Session &session,
                                           std::shared_ptr<BookActionHooks> hooks, EventBus &chartLines,
                                           QObject *parent)
    : OrderCommonDataManager(global, requests, quotes, events, configs, settings, session, std::move(hooks),
                             BookPanelTitleType::order, parent)
    , m_chartLines(chartLines)
    , m_model(std::make_shared<OrderPageModel>(settings, BookCells::ticketExecutionMode(session)))
{
    // Comes last because the handlers and the timeout set up here use m_model, which must exist by
    // then.
    subscribe();
}

OrderPageDataManager::~OrderPageDataManager()
{
    // The keys must be the same as in subscribe, including the "/orders" suffix, or the handlers
    // would stay registered after the object is gone.
    events().off(listenerKey() + QStringLiteral("/orders"));
    m_chartLines.off(listenerKey());
}

void OrderPageDataManager::subscribe()
{
    initMethod();
    m_chartLines.on<ChartPanelOrder>(listenerKey(), this,
                                     [this](const ChartPanelOrder &line) { onChartPanelOrder(line); });
    events().on<QList<Order>>(listenerKey() + QStringLiteral("/orders"), this,
                              [this](const QList<Order> &orders) { onOrders(orders); });
    // The timeout holds the model weakly, so a pending call neither keeps it alive nor touches it
    // once it has gone.
    const std::weak_ptr<OrderPageModel> model = m_model;
    completeTimeout([model] {
        if (const auto held = model.lock()) {
            held->notify();
        }
    });
}

void OrderPageDataManager::onOrders(const QList<Order> &orders)
{
    onListReceived();
    QList<Order> listed;
    const bool positionMode = BookCells::positionExecutionMode(session());
    for (const Order &order : orders) {
        // Position mode lists everything; otherwise an order stays only if its ticket type is
        // toOpen or na.
        if (positionMode || order.tktType == TicketType::toOpen || order.tktType == TicketType::na) {
            listed.append(order);
        }
    }
    // Newest first is the base order that the model's column sort then starts from. Being stable,
    // the sort leaves orders with equal times as they arrived.
    std::stable_sort(listed.begin(), listed.end(), [](const Order &a, const Order &b) {
        return a.txTime.toMSecsSinceEpoch() > b.txTime.toMSecsSinceEpoch();
    });
    m_model->ordersChanged(listed);
    QSet<QString> symbols;
    // Read back from the model, so the watched symbols match what is listed. An order without a
    // symbol record adds an empty string to the set.
    for (const Order &order : m_model->orders()) {
        symbols.insert(order.symbol ? order.symbol->sym : QString());
    }
    setWatchedSymbols(symbols);
    // A full rebuild is needed here: a quote pass compares only the row count, so a new list of
    // the same length would keep the old order's texts.
    updateOrderValues();
    m_model->notify();
    updateChartPanel();
}

void OrderPageDataManager::updateOrderValues(bool quoteUpdate, bool updateShowValue)
{
    BookRefreshOptions options;
    options.quoteUpdate = quoteUpdate;
    options.updateShowValue = updateShowValue;
    options.area = visibleArea();
    options.languageChanged = languageChanged();
    options.lotsChanged = lotsChanged();
    options.showCount = showCount();
    m_model->updateOrderValues(options);
    // The flags survive a plain rebuild and are cleared only after a quote pass, which has by then
    // applied them to the rows.
    if (quoteUpdate) {
        clearChangeFlags();
    }
}

void OrderPageDataManager::sortBy(int column)
{
    m_model->selectTitleSortMethod(column);
    // Sorting reorders the orders but not the built rows. Rows and orders are paired by index, so
    // the rows must be rebuilt before the next quote pass writes into them.
    updateOrderValues();
    m_model->notify();
}

void OrderPageDataManager::timerAction()
{
    // A tick on a hidden page does no work and leaves the change flags set, so a language or lot
    // change is still applied by a later quote pass.
    if (!isCurrentPage()) {
        return;
    }
    updateOrderValues(true);
    m_model->notify();
}

void OrderPageDataManager::upgradeDataAndUpdateWidget()
{
    updateOrderValues(true);
    m_model->notify();
}

void OrderPageDataManager::requery()
{
    if (configs().serverVersion > 0) {
        return;
    }
    const std::shared_ptr<BusinessClientPort> port = BusinessClientPort::over(requests().business());
    if (port && port->hasClient()) {
        port->queryOpenOrders(session().userInfo().account);
    }
}

void OrderPageDataManager::updateChartPanel()
{
    if (!accountSettings().showTradeLevelsOrDefault()) {
        return;
    }
    const std::shared_ptr<MainDataManager> main = global().mainDataManager();
    if (main && main->dataModel()) {
        main->dataModel()->onOrdersDataChanged(m_model->orders());
    }
}

void OrderPageDataManager::orderReqConfirmAction(const ReqConfirmInfo &confirmation)
{
    OrderCommonFunction::mtMsgOrderCancel(requests().notices().get(), accountSettings(), session(),
                                          requests().business(), confirmation);
    // The cancel message is offered each confirmation; the modify message needs type 203 and an
    // order number. A missing type becomes -1 and so never matches.
    if (confirmation.trade.type.value_or(-1) != 203 || !confirmation.trade.order) {
        return;
    }
    if (const std::optional<Order> order = m_model->getOrder(QString::number(*confirmation.trade.order))) {
        OrderCommonFunction::mtMsgOrderModify(requests().notices().get(), accountSettings(), session(),
                                              confirmation, *order,
                                              BookCells::symbolName(order->symbol, order->sym));
    }
}

void OrderPageDataManager::onChartPanelOrder(const ChartPanelOrder &line)
{
    switch (line.action) {
    case ChartPanelBooksAction::modifyOrder:
        // A refused or unsendable change must redraw the levels, since the chart line has already
        // been dragged away from the order's price.
        if (!BookActionHooks::tradeAllowed(actionHooks().get()) || !chartPanelModifyAction(line)) {
            redrawTradeLevels();
        }
        break;
    case ChartPanelBooksAction::cancelOrder:
        if (!BookActionHooks::buttonPressTaken(actionHooks().get()) ||
            !BookActionHooks::tradeAllowed(actionHooks().get())) {
            return;
        }
        chartPanelRemoveAction(line);
        break;
    default:
        break;
    }
}

bool OrderPageDataManager::chartPanelModifyAction(const ChartPanelOrder &line)
{
    if (line.action != ChartPanelBooksAction::modifyOrder) {
        return true;
    }
    // An order that has gone, or a line without a price: nothing to send, and
    // the dragged line goes back.
    std::optional<Order> order = m_model->getOrder(line.id);
    if (!order || !(line.price > 0)) {
        return false;
    }
    ChartPanelOrder rounded = line;
    rounded.setPriceWithPx(order->symbol ? std::optional<int>(order->symbol->dec) : std::nullopt, line.price);
    // Checked a second time because fitting the price to the symbol's decimals may turn a tiny
    // positive price into zero.
    if (!(rounded.price > 0)) {
        return false;
    }
    Order moved = order->getClone();
    // A stop order's trigger is stopPx; with serverVersion above 0 its px has to follow. Other
    // types move px alone, so a threshold order keeps its px2.
    if (moved.ordType == OrderType::stop) {
        moved.stopPx = rounded.price;
        if (configs().serverVersion > 0) {
            moved.px = rounded.price;
        }
    } else {
        moved.px = rounded.price;
    }
    OrderOperateManager manager(requests(), configs(), accountSettings(), session(), actionHooks());
    manager.order = moved;
    manager.modifyOrder();
    // True means the change was handed to the manager, not that the server accepted it.
    return true;
}

void OrderPageDataManager::chartPanelRemoveAction(const ChartPanelOrder &line)
{
    if (line.action != ChartPanelBooksAction::cancelOrder) {
        return;
    }
    OrderOperateManager manager(requests(), configs(), accountSettings(), session(), actionHooks());
    manager.order = m_model->getOrder(line.id);
    if (!manager.order) {
        // Gone meanwhile: no question about an order that cannot be cancelled.
        redrawTradeLevels();
        return;
    }
    manager.closeOrder();
}

void OrderPageDataManager::clear()
{
    OrderCommonDataManager::clear();
    // Listeners go before the model is emptied, so that no later list is put into a model that has
    // lost its columns.
    m_chartLines.off(listenerKey());
    events().off(listenerKey() + QStringLiteral("/orders"));
    m_model->clear();
}
