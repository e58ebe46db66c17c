#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QString>

// The action word of a ticket in the trade messages ("Open", "Close", ...).
// The order is fixed: the texts are looked up by position.
enum class TicketActionType { na, open, close, modify, liquidation, aggregation };

// The word of the value: empty for na; "Modify" is never produced by the messages.
QString ticketActionText(TicketActionType type);

// The action of a message by what it acts on and the order's tag: neutral
// is an aggregation; a vz7 or oco order opens (order) or closes (ticket).
TicketActionType ticketActionOf(ActionType action, OrderTagType tag);

// "GTC", "IOC" or "FOK"; empty for the other values.
QString timeInForceName(TimeInForce tif);
