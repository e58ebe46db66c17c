#pragma once

#include "business/books/order_common_data_manager.h"
#include "business/books/ticket_action_data_manager.h"
#include "business/books/ticket_page_model.h"

#include <memory>

class EventBus;
class Session;
class BusinessManager;
struct ChartPanelTicket;

// The tickets book (ticket execution mode): takes every ticket list of the
// current account, keeps the table model and its selection current, and
// carries the chart's ticket-line actions and the selection's merge and
// batch close out. Registers its model under "_ticketPageDataManager".
class TicketPageDataManager : public OrderCommonDataManager
{
    Q_OBJECT
public:
    static constexpr int kNotifyDelayMs = 100;

    TicketPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests, QuoteHub &quotes,
                          EventBus &events, const AppConfigs &configs, const SettingsDataManager &settings,
                          Session &session, std::shared_ptr<BookActionHooks> hooks, EventBus &chartLines,
                          QObject *parent = nullptr);
    ~TicketPageDataManager() override;

    const std::shared_ptr<TicketPageModel> &viewModel() const { return m_model; }
    TicketActionDataManager &actionManager() { return m_actionManager; }

    void subscribe();
    void onTickets(const QList<Ticket> &tickets);
    void updateTicketValues(bool quoteUpdate = false, bool updateShowValue = true, bool withWindow = false);
    void upgradeDataAndUpdateWidget() override;
    void updateChartPanel();

    // The selection flag of row index - 1.
    bool isSelect(int index) const;
    // Merge is offered on the own server for two or more tickets of one symbol.
    bool isShowMerge() const;
    void mergeAction(QWidget *context) const
    {
        m_actionManager.mergeAction(requests(), configs(), accountSettings(), session(), actionHooks(),
                                    context);
    }
    void closePatchAction(QWidget *context) const
    {
        m_actionManager.closePatchAction(requests(), configs(), accountSettings(), session(), actionHooks(),
                                         context);
    }

    bool chartPanelModifyAction(const ChartPanelTicket &line);
    void chartPanelRemoveAction(const ChartPanelTicket &line);
    void onChartPanelTicket(const ChartPanelTicket &line);

    void clear() override;

protected:
    void timerAction() override;
    void requery() override;
    void orderReqConfirmAction(const ReqConfirmInfo &confirmation) override;

private:
    // The session's chart-panel bus, where the chart's ticket-line actions come from.
    EventBus &m_chartLines;
    std::shared_ptr<TicketPageModel> m_model;
    TicketActionDataManager m_actionManager;
};

// The held ticket of the current account for each ticket of a list, so the
// books read live prices and P&L; a copy where the pool of the client
// `business` holds has none.
QList<TicketPtr> heldTickets(const BusinessManager *business, const QList<Ticket> &tickets);
