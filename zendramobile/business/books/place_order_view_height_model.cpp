/*
 * Turns a ticket's stop-loss and take-profit into two flags and a panel height; with both set the
 * modify tab takes 442 + 20 + 20 = 482.
 */
#include "business/books/place_order_view_height_model.h"

#include "business/books/book_cell_texts.h"

TicketPanelHeightModel TicketPanelHeightModel::fromTicket(const Ticket &ticket)
{
    // A price of 0 or below counts as not set.
    const double sl = ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
    const double tp = ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
    return TicketPanelHeightModel{sl > 0, tp > 0};
}

double TicketPanelHeightModel::height(int tab) const
{
    if (tab == 1) {
        return kCloseTabHeight;
    }
    return kModifyTabHeight + (stopLossSet ? kPriceLineHeight : 0) + (takeProfitSet ? kPriceLineHeight : 0);
}
