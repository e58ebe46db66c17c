#pragma once

class JsonObject;

// Per-ticket amounts of the native server ("TicketSummary").
struct TicketSummary
{
    double closedPL = 0;
    double commission = 0;
    double openPL = 0;
    double swap = 0;
    double TP = 0;
    double SL = 0;

    static TicketSummary from(const JsonObject &object);
    TicketSummary getClone() const { return *this; }
};
