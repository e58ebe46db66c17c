#pragma once

#include <QList>

class JsonObject;
class SymbolDict;

// One entry of "NetTicketAry". Nothing of it is kept; reading it checks the
// entry's shape so a malformed bundle fails as a whole.
struct NetTicket
{
    static NetTicket from(const JsonObject &object, const SymbolDict &dict);
    // Chooses its list exactly as Ticket::fromList does.
    static QList<NetTicket> fromList(const JsonObject &envelope, const SymbolDict &dict);
};
