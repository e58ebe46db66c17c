/*
 * Reads account events from an event-query reply. fromList walks the reply's "EventList" and hands
 * each item to from, which looks the symbol up in the dictionary and touches the remaining members
 * so that their shape is checked too.
 */
#include "zendra_mds/business/event.h"

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/ticket_summary.h"
#include "zendra_mds/util/json_reader.h"

Event Event::from(const JsonObject &object, const SymbolDict &dict)
{
    Event event;
    const JsonObject detail = object.object("detail");
    // Results are dropped on purpose from here on, except the symbol: removing a read would stop
    // that member from being checked.
    object.text("type");
    detail.text("cur");
    detail.text("txTime");
    detail.text("val");
    methodFrom(detail.text("method"));
    event.symbol = dict.findSymByName(detail.text("sym"));
    detail.text("acct");
    detail.text("tktId");
    detail.optInteger("status");
    detail.textForm("side");
    detail.text("opTm");
    detail.text("clsTm");
    for (const char *key : {"opPx", "clsPx", "opQty", "clsQty", "opCnvRt"}) {
        detail.number(key);
    }
    const JsonObject summary = detail.object("TicketSummary");
    for (const char *key : {"swap", "commission", "TP", "SL", "openPL", "closedPL", "clsCnvRt"}) {
        summary.number(key);
    }
    // A second object nested under the same name is optional, so it is parsed only when present.
    if (const auto inner = summary.optObject("TicketSummary")) {
        TicketSummary::from(*inner);
    }
    return event;
}

QList<Event> Event::fromList(const JsonObject &envelope, const SymbolDict &dict)
{
    return envelope.array("EventList").mapObjects("EventList", [&dict](const JsonObject &item) {
        return from(item, dict);
    });
}
