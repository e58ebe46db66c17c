/*
 * Copies the amounts of a native ticket's summary object into a plain struct, from which
 * Ticket::onQuote takes commission and swap.
 */
#include "zendra_mds/business/ticket_summary.h"

#include "zendra_mds/util/json_reader.h"

TicketSummary TicketSummary::from(const JsonObject &object)
{
    TicketSummary summary;
    summary.closedPL = object.number("closedPL");
    summary.commission = object.number("commission");
    summary.openPL = object.number("openPL");
    summary.swap = object.number("swap");
    summary.TP = object.number("TP");
    summary.SL = object.number("SL");
    return summary;
}
