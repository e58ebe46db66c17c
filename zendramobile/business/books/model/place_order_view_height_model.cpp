/*
 * Adds up fixed heights for the order and ticket panels: a base for each foldable part, a line for
 * an entered value, and a block for the order type.
 */
#include "business/books/model/place_order_view_height_model.h"

#include "business/books/model/book_cell_texts.h"

double PlaceOrderViewHeightModel::height(bool nativeServer) const
{
    double total = slTpOpen ? 147 : 35;
    if (nativeServer) {
        total += optionsOpen ? 185 : 35;
        if (lotsValid) {
            total += 20;
        }
    }
    if (slTpOpen) {
        total += (stopLossEntered ? 20 : 0) + (takeProfitEntered ? 20 : 0);
    }
    switch (orderType) {
    case OrderType::market:
        total += nativeServer ? 254 : 204;
        break;
    case OrderType::threshold:
        total += 375;
        break;
    default:
        total += 320;
        break;
    }
    // A market order on the own server with both parts folded and valid lots gives 35 + 35 + 20 +
    // 254 = 344.
    return total;
}

double PlaceOrderViewHeightModel::height() const
{
    return height(BookCells::nativeServer());
}

TicketPanelHeightModel TicketPanelHeightModel::fromTicket(const Ticket &ticket)
{
    const double sl = ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
    const double tp = ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
    return TicketPanelHeightModel{sl > 0, tp > 0};
}

double TicketPanelHeightModel::height(int tab) const
{
    if (tab == 1) {
        return kCloseTabHeight;
    }
    // Any tab number other than 1 ends here; with both prices set the height is 442 + 20 + 20 =
    // 482.
    return kModifyTabHeight + (stopLossSet ? kPriceLineHeight : 0) + (takeProfitSet ? kPriceLineHeight : 0);
}
