#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class BusinessManager;

// The status bar's server clock: the trading server's wall-clock time and
// the label of its zone, from the server's offset in minutes from UTC
// (srvTz of the client's ServerInfo; none while no trading-server client
// exists). The whole offset applies, minutes included, so a server in
// "UTC+5:30" shows its own time and not that of UTC+5.
class ServerClock
{
public:
    // The offset used while no trading-server client exists: New York winter time.
    static constexpr int kNoClientOffset = -300;

    // No zone lies further than this from UTC; a server offset beyond it is
    // bad data.
    static constexpr int kMaxOffsetMinutes = 24 * 60;

    // The server offset of the client `business` holds; none without a
    // client (or without a manager).
    static std::optional<int> currentServerOffset(const BusinessManager *business);
    // The offset as the clock takes it: one beyond a day either way is
    // logged and read as UTC, so bad server data shows a sane clock.
    static std::optional<int> checkedOffset(std::optional<int> offset);

    // The server's wall-clock time for an instant, as a UTC date-time whose
    // fields read as the server's time.
    static QDateTime serverDateTime(const QDateTime &utcNow, std::optional<int> offset);

    // No client: "". Offset -300: "EST", followed by "(DST)" while New York
    // keeps summer time. Otherwise "UTC+" or "UTC-" and the whole hours,
    // with ":" and two digits of minutes when the offset has them
    // ("UTC+8", "UTC-4", "UTC+5:30", "UTC-9:30").
    static QString zoneLabel(std::optional<int> offset, bool newYorkDst);
    // Whether the label of this offset never changes (the "EST" label
    // follows summer time and the empty one the client).
    static bool isLabelFixed(std::optional<int> offset);
};
