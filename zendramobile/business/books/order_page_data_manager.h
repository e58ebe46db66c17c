#pragma once

#include "business/books/order_common_data_manager.h"
#include "business/books/order_page_model.h"

#include <memory>

struct ChartPanelOrder;

// The working-orders book: takes every order list of the current account,
// keeps the table model current and carries the chart's order-line actions
// out. Registers its model under "_orderPageDataManager".
class EventBus;
class Session;
class OrderPageDataManager : public OrderCommonDataManager
{
    Q_OBJECT
public:
    OrderPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests, QuoteHub &quotes,
                         EventBus &events, const AppConfigs &configs, const SettingsDataManager &settings,
                         Session &session, std::shared_ptr<BookActionHooks> hooks, EventBus &chartLines,
                         QObject *parent = nullptr);
    ~OrderPageDataManager() override;

    const std::shared_ptr<OrderPageModel> &viewModel() const { return m_model; }

    void subscribe();
    // A list of the account's open orders: newest first, closing orders of
    // tickets left out outside position mode, sorted, rows rebuilt.
    void onOrders(const QList<Order> &orders);
    // Rebuilds the rows, or rewrites the live cells with quoteUpdate.
    void updateOrderValues(bool quoteUpdate = false, bool updateShowValue = true);
    void upgradeDataAndUpdateWidget() override;
    void updateChartPanel();
    // A header click: the sort cycle, then the rows built anew in that order.
    void sortBy(int column);

    // The chart's line actions. Modify answers false when the lines must be
    // drawn again at their old places.
    bool chartPanelModifyAction(const ChartPanelOrder &line);
    void chartPanelRemoveAction(const ChartPanelOrder &line);
    void onChartPanelOrder(const ChartPanelOrder &line);

    void clear() override;

protected:
    void timerAction() override;
    void requery() override;
    void orderReqConfirmAction(const ReqConfirmInfo &confirmation) override;

private:
    // The session's chart-panel bus, where the chart's order-line actions come from.
    EventBus &m_chartLines;
    std::shared_ptr<OrderPageModel> m_model;
};
