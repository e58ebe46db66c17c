/*
 * Reads a request confirmation from JSON and writes it back under the same keys in the same order.
 * Both directions leave the nested trade to Trade, whose readReal also reads the four real numbers
 * here.
 */
#include "zendra_mds/business/req_confirm_info.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"

ReqConfirmInfo ReqConfirmInfo::fromJson(const JsonObject &object)
{
    ReqConfirmInfo info;
    info.trade = Trade::fromJson(object.requiredObject("trade"));
    info.balance = Trade::readReal(object, "balance");
    info.manager = object.optInteger("manager");
    info.id = object.optInteger("id");
    info.time = object.optInteger("time");
    info.credit = Trade::readReal(object, "credit");
    info.login = object.optInteger("login");
    info.prices0 = Trade::readReal(object, "prices0");
    info.group = object.optText("group");
    info.prices1 = Trade::readReal(object, "prices1");
    return info;
}

QByteArray ReqConfirmInfo::toJson() const
{
    JsonWriter w;
    w.beginObject();
    // The key must come right before writeTo, which supplies its value. A field added to fromJson
    // needs its line here too.
    w.key("trade");
    trade.writeTo(w);
    w.key("balance").optional(balance);
    w.key("manager").optional(manager);
    w.key("id").optional(id);
    w.key("time").optional(time);
    w.key("credit").optional(credit);
    w.key("login").optional(login);
    w.key("prices0").optional(prices0);
    w.key("group").optional(group);
    w.key("prices1").optional(prices1);
    w.endObject();
    return w.finish().text;
}
