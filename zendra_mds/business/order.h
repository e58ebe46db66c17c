#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/util/json_writer.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class JsonObject;
class SymbolDict;

// The amounts and prices of a new order exactly as the order entry checked
// them. A request writes each one given in place of the double member of
// the same name, so the wire carries the decimal's own digits.
struct ExactOrderNumbers
{
    std::optional<Decimal> qty;
    std::optional<Decimal> px;
    std::optional<Decimal> px2;
    std::optional<Decimal> stopPx;
    std::optional<Decimal> sl;
    std::optional<Decimal> tp;
    std::optional<Decimal> slpg;
};

// One working order as the server reports it, and at the same time the body
// of every place and cancel-replace request. The wire form takes the symbol
// name and class from the shared Symbol, not from `sym`.
struct Order
{
    Method method = Method::NA;
    QString acct;
    QString clOrdId;
    QString sym;
    SymbolPtr symbol;
    QString ordUser;
    QString origOrdUser;
    QString zdxClOrdId;
    QString zdxTickExecSeqNo;
    QString origClOrdId;
    QString tktId;
    QString refTktId;
    QString tag;
    QString orgTag;
    QString zdxClOrdIdFillNo;
    QString execDst;
    QString execBrk;
    QString dealCcy;
    QString settDate;
    QString fillSeqNo;
    QString instType;
    QDateTime txTime; // the current local time at construction
    bool prnAgc = false;
    OrderTagType tagType = OrderTagType::na;
    OrderSide side = OrderSide::na;
    OrderType ordType = OrderType::na;
    OrderMsgType msgType = OrderMsgType::TypeNew;
    OrderStatus ordStatus = OrderStatus::NA;
    TimeInForce tif = TimeInForce::na;
    TicketType tktType = TicketType::na;
    ExecType execType = ExecType::New;
    ExecInst execInst = ExecInst::AllOrNone;
    HandInst handInst = HandInst::autoPrivate;
    double px = 0;
    double px2 = 0; // threshold: the other bound; MT records: the conversion rate
    double refPx = 0;
    double avgPx = 0;
    double slpg = 0;
    double ordQty = 0; // units, not lots
    double minQty = 0;
    double qtyRsrv = 0;
    double maxShow = 0;
    double lvQty = 0;
    double cumQty = 0;
    double filledQty = 0;
    double sl = 0;
    double tp = 0;
    double stopPx = 0;
    double lastPx = 0;
    double lastQty = 0;

    Order();

    // Native order object (open-order replies, "OrdInfo"). Prices and
    // quantities are texts; "zdxClOrdId" is required unless the method is DEL,
    // which carries only method, acct and clOrdId.
    static Order from(const JsonObject &object, const SymbolDict &dict);
    // The orders of "OpenOrdAry" (none: an empty list).
    static QList<Order> fromList(const JsonObject &reply, const SymbolDict &dict);
    // MT trade record ("recordflag" "Ord"): "volume" is in MT volume units,
    // so the quantity is volume x the symbol's qtyPerVolume.
    static Order fromMT(const JsonObject &record, Method method, const SymbolDict &dict);

    // The request wire form: every member a JSON string, in the order the
    // server expects; the members `exact` gives are written from it. Refused
    // only for a price or quantity that is not finite.
    JsonText toString(const ExactOrderNumbers &exact = {}) const;

    // An independent copy sharing the Symbol.
    Order getClone() const { return *this; }
};
