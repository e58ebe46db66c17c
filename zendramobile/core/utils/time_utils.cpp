/*
 * Formats, parses and shifts dates and times, with texts written in one fixed locale. Compact
 * server texts have their first dash turned into a space, go through parseDateTime and come back
 * either reformatted or as milliseconds. The default offset and the picker bounds are worked out
 * on first request and kept in one shared record, which resetForTest empties.
 */
#include "core/utils/time_utils.h"

#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const char kServerZone[] = "America/New_York";

// An empty member means the value has not been asked for yet; once filled it stays until
// resetForTest.
struct FixedAtFirstUse
{
    std::optional<int> defaultTimeZone;
    std::optional<QDateTime> today;
    std::optional<QDateTime> firstDay;
    std::optional<QDateTime> lastDay;
};

FixedAtFirstUse &fixedValues()
{
    static FixedAtFirstUse values;
    return values;
}

const QLocale &enUs()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Local midnight of year/month/day where a day the month lacks rolls into the
// next month and month 13 is January of the next year.
QDateTime localMidnightRolling(int year, int month, int day)
{
    // Counting starts from 1 January, so addMonths lands on the first of a month and never
    // shortens a day. For 2023, month 2, day 31 this gives 1 February plus 30 days, which is 3
    // March; month 13 adds twelve months and gives the next January.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    return QDateTime(first.addDays(day - 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace

QString TimeUtils::getFormatDate(const QDateTime &dateTime, const QString &pattern)
{
    return enUs().toString(dateTime, pattern);
}

QString TimeUtils::getFormatTimeByDate(const QDateTime &dateTime, const QString &format)
{
    return getFormatDate(dateTime, format);
}

QString TimeUtils::getSpecialFormatTimeByDateString(const QString &text, const QString &format)
{
    // parseDateTime accepts only a space or T between date and time, so "20240131-13:45:07" is
    // read as "20240131 13:45:07". Only the first dash changes: a date written "2024-01-31"
    // becomes "2024 01-31" and does not parse.
    QString compact = text;
    const qsizetype dash = compact.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        compact[dash] = QLatin1Char(' ');
    }
    const std::optional<QDateTime> parsed = parseDateTime(compact);
    if (!parsed) {
        return text;
    }
    return getFormatDate(*parsed, format);
}

qint64 TimeUtils::getSpecialTimeStampByDateString(const QString &text)
{
    QString compact = text;
    const qsizetype dash = compact.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        compact[dash] = QLatin1Char(' ');
    }
    const std::optional<QDateTime> parsed = parseDateTime(compact);
    return parsed ? parsed->toMSecsSinceEpoch() : 0;
}

std::optional<QDateTime> TimeUtils::getOptionalDateTime(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid()) {
        Log::e(QStringLiteral("date format error\uff1a") + text);
        return std::nullopt;
    }
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

QDateTime TimeUtils::getLocalDateTime(const QDateTime &dateTime, const QString &timeZoneName)
{
    const QTimeZone zone(timeZoneName.toUtf8());
    if (!zone.isValid()) {
        Log::e(QStringLiteral("unknown time zone: ") + timeZoneName);
        return dateTime;
    }
    return dateTime.toTimeZone(zone);
}

qint64 TimeUtils::getCurrentTimeStamp()
{
    return AppClock::current().currentMSecsSinceEpoch();
}

bool TimeUtils::isDst()
{
    const QTimeZone zone(kServerZone);
    // Without data for the zone this answers false, which makes kDefaultTimeZone settle on -300.
    return zone.isValid() && zone.isDaylightTime(AppClock::current().currentDateTimeUtc());
}

int TimeUtils::kDefaultTimeZone()
{
    // The reference points into the shared record, so the assignment below is what later calls
    // answer, even if summer time starts or ends during the run.
    std::optional<int> &value = fixedValues().defaultTimeZone;
    if (!value) {
        value = isDst() ? -240 : -300;
    }
    return *value;
}

QDateTime TimeUtils::kToday()
{
    std::optional<QDateTime> &value = fixedValues().today;
    if (!value) {
        value = AppClock::current().currentDateTime();
    }
    return *value;
}

QDateTime TimeUtils::kFirstDay()
{
    std::optional<QDateTime> &value = fixedValues().firstDay;
    if (!value) {
        // Reads the clock itself instead of kToday, so the two may be fixed on different days. On
        // 29 February 2024 the bound becomes 1 March 2021.
        const QDate today = AppClock::current().currentDateTime().date();
        value = localMidnightRolling(today.year() - 3, today.month(), today.day());
    }
    return *value;
}

QDateTime TimeUtils::kLastDay()
{
    std::optional<QDateTime> &value = fixedValues().lastDay;
    if (!value) {
        const QDate today = AppClock::current().currentDateTime().date();
        // In December the month passed is 13, which the helper turns into January of the next
        // year.
        value = localMidnightRolling(today.year(), today.month() + 1, today.day());
    }
    return *value;
}

std::optional<QDateTime> TimeUtils::parseDateTime(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign,
    // 10 and 11 its hours and minutes. Adding a group shifts the numbers used below.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // Parts left out count as 0, so a date alone means midnight.
    const auto number = [&m](int group) {
        return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    int millis = 0;
    // Padding before cutting keeps the place value: "5" becomes 500 ms and "1234567" becomes 123
    // ms.
    if (const QString fraction = m.captured(7); !fraction.isEmpty()) {
        // Digits beyond the millisecond are dropped.
        millis = (fraction.left(3) + QStringLiteral("00")).left(3).toInt();
    }
    const QTime time(number(4), number(5), number(6), millis);
    // The pattern only checks digit counts; 30 February or hour 24 is refused here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    if (m.captured(8).isEmpty()) {
        return QDateTime(date, time, Qt::LocalTime);
    }
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offsetMinutes = number(10) * 60 + number(11);
        // The reading is ahead of UTC for a plus sign, so the offset is taken away: 13:45 at
        // +08:00 is 480 minutes back, 05:45 UTC. With "Z" there is no sign and the reading stands.
        utc = utc.addSecs((m.captured(9) == QLatin1String("-") ? 1 : -1) * offsetMinutes * 60);
    }
    return utc;
}

void TimeUtils::resetForTest()
{
    fixedValues() = {};
}

QDateTime TimeUtils::serverWallClock(const QDateTime &local, int offsetMinutes)
{
    // Noon UTC with -240 gives 08:00. The result is then rebuilt without its zone, so its date and
    // time fields match the server's clock but its epoch value is not the original instant.
    const QDateTime moved = local.toUTC().addSecs(qint64(offsetMinutes) * 60);
    return QDateTime(moved.date(), moved.time());
}
