/*
 * Checks the parsing, formatting, zone conversion and difference helpers for dates against fixed
 * instants. Where a result depends on the present moment, the slot installs a ManualClock in
 * AppClock and moves it by hand. TimeUtils keeps some values from their first use, so cleanup
 * takes the clock out and resets those values before the next slot or row begins.
 */
#include "core/utils/app_clock.h"
#include "core/utils/date_time_extension.h"
#include "core/utils/log_utils.h"
#include "core/utils/time_utils.h"
#include "support/test_env.h"

#include <QtTest>

namespace {

// Noon keeps the instant well away from both ends of the day, so the local date is the one asked
// for.
qint64 localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

// Builds expected instants that do not depend on the machine's time zone.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

class TestTimeUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // The installed clocks are locals of their slots, so AppClock must not hold on to them.
        // The reset that follows drops the values computed from such a clock.
        AppClock::install(nullptr);
        TimeUtils::resetForTest();
    }

    void serverTextsReformatted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("server time") << QStringLiteral("20240131-13:45:07")
                                     << QStringLiteral("2024.01.31 13:45:07");
        QTest::addRow("with milliseconds")
            << QStringLiteral("20240131-13:45:07.250") << QStringLiteral("2024.01.31 13:45:07");
        // A text of another shape is returned unchanged instead of being replaced by an empty one.
        QTest::addRow("dashed date stays as it is")
            << QStringLiteral("2024-01-31 13:45:07") << QStringLiteral("2024-01-31 13:45:07");
        QTest::addRow("not a date") << QStringLiteral("abc") << QStringLiteral("abc");
        // The shape is right but February has no 31st day. The text comes back as it was and is
        // not rolled over into March.
        QTest::addRow("impossible day")
            << QStringLiteral("20240231-10:00:00") << QStringLiteral("20240231-10:00:00");
        QTest::addRow("empty") << QString() << QString();
    }

    void serverTextsReformatted()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TimeUtils::getSpecialFormatTimeByDateString(text), expected);
    }

    void serverTextTimeStamps()
    {
        // Without a zone mark the server text is read as local time and its 250 milliseconds are
        // kept. With a trailing Z, as in the next check, it is read as UTC.
        const QDateTime local(QDate(2024, 1, 31), QTime(13, 45, 7, 250), Qt::LocalTime);
        QCOMPARE(TimeUtils::getSpecialTimeStampByDateString(QStringLiteral("20240131-13:45:07.250")),
                 local.toMSecsSinceEpoch());
        QCOMPARE(TimeUtils::getSpecialTimeStampByDateString(QStringLiteral("20240131-13:45:07Z")),
                 utc(2024, 1, 31, 13, 45, 7).toMSecsSinceEpoch());
        // A shape this function does not take gives 0 instead of an error.
        QCOMPARE(TimeUtils::getSpecialTimeStampByDateString(QStringLiteral("2024-01-31 13:45:07")), 0);
    }

    void isoTextsWithZones()
    {
        // 13:45:07 at eight hours ahead of UTC is 05:45:07 UTC. QDateTime compares instants, so
        // the zone stored in the result plays no part.
        QCOMPARE(TimeUtils::parseDateTime(QStringLiteral("2024-01-31T13:45:07+08:00")),
                 utc(2024, 1, 31, 5, 45, 7));
        // An offset behind UTC is added: 13:45:07 plus 1:30 gives 15:15:07. The blank separator
        // and the offset without a colon are accepted as well.
        QCOMPARE(TimeUtils::parseDateTime(QStringLiteral("2024-01-31 13:45:07-0130")),
                 utc(2024, 1, 31, 15, 15, 7));
        QCOMPARE(TimeUtils::parseDateTime(QStringLiteral("2024-01-31")),
                 QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::LocalTime));
        // An hour of 25 gives an empty optional, not a time on the following day.
        QVERIFY(!TimeUtils::parseDateTime(QStringLiteral("2024-01-31 25:00:00")));
    }

    void formatIgnoresSystemLocale()
    {
        // The default locale holds for the whole process. Under German the short month name would
        // not read Mar, so output that follows the locale fails here.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDateTime at(QDate(2024, 3, 5), QTime(9, 3, 7), Qt::LocalTime);
        QCOMPARE(TimeUtils::getFormatDate(at, QStringLiteral("dd MMM yyyy HH:mm")),
                 QStringLiteral("05 Mar 2024 09:03"));
        QCOMPARE(TimeUtils::getFormatTimeByDate(at), QStringLiteral("2024.03.05 09:03:07"));
        QLocale::setDefault(QLocale::c());
    }

    void optionalDateLogsItsFailure()
    {
        // Declared before the log starts, so it is still in place when the log is shut down at the
        // end of the slot.
        IsolatedTestEnvironment env;
        QVERIFY(Log::init(QStringLiteral("TimeUtilsTest")));
        Log::setSaveEnabled(true);
        // This function reads month/day/year and takes a date alone as local midnight. The two
        // calls below fail, the second because its date has dashes.
        QCOMPARE(TimeUtils::getOptionalDateTime(QStringLiteral("01/31/2024")),
                 QDateTime(QDate(2024, 1, 31), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(TimeUtils::getOptionalDateTime(QString()), std::nullopt);
        QCOMPARE(TimeUtils::getOptionalDateTime(QStringLiteral("2024-01-31")), std::nullopt);
        // The file is read while the log is still open, so lines not yet written out have to be
        // pushed to it first.
        Log::flush();
        QFile file(Log::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two failures give two lines, and the successful call adds none. Just the endings are
        // compared, because what stands before them is not part of this check.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("============== date format error\uff1a")));
        QVERIFY(lines[1].endsWith(QStringLiteral("============== date format error\uff1a2024-01-31")));
        Log::setSaveEnabled(false);
        Log::shutdown();
    }

    // New York moves its clocks at 07:00 UTC on 10 March 2024 and at 06:00 UTC on 3 November 2024.
    void localDateTimeAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QTime>("wallClock");
        QTest::addColumn<int>("offsetSeconds");
        // 06:59:59 UTC less five hours is 01:59:59. One second later four hours apply and the
        // clock shows 03:00, so no instant maps to the hour from two to three.
        QTest::addRow("before spring change") << utc(2024, 3, 10, 6, 59, 59) << QTime(1, 59, 59) << -5 * 3600;
        QTest::addRow("after spring change") << utc(2024, 3, 10, 7, 0) << QTime(3, 0) << -4 * 3600;
        // The two autumn rows show the same wall clock an hour apart, and the offset alone tells
        // them apart.
        QTest::addRow("first 01:30 in autumn") << utc(2024, 11, 3, 5, 30) << QTime(1, 30) << -4 * 3600;
        QTest::addRow("second 01:30 in autumn") << utc(2024, 11, 3, 6, 30) << QTime(1, 30) << -5 * 3600;
    }

    void localDateTimeAcrossDaylightSaving()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QTime, wallClock);
        QFETCH(int, offsetSeconds);
        const QDateTime local = TimeUtils::getLocalDateTime(instant, QStringLiteral("America/New_York"));
        QCOMPARE(local.time(), wallClock);
        QCOMPARE(local.offsetFromUtc(), offsetSeconds);
        // The conversion changes how the instant is shown, not the instant.
        QCOMPARE(local.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    }

    void unknownZoneKeepsTheInstant()
    {
        const QDateTime instant = utc(2024, 1, 1, 12, 0);
        QCOMPARE(TimeUtils::getLocalDateTime(instant, QStringLiteral("Mars/Olympus")), instant);
    }

    void defaultTimeZoneIsFixedAtFirstUse()
    {
        ManualClock clock(utc(2024, 7, 1, 12, 0).toMSecsSinceEpoch());
        AppClock::install(&clock);
        QVERIFY(TimeUtils::isDst());
        // The offset is in minutes: -240 is four hours behind UTC, New York's summer time.
        QCOMPARE(TimeUtils::kDefaultTimeZone(), -240);
        clock.setCurrentMSecsSinceEpoch(utc(2024, 12, 1, 12, 0).toMSecsSinceEpoch());
        QVERIFY(!TimeUtils::isDst());
        // isDst follows the clock into December, while the default zone keeps its first value.
        // After the reset it is worked out anew as -300.
        QCOMPARE(TimeUtils::kDefaultTimeZone(), -240);
        TimeUtils::resetForTest();
        QCOMPARE(TimeUtils::kDefaultTimeZone(), -300);
        QCOMPARE(TimeUtils::getCurrentTimeStamp(), utc(2024, 12, 1, 12, 0).toMSecsSinceEpoch());
    }

    void pickerBounds_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QDate>("lastDay");
        // The first day lies three years back and the last day one month ahead, with surplus days
        // running on. 31 January 2023 leads to day 31 of a 28-day February, which is 3 March; in a
        // leap year it is 2 March.
        QTest::addRow("31 January, common year")
            << QDate(2023, 1, 31) << QDate(2020, 1, 31) << QDate(2023, 3, 3);
        QTest::addRow("31 January, leap year")
            << QDate(2024, 1, 31) << QDate(2021, 1, 31) << QDate(2024, 3, 2);
        // 2021 has no 29 February, so the first day moves on to 1 March.
        QTest::addRow("29 February") << QDate(2024, 2, 29) << QDate(2021, 3, 1) << QDate(2024, 3, 29);
        QTest::addRow("December rolls the year")
            << QDate(2024, 12, 15) << QDate(2021, 12, 15) << QDate(2025, 1, 15);
    }

    void pickerBounds()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, firstDay);
        QFETCH(QDate, lastDay);
        ManualClock clock(localNoon(today.year(), today.month(), today.day()));
        AppClock::install(&clock);
        QCOMPARE(TimeUtils::kToday(), QDateTime(today, QTime(12, 0), Qt::LocalTime));
        // Both bounds are midnights, although the present moment is noon.
        QCOMPARE(TimeUtils::kFirstDay(), QDateTime(firstDay, QTime(0, 0), Qt::LocalTime));
        QCOMPARE(TimeUtils::kLastDay(), QDateTime(lastDay, QTime(0, 0), Qt::LocalTime));
        clock.advance(48 * 3600 * 1000);
        // Two days later the date is still the old one, because the value was kept from its first
        // use.
        QCOMPARE(TimeUtils::kToday().date(), today);
    }

    void differencesTruncateTowardZero()
    {
        const QDateTime ten(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
        QCOMPARE(DateTimeExtension::minutesDifference(ten.addSecs(59), ten), 0);
        // Minus 90 seconds is minus one and a half minutes, which is cut to -1. Rounding downwards
        // would give -2.
        QCOMPARE(DateTimeExtension::minutesDifference(ten, ten.addSecs(90)), -1);
        QCOMPARE(DateTimeExtension::hoursDifference(ten, ten.addSecs(-3 * 3600 - 1)), 3);
        QCOMPARE(DateTimeExtension::secondsDifference(ten, ten.addMSecs(-1999)), 1);
        QCOMPARE(DateTimeExtension::millisecondsDifference(ten, ten.addMSecs(5)), -5);
        // With an invalid date on one side the difference is 0.
        QCOMPARE(DateTimeExtension::hoursDifference(ten, QDateTime()), 0);
    }
};

// None of these helpers needs a window, so a core application without GUI is enough.
QTEST_GUILESS_MAIN(TestTimeUtils)
#include "tst_time_utils.moc"
