/*
 * Reads through net ticket entries and returns empty objects, so the calls matter for the reading
 * itself and not for their results.
 */
#include "zendra_mds/business/net_ticket.h"

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/util/json_reader.h"

NetTicket NetTicket::from(const JsonObject &m, const SymbolDict &dict)
{
    methodFrom(m.text("method"));
    dict.findSymByName(m.requiredText("sym"));
    m.text("side");
    m.text("acct");
    m.text("dealCcy");
    m.optInteger("status");
    for (const char *key : {"opPx", "opQty", "opCnvRt", "clsPx", "clsQty", "clsCnvRt", "commission"}) {
        m.number(key);
    }
    return NetTicket();
}

QList<NetTicket> NetTicket::fromList(const JsonObject &envelope, const SymbolDict &dict)
{
    // The key comes from Ticket's own choice, so both readers take the same list from one envelope
    // and cannot drift apart.
    const char *key = Ticket::listKey(envelope);
    return envelope.array(key).mapObjects(key, [&dict](const JsonObject &item) { return from(item, dict); });
}
