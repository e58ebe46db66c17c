/*
 * Reads an echoed MT trade request into optional fields and writes it out again as JSON, keeping
 * an absent value distinct from zero. The real-valued fields go through readReal, which also
 * accepts numbers sent as text. toJson wraps writeTo, which can equally place the object inside a
 * larger document through the caller's writer.
 */
#include "zendra_mds/business/trade.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"

#include "core/utils/number_format.h"

#include <cmath>

std::optional<double> Trade::readReal(const JsonObject &object, std::string_view key)
{
    const auto member = object.value(key);
    if (!member) {
        return std::nullopt;
    }
    if (member->isNumber()) {
        return member->toNumber(key);
    }
    const std::optional<double> parsed = NumberFormat::parseDouble(member->textForm());
    // Text such as "1.25" gives 1.25; text that parses to infinity or NaN counts as no value, just
    // like text that is no number.
    if (!parsed || !std::isfinite(*parsed)) {
        return std::nullopt;
    }
    return parsed;
}

Trade Trade::fromJson(const JsonObject &object)
{
    Trade trade;
    trade.symbol = object.optText("symbol");
    trade.orderby = object.optInteger("orderby");
    trade.type = object.optInteger("type");
    trade.volume = object.optInteger("volume");
    trade.crc = object.optInteger("crc");
    trade.price = readReal(object, "price");
    trade.sl = readReal(object, "sl");
    trade.comment = object.optText("comment");
    trade.expiration = object.optInteger("expiration");
    trade.cmd = object.optInteger("cmd");
    trade.tp = readReal(object, "tp");
    trade.ieDeviation = object.optInteger("ie_deviation");
    trade.order = object.optInteger("order");
    // Derived from expiration, so it must follow that read. A "tif" member in the input is not
    // consulted, since writeTo puts the expiration value under that key.
    trade.tif = !trade.expiration || *trade.expiration == 0 ? TimeInForce::GTC : TimeInForce::na;
    return trade;
}

void Trade::writeTo(JsonWriter &w) const
{
    w.beginObject();
    w.key("symbol").optional(symbol);
    w.key("orderby").optional(orderby);
    w.key("type").optional(type);
    w.key("volume").optional(volume);
    w.key("crc").optional(crc);
    w.key("price").optional(price);
    w.key("sl").optional(sl);
    w.key("comment").optional(comment);
    w.key("expiration").optional(expiration);
    w.key("cmd").optional(cmd);
    w.key("tp").optional(tp);
    w.key("ie_deviation").optional(ieDeviation);
    w.key("order").optional(order);
    w.key("tif").optional(expiration);
    w.endObject();
}

QByteArray Trade::toJson() const
{
    JsonWriter w;
    writeTo(w);
    return w.finish().text;
}
