/*
 * Fills Symbol records from two server formats, writes them back as native JSON and does price and
 * volume arithmetic on them. The constructor reads a native entry and then completes the currency
 * pair, while fromMT fills a default Symbol from an MT entry and a separate quote map and takes
 * the currencies as sent. fromMT also derives qtyPerVolume, which toMtVolume divides by when a
 * quantity is turned back into volumes. After construction, updateBid and updateAsk move the
 * prices that toJson writes.
 */
#include "zendra_mds/business/symbol.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/wire_number.h"

#include "core/utils/number_format.h"

#include <cmath>

Symbol::Symbol(int index, const JsonObject &entry)
    : index(index)
{
    if (!entry.isEmpty()) {
        sym = entry.text("sym");
        baseCCY = entry.text("baseCCY");
        termCCY = entry.text("termCCY");
        marginedCCY = entry.text("marginedCCY");
        if (const auto code = entry.optInteger("secType")) {
            secType = securityTypeFrom(*code);
        }
        bodBid = entry.number("bodBid", bodBid);
        bid = bodBid;
        // A positive end-of-day price wins over the start-of-day one: bodBid 1.10 with eodBid 1.12
        // gives bid 1.12 while the bodBid field stays 1.10, and an eodBid of 0 leaves bid at 1.10.
        if (const double eodBid = entry.number("eodBid"); eodBid > 0) {
            bid = eodBid;
        }
        const double eodAsk = entry.number("eodAsk");
        if (eodAsk > 0) {
            ask = eodAsk;
        } else if (const auto bodAsk = entry.optNumber("bodAsk")) {
            ask = *bodAsk;
        }
        // The contract size travels as text. Text that does not parse, or parses to infinity or
        // NaN, leaves the default of 1.
        if (const auto contract = entry.optText("contractSz")) {
            const std::optional<double> size = NumberFormat::parseDouble(*contract);
            if (size && std::isfinite(*size)) {
                contractSz = *size;
            }
        }
        lotSize = entry.number("lotSize", lotSize);
        minimumLot = entry.number("minimumLot", minimumLot);
        minQty = entry.number("minQty", minQty);
        maxQty = entry.number("maxQty", maxQty);
        qtyDec = int(entry.truncated("qtyDec", qtyDec));
        dec = int(entry.truncated("dec", dec));
        pip = int(entry.truncated("pip", pip));
    }
    // Must follow the reads above, because secType and sym decide how the currencies are
    // completed.
    completeCurrencies();
}

void Symbol::completeCurrencies()
{
    // Values the server sent are kept; only empty ones are filled. "EUR/USD" gives EUR and USD,
    // while a name without a slash becomes the base as a whole and leaves the term empty.
    if (secType == SecurityType::FOR || secType == SecurityType::Metals) {
        const QStringList parts = sym.split(QLatin1Char('/'));
        if (baseCCY.isEmpty()) {
            baseCCY = parts.first();
        }
        if (termCCY.isEmpty() && parts.size() >= 2) {
            termCCY = parts.at(1);
        }
        return;
    }
    // A CFD listed with its currency as base: the name becomes the base and
    // the listed currency the term.
    if (!baseCCY.isEmpty() && termCCY.isEmpty()) {
        // The term must be copied before the base is overwritten: US30 listed with base USD ends
        // as base US30, term USD.
        termCCY = baseCCY;
        baseCCY = sym;
    }
}

