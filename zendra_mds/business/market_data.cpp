/*
 * Parses level 1 quotes and level 2 depth from two JSON dialects into one record type, and writes
 * such a record as JSON. A parse stamps the receive time, collects the members in one pass, looks
 * up the symbol and then reads prices, day values and server time; without an inner object or a
 * known symbol it stops early and returns a record whose symbol is null. A serverVersion above 0
 * selects the MT dialect. The symbol is shared, so applyPriceDirection changes it for its other
 * holders too. Texts of depth level tags are kept in a small cache per thread.
 */
#include "zendra_mds/business/market_data.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/util.h"

#include "core/utils/app_clock.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// Members of a "Q" or "MD" object: both dialects' members in one table, each
// parser reading only its own.
enum QuoteSlot : size_t { kSym, kBid, kAsk, kTime, kHigh, kLow, kOpen, kClose, kDay };
// The order must follow QuoteSlot: one slot number picks both the value in m_values and the key
// handed to JsonRules with it.
constexpr std::array<std::string_view, 9> kQuoteKeys{"s",   "b",    "a",     "t",  "high",
                                                     "low", "open", "close", "day"};

enum DaySlot : size_t { kDayHigh, kDayLow, kDayOpen, kDayClose };
constexpr std::array<std::string_view, 4> kDayKeys{"h", "l", "o", "c"};

enum LevelSlot : size_t { kLevelPrice, kLevelSize, kLevelTag };
constexpr std::array<std::string_view, 3> kLevelKeys{"p", "s", "m"};

// The slots of the tables above by a switch on the key: every quote and
// every depth level passes through these.
inline size_t quoteSlot(std::string_view key)
{
    // Length first, then the letters: "low" and "day" share the three-letter case, while "lot"
    // ends in kNoJsonSlot. A new key needs a case here besides its enum value and table entry.
    switch (key.size()) {
    case 1:
        switch (key[0]) {
        case 's':
            return kSym;
        case 'b':
            return kBid;
        case 'a':
            return kAsk;
        case 't':
            return kTime;
        default:
            return kNoJsonSlot;
        }
    case 3:
        return key == "low" ? kLow : key == "day" ? kDay : kNoJsonSlot;
    case 4:
        return key == "high" ? kHigh : key == "open" ? kOpen : kNoJsonSlot;
    case 5:
        return key == "close" ? kClose : kNoJsonSlot;
    default:
        return kNoJsonSlot;
    }
}

inline size_t daySlot(std::string_view key)
{
    if (key.size() != 1) {
        return kNoJsonSlot;
    }
    switch (key[0]) {
    case 'h':
        return kDayHigh;
    case 'l':
        return kDayLow;
    case 'o':
        return kDayOpen;
    case 'c':
        return kDayClose;
    default:
        return kNoJsonSlot;
    }
}

inline size_t levelSlot(std::string_view key)
{
    if (key.size() != 1) {
        return kNoJsonSlot;
    }
    switch (key[0]) {
    case 'p':
        return kLevelPrice;
    case 's':
        return kLevelSize;
    case 'm':
        return kLevelTag;
    default:
        return kNoJsonSlot;
    }
}

// The members of a "Q" or "MD" object in one pass, the first of each name
// counting and null standing for absent, as a JsonMembers reader reads them;
// the slot switch and the getters stay inline, since every quote passes here.
class QuoteMembers
{
public:
    explicit QuoteMembers(const JsonObject &object)
    {
        // One bit per slot: the first "b" sets bit 1, and a second "b" is then skipped. The bound
        // is tested before the shift, so a slot outside the table is neither shifted nor stored.
        unsigned found = 0;
        object.forEachMember([this, &found](std::string_view key, const JsonValue &value) {
            const size_t slot = quoteSlot(key);
            if (slot < kQuoteKeys.size() && !(found & (1u << slot))) {
                found |= 1u << slot;
                m_values[slot] = value;
            }
        });
    }
    QuoteMembers(const QuoteMembers &) = delete;
    QuoteMembers &operator=(const QuoteMembers &) = delete;

