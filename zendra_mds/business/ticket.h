#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket_summary.h"
#include "zendra_mds/util/json_reader.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class SymbolDict;

// One open (or closed) trade of an account on a server that keeps positions
// by ticket. The live fields are recomputed by onQuote.
struct Ticket
{
    Method method = Method::NA;
    QString sym;
    SymbolPtr symbol;
    // The pending closing order, set by the facade when it stores the ticket.
    std::shared_ptr<Order> closeOrder;
    OrderSide side = OrderSide::na;
    QString acct;
    QString user;
    QString dealCcy;
    QString tktId;
    QString closeOrdId;
    QString subId;
    QString opTm;
    TicketStatus status = TicketStatus::na;
    double opPx = 0;
    double opQty = 0;
    double opCnvRt = 0;
    double clsPx = 0;
    double clsPL = 0;
    double clsQty = 0;
    QString clsTm;
    double opCmsn = 0;
    double sl = 0;
    double tp = 0;
    double price = 0;     // live
    double pl = 0;        // live: floating profit or loss in account currency
    double totalPL = 0;   // live
    double openValue = 0; // live
    double value = 0;     // live
    std::optional<TicketSummary> ticketSummary;
    int mtVer = 0; // 0: a ticket of the maker's own server
    MtTradeRecordType recordType = MtTradeRecordType::na;
    MtDealAction dealAction = MtDealAction::na;
    QString comment;
    double storage = 0; // MT swap
    double position = 0;
    double posCommission = 0;

    // Native ticket object; "sym" is required.
    static Ticket from(const JsonObject &object, const SymbolDict &dict);
    // The tickets of "NetTicketAry" when the message has that key (even when
    // "TicketAry" is there too), otherwise of "TicketAry".
    static QList<Ticket> fromList(const JsonObject &envelope, const SymbolDict &dict);
    // The member the ticket lists are read from.
    static const char *listKey(const JsonObject &envelope);
    // MT position or deal record. "volume" is in lots here, so the quantity is
    // volume x the symbol's contract size. posCommissions maps a position
    // number to its commission.
    static Ticket fromMT(const JsonObject &record, Method method, int mtVer, const SymbolDict &dict,
                         MtTradeRecordType recordType,
                         const std::optional<JsonObject> &posCommissions = std::nullopt);

    // A copy that shares no object with this one except the Symbol.
    Ticket getClone() const;

    // Revalues at a quote; rate converts the symbol's currency into the
    // account currency (a divisor). A rate of 0 gives no profit.
    void onQuote(double bid, double ask, double rate);
};
