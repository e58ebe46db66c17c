#include "zendra_mds/util/util.h"

#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include "common/utils/number_format.h"

#include <cmath>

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
    const double millis = seconds * 1000.0;
    // Far outside any calendar a server could mean; also keeps the cast defined.
    if (!(std::fabs(millis) < 8.0e15)) {
        throw WireFormatError(
            QStringLiteral("time of %1 s is out of range").arg(WireNumber::doubleText(seconds)));
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(millis) - shiftMs, Qt::UTC);
}
