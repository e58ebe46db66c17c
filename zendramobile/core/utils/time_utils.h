#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates and times exchanged with the trading server and shown by the views.
// Patterns use the Qt date-format letters (yyyy, MM, dd, HH, mm, ss) and are
// always written in the en_US locale, whatever the system locale is.
// "Now" comes from AppClock, so tests can fix it.
class TimeUtils
{
public:
    static QString getFormatDate(const QDateTime &dateTime, const QString &pattern);
    static QString getFormatTimeByDate(const QDateTime &dateTime,
                                       const QString &format = QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    // Server text "yyyyMMdd-HH:mm:ss[.fff]" reformatted; a text that does not
    // parse is answered unchanged.
    static QString
    getSpecialFormatTimeByDateString(const QString &text,
                                     const QString &format = QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    // Milliseconds since the epoch of the same server text (local time when it
    // names no zone); 0 when it does not parse.
    static qint64 getSpecialTimeStampByDateString(const QString &text);
    // "MM/dd/yyyy" as local midnight; none (and a log line) when it does not parse.
    static std::optional<QDateTime> getOptionalDateTime(const QString &text);
    // The same instant as wall-clock time of the named zone ("America/New_York").
    // An unknown zone is logged and the instant is answered unchanged.
    static QDateTime getLocalDateTime(const QDateTime &dateTime, const QString &timeZoneName);
    static qint64 getCurrentTimeStamp();
    // Whether New York, the trading server's default zone, keeps summer time now.
    static bool isDst();
    // Server offset in minutes from UTC used while the trading server gave none:
    // -240 in New York summer time, else -300; fixed at its first use for the run.
    static int kDefaultTimeZone();
    // The wall-clock reading of a server `offsetMinutes` from UTC at the
    // moment `local`, as a plain reading (the whole offset, minutes included).
    static QDateTime serverWallClock(const QDateTime &local, int offsetMinutes);

    // Bounds of the history date pickers, each fixed at its first use.
    static QDateTime kToday();
    // Local midnight of this month and day three years back (a missing day rolls over).
    static QDateTime kFirstDay();
    // Local midnight of this day one month ahead (a missing day rolls over).
    static QDateTime kLastDay();

    // Reads a date and time in the ISO-8601 family the server and the back office
    // write: "2024-01-31 13:45:07", "20240131T134507.250", "2024-01-31T13:45:07Z",
    // "... +08:00"; without a zone the time is local, with one it is answered in UTC.
    static std::optional<QDateTime> parseDateTime(const QString &text);

    // Forgets the values fixed at first use.
    static void resetForTest();
};
