#pragma once

#include "business/books/order_common_data_manager.h"
#include "business/books/position_page_model.h"

#include <QPointer>

#include <memory>

class Session;
class TicketPageModel;

// The positions book: on every net-position list reads the current
// account's positions from the position pool and rebuilds the table; in
// ticket mode renews the ticket sub-rows from the tickets model on every
// ticket list. Registers its model under "_positionPageDataManager".
class PositionPageDataManager : public OrderCommonDataManager
{
    Q_OBJECT
public:
    PositionPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests, QuoteHub &quotes,
                            EventBus &events, const AppConfigs &configs, const SettingsDataManager &settings,
                            Session &session, std::shared_ptr<BookActionHooks> hooks,
                            QObject *parent = nullptr);
    ~PositionPageDataManager() override;

    const std::shared_ptr<PositionPageModel> &positionModel() const { return m_model; }
    TicketPageModel *ticketModel() const { return m_ticketModel.get(); }

    // Once: keeps the tickets model (ticket mode; none in position mode) and
    // subscribes the position and ticket lists.
    void init(std::shared_ptr<TicketPageModel> ticketModel);
    void onNetPositions();
    void onTickets();
    void setPositionValues(bool quoteUpdate = false, bool ticketUpdate = false);
    bool isPositionCloseButtonDisabled() const;
    // A header click: the sort cycle, then the rows built anew in that order.
    void sortBy(int column);
    void upgradeDataAndUpdateWidget() override;

    void clear() override;

protected:
    void timerAction() override;
    void requery() override;

private:
    // The list handling: the account's positions, the open ones first.
    void rebuildFromPool();

    std::shared_ptr<PositionPageModel> m_model;
    std::shared_ptr<TicketPageModel> m_ticketModel;
    bool m_initialised = false;
};
