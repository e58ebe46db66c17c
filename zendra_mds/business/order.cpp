/*
 * Converts working orders between JSON and Order. Two readers fill the same struct, one from the
 * native form and one from MT records, which carry fewer members and get fixed or derived values
 * for the rest. The writer produces the native request form. Both readers resolve the symbol
 * through the dictionary, and the writer depends on that link for the symbol's name and class.
 */
#include "zendra_mds/business/order.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/wire_decimal.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_number.h"

#include "core/utils/app_clock.h"

namespace {

// Doubles of the native order are texts on the wire.
void putNumber(JsonWriter &w, const char *key, double value)
{
    // The message names the member, so a NaN limit price is reported as order member "px" and not
    // just as a bad order.
    if (!WireNumber::isWritable(value)) {
        w.fail(QStringLiteral("order member \"%1\" is not a finite number").arg(QLatin1StringView(key)));
    }
    w.key(key).string(WireNumber::doubleText(value));
}

// The decimal when given, else the double.
void putNumber(JsonWriter &w, const char *key, double value, const std::optional<Decimal> &exact)
{
    // With a decimal present the double is neither written nor checked, so its value cannot cause
    // a refusal.
    if (exact) {
        w.key(key).string(wireDecimalText(*exact));
        return;
    }
    putNumber(w, key, value);
}

QString textFormOr(const JsonObject &object, std::string_view key, const char *fallback)
{
    // The fallback covers an absent key only; a key that is present goes through textForm whatever
    // it holds.
    return object.has(key) ? object.textForm(key) : QString::fromLatin1(fallback);
}

} // namespace

Order::Order()
    : txTime(AppClock::current().currentDateTime())
{}

Order Order::from(const JsonObject &m, const SymbolDict &dict)
{
    Order order;
    order.method = methodFrom(m.text("method"));
    order.acct = m.text("acct");
    order.clOrdId = m.text("clOrdId");
    // Leaving here skips the required zdxClOrdId below, which a deletion need not carry. The
    // symbol stays unset and txTime keeps the construction time, so use neither from a deletion.
    if (order.method == Method::DEL) {
        return order;
    }
    order.sym = m.text("sym");
    order.symbol = dict.findBySecTypeAndName(m.text("secType"), order.sym);

    order.ordUser = m.text("ordUser");
    order.origOrdUser = m.text("origOrdUser");
    order.zdxClOrdId = m.requiredText("zdxClOrdId");
    order.zdxTickExecSeqNo = m.text("zdxTickExecSeqNo");
    order.origClOrdId = m.text("origClOrdId");
    order.tktId = m.text("tktId");
    order.refTktId = m.text("refTktId");
    order.tag = m.text("tag");
    order.orgTag = m.text("orgTag");
    order.zdxClOrdIdFillNo = m.text("zdxClOrdIdFillNo");
    order.execDst = m.text("execDst");
    order.execBrk = m.text("execBrk");
    order.dealCcy = m.text("dealCcy");
    order.settDate = m.text("settDate");
    order.fillSeqNo = m.text("fillSeqNo");
    order.instType = m.text("instType");

    order.txTime = Util::parseTime(m.text("txTime"), false);
    order.prnAgc = Util::evalBool(m.text("prnAgc"));
    // Derived from the tag read above, so it has to stay after that assignment.
    order.tagType = orderTagTypeFrom(order.tag);

    order.side = orderSideFrom(m.text("side"));
    order.ordType = orderTypeFrom(m.text("ordType"));
    order.ordStatus = orderStatusFrom(m.text("ordStatus"));
    order.tif = timeInForceFrom(m.textForm("tif"));
    order.tktType = ticketTypeFrom(m.text("tktType"));
    order.execType = execTypeFrom(m.text("execType"));
    order.execInst = execInstFrom(m.text("execInst"));
    order.handInst = handInstFrom(m.text("handInst"));

    const auto real = [&m](std::string_view key) {
        return Util::strToDouble(m.text(key));
    };
    order.px = real("px");
    order.px2 = real("px2");
    order.refPx = real("refPx");
    order.avgPx = real("avgPx");
    order.slpg = real("slpg");
    order.ordQty = real("ordQty");
    order.minQty = real("minQty");
    order.qtyRsrv = real("qtyRsrv");
    order.maxShow = real("maxShow");
    order.lvQty = real("lvQty");
    order.cumQty = real("cumQty");
    order.filledQty = real("filledQty");
    order.sl = real("sl");
    order.tp = real("tp");
    order.stopPx = real("stopPx");
    order.lastPx = real("lastPx");
    order.lastQty = real("lastQty");
    return order;
}

QList<Order> Order::fromList(const JsonObject &reply, const SymbolDict &dict)
{
    return reply.array("OpenOrdAry").mapObjects("OpenOrdAry", [&dict](const JsonObject &item) {
        return from(item, dict);
    });
}

