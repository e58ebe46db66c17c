/*
 * Sorts MT records into orders, tickets and deals. A message is unpacked once, and its method and
 * commission map then serve each record in the loop; one parser appends to the lists, so repeated
 * calls accumulate.
 */
#include "zendra_mds/business/mt_trade_record.h"

#include "zendra_mds/business/symbol_dict.h"

void MtTradeRecord::parseSingleRecord(const JsonObject &record, Method method, int mtVer,
                                      const SymbolDict &dict, const std::optional<JsonObject> &posCommissions)
{
    const QString kind = record.text("recordflag");
    if (kind == u"Ord") {
        orders.append(Order::fromMT(record, method, dict));
    } else if (kind == u"Pos") {
        tickets.append(Ticket::fromMT(record, method, mtVer, dict, MtTradeRecordType::position));
    } else if (kind == u"Deal") {
        // The -1 defaults act differently: a missing cmd drops the deal, while a missing entry
        // passes the limit of 3. So cmd 1 without entry is kept, and cmd 2 is kept whatever its
        // entry.
        const qint64 cmd = record.integer("cmd", -1);
        const qint64 entry = record.integer("entry", -1);
        if (((cmd == 0 || cmd == 1) && entry <= 3) || cmd > 1) {
            deals.append(
                Ticket::fromMT(record, method, mtVer, dict, MtTradeRecordType::deal, posCommissions));
        }
    }
}

MtTradeRecord MtTradeRecord::fromTradeRecordMsg(const JsonObject &envelope, const SymbolDict &dict, int mtVer)
{
    MtTradeRecord result;
    const JsonArray list = envelope.array("TradeRecordAry");
    const JsonObject posCommissions = envelope.object("PositionsCommission");
    if (list.isEmpty()) {
        return result;
    }
    const Method method = recordMethod(methodFrom(envelope.text("Method")));
    list.forEachObject("TradeRecordAry", [&](const JsonObject &item) {
        result.parseSingleRecord(item, method, mtVer, dict, posCommissions);
    });
    return result;
}
