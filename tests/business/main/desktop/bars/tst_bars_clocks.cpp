// The status bar's clocks: the zone label of the server clock, the server
// time with the whole offset of its zone, the tick at each change of minute
// on the manual clock, the world clock and its map.

#include "bars_test_support.h"

#include "business/main/bottom_status_bar_view_model.h"
#include "business/main/server_clock.h"
#include "business/main/ui/bottom_status_bar_widget.h"
#include "business/main/ui/time_map_widget.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "zendra_mds/business/server_info.h"

#include <QtTest>

#include <climits>

using namespace BarsTest;

namespace {

// Checks the status bar's two clocks against fixed moments: the server clock, which follows an
// optional offset in minutes, and the world clock, which follows the city kept in the account
// settings. The early tests call the ServerClock functions directly; the later ones build a whole
// BottomStatusBarWidget and move time through the environment's manual clock, so nothing waits for
// real minutes. Functions ending in _data supply rows that QtTest feeds one by one to the function
// of the same name. Moments are written in UTC, so the results do not depend on the machine's
// zone.
qint64 utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class TestBarsClocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Offsets are minutes east of UTC and negative to the west. Whole hours print without minutes,
    // while a remainder is kept with two digits: 345 is 5 * 60 + 45, so UTC+5:45. Only -300 is
    // shown by name here.
    void zoneLabel_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<std::optional<int>>("offset");
        QTest::addColumn<QString>("label");
        const qint64 winter = utc(2024, 1, 15, 12, 0);
        const qint64 summer = utc(2024, 7, 15, 12, 0);
        QTest::addRow("no client") << winter << std::optional<int>() << QString();
        QTest::addRow("New York winter") << winter << std::optional<int>(-300) << QStringLiteral("EST");
        // The offset stays -300 in July; the suffix comes from the daylight-saving flag, not from
        // a changed offset.
        QTest::addRow("New York summer time")
            << summer << std::optional<int>(-300) << QStringLiteral("EST(DST)");
        QTest::addRow("east of UTC") << winter << std::optional<int>(480) << QStringLiteral("UTC+8");
        QTest::addRow("UTC itself") << winter << std::optional<int>(0) << QStringLiteral("UTC+0");
        QTest::addRow("west of UTC") << summer << std::optional<int>(-240) << QStringLiteral("UTC-4");
        QTest::addRow("half hour kept (was UTC+5)")
            << winter << std::optional<int>(330) << QStringLiteral("UTC+5:30");
        QTest::addRow("quarter hour kept") << winter << std::optional<int>(345) << QStringLiteral("UTC+5:45");
        QTest::addRow("half hour west kept (was UTC-3)")
            << winter << std::optional<int>(-210) << QStringLiteral("UTC-3:30");
        // The sign has to be written apart from the hours, since -30 / 60 is 0 in integer division
        // and would lose the minus.
        QTest::addRow("under an hour west")
            << winter << std::optional<int>(-30) << QStringLiteral("UTC-0:30");
        // 2147483648 minutes are 35791394 hours and 8 minutes. That magnitude is one more than an
        // int can hold, so it must be widened before the sign is dropped.
        QTest::addRow("lowest int, no overflow")
            << winter << std::optional<int>(INT_MIN) << QStringLiteral("UTC-35791394:08");
    }

    void zoneLabel()
    {
        QFETCH(qint64, now);
        QFETCH(std::optional<int>, offset);
        QFETCH(QString, label);
        ManualClock clock(now);
        // isDst() is given no moment, so the row's time reaches it through the installed clock.
        AppClock::install(&clock);
        QCOMPARE(ServerClock::zoneLabel(offset, TimeUtils::isDst()), label);
        AppClock::install(nullptr);
    }

    void serverTimeTakesTheWholeOffset_data()
    {
        QTest::addColumn<std::optional<int>>("offset");
        QTest::addColumn<QString>("time");
        // Without an offset the server time falls back to five hours behind UTC: 12:00 becomes
        // 07:00.
        QTest::addRow("no client: UTC-5") << std::optional<int>() << QStringLiteral("07:00");
        QTest::addRow("UTC+8") << std::optional<int>(480) << QStringLiteral("20:00");
        QTest::addRow("UTC+5:30 (was 17:00)") << std::optional<int>(330) << QStringLiteral("17:30");
        QTest::addRow("UTC-9:30 across midnight") << std::optional<int>(-570) << QStringLiteral("02:30");
    }

    void serverTimeTakesTheWholeOffset()
    {
        QFETCH(std::optional<int>, offset);
        QFETCH(QString, time);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(utc(2024, 1, 15, 12, 0), Qt::UTC);
        QCOMPARE(TimeUtils::getFormatDate(ServerClock::serverDateTime(now, offset), QStringLiteral("HH:mm")),
                 time);
    }

    void clockTicksWithTheManualClock()
    {
        Environment env(utc(2024, 1, 15, 12, 0, 30));
        // The bar gets a callback that captures this variable by reference, so assigning to it
        // later changes what the bar reads the next time it asks.
        std::optional<int> offset = 330;
        auto *bar = new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                              env.connection, env.appState, [&offset] { return offset; });
        Frame frame(bar, true);
        // 12:00:30 UTC plus 5:30 is 17:30:30, which leaves 30 seconds to the next minute. The 29
        // seconds below stop at 17:30:59 and one more second turns it.
        QCOMPARE(bar->serverTimeText(), QStringLiteral("17:30"));
        QCOMPARE(bar->zoneLabelText(), QStringLiteral("UTC+5:30"));
        env.clock.advance(29'000);
        QCOMPARE(bar->serverTimeText(), QStringLiteral("17:30"));
        env.clock.advance(1'000);
        QCOMPARE(bar->serverTimeText(), QStringLiteral("17:31"));
        // Between re-derivations only the ticks move the clock: a jump of the
        // system clock shows after the next return to the foreground.
        env.clock.setCurrentMSecsSinceEpoch(utc(2024, 1, 15, 13, 0, 0));
        // One second is far short of the next tick, due a full minute after 17:31:00, so the jump
        // to 13:00 stays unseen.
        env.clock.advance(1'000);
        QCOMPARE(bar->serverTimeText(), QStringLiteral("17:31"));
        // Coming back to the foreground derives the time afresh from the clock: 13:00:01 UTC plus
        // 5:30 shows 18:30.
        env.appState.onAppForegroundChanged(false);
        env.appState.onAppForegroundChanged(true);
        env.appState.onAppForegroundChanged(false);
        env.appState.onAppForegroundChanged(true);
        QCOMPARE(bar->serverTimeText(), QStringLiteral("18:30"));

        // A ServerInfo event with another offset changes label and clock at once.
        offset = 480;
        // The event is default-constructed and carries no offset from this test; the 480 comes
        // from the callback, which the bar has to ask again.
        env.events.fire(ServerInfo());
        // Retries because the event may arrive through the event loop. Once the label has changed,
        // the time is compared without waiting, so both must change together.
        QTRY_COMPARE(bar->zoneLabelText(), QStringLiteral("UTC+8"));
        QCOMPARE(bar->serverTimeText(), QStringLiteral("21:00"));
    }

    // The clocks show minutes: an idle bar wakes when a minute turns, not every second.
    void clockWakesOncePerMinute_data()
    {
        // The first wait is what remains of the running minute: 30 seconds past leaves 30'000 ms
        // and 59 seconds past leaves 1'000. Exactly on the minute it is a full 60'000, not 0,
        // which would tick at once without a new text.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<std::optional<int>>("offset");
        QTest::addColumn<int>("firstWait");
        QTest::addRow("half a minute to go")
            << utc(2024, 1, 15, 12, 0, 30) << std::optional<int>(330) << 30'000;
        QTest::addRow("on the minute") << utc(2024, 1, 15, 12, 0, 0) << std::optional<int>(0) << 60'000;
        QTest::addRow("no client") << utc(2024, 1, 15, 12, 0, 59) << std::optional<int>() << 1'000;
    }

    void clockWakesOncePerMinute()
    {
        QFETCH(qint64, start);
        QFETCH(std::optional<int>, offset);
        QFETCH(int, firstWait);
        Environment env(start);
        auto *bar = new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                              env.connection, env.appState, [offset] { return offset; });
        Frame frame(bar, true);
        // The spy is attached once the bar is up, so it counts only ticks caused by the steps
        // below.
        QSignalSpy ticks(bar->clockTimer(), &AppTimer::timeout);
        const QString before = bar->serverTimeText();
        // Stops one millisecond short to catch a timer that fires early; the single millisecond
        // after it must bring exactly one tick.
        env.clock.advance(firstWait - 1);
        QCOMPARE(ticks.size(), 0);
        QCOMPARE(bar->serverTimeText(), before);
        env.clock.advance(1);
        QCOMPARE(ticks.size(), 1);
        QVERIFY(bar->serverTimeText() != before);
        // Three more minutes, walked a second at a time: three ticks.
        for (int second = 0; second < 180; ++second) {
            env.clock.advance(1'000);
        }
        // One tick from the first wait and three from the 180 seconds.
        QCOMPARE(ticks.size(), 4);
        // The expected text is worked out from the manual clock. In the first row 12:00:30 plus 30
        // and 180 seconds is 12:04:00 UTC, so 17:34 at UTC+5:30.
        const QDateTime now = AppClock::current().currentDateTimeUtc();
        QCOMPARE(bar->serverTimeText(),
                 TimeUtils::getFormatDate(ServerClock::serverDateTime(now, offset), QStringLiteral("HH:mm")));
    }

    void badServerOffsetShowsUtc_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("label");
        // 1440 minutes is the last offset accepted. A whole day leaves the HH:mm text at 12:00,
        // just as UTC does, so in these rows the label is what tells an accepted offset from a
        // refused one.
        QTest::addRow("a day east still taken")
            << 1440 << QStringLiteral("12:00") << QStringLiteral("UTC+24");
        QTest::addRow("beyond a day east") << 1441 << QStringLiteral("12:00") << QStringLiteral("UTC+0");
        QTest::addRow("beyond a day west") << -1441 << QStringLiteral("12:00") << QStringLiteral("UTC+0");
        QTest::addRow("highest int") << INT_MAX << QStringLiteral("12:00") << QStringLiteral("UTC+0");
        // ServerClock::zoneLabel prints this same value in full when called directly, so the limit
        // of a day is applied before the bar asks for its label.
        QTest::addRow("lowest int") << INT_MIN << QStringLiteral("12:00") << QStringLiteral("UTC+0");
    }

    void badServerOffsetShowsUtc()
    {
        QFETCH(int, offset);
        QFETCH(QString, time);
        QFETCH(QString, label);
        Environment env(utc(2024, 1, 15, 12, 0));
        auto *bar = new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                              env.connection, env.appState,
                                              [offset] { return std::optional<int>(offset); });
        Frame frame(bar, true);
        QCOMPARE(bar->serverTimeText(), time);
        QCOMPARE(bar->zoneLabelText(), label);
    }

    // The moment is in July on purpose: New York's own time would be 08:00, but the fallback is a
    // fixed UTC-5 and gives 07:00. The label stays empty so that the fallback does not pass for a
    // known server zone.
    void noClientShowsNewYorkWinterWithoutLabel()
    {
        Environment env(utc(2024, 7, 15, 12, 0));
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(); });
        Frame frame(bar, true);
        QCOMPARE(bar->serverTimeText(), QStringLiteral("07:00"));
        QCOMPARE(bar->zoneLabelText(), QString());
        QCOMPARE(bar->latencyText(), QStringLiteral("n/a"));
    }

    void worldClockTexts_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addRow("nothing stored: New York")
            << utc(2024, 1, 15, 12, 0) << std::optional<QString>() << QStringLiteral("Monday, 2024/01/15")
            << QStringLiteral("07:00 EST");
        // 03:00 UTC less 8 hours is 20:00 on the day before, so the date must be taken after the
        // shift. Summer time would have given 21:00.
        QTest::addRow("San Francisco keeps PST in July")
            << utc(2024, 7, 15, 3, 0) << std::optional<QString>(QStringLiteral("PST"))
            << QStringLiteral("Sunday, 2024/07/14") << QStringLiteral("20:00 PST");
        // 12:00 to 23:00 is 11 hours: Sydney's summer hour is added while the label remains AEST.
        QTest::addRow("Sydney in its summer")
            << utc(2024, 1, 15, 12, 0) << std::optional<QString>(QStringLiteral("AEST"))
            << QStringLiteral("Monday, 2024/01/15") << QStringLiteral("23:00 AEST");
        // A stored name that matches no city leaves both texts empty instead of falling back to
        // New York, which is used only when nothing is stored.
        QTest::addRow("a name no city has")
            << utc(2024, 1, 15, 12, 0) << std::optional<QString>(QStringLiteral("CET")) << QString()
            << QString();
    }

    void worldClockTexts()
    {
        QFETCH(qint64, now);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, date);
        QFETCH(QString, time);
        Environment env(now);
        // Stored before the bar is built, so the bar picks it up at construction and no settings
        // event is needed.
        env.accountSettings.timeZone = stored;
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(480); });
        Frame frame(bar, true);
        QCOMPARE(bar->clockDateText(), date);
        QCOMPARE(bar->clockTimeText(), time);
        // The server clock runs whatever the world clock is.
        QCOMPARE(bar->serverTimeText().isEmpty(), false);
    }

    void timeZoneSettingsEventTakesTheWorldClockAgain()
    {
        Environment env;
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(0); });
        Frame frame(bar, true);
        QCOMPARE(bar->clockTimeText(), QStringLiteral("07:00 EST"));
        env.accountSettings.timeZone = QStringLiteral("JST");
        // The new zone is already stored, but an unrelated event must not make the bar read it.
        // Events are processed before the check so that a queued delivery would have shown itself.
        env.accountSettings.changes().fire(QStringLiteral("settingsNewsValueChanged"));
        QCoreApplication::processEvents();
        QCOMPARE(bar->clockTimeText(), QStringLiteral("07:00 EST"));
        env.accountSettings.changes().fire(SettingsEvent::settingsTimeZoneChanged);
        // The environment's moment reads 07:00 in New York, which is 12:00 UTC, and Tokyo is 9
        // hours ahead of that.
        QTRY_COMPARE(bar->clockTimeText(), QStringLiteral("21:00 JST"));
    }

    void choosingACityOnTheMap()
    {
        Environment env;
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(0); });
        Frame frame(bar, true);
        QCOMPARE(bar->mapArrowPath(), QStringLiteral("assets/images/desktop_images/trade_list_arrow_up.png"));
        click(bar->mapArrow());
        QVERIFY(bar->timeMapOverlay());
        QVERIFY(bar->viewModel()->isMapShown());
        QCOMPARE(bar->mapArrowPath(),
                 QStringLiteral("assets/images/desktop_images/trade_list_arrow_down.png"));
        auto *map = bar->timeMapOverlay()->findChild<TimeMapWidget *>();
        QVERIFY(map);
        // The map stands at the end edge, 40 above the window's bottom.
        const QRect onWindow(map->mapTo(frame.navigator.get(), QPoint(0, 0)), map->size());
        // QRect::right() and bottom() name the last pixel inside the rectangle, hence the extra 1
        // in both comparisons.
        QCOMPARE(onWindow.right(), frame.navigator->width() - 1);
        QCOMPARE(onWindow.bottom(), frame.navigator->height() - 40 - 1);
        // Opened with New York marked.
        const QList<TimeMapModel> &cities = BottomStatusBarViewModel::timeMapModels();
        // The list is held by reference, so the marks checked after later clicks are the current
        // ones. Index 1 is New York and index 4 is Tokyo.
        QVERIFY(cities.at(1).selected);
        QCOMPARE(TimeMapWidget::labelText(cities.at(1)), QStringLiteral("New York\n07:00 EST"));
        // Only a marked city has a label text; the others give an empty string.
        QCOMPARE(TimeMapWidget::labelText(cities.at(4)), QString());

        // Tokyo: both texts at once, the choice stored and sent, the map stays open.
        click(map, TimeMapWidget::dotRect(4).center());
        QCOMPARE(bar->clockDateText(), QStringLiteral("Monday, 2024/01/15"));
        QCOMPARE(bar->clockTimeText(), QStringLiteral("21:00 JST"));
        QCOMPARE(env.accountSettings.timeZone, std::optional<QString>(QStringLiteral("JST")));
        // Exactly one save for one tap; opening the map must not have sent anything.
        QCOMPARE(env.settings->savedTimeZones, QStringList{QStringLiteral("JST")});
        QVERIFY(bar->timeMapOverlay());
        int marked = 0;
        for (const TimeMapModel &city : cities) {
            marked += city.selected ? 1 : 0;
        }
        // Counting over the whole list shows that the mark moved from New York and was not merely
        // added to Tokyo.
        QCOMPARE(marked, 1);
        QVERIFY(cities.at(4).selected);
        // The chosen city again sends the preferences again.
        click(map, TimeMapWidget::dotRect(4).center());
        // Choosing the marked city is not filtered out as a repeat, so the count goes from 1 to 2.
        QCOMPARE(env.settings->savedTimeZones.size(), 2);

        // A tap beside the map closes it and changes nothing else.
        click(bar->timeMapOverlay()->content(), QPointF(10, 10));
        QVERIFY(!bar->timeMapOverlay());
        QVERIFY(!bar->viewModel()->isMapShown());
        // Still 2, so closing the map does not save the choice once more.
        QCOMPARE(env.settings->savedTimeZones.size(), 2);

        // Opened again: exactly Tokyo marked.
        click(bar->mapArrow());
        QVERIFY(cities.at(4).selected);
        QVERIFY(!cities.at(1).selected);
    }

    // Dots sit at fixed places on a picture of the world, so mirroring the widget for Arabic would
    // move them off their cities. The expected label offset works out for a dot 12 on a side and a
    // label of 40 by 32: (12 - 40) / 2 * (1 - 1.6) is 8.4 across and (12 - 32) / 2 * (1 - 0.8) is
    // -2 down.
    void mapKeepsItsPlacesInArabic()
    {
        Environment env;
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        TimeMapWidget map(std::nullopt, {});
        QVERIFY(!map.isRightToLeft());
        QCOMPARE(TimeMapWidget::dotRect(0).topLeft(), QPointF(47 + 25, 20 + 70));
        // The label sits around its dot by the alignment (-1.6, -0.8).
        QCOMPARE(TimeMapWidget::labelOffset(QSizeF(40, 32)), QPointF(8.4, -2.0));
    }
};

QTEST_MAIN(TestBarsClocks)
#include "tst_bars_clocks.moc"
