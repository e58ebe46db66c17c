#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>
#include <string_view>

// Forgiving value conversions shared by the trading-server record parsers.
class Util
{
public:
    // What a log line shows of a message from outside: at most this many
    // bytes of its start.
    static constexpr qsizetype kLogExcerpt = 300;
    // The start of `text` for a log line: at most kLogExcerpt bytes (cut at a
    // character's boundary), then " ... (N bytes)" when the text is longer.
    // `mask` (the log's masking of secrets) runs over a stretch a few KiB
    // longer than what is kept, so a secret the cut would split is masked whole.
    static QString logExcerpt(QByteArrayView text, const std::function<QString(const QString &)> &mask = {});

    // FIX timestamp "yyyyMMdd-HH:mm:ss[.fff]". The separators are not looked
    // at; out-of-range parts roll over as calendar arithmetic does. The
    // fraction after the point is a fraction of a second (".5" is 500 ms,
    // ".123456" is 123 ms). None or fewer than 17 characters give the first
    // instant of year 0. A date or time part that is not a decimal integer
    // fails (WireFormatError).
    static QDateTime parseTime(const QString &text, bool isUtc = false);
    // parseTime(text, true) as milliseconds since the Unix epoch, read from
    // the UTF-8 text of a message without building a QDateTime (the quote
    // path reads one per message).
    static qint64 parseTimeMs(std::string_view text);

    // The value's own calendar fields (no zone conversion): the year in
    // decimal, month and day in two digits, "-", "HH:mm:ss", and ".zzz" when
    // withMillis.
    static QString formatTime(const QDateTime &time, bool withMillis);

    // None or empty: 0; otherwise an optional sign and decimal digits, 0 when
    // the text is no integer.
    static qint64 strToInt(const QString &text);
    // None or empty: 0; decimal or exponent notation with surrounding blanks
    // allowed, 0 when the text is no number.
    static double strToDouble(const QString &text);
    // "true", "yes", "y" (any case) or an integer of 1 or more.
    static bool evalBool(const QString &text);

    // The first instant of year 0 (0000-01-01 00:00:00.000), the value of an
    // unreadable or missing time. Qt counts that year as -1 (no year zero).
    static QDateTime yearZero(bool isUtc);
    // The same instant in milliseconds since the Unix epoch.
    static constexpr qint64 kYearZeroMs = -62167219200000;
    static bool isYearZero(const QDateTime &time);

    // A calendar time from its fields; parts beyond their range roll over into
    // the next larger unit (a second of 60 is the next minute). Year 0 is the
    // astronomical one (1 BC).
    static QDateTime calendarTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                  qint64 second, qint64 millis, bool isUtc);

    // Whole seconds since the Unix epoch as a UTC time, shifted back by
    // shiftMs (MT servers send times in their own zone).
    static QDateTime fromEpochSeconds(double seconds, qint64 shiftMs = 0);
    // The same time in milliseconds since the Unix epoch.
    static qint64 epochMsFromSeconds(double seconds, qint64 shiftMs = 0);
};
