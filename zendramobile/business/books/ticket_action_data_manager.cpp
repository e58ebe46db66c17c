/*
 * Answers which tickets are chosen and starts a merge or close of them after a confirmation.
 * Tickets and selection flags are two lists matched by index in one shared state. Both actions
 * copy the chosen tickets before asking, so a later change of the selection does not alter what is
 * confirmed.
 */
#include "business/books/ticket_action_data_manager.h"

#include "business/books/book_action_hooks.h"
#include "business/books/book_cell_texts.h"
#include "business/place_orders/order_operate_manager.h"
#include "core/languages/message_utils.h"

TicketActionDataManager::TicketActionDataManager()
    : m_selection(std::make_shared<TicketSelection>())
{}

void TicketActionDataManager::clear()
{
    // Empties the shared state instead of replacing it, so other holders of the pointer see the
    // cleared lists too.
    m_selection->tickets.clear();
    m_selection->selections.clear();
}

QList<Ticket> TicketActionDataManager::selectedTickets() const
{
    QList<Ticket> selected;
    const TicketSelection &state = *m_selection;
    for (int i = 0; i < state.selections.size(); ++i) {
        // The lists may differ in length and hold null tickets; such entries are skipped.
        if (state.selections.at(i) && i < state.tickets.size() && state.tickets.at(i)) {
            selected.append(*state.tickets.at(i));
        }
    }
    return selected;
}

bool TicketActionDataManager::isShowMerge() const
{
    const QList<Ticket> selected = selectedTickets();
    if (selected.size() < 2) {
        return false;
    }
    // Compares symbol names, not symbol pointers; the size test above guarantees a first ticket.
    const QString symbol = BookCells::symbolName(selected.first().symbol, selected.first().sym);
    for (const Ticket &ticket : selected) {
        if (BookCells::symbolName(ticket.symbol, ticket.sym) != symbol) {
            return false;
        }
    }
    return true;
}

// Does not test isShowMerge itself, so the caller has to.
void TicketActionDataManager::mergeAction(OrderRequestSlot &requests, const AppConfigs &configs,
                                          const SettingsDataManager &settings, const Session &session,
                                          const std::shared_ptr<BookActionHooks> &hooks,
                                          QWidget *context) const
{
    OrderOperateManager manager(requests, configs, settings, session, hooks);
    manager.tickets = selectedTickets();
    BookActionHooks::confirm(hooks.get(), settings, context,
                             Message::text(QStringLiteral("merge_tickets_tip")),
                             [manager] { manager.mergeTickets(); });
}

void TicketActionDataManager::closePatchAction(OrderRequestSlot &requests, const AppConfigs &configs,
                                               const SettingsDataManager &settings, const Session &session,
                                               const std::shared_ptr<BookActionHooks> &hooks,
                                               QWidget *context) const
{
    OrderOperateManager manager(requests, configs, settings, session, hooks);
    // Unlike a merge, the tickets may belong to different symbols.
    manager.tickets = selectedTickets();
    BookActionHooks::confirm(hooks.get(), settings, context,
                             Message::text(QStringLiteral("close_tickets_tip")),
                             [manager] { manager.closeTickets(); });
}
