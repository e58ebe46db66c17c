#pragma once

#include "business/books/ticket_page_model.h"

#include <QList>
#include <QWidget>

#include <memory>

class AppConfigs;
class BookActionHooks;
class OrderRequestSlot;
class Session;
class SettingsDataManager;

// The selection of a tickets table (the tickets book, or the tickets under a
// position row) and the two actions on it: merge and close the selected
// tickets. It works on the table's own ticket and flag lists.
class TicketActionDataManager
{
public:
    TicketActionDataManager();

    // Works on the table's lists from now on (the same lists, not copies).
    void bind(std::shared_ptr<TicketSelection> selection) { m_selection = std::move(selection); }
    const std::shared_ptr<TicketSelection> &selection() const { return m_selection; }
    // Empties the tickets and the flags.
    void clear();

    // The selected tickets in index order; flags without a ticket are skipped.
    QList<Ticket> selectedTickets() const;
    // At least two tickets selected, all of one symbol.
    bool isShowMerge() const;
    // The merge question of `hooks` on `context` (under the confirm switch of
    // `settings`), then one merge request for the selected tickets.
    void mergeAction(OrderRequestSlot &requests, const AppConfigs &configs,
                     const SettingsDataManager &settings, const Session &session,
                     const std::shared_ptr<BookActionHooks> &hooks, QWidget *context) const;
    // The close question, then one full close request per selected ticket.
    void closePatchAction(OrderRequestSlot &requests, const AppConfigs &configs,
                          const SettingsDataManager &settings, const Session &session,
                          const std::shared_ptr<BookActionHooks> &hooks, QWidget *context) const;

private:
    std::shared_ptr<TicketSelection> m_selection;
};
