#pragma once

#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/util/json_reader.h"

#include <QList>

#include <optional>

class SymbolDict;

// The MT deals that one callback carries.
struct MtTradeHistory
{
    QList<Ticket> deals;
};

// The records of an MT "TradeRecord" message (or of one record in an MT
// "ExecRp"), by kind: "Ord" orders, "Pos" tickets, "Deal" deals.
struct MtTradeRecord
{
    QList<Order> orders;
    QList<Ticket> tickets;
    QList<Ticket> deals;

    // Adds one record by its "recordflag". Deals of cmd 0 or 1 with an
    // "entry" above 3, and deals without "cmd", are skipped.
    void parseSingleRecord(const JsonObject &record, Method method, int mtVer, const SymbolDict &dict,
                           const std::optional<JsonObject> &posCommissions = std::nullopt);

    // "TradeRecordAry" with "Method" (POST read as NEW) and the
    // "PositionsCommission" map.
    static MtTradeRecord fromTradeRecordMsg(const JsonObject &envelope, const SymbolDict &dict, int mtVer);

    // MT servers confirm a new record with POST; the records are new ones.
    static Method recordMethod(Method method) { return method == Method::POST ? Method::NEW : method; }
};