Order Order::fromMT(const JsonObject &m, Method method, const SymbolDict &dict)
{
    Order order;
    order.method = method;
    order.acct = textFormOr(m, "login", "0");
    // The one MT order number serves as clOrdId, tktId and zdxClOrdId. Without it all three become
    // "0", so such records share an id instead of being refused.
    order.clOrdId = textFormOr(m, "order", "0");
    order.tktId = order.clOrdId;
    order.zdxClOrdId = order.clOrdId;
    order.sym = m.text("symbol");
    order.symbol = dict.findSymByName(order.sym);
    order.ordUser = order.acct;
    order.origOrdUser = order.acct;

    order.txTime = Util::fromEpochSeconds(m.requiredNumber("open_time"));

    // One number carries both side and type: even is buy, odd is sell, and the pairs 0/1, 2/3 and
    // 4/5 are market, limit and stop. For example, 3 gives a sell limit. A missing cmd (-1) or one
    // above 5 leaves both as na.
    const qint64 cmd = m.integer("cmd", -1);
    if (cmd == 0 || cmd == 2 || cmd == 4) {
        order.side = OrderSide::buy;
    } else if (cmd == 1 || cmd == 3 || cmd == 5) {
        order.side = OrderSide::sell;
    }
    if (cmd == 0 || cmd == 1) {
        order.ordType = OrderType::market;
    } else if (cmd == 2 || cmd == 3) {
        order.ordType = OrderType::limit;
    } else if (cmd == 4 || cmd == 5) {
        order.ordType = OrderType::stop;
    }

    order.ordStatus = OrderStatus::New;
    // Only an expiration of 0 maps to GTC. Another value gives na, and the expiry time itself is
    // not kept.
    order.tif = m.number("expiration") == 0 ? TimeInForce::GTC : TimeInForce::na;
    order.tktType = TicketType::na;
    order.execType = ExecType::New;

    const double closePrice = m.number("close_price");
    // A close price other than 0 wins over the open price: 0 and 1.25 give 1.25, while 1.30 and
    // 1.25 give 1.30. avgPx and a stop order's stopPx copy the outcome, so they must be set after
    // it.
    order.px = closePrice != 0 ? closePrice : m.number("open_price");
    const double rate = m.number("conv_rates1");
    // A rate of 0 is replaced by 1, the neutral factor.
    order.px2 = rate != 0 ? rate : 1;
    order.avgPx = order.px;
    // A volume of 10 with qtyPerVolume 1000 gives 10000 units. When the dictionary has no such
    // symbol the factor is 1, and the quantity stays at the raw 10.
    order.ordQty = m.number("volume") * (order.symbol ? order.symbol->qtyPerVolume : 1.0);
    order.sl = m.number("sl");
    order.tp = m.number("tp");
    if (order.ordType == OrderType::stop) {
        order.stopPx = order.px;
    }
    return order;
}

// The member names differ from those the native reader expects, such as qty for ordQty and tktNo
// for tktId, and zdxClOrdId is not written. The output therefore cannot be read back with from.
JsonText Order::toString(const ExactOrderNumbers &exact) const
{
    JsonWriter w;
    w.beginObject();
    w.key("user").string(ordUser);
    w.key("acct").string(acct);
    w.key("orgUser").string(origOrdUser);
    w.key("orgClOrdId").string(origClOrdId);
    w.key("clOrdId").string(clOrdId);
    // An order without a symbol is still written, with an empty name and the text "null" as its
    // class; the order's own sym is not used instead.
    w.key("sym").string(symbol ? symbol->sym : QString());
    w.key("secType").string(symbol ? securityClassText(symbol->secType) : QStringLiteral("null"));
    w.key("side").string(wireCode(side));
    putNumber(w, "cumQty", cumQty);
    w.key("orgOrdTag").string(orgTag);
    putNumber(w, "qty", ordQty, exact.qty);
    putNumber(w, "px", px, exact.px);
    w.key("type").string(wireCode(ordType));
    w.key("tif").string(wireCode(tif));
    putNumber(w, "sl", sl, exact.sl);
    putNumber(w, "tp", tp, exact.tp);
    w.key("execDst").string(execDst);
    putNumber(w, "minQty", minQty);
    putNumber(w, "stopPx", stopPx, exact.stopPx);
    putNumber(w, "qtyRsrv", qtyRsrv);
    putNumber(w, "maxShow", maxShow);
    w.key("execBrk").string(execBrk);
    w.key("execInst").string(wireCode(execInst));
    putNumber(w, "px2", px2, exact.px2);
    w.key("txTime").string(Util::formatTime(txTime, true));
    // The same code goes out under two spellings, handInst and handlInst; keep both in step.
    w.key("handInst").string(wireCode(handInst));
    w.key("handlInst").string(wireCode(handInst));
    w.key("prnAgc").string(prnAgc ? "true" : "false");
    putNumber(w, "slpg", slpg, exact.slpg);
    w.key("tktType").string(wireCode(tktType));
    w.key("tktNo").string(tktId);
    w.key("refTktNo").string(refTktId);
    w.endObject();
    return w.finish();
}
