/*
 * Copies a quote into the chart's live bar and writes the bar out as JSON or as a log line.
 * updateFrom() settles the valid flag anew with each quote, while values a quote does not bring
 * stay from earlier ones.
 */
#include "business/chart/bar.h"

#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/util/json_writer.h"

void Bar::updateFrom(const MarketData &quote)
{
    symbolName = quote.symbol ? quote.symbol->sym : QString();
    valid = !quote.bids.isEmpty() && !quote.asks.isEmpty() && quote.symbol;
    // An incomplete quote changes only the name and the flag; prices, range and time keep their
    // last values.
    if (!valid) {
        return;
    }
    ask = quote.asks.first().p;
    bid = quote.bids.first().p;
    if (*ask != 0 && *bid != 0) {
        if (quote.h) {
            high = *quote.h;
        }
        if (quote.l) {
            low = *quote.l;
        }
        timeMs = quote.stMs;
        return;
    }
    // Here ask and bid already hold the rejected prices, one of them 0, while high, low and time
    // are still the earlier ones.
    valid = false;
    Log::d(QStringLiteral("============WARNING! Bid or ask in MarketData is error! ") + toString() +
           QStringLiteral("@") + QString::fromUtf8(quote.toJson()));
}

QByteArray Bar::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key("time").integer(timeMs);
    w.key("volume").integer(0);
    w.key("symbol").string(symbolName);
    // A price not yet received is written as 0.
    w.key("a").number(ask.value_or(0));
    w.key("b").number(bid.value_or(0));
    if (high != 0 && low != 0) {
        w.key("h").number(high);
        w.key("l").number(low);
    }
    w.endObject();
    return w.finish().text;
}

QString Bar::toString() const
{
    const auto price = [](const std::optional<double> &value) {
        return value ? NumberFormat::shortest(*value) : QStringLiteral("null");
    };
    return QStringLiteral("Bar{symbol: %1, a: %2, b: %3, h: %4, l: %5, time: %6, valid: %7}")
        .arg(symbolName, price(ask), price(bid), NumberFormat::shortest(high), NumberFormat::shortest(low))
        .arg(timeMs)
        .arg(valid ? QStringLiteral("true") : QStringLiteral("false"));
}
