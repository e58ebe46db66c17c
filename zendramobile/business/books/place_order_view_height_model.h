#pragma once

#include "business/place_orders/place_order_view_height_model.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/ticket.h"

// The height of the ticket panel: the close tab, or the modify tab with a
// line for each of stop-loss and take-profit that is set.
struct TicketPanelHeightModel
{
    static constexpr double kCloseTabHeight = 317;
    static constexpr double kModifyTabHeight = 442;
    static constexpr double kPriceLineHeight = 20;

    bool stopLossSet = false;
    bool takeProfitSet = false;

    // Starts from the ticket's current stop-loss and take-profit (its summary's
    // when it has one).
    static TicketPanelHeightModel fromTicket(const Ticket &ticket);
    // Tab 0 modify, tab 1 close.
    double height(int tab) const;
};
