/*
 * Turns a refused order request into one record, from either the native object or an MT reject,
 * and writes that record back out as JSON. The two ways in fill different fields, so whoever uses
 * the record has to expect empty ones.
 */
#include "zendra_mds/business/korrin_ord_rej_info.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"

KorrinOrdRejInfo::KorrinOrdRejInfo(const JsonObject &object)
{
    cxlRejRespTo = object.optText("cxlRejRespTo");
    clOrdId = object.text("clOrdId");
    origClOrdId = object.optText("origClOrdId");
    txTime = object.text("txTime");
    ordId = object.optText("ordId");
    acct = object.text("acct");
    cxlRejRsn = object.optText("cxlRejRsn");
}

KorrinOrdRejInfo KorrinOrdRejInfo::fromMT(const JsonObject &message, const KorrinErrInfo &errInfo)
{
    KorrinOrdRejInfo reject;
    // An MT record gets no order ids or time: clOrdId and txTime stay empty strings, and toJson
    // writes them as strings, not as null.
    reject.acct = message.object("ReferenceMsg").requiredObject("RequestInfo").textForm("login");
    reject.cxlRejRsn = errInfo.desc;
    return reject;
}

QByteArray KorrinOrdRejInfo::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key("cxlRejRespTo").optional(cxlRejRespTo);
    w.key("ordStatus").optional(ordStatus);
    w.key("clOrdId").string(clOrdId);
    w.key("origClOrdId").optional(origClOrdId);
    w.key("txTime").string(txTime);
    w.key("ordId").optional(ordId);
    w.key("acct").string(acct);
    w.key("cxlRejRsn").optional(cxlRejRsn);
    w.endObject();
    return w.finish().text;
}