    std::string_view requiredUtf8(size_t slot) const
    {
        return JsonRules::required(m_values[slot], kQuoteKeys[slot]).toUtf8(kQuoteKeys[slot]);
    }
    std::string_view utf8(size_t slot) const { return JsonRules::utf8(m_values[slot], kQuoteKeys[slot]); }
    double requiredNumber(size_t slot) const
    {
        return JsonRules::required(m_values[slot], kQuoteKeys[slot]).toNumber(kQuoteKeys[slot]);
    }
    Q_ALWAYS_INLINE std::optional<double> optNumber(size_t slot) const
    {
        return JsonRules::optNumber(m_values[slot], kQuoteKeys[slot]);
    }
    std::optional<JsonObject> optObject(size_t slot) const
    {
        return JsonRules::optObject(m_values[slot], kQuoteKeys[slot]);
    }
    JsonArray array(size_t slot) const { return JsonRules::array(m_values[slot], kQuoteKeys[slot]); }

private:
    JsonValue m_values[kQuoteKeys.size()];
};

MDEntry levelOf(double price)
{
    MDEntry entry;
    // A quote's level has a price alone; its size stays 0 and its tag empty.
    entry.p = price;
    return entry;
}

SymbolPtr symbolOf(const QuoteMembers &inner, const SymbolDict &dict)
{
    // The name is required; an unknown one is no error (the quote is ignored).
    return dict.findSymByUtf8Name(inner.requiredUtf8(kSym));
}

} // namespace

MarketData::MarketData()
    : MarketData(AppClock::current().currentMSecsSinceEpoch())
{}

MarketData::MarketData(qint64 receivedMs)
    : stMs(Util::kYearZeroMs)
    , rtMs(receivedMs)
{}

QDateTime MarketData::st() const
{
    return QDateTime::fromMSecsSinceEpoch(stMs, Qt::UTC);
}

QDateTime MarketData::rt() const
{
    return QDateTime::fromMSecsSinceEpoch(rtMs, Qt::UTC);
}

MarketData MarketData::fromL1(const JsonObject &message, const SymbolDict &dict, int serverVersion,
                              int srvTzMinutes, qint64 receivedMs)
{
    // An absent member becomes a default JsonValue, which ends in a record without a symbol.
    return fromL1Value(message.value("Q").value_or(JsonValue()), dict, serverVersion, srvTzMinutes,
                       receivedMs);
}

MarketData MarketData::fromL2(const JsonObject &message, const SymbolDict &dict, int serverVersion,
                              qint64 receivedMs)
{
    return fromL2Value(message.value("MD").value_or(JsonValue()), dict, serverVersion, receivedMs);
}

MarketData MarketData::fromL1Value(const JsonValue &quoteValue, const SymbolDict &dict, int serverVersion,
                                   int srvTzMinutes, qint64 receivedMs)
{
    // Only a negative value means that the caller has no receive time; 0 is taken as a real one.
    MarketData data(receivedMs < 0 ? AppClock::current().currentMSecsSinceEpoch() : receivedMs);
    data.type = MarketDataType::L1;
    const auto inner = JsonRules::optObject(quoteValue, "Q");
    if (!inner) {
        return data;
    }
    const QuoteMembers quote(*inner);
    data.symbol = symbolOf(quote, dict);
    // Leaving here also spares the remaining members: the prices and time of an unknown symbol are
    // not parsed.
    if (!data.symbol) {
        return data;
    }
    // A missing price leaves its side empty instead of adding a level at 0; applyPriceDirection
    // and toJson both test for the empty side.
    if (const auto bid = quote.optNumber(kBid)) {
        data.bids.append(levelOf(*bid));
    }
    if (const auto ask = quote.optNumber(kAsk)) {
        data.asks.append(levelOf(*ask));
    }
    if (serverVersion > 0) {
        data.oChlMT(quote);
        // The offset is multiplied in 64 bits: 120 minutes give 7200000 ms. The time is a required
        // number here, unlike the native text below.
        data.stMs = Util::epochMsFromSeconds(quote.requiredNumber(kTime), qint64(srvTzMinutes) * 60000);
    } else {
        data.oChl(quote);
        data.stMs = Util::parseTimeMs(quote.utf8(kTime));
    }
    return data;
}

