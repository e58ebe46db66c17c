#pragma once

#include <QString>

// The action word of a ticket in the trade messages ("Open", "Close", ...).
// The order is fixed: the texts are looked up by position.
enum class TicketActionType { na, open, close, modify, liquidation, aggregation };

// The word of the value: empty for na; "Modify" is never produced by the messages.
QString ticketActionText(TicketActionType type);
