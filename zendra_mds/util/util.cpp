#include "zendra_mds/util/util.h"

#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include "core/utils/number_format.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Astronomical year (0 = 1 BC) to Qt's year numbering, which has no year 0.
int toQtYear(qint64 year)
{
    return int(year <= 0 ? year - 1 : year);
}

qint64 toAstronomicalYear(int qtYear)
{
    return qtYear < 0 ? qtYear + 1 : qtYear;
}

qint64 decimalPart(const QString &text, qsizetype from, qsizetype length, const char *what)
{
    const QStringView part = QStringView(text).mid(from, length);
    const std::optional<qint64> value = NumberFormat::parseInteger(part);
    if (!value || part.trimmed().size() != part.size()) {
        throw WireFormatError(
            QStringLiteral("time \"%1\": the %2 is not a number").arg(text, QLatin1StringView(what)));
    }
    return *value;
}

constexpr qint64 kMsPerDay = 86400000;

// Days from 1970-01-01 to a proleptic Gregorian date (astronomical year),
// the calendar QDate counts in.
constexpr qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(0, 1, 1) * kMsPerDay == Util::kYearZeroMs);

// The timestamp as servers send it (ASCII, plain digits, a year from 1 on) in
// integer arithmetic. Nothing for any other text: the general reading below
// applies its exact rules to signs, blanks, errors and the years before 1.
std::optional<qint64> plainTimeMs(std::string_view text)
{
    // Fewer than 17 bytes are fewer than 17 characters too.
    if (text.size() < 17) {
        return Util::kYearZeroMs;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    // With digits and ASCII separators up to the fraction, byte positions are
    // character positions; a non-ASCII fraction is no number either way.
    if ((bytes[8] | bytes[11] | bytes[14]) >= 0x80 || (text.size() > 17 && bytes[17] >= 0x80)) {
        return std::nullopt;
    }
    // The time of day first: its digits are read for every timestamp.
    constexpr size_t kClockAt[6] = {9, 10, 12, 13, 15, 16};
    qint64 clock[6];
    for (size_t i = 0; i < 6; ++i) {
        clock[i] = qint64(bytes[kClockAt[i]]) - '0';
        if (clock[i] < 0 || clock[i] > 9) {
            return std::nullopt;
        }
    }
    const qint64 hour = clock[0] * 10 + clock[1];
    const qint64 minute = clock[2] * 10 + clock[3];
    const qint64 second = clock[4] * 10 + clock[5];

    // A fraction of a second: its first three digits, padded.
    qint64 millis = 0;
    if (text.size() >= 19) {
        constexpr qint64 kScale[3] = {100, 10, 1};
        qint64 fraction = 0;
        bool digitsOnly = true;
        for (size_t i = 18; i < text.size() && digitsOnly; ++i) {
            const qint64 value = qint64(bytes[i]) - '0';
            digitsOnly = value >= 0 && value <= 9;
            if (i < 21) {
                fraction += value * kScale[i - 18];
            }
        }
        millis = digitsOnly ? fraction : 0;
    }

    // The quotes of a day all carry its date: the calendar arithmetic runs
    // when the date differs from the last one read on this thread.
    thread_local quint64 lastDate = 0; // eight digits are never all zero bytes
    thread_local qint64 lastDayMs = 0;
    quint64 date = 0;
    std::memcpy(&date, bytes, sizeof date);
    if (date != lastDate) {
        qint64 digit[8];
        for (size_t i = 0; i < 8; ++i) {
            digit[i] = qint64(bytes[i]) - '0';
            if (digit[i] < 0 || digit[i] > 9) {
                return std::nullopt;
            }
        }
        const qint64 year = ((digit[0] * 10 + digit[1]) * 10 + digit[2]) * 10 + digit[3];
        const qint64 month = digit[4] * 10 + digit[5];
        const qint64 day = digit[6] * 10 + digit[7];
        // Month 0 is December of the year before; 13 and up roll into the next.
        const qint64 monthIndex = month - 1;
        const qint64 rolledYear = year + (monthIndex < 0 ? -1 : monthIndex / 12);
        const qint64 rolledMonth = (monthIndex < 0 ? 11 : monthIndex % 12) + 1;
        if (rolledYear < 1) {
            return std::nullopt;
        }
        lastDayMs = (daysFromCivil(rolledYear, rolledMonth, 1) + day - 1) * kMsPerDay;
        lastDate = date;
    }
    return lastDayMs + ((hour * 60 + minute) * 60 + second) * 1000 + millis;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QDateTime Util::yearZero(bool isUtc)
{
    return QDateTime(QDate(-1, 1, 1), QTime(0, 0), isUtc ? Qt::UTC : Qt::LocalTime);
}

bool Util::isYearZero(const QDateTime &time)
{
    return time.isValid() && time.date().year() == -1;
}

QString Util::logExcerpt(QByteArrayView text, const std::function<QString(const QString &)> &mask)
{
    constexpr qsizetype kMaskSlack = 4096;
    const QByteArrayView window = text.first(qMin(text.size(), kLogExcerpt + kMaskSlack));
    QString shown = QString::fromUtf8(window);
    if (mask) {
        shown = mask(shown);
    }
    QByteArray bytes = shown.toUtf8();
    const bool cut = bytes.size() > kLogExcerpt || window.size() < text.size();
    if (bytes.size() > kLogExcerpt) {
        qsizetype end = kLogExcerpt;
        // Not inside a character: back over its continuation bytes.
        while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        bytes.truncate(end);
    }
    if (!cut) {
        return shown;
    }
    return QString::fromUtf8(bytes) + QStringLiteral(" ... (") + NumberFormat::integer(text.size()) +
           QStringLiteral(" bytes)");
}

QDateTime Util::parseTime(const QString &text, bool isUtc)
{
    if (text.size() < 17) {
        return yearZero(isUtc);
    }
    const qint64 date = decimalPart(text, 0, 8, "date");
    const qint64 hour = decimalPart(text, 9, 2, "hour");
    const qint64 minute = decimalPart(text, 12, 2, "minute");
    const qint64 second = decimalPart(text, 15, 2, "second");

    qint64 millis = 0;
    if (text.size() >= 19) {
        const QStringView fraction = QStringView(text).mid(18);
        bool digitsOnly = !fraction.isEmpty();
        for (const QChar ch : fraction) {
            digitsOnly = digitsOnly && ch.isDigit() && ch.unicode() < 128;
        }
        if (digitsOnly) {
            // A fraction of a second: pad or cut to three digits.
            const QString padded = (fraction.left(3).toString() + QStringLiteral("00")).left(3);
            millis = padded.toInt();
        }
    }

    if (date < 0) {
        throw WireFormatError(QStringLiteral("time \"%1\": the date is negative").arg(text));
    }
    return calendarTime(date / 10000, (date / 100) % 100, date % 100, hour, minute, second, millis, isUtc);
}

qint64 Util::parseTimeMs(std::string_view text)
{
    if (const auto ms = plainTimeMs(text)) {
        return *ms;
    }
    return parseTime(QString::fromUtf8(text.data(), qsizetype(text.size())), true).toMSecsSinceEpoch();
}

QDateTime Util::calendarTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                             qint64 millis, bool isUtc)
{
    // Roll over in plain calendar arithmetic first, then read the fields in
    // the wanted zone, so a local time means those wall-clock fields. The
    // parts come from at most a few digits each, so nothing overflows.
    const QDate calendar = QDate(toQtYear(year), 1, 1).addMonths(int(month) - 1).addDays(day - 1);
    const QDateTime naive = QDateTime(calendar, QTime(0, 0), Qt::UTC)
                                .addMSecs(((hour * 60 + minute) * 60 + second) * 1000 + millis);
    return QDateTime(naive.date(), naive.time(), isUtc ? Qt::UTC : Qt::LocalTime);
}

QString Util::formatTime(const QDateTime &time, bool withMillis)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    QString text = WireNumber::integerText(toAstronomicalYear(date.year())) + twoDigits(date.month()) +
                   twoDigits(date.day()) + QLatin1Char('-') + twoDigits(clock.hour()) + QLatin1Char(':') +
                   twoDigits(clock.minute()) + QLatin1Char(':') + twoDigits(clock.second());
    if (withMillis) {
        text += QStringLiteral(".%1").arg(clock.msec(), 3, 10, QLatin1Char('0'));
    }
    return text;
}

qint64 Util::strToInt(const QString &text)
{
    return NumberFormat::parseInteger(text).value_or(0);
}

double Util::strToDouble(const QString &text)
{
    // A non-finite reading ("NaN", "Infinity") is no price either.
    const double value = NumberFormat::parseDouble(text).value_or(0);
    return std::isfinite(value) ? value : 0;
}

bool Util::evalBool(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    const QString lower = text.toLower();
    if (lower == u"true" || lower == u"yes" || lower == u"y") {
        return true;
    }
    return NumberFormat::parseInteger(lower).value_or(0) >= 1;
}

QDateTime Util::fromEpochSeconds(double seconds, qint64 shiftMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMsFromSeconds(seconds, shiftMs), Qt::UTC);
}

qint64 Util::epochMsFromSeconds(double seconds, qint64 shiftMs)
{
    const double millis = seconds * 1000.0;
    // Far outside any calendar a server could mean; also keeps the cast defined.
    if (!(std::fabs(millis) < 8.0e15)) {
        throw WireFormatError(
            QStringLiteral("time of %1 s is out of range").arg(WireNumber::doubleText(seconds)));
    }
    return qint64(millis) - shiftMs;
}