MarketData MarketData::fromL2Value(const JsonValue &depthValue, const SymbolDict &dict, int serverVersion,
                                   qint64 receivedMs)
{
    MarketData data(receivedMs < 0 ? AppClock::current().currentMSecsSinceEpoch() : receivedMs);
    data.type = MarketDataType::L2;
    const auto inner = JsonRules::optObject(depthValue, "MD");
    if (!inner) {
        return data;
    }
    const QuoteMembers depth(*inner);
    data.symbol = symbolOf(depth, dict);
    if (!data.symbol) {
        return data;
    }
    if (serverVersion > 0) {
        data.oChlMT(depth);
    } else {
        data.oChl(depth);
    }
    // Depth fills the sides from arrays of levels, where a quote has a single number under the
    // same two keys.
    toEntry(depth.array(kBid), data.bids);
    toEntry(depth.array(kAsk), data.asks);
    // No time zone offset is involved, as the depth time is text in both dialects.
    data.stMs = Util::parseTimeMs(depth.utf8(kTime));
    return data;
}

QString MarketData::levelTag(std::string_view utf8)
{
    constexpr size_t kCached = 8;
    constexpr size_t kLongestCached = 15; // fits std::string's inline buffer
    struct Entry
    {
        std::string utf8;
        QString text;
    };
    // Each thread has its own cache, so no lock is needed. The variable last points at the latest
    // hit or fill, which is tried first.
    thread_local std::array<Entry, kCached> cache;
    thread_local size_t next = 0;
    thread_local size_t last = 0;

    // Empty and longer tags are converted on each call and never take up an entry. An empty one
    // would otherwise match an entry not yet used.
    if (utf8.empty() || utf8.size() > kLongestCached) {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    // The levels of one update mostly share their tag.
    if (cache[last].utf8 == utf8) {
        return cache[last].text;
    }
    for (size_t i = 0; i < kCached; ++i) {
        if (cache[i].utf8 == utf8) {
            last = i;
            return cache[i].text;
        }
    }
    // Entries are replaced in turn, however often they are hit: the ninth different tag overwrites
    // entry 0, since next has gone from 7 back to 0.
    last = next;
    next = (next + 1) % kCached;
    Entry &entry = cache[last];
    entry.utf8.assign(utf8);
    entry.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return entry.text;
}

void MarketData::toEntry(const JsonArray &list, MDEntries &target)
{
    // Levels are appended after those already in target, so the reserve counts both.
    target.reserve(target.size() + list.size());
    list.forEachObject("depth level", [&target](const JsonObject &level) {
        const JsonMembers members(level, kLevelKeys, [](std::string_view key) { return levelSlot(key); });
        MDEntry entry;
        entry.p = members.number(kLevelPrice);
        entry.s = members.number(kLevelSize);
        entry.m = levelTag(members.utf8(kLevelTag));
        target.append(std::move(entry));
    });
}

template<typename Members>
void MarketData::oChl(const Members &members)
{
    h = members.optNumber(kHigh);
    l = members.optNumber(kLow);
    o = members.optNumber(kOpen);
    c = members.optNumber(kClose);
}

template<typename Members>
void MarketData::oChlMT(const Members &members)
{
    const auto day = members.optObject(kDay);
    // Without "day" the four values keep what they had, which is absent in a record fresh from the
    // constructor.
    if (!day) {
        return;
    }
    const JsonMembers values(*day, kDayKeys, [](std::string_view key) { return daySlot(key); });
    h = values.optNumber(kDayHigh);
    l = values.optNumber(kDayLow);
    o = values.optNumber(kDayOpen);
    c = values.optNumber(kDayClose);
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
    // The method can be const because it changes the shared symbol and not the record. An empty
    // side leaves the symbol's price on that side as it was.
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
    // Both branches of the conditional need a common type, hence the explicit optional around the
    // value.
    w.key("sym").optional(symbol ? std::optional<QString>(symbol->sym) : std::nullopt);
    w.key("bid").optional(bids.isEmpty() ? std::nullopt : std::optional<double>(bids.first().p));
    w.key("ask").optional(asks.isEmpty() ? std::nullopt : std::optional<double>(asks.first().p));
    w.key("h").optional(h);
    w.key("l").optional(l);
    w.key("o").optional(o);
    w.key("c").optional(c);
    // A record whose server time was not parsed shows the year-zero value set by the constructor.
    w.key("st").string(st().toString(Qt::ISODateWithMs));
    w.key("rt").string(rt().toString(Qt::ISODateWithMs));
    w.endObject();
    return w.finish().text;
}
