#pragma once

#include "zendra_mds/business/symbol.h"

#include <QList>

class JsonObject;
class SymbolDict;

// One account event of an event-query reply ("QueryEvents"). Only the symbol
// is kept; reading checks the rest of the event's shape.
struct Event
{
    SymbolPtr symbol;

    static Event from(const JsonObject &object, const SymbolDict &dict);
    // The events of "EventList" (none: an empty list).
    static QList<Event> fromList(const JsonObject &envelope, const SymbolDict &dict);
};
