#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <string_view>

class JsonArray;
class JsonObject;
class JsonValue;
class SymbolDict;

// One price level.
struct MDEntry
{
    double p = 0;
    double s = 0;
    QString m; // tag of the level, carried as received
};
Q_DECLARE_TYPEINFO(MDEntry, Q_RELOCATABLE_TYPE);

// One side of an update, best level first. A quote has one level and depth
// rarely more than ten, so the levels live inside the record: no allocation
// per message.
using MDEntries = QVarLengthArray<MDEntry, 10>;

// One quote ("Q", level 1) or depth update ("MD", level 2) for a symbol.
struct MarketData
{
    MarketDataType type = MarketDataType::na;
    // None when the name is unknown or the message had no inner object: the
    // handlers then ignore the message.
    SymbolPtr symbol;
    // Server time and local receive time in milliseconds since the Unix
    // epoch: a quote carries them as numbers, and st() and rt() build the UTC
    // times for the consumers that show or compare them.
    qint64 stMs;
    qint64 rtMs;
    MDEntries bids;
    MDEntries asks;
    std::optional<double> h;
    std::optional<double> l;
    std::optional<double> o;
    std::optional<double> c;

    // Received now (the clock is read).
    MarketData();
    // Received at receivedMs: the dispatcher reads the clock once per frame.
    explicit MarketData(qint64 receivedMs);

    QDateTime st() const; // server time, UTC; year 0 until a parse sets it
    QDateTime rt() const; // local receive time, UTC

    // A "Q" message. MT servers (serverVersion > 0) send "t" in seconds of
    // server time, shifted back by srvTzMinutes, and the day values under
    // "day"; native servers a FIX timestamp and "high"/"low"/"open"/"close".
    // receivedMs below 0: received now.
    static MarketData fromL1(const JsonObject &message, const SymbolDict &dict, int serverVersion,
                             int srvTzMinutes, qint64 receivedMs = -1);
    // An "MD" message; "t" is a FIX timestamp in both dialects.
    static MarketData fromL2(const JsonObject &message, const SymbolDict &dict, int serverVersion,
                             qint64 receivedMs = -1);
    // The same from the value of the message's "Q" (or "MD") member, which
    // the dispatcher finds in its own pass over the message (null: absent).
    static MarketData fromL1Value(const JsonValue &quote, const SymbolDict &dict, int serverVersion,
                                  int srvTzMinutes, qint64 receivedMs = -1);
    static MarketData fromL2Value(const JsonValue &depth, const SymbolDict &dict, int serverVersion,
                                  qint64 receivedMs = -1);

    // Copies h, l, o, c of the other record, absent values included.
    void updateOcHl(const MarketData &other);

    // Moves the symbol's bid and ask to the first levels of this update and
    // records their direction; a price of 0 or an equal price changes nothing.
    void applyPriceDirection() const;

    // "type", "sym", "bid", "ask", "h", "l", "o", "c", "st", "rt"; absent
    // values as null, times as ISO 8601 UTC text.
    QByteArray toJson() const;

    static void toEntry(const JsonArray &list, MDEntries &target);
    // A depth level's tag: levels repeat a handful of tags ("LP1"), so one
    // shared text per tag saves an allocation and a conversion per level.
    static QString levelTag(std::string_view utf8);

private:
    // Day values of the quote or depth object, read by the parsers above.
    template<typename Members>
    void oChl(const Members &members);
    template<typename Members>
    void oChlMT(const Members &members);
};
