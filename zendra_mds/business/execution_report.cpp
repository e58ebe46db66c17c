/*
 * Builds an ExecutionReport from one message envelope. Most fields come from the "ExecRp" object,
 * the orig fields from the "OrigOrderRef" inside it, and a few from the envelope itself.
 * ExecutionReport::from then adds the optional parts, namely the error, the replacement order, the
 * dividend and the money movement, and a dividend may still change the symbol chosen earlier.
 */
#include "zendra_mds/business/execution_report.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"

#include "core/utils/app_clock.h"

std::optional<ExecReportOrder> ExecReportOrder::from(const std::optional<JsonObject> &object)
{
    // An absent object gives nullopt, so a report without a replacement differs from one whose
    // replacement holds zeros.
    if (!object) {
        return std::nullopt;
    }
    ExecReportOrder order;
    order.side = orderSideFrom(object->textForm("side"));
    object->text("sym");
    order.px = object->number("px");
    order.px2 = object->number("px2");
    order.sl = object->number("sl");
    order.tp = object->number("tp");
    order.ordType = orderTypeFrom(object->text("ordType"));
    order.ordQty = object->number("ordQty");
    order.tif = timeInForceFrom(object->textForm("tif"));
    return order;
}

ExecutionReport::ExecutionReport()
    : txTime(AppClock::current().currentDateTimeUtc())
{}

ExecutionReport ExecutionReport::from(const JsonObject &envelope, const SymbolDict &dict)
{
    const JsonObject p = envelope.object("ExecRp");
    // p is the report and q the order it refers to; q supplies the orig fields and the fallback
    // symbol name.
    const JsonObject q = p.object("OrigOrderRef");
    ExecutionReport report;

    methodFrom(p.text("method"));
    report.sym = p.text("sym");
    // The symbol name falls back to the original order's before the dictionary lookup, which needs
    // the final name together with the security type.
    if (report.sym.isEmpty()) {
        report.sym = q.text("sym");
    }
    report.symbol = dict.findBySecTypeAndName(p.text("secType"), report.sym);

    report.acct = p.text("acct");
    report.ordUser = p.text("ordUser");
    report.origOrdUser = p.text("origOrdUser");
    report.ordId = p.text("ordId");
    report.clOrdId = p.text("clOrdId");
    report.origClOrdId = p.text("origClOrdId");
    report.tktId = p.text("tktId");
    report.refTktId = p.text("refTktId");
    report.orderTag = p.text("orderTag");
    report.tagType = orderTagTypeFrom(report.orderTag);
    report.fillSeqNo = p.text("fillSeqNo");
    report.mmid = p.text("mmid");
    report.settDate = p.text("settDate");
    report.dealCcy = p.text("dealCcy");
    report.execDst = p.text("execDst");
    report.actionType = actionTypeFrom(envelope.optInteger("ActionType"));
    report.execTypeText = p.text("execType");
    report.execType = execTypeFrom(report.execTypeText);
    report.ordStatus = orderStatusFrom(p.textForm("ordStatus"));
    report.side = orderSideFrom(p.textForm("side"));
    report.ordType = orderTypeFrom(p.text("ordType"));
    // Some servers write the date part as yyyy/MM/dd.
    report.txTime = Util::parseTime(p.text("txTime").remove(QLatin1Char('/')), false);
    report.tif = timeInForceFrom(p.textForm("tif"));

    report.px = p.number("px");
    report.px2 = p.number("px2");
    report.stopPx = p.number("stopPx");
    report.avgPx = p.number("avgPx");
    report.ordQty = p.number("ordQty");
    report.lvQty = p.number("lvQty");
    report.cumQty = p.number("cumQty");
    report.lastPx = p.number("lastPx");
    report.lastQty = p.number("lastQty");
    report.sl = p.number("sl");
    report.tp = p.number("tp");
    // Read only for the check; neither value is stored.
    p.number("commission");
    p.number("convRate");

    report.origSl = q.number("sl");
    report.origTp = q.number("tp");
    report.origPx = q.number("px");
    report.origPx2 = q.number("px2");
    report.origOrdQty = q.number("ordQty");
    report.origOrdType = orderTypeFrom(q.textForm("ordType"));
    report.origSide = orderSideFrom(q.textForm("side"));
    report.origTif = timeInForceFrom(q.textForm("tif"));
    q.text("execDst");
    report.refMsgType = q.text("refMsgType");
    // Asked for again as an optional, because q alone does not show whether the member was there.
    if (const auto origin = p.optObject("OrigOrderRef")) {
        report.origOrderRef = origin->toVariantMap();
    }

    report.errInfo = KorrinErrInfo::fromKorrin6(p.optObject("ErrInfo"));
    report.replaceOrderRef = ExecReportOrder::from(p.optObject("ReplaceOrderRef"));

    report.dividend = DividendModel::from(envelope.optObject("DIVIDEND"));
    // A dividend's own symbol name replaces the one read above. The dictionary is searched by name
    // alone, and only if the first lookup found nothing, so a symbol already resolved is kept.
    if (report.dividend && !report.dividend->symbol.isEmpty()) {
        report.sym = report.dividend->symbol;
        if (!report.symbol) {
            report.symbol = dict.findSymByName(report.sym);
        }
    }
    // "Deposit" wins when a message has both members; "Withdrawal" is looked at only without it.
    // The message type is then copied in, since it stands on the envelope and not in either
    // object.
    report.depoWthd = DepoWthdModel::from(envelope.has("Deposit") ? envelope.optObject("Deposit")
                                                                  : envelope.optObject("Withdrawal"));
    if (report.depoWthd) {
        report.depoWthd->mt = envelope.text("MT");
    }
    report.comment = envelope.text("Comment");
    report.refEvent = p.text("RefEvent");
    report.settDate = envelope.text("txTime");
    return report;
}
