#include "zendra_mds/business/market_data.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/util.h"

#include "common/utils/app_clock.h"

namespace {

MDEntry levelOf(double price)
{
    MDEntry entry;
    entry.p = price;
    return entry;
}

SymbolPtr symbolOf(const JsonObject &inner, const SymbolDict &dict)
{
    // The name is required; an unknown one is no error (the quote is ignored).
    return dict.findSymByName(inner.requiredText("s"));
}

} // namespace

MarketData::MarketData()
    : st(Util::yearZero(true))
    , rt(AppClock::current().currentDateTimeUtc())
{}

MarketData MarketData::fromL1(const JsonObject &message, const SymbolDict &dict, int serverVersion,
                              int srvTzMinutes)
{
    MarketData data;
    data.type = MarketDataType::L1;
    const auto inner = message.optObject("Q");
    if (!inner) {
        return data;
    }
    data.symbol = symbolOf(*inner, dict);
    if (!data.symbol) {
        return data;
    }
    if (const auto bid = inner->optNumber("b")) {
        data.bids.append(levelOf(*bid));
    }
    if (const auto ask = inner->optNumber("a")) {
        data.asks.append(levelOf(*ask));
    }
    if (serverVersion > 0) {
        data._oChlMT(*inner);
        data.st = Util::fromEpochSeconds(inner->requiredNumber("t"), qint64(srvTzMinutes) * 60000);
    } else {
        data._oChl(*inner);
        data.st = Util::parseTime(inner->text("t"), true);
    }
    return data;
}

MarketData MarketData::fromL2(const JsonObject &message, const SymbolDict &dict, int serverVersion)
{
    MarketData data;
    data.type = MarketDataType::L2;
    const auto inner = message.optObject("MD");
    if (!inner) {
        return data;
    }
    data.symbol = symbolOf(*inner, dict);
    if (!data.symbol) {
        return data;
    }
    if (serverVersion > 0) {
        data._oChlMT(*inner);
    } else {
        data._oChl(*inner);
    }
    _toEntry(inner->array("b"), data.bids);
    _toEntry(inner->array("a"), data.asks);
    data.st = Util::parseTime(inner->text("t"), true);
    return data;
}

void MarketData::_toEntry(const JsonArray &list, QList<MDEntry> &target)
{
    target.append(list.mapObjects("depth level", [](const JsonObject &level) {
        MDEntry entry;
        entry.p = level.number("p");
        entry.s = level.number("s");
        entry.m = level.text("m");
        return entry;
    }));
}

void MarketData::_oChl(const JsonObject &object)
{
    h = object.optNumber("high");
    l = object.optNumber("low");
    o = object.optNumber("open");
    c = object.optNumber("close");
}

void MarketData::_oChlMT(const JsonObject &object)
{
    const auto day = object.optObject("day");
    if (!day) {
        return;
    }
    h = day->optNumber("h");
    l = day->optNumber("l");
    o = day->optNumber("o");
    c = day->optNumber("c");
}

void MarketData::updateOcHl(const MarketData &other)
{
    h = other.h;
    l = other.l;
    o = other.o;
    c = other.c;
}

void MarketData::applyPriceDirection() const
{
    if (!symbol) {
        return;
    }
    if (!bids.isEmpty()) {
        symbol->updateBid(bids.first().p);
    }
    if (!asks.isEmpty()) {
        symbol->updateAsk(asks.first().p);
    }
}

QByteArray MarketData::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key("type").string(enumName(type));
    w.key("sym").optional(symbol ? std::optional<QString>(symbol->sym) : std::nullopt);
    w.key("bid").optional(bids.isEmpty() ? std::nullopt : std::optional<double>(bids.first().p));
    w.key("ask").optional(asks.isEmpty() ? std::nullopt : std::optional<double>(asks.first().p));
    w.key("h").optional(h);
    w.key("l").optional(l);
    w.key("o").optional(o);
    w.key("c").optional(c);
    w.key("st").string(st.toString(Qt::ISODateWithMs));
    w.key("rt").string(rt.toString(Qt::ISODateWithMs));
    w.endObject();
    return w.finish().text;
}
