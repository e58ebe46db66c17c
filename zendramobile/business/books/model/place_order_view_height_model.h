#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/ticket.h"

// The height of one order-panel tab (the books' order panel and the main
// window's order entry), from its order type and what is unfolded or entered.
struct PlaceOrderViewHeightModel
{
    OrderType orderType = OrderType::market;
    // The lots or quantity entered is valid (its line shows on the own server).
    bool lotsValid = false;
    // A stop-loss / take-profit other than 0 is entered (its estimate line shows).
    bool stopLossEntered = false;
    bool takeProfitEntered = false;
    bool slTpOpen = false;
    // Time in force and partial fills (own server only).
    bool optionsOpen = false;

    // Logical pixels; nativeServer: server version 0.
    double height(bool nativeServer) const;
    double height() const;
};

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