Symbol Symbol::fromMT(int index, const JsonObject &entry, const JsonObject &quotes, int serverVersion)
{
    Symbol symbol;
    symbol.index = index;
    if (entry.isEmpty()) {
        return symbol;
    }
    symbol.sym = entry.text("sym");
    symbol.baseCCY = entry.text("base_currency");
    symbol.termCCY = entry.text("currency");
    symbol.marginedCCY = entry.text("margin_currency");

    const std::string symUtf8 = symbol.sym.toStdString();
    const JsonObject quote = quotes.object(symUtf8);
    symbol.bid = quote.number("bid");
    symbol.ask = quote.number("ask");

    symbol.dec = int(entry.integer("digits", 5));
    symbol.qtyDec = 0;
    // Volume units in one lot. lot_min and lot_max arrive in these units, so a lot_min of 1 on
    // version 4 is a minimumLot of 0.01.
    const double scale = serverVersion == 4 ? 100.0 : 10000.0;
    const double lotMin = entry.number("lot_min");
    symbol.minimumLot = lotMin / scale;
    symbol.profitMode = int(entry.integer("profit_mode"));

    const double contract = entry.number("contract_size");
    symbol.contractSz = contract;
    symbol.lotSize = contract;
    // With a contract size of 100000, one volume unit is 1000 on version 4 and 10 otherwise. A
    // zero contract size falls back to 1 so that toMtVolume does not divide by zero.
    symbol.qtyPerVolume = contract == 0 ? 1.0 : contract / scale;

    if (entry.integer("type") == 0) {
        symbol.secType = SecurityType::FOR;
    }
    // Uses the raw volume count, not minimumLot: 1 volume x 1000 is a quantity of 1000, the same
    // as 0.01 lot x 100000.
    symbol.minQty = lotMin * symbol.qtyPerVolume;
    symbol.maxQty = entry.number("lot_max") * symbol.qtyPerVolume;

    symbol.path = entry.text("path");
    if (!symbol.path.isEmpty()) {
        const QStringList parts = symbol.path.split(QLatin1Char('\\'));
        // Takes the folder directly above the last part: "A\B\EURUSD" gives "B". A path of one
        // part is its own group, and an empty path keeps "na".
        symbol.pathGroup = parts.size() == 1 ? parts.first() : parts.at(parts.size() - 2);
    }
    symbol.pip = symbol.dec;
    symbol.marginInitial = entry.number("margin_initial");
    symbol.marginMaintenance = entry.number("margin_maintenance");

    if (const auto days = entry.value("session_trade"); days && days->isArray()) {
        for (const JsonValue day : days->toArray()) {
            QList<MTSessionTrade> sessions;
            for (const JsonValue session : day.toArray("session_trade")) {
                sessions.append(MTSessionTrade::from(session));
            }
            // Appended for each day, even one without sessions, so a day's position in the outer
            // list matches its position in the message.
            symbol.sessions.append(sessions);
        }
    }
    return symbol;
}

QString Symbol::fullName() const
{
    return makeFullName(enumName(secType), subType, sym);
}

// Static so that SymbolDict can build a lookup key without a Symbol; stored and searched names
// must come from this same layout to match.
QString Symbol::makeFullName(const QString &secTypeName, const QString &subType, const QString &sym)
{
    if (subType.isEmpty()) {
        return secTypeName + QLatin1Char('.') + sym;
    }
    return secTypeName + QLatin1Char('.') + subType + QLatin1Char('.') + sym;
}

QByteArray Symbol::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key("sym").string(sym);
    w.key("baseCCY").string(baseCCY);
    w.key("termCCY").string(termCCY);
    w.key("marginedCCY").string(marginedCCY);
    w.key("secType").integer(int(secType));
    // No eodBid or eodAsk is written, since a positive one would override these prices when the
    // constructor reads the entry.
    w.key("bodBid").number(bid);
    w.key("bodAsk").number(ask);
    w.key("contractSz").string(WireNumber::doubleText(contractSz));
    w.key("lotSize").number(lotSize);
    w.key("minimumLot").number(minimumLot);
    w.key("minQty").number(minQty);
    w.key("maxQty").number(maxQty);
    w.key("qtyDec").integer(qtyDec);
    w.key("dec").integer(dec);
    w.key("pip").integer(pip);
    w.endObject();
    return w.finish().text;
}

qint64 Symbol::toMtVolume(double quantity) const
{
    const double volume = quantity / qtyPerVolume;
    // Below this bound a double still holds whole numbers exactly and the cast to qint64 is in
    // range. Infinity and NaN also end here as 0.
    if (!std::isfinite(volume) || std::fabs(volume) > 9.0e15) {
        return 0;
    }
    // Quantities come from lots x contract size; 6999.999999999999 units of
    // 1000 are 7 volumes, not 6.
    const double nearest = std::round(volume);
    // The tolerance grows with the volume, so rounding noise is absorbed for large requests too,
    // while a real fraction such as 2.5 falls through.
    if (std::fabs(volume - nearest) <= 1e-9 * std::max(1.0, std::fabs(volume))) {
        return qint64(nearest);
    }
    // Cuts toward zero, so a request is not enlarged: 2500 units of 1000 are 2 volumes.
    return qint64(std::trunc(volume));
}

void Symbol::updateBid(double price)
{
    // A repeated price returns early, so bidChange keeps the direction of the last real move.
    if (price == 0 || price == bid) {
        return;
    }
    bidChange = bid > price ? SymbolQuoteChangeType::down : SymbolQuoteChangeType::up;
    bid = price;
}

void Symbol::updateAsk(double price)
{
    if (price == 0 || price == ask) {
        return;
    }
    askChange = ask > price ? SymbolQuoteChangeType::down : SymbolQuoteChangeType::up;
    ask = price;
}
