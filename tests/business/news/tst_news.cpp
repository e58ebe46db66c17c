// News and the economic calendar without a server: the body scanner, the
// times read, the burst settle and de-duplication of pushed news, the
// calendar's day groups, and when either asks again, on a manual clock.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/book_panel_view_model.h"
#include "business/news/news_data_manager.h"
#include "business/news/news_model.h"
#include "business/news/ui/news_page_views.h"
#include "business/shell/global_data_manager.h"
#include "core/utils/app_clock.h"
#include "support/app/app_state_reset.h"
#include "zendra_mds/business/biz_api_ret3.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A pushed news item as the trading server's event carries it, with the time still as text. The
// body may be left out.
NewsCallBack news(const QString &id, const QString &headline, const QString &dateTime,
                  const QString &body = {})
{
    return {id, headline, dateTime, body};
}

// One calendar entry in the form of the server's answer. The date is written in UTC with a
// trailing Z, as in 2026-03-25T15:30:00Z, and an invalid date becomes an empty text, which the
// tests use for an entry without a date.
QVariantMap calendarEvent(const QString &type, const QDateTime &date, bool withActual = true)
{
    QVariantMap map{{QStringLiteral("type"), type},
                    {QStringLiteral("country"), QStringLiteral("USD")},
                    {QStringLiteral("previous"), QStringLiteral("1.2%")},
                    {QStringLiteral("estimate"), QStringLiteral("1.3%")},
                    {QStringLiteral("date"), date.toUTC().toString(Qt::ISODate)}};
    // Without an actual value the key is missing altogether, not present and empty.
    if (withActual) {
        map.insert(QStringLiteral("actual"), QStringLiteral("1.1%"));
    }
    return map;
}

// The position of a tab among all tabs of the panel, as the panel tells it.
int tabIndex(const BookPanelViewModel &panel, BookDesktopTabType tab)
{
    // The main tabs are counted first and the right-hand ones follow. With five main tabs, the
    // second tab on the right has position 6.
    const int main = int(panel.mainTabs().indexOf(tab));
    return main >= 0 ? main : int(panel.mainTabs().size() + panel.rightTabs().indexOf(tab));
}

} // namespace

class TestNews : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The trading server's events the news managers hear (this test fires them).
    BusinessEventBus m_events;
    // The session's shared managers what the test makes reads.
    GlobalDataManager m_global;

    // The time the managers see. It moves only when a test advances it, so waits of hours take no
    // real time and limits can be checked to the millisecond.
    std::unique_ptr<ManualClock> m_clock;

    // The manual clock's time and not the machine's, for events and expectations relative to the
    // present.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_clock->currentMSecsSinceEpoch()); }

private Q_SLOTS:
    void init()
    {
        // 2026-03-20 10:00 local time.
        m_clock =
            std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 20), QTime(10, 0)).toMSecsSinceEpoch());
        // The application clock is given a plain pointer while this object keeps the ownership, so
        // the clock has to live until the application state is reset in cleanup().
        AppClock::install(m_clock.get());
    }

    void cleanup()
    {
        // The page models go first and the clock last, so that nothing still counting on the clock
        // is left when it is destroyed. Emptying them also keeps a page from meeting a manager of
        // an earlier test.
        m_global.pageModels.clear();
        resetApplicationState();
        m_configs = AppConfigs();
        m_clock.reset();
    }

    // Each row gives a body, the picture address taken out of it and the text that remains. A
    // paragraph whose picture was taken leaves the text.
    void bodyScanner_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("htmlText");
        QTest::addRow("empty") << ""
                               << ""
                               << "";
        // Text outside any paragraph is not kept, so a body without one leaves nothing.
        QTest::addRow("no paragraph") << "Plain <b>text</b>"
                                      << ""
                                      << "";
        // The query is cut from the address, so ?w=300 is gone, and the paragraph that held only
        // the picture does not appear in the text.
        QTest::addRow("picture then text")
            << R"(<p><img src="https://a.example/a.jpg?w=300"></p><p>Market update</p>)"
            << "https://a.example/a.jpg"
            << "<p>Market update</p>";
        // srcset goes before src even though src is present, and the 1x behind the first address
        // is dropped.
        QTest::addRow("srcset: its first address")
            << R"(<p><img srcset="https://a.example/s1.jpg 1x, https://a.example/s2.jpg 2x" src="https://a.example/x.jpg"></p>)"
            << "https://a.example/s1.jpg"
            << "";
        QTest::addRow("gif replaced by the original file")
            << R"(<p><img src="https://a.example/a.gif" data-orig-file="https://a.example/orig.png?x=1"></p>)"
            << "https://a.example/orig.png"
            << "";
        // A gif is not used as the picture. With no other file named, its paragraph stays in the
        // text unchanged.
        QTest::addRow("gif without original: into the text")
            << R"(<p><img src="https://a.example/a.gif"> hi</p>)"
            << ""
            << R"(<p><img src="https://a.example/a.gif"> hi</p>)";
        // The first picture is not shown in the text either: both paragraphs are taken out and
        // only the second address is kept.
        QTest::addRow("the last picture wins")
            << R"(<p><img src="https://a.example/1.jpg"></p><p><img src="https://a.example/2.jpg"></p>)"
            << "https://a.example/2.jpg"
            << "";
        // Each paragraph ends where the next one begins or where the body ends, and its missing
        // closing tag is added.
        QTest::addRow("outside paragraphs dropped, unclosed paragraph kept")
            << R"(<div>lead</div><p>One<p>Two)"
            << ""
            << "<p>One</p><p>Two</p>";
        // Such a source gives no picture address, whatever the case of the tag, but the paragraph
        // stays in the text as written. That the text view does not load it is checked by
        // newsTextLoadsNoResource().
        QTest::addRow("local and script pictures are no pictures")
            << R"(<p><img src="file:///etc/passwd"></p><p><IMG SRC='javascript:alert(1)'></p>)"
            << ""
            << R"(<p><img src="file:///etc/passwd"></p><p><IMG SRC='javascript:alert(1)'></p>)";
        QTest::addRow("upper-case tags, attributes with entities")
            << R"(<P><IMG SRC="https://a.example/q.jpg?a=1&amp;b=2"></P><p>B</p>)"
            << "https://a.example/q.jpg"
            << "<p>B</p>";
    }

    void bodyScanner()
    {
        QFETCH(QString, body);
        // One scan gives both parts, so a picture that is taken and the text it is taken from
        // always come from the same pass.
        const NewsBody parts = NewsBody::scan(body);
        QTEST(parts.imageUrl, "imageUrl");
        QTEST(parts.htmlText, "htmlText");
    }

    // An invalid expected time marks a text that has to be refused. The other rows hold the
    // instant itself in UTC.
    void timesRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Without a zone the server's times are UTC, whatever this machine's zone.
        const QDateTime at(QDate(2024, 3, 15), QTime(14, 5), Qt::UTC);
        QTest::addRow("server form") << "20240315-14:05:00" << at;
        QTest::addRow("server form with fraction") << "20240315-14:05:00.250" << at.addMSecs(250);
        QTest::addRow("ISO with T") << "2024-03-15T14:05:00" << at;
        QTest::addRow("ISO with a blank") << "2024-03-15 14:05:00" << at;
        QTest::addRow("ISO with zone")
            << "2024-03-15T14:05:00Z" << QDateTime(QDate(2024, 3, 15), QTime(14, 5), Qt::UTC);
        QTest::addRow("date only") << "2024-03-15" << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC);
        QTest::addRow("server date only")
            << "20240315" << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::UTC);
        const QDateTime utc(QDate(2024, 3, 15), QTime(14, 5), Qt::UTC);
        QTest::addRow("server form with zone Z was unread") << "20240315-14:05:00Z" << utc;
        QTest::addRow("server form with T and Z was unread") << "20240315T14:05:00Z" << utc;
        // 14:05 at two hours east of UTC is 12:05 UTC, so the offset is subtracted.
        QTest::addRow("server form with a blank and an offset was unread")
            << "20240315 14:05:00+02:00" << utc.addSecs(-2 * 3600);
        // A negative offset is added: 14:05:00.5 at -05:30 is 19:35:00.5 UTC. The single fraction
        // digit means 500 ms, not 5.
        QTest::addRow("server form with a fraction and a negative offset")
            << "20240315-14:05:00.5-0530" << utc.addSecs(5 * 3600 + 30 * 60).addMSecs(500);
        // A bad offset makes the whole text unreadable. The time is not kept as if no zone had
        // been given.
        QTest::addRow("server form with an offset out of range") << "20240315-14:05:00+25:00" << QDateTime();
        QTest::addRow("unreadable") << "yesterday" << QDateTime();
        // Refused, not carried over into January of the next year.
        QTest::addRow("month 13") << "20241315-14:05:00" << QDateTime();
    }

    void timesRead()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> read = NewsTime::parse(text);
        // Compares whether a time was read at all first, so a refused text cannot pass by
        // accident. The instants are then compared in milliseconds, which leaves out the zone they
        // are stored in.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    // Five news a second apart show together 3 s after the fifth, newest
    // first; a repeated id is ignored; an unreadable time sorts by arrival.
    void burstShowsOnceAfterItsLastItem()
    {
        // Made without a client, so nothing is sent and the test delivers the items itself.
        NewsDataManager manager(nullptr, m_events);
        QSignalSpy changed(&manager, &NewsDataManager::changed);
        for (int i = 0; i < 5; ++i) {
            // Both %1 take the same number, so the fifth item reads 20260314-14:05:00 and each
            // item is a day and an hour newer than the one before.
            manager.onData(news(QString::number(i), QStringLiteral("H%1").arg(i),
                                QStringLiteral("2026031%1-1%1:05:00").arg(i)));
            // Shorter than the settle time, so each new item starts the wait again before it has
            // run out.
            m_clock->advance(1000);
        }
        // This id is already known, so neither the new headline nor the new time may reach the
        // list.
        manager.onData(
            news(QStringLiteral("2"), QStringLiteral("again"), QStringLiteral("20260319-00:00:00")));
        manager.onData(
            news(QStringLiteral("x"), QStringLiteral("no time"), QStringLiteral("2024-03-15 1405")));
        // Five seconds have passed when the item without a readable time arrives, and it starts
        // the wait again: the list is due at 8 s. Counted from the fifth item, which came at 4 s,
        // it would already have appeared at 7 s.
        m_clock->advance(2999);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!manager.isLoaded());
        m_clock->advance(1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(manager.isLoaded());
        QStringList order;
        for (const NewsModelPtr &item : manager.items()) {
            order << item->headline;
        }
        // The item without a readable time counts as arrived on 20 March, which puts it before H4
        // of 14 March. The repeated id 2 is there once, with its first headline.
        QCOMPARE(order, (QStringList{"no time", "H4", "H3", "H2", "H1", "H0"}));
        // No server zone is set here, so the time shows as written, in UTC.
        QCOMPARE(manager.items().at(1)->dateText, QStringLiteral("2026/03/14"));
        QCOMPARE(manager.items().at(1)->timeText, QStringLiteral("14:05"));
        // The arrival time serves only for sorting; it is not shown as if it were the item's own
        // date.
        QVERIFY(manager.items().at(0)->dateText.isEmpty());
    }

    void oneHeadlineOpenAtATime()
    {
        NewsDataManager manager(nullptr, m_events);
        manager.onData(news(QStringLiteral("a"), QStringLiteral("A"), {}));
        manager.onData(news(QStringLiteral("b"), QStringLiteral("B"), {}));
        // The items are in the list as soon as they arrive. The settle time holds back the changed
        // signal and the loaded state, not the data.
        const NewsModelPtr a = manager.items().at(0);
        const NewsModelPtr b = manager.items().at(1);
        // Opening an item closes the one that was open, and calling it for the open item closes
        // that one again, so at most one is open after each call.
        manager.updateList(a);
        QVERIFY(!a->isCollapsed && b->isCollapsed);
        manager.updateList(b);
        QVERIFY(a->isCollapsed && !b->isCollapsed);
        manager.updateList(b);
        QVERIFY(a->isCollapsed && b->isCollapsed);
    }

    // No news within 20 s: an empty list instead of the indicator. Shown
    // again 59 minutes after the request nothing is asked; after 60 the list
    // empties and a new request goes out.
    void timeOutAndTheHourlyRequest()
    {
        NewsDataManager manager(nullptr, m_events);
        manager.onReady();
        m_clock->advance(NewsDataManager::kTimeoutMs - 1);
        QVERIFY(!manager.isLoaded());
        m_clock->advance(1);
        QVERIFY(manager.isLoaded());
        manager.onData(news(QStringLiteral("a"), QStringLiteral("A"), {}));
        m_clock->advance(NewsDataManager::kSettleMs);
        // Copied by value, to compare with the request time after later calls may have set a new
        // one.
        const QDateTime asked = *manager.requestTime();
        // The time-out and the settle time have already passed since the request, so they are
        // taken off to land on exactly 59 minutes. With 20 s and 3 s that leaves 3517 s to
        // advance.
        m_clock->advance(59 * 60'000 - NewsDataManager::kSettleMs - NewsDataManager::kTimeoutMs);
        manager.requestIfStale(1);
        QCOMPARE(*manager.requestTime(), asked);
        QCOMPARE(manager.items().size(), 1);
        // One minute and the two waits on top bring the clock past the full hour since the
        // request.
        m_clock->advance(60'000 + NewsDataManager::kSettleMs + NewsDataManager::kTimeoutMs);
        manager.requestIfStale(1);
        QVERIFY(*manager.requestTime() > asked);
        QVERIFY(manager.items().isEmpty());
    }

    // The bus carries typed news items to the manager.
    void newsArriveFromTheBus()
    {
        NewsDataManager manager(nullptr, m_events);
        m_events.fire(news(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("20260319-09:00:00")));
        // Waits with the event loop running, so the test holds whether the bus delivers at once or
        // through the loop.
        QTRY_COMPARE(manager.items().size(), 1);
    }

    void calendarGroupsByDay()
    {
        EconomicCalendarDataManager manager(nullptr);
        // d15 is 25 March and d16 is 26 March; the event names below follow the variables, not the
        // dates.
        const QDate d15(2026, 3, 25), d16(2026, 3, 26);
        // The entries come unsorted. Of the eight, five remain: the one a minute in the past, the
        // text that is no map and the one without a date are left out.
        manager.onAnswer(BizApiRet3{
            true,
            {},
            {{QStringLiteral("Calendar"),
              QVariantList{
                  calendarEvent(QStringLiteral("late 15"), QDateTime(d15, QTime(15, 30), Qt::UTC)),
                  calendarEvent(QStringLiteral("early 16"), QDateTime(d16, QTime(8, 0), Qt::UTC)),
                  calendarEvent(QStringLiteral("early 15"), QDateTime(d15, QTime(8, 0), Qt::UTC), false),
                  calendarEvent(QStringLiteral("mid 15"), QDateTime(d15, QTime(12, 0), Qt::UTC)),
                  calendarEvent(QStringLiteral("late 16"), QDateTime(d16, QTime(20, 0), Qt::UTC)),
                  calendarEvent(QStringLiteral("a minute ago"), now().addSecs(-60)),
                  QStringLiteral("not a map"), calendarEvent(QStringLiteral("no date"), QDateTime())}}}});
        QVERIFY(manager.isLoaded());
        // Two days, so two groups: the 25th with three events and the 26th with two.
        QCOMPARE(manager.groups().size(), 2);
        // A group's header is the day's earliest event itself, so early 15 is not repeated among
        // the children and only mid 15 and late 15 are left there.
        const EconomicHeaderModel &first = manager.groups().at(0);
        QCOMPARE(first.type, QStringLiteral("early 15"));
        // This event came without the actual key, and the placeholder stands in for it.
        QCOMPARE(first.actual, QStringLiteral("--"));
        QCOMPARE(first.dateText, QStringLiteral("03/25/2026"));
        QCOMPARE(first.children.size(), 2);
        QCOMPARE(first.children.at(0).type, QStringLiteral("mid 15"));
        QCOMPARE(first.children.at(1).timeText, QStringLiteral("15:30"));
        // The rows to show: with both groups closed these are the two headers. Opening the first
        // puts its two children between them, which makes four, with mid 15 at position 1.
        QCOMPARE(manager.models().size(), 2);
        manager.toggleGroup(0);
        QCOMPARE(manager.models().size(), 4);
        QCOMPARE(manager.models().at(1).event->type, QStringLiteral("mid 15"));

        // A refused answer keeps the groups and merges what it carries.
        manager.onAnswer(
            BizApiRet3{false,
                       QStringLiteral("busy"),
                       {{QStringLiteral("Calendar"),
                         QVariantList{calendarEvent(QStringLiteral("17th"),
                                                    QDateTime(QDate(2026, 3, 27), QTime(9, 0), Qt::UTC))}}}});
        // The entry of 27 March opens a third day beside the two already held.
        QCOMPARE(manager.groups().size(), 3);
        // A successful one replaces them.
        manager.onAnswer(BizApiRet3{true, {}, {}});
        // The successful answer carries no calendar at all, and that too replaces the old groups,
        // leaving none.
        QCOMPARE(manager.groups().size(), 0);
    }

    // The server's eight-digit dates with a zone: the news item shows its
    // date and time, and the calendar keeps the event instead of dropping it.
    void zonedServerDatesReachTheLists()
    {
        NewsDataManager newsManager(nullptr, m_events);
        newsManager.onData(
            news(QStringLiteral("z"), QStringLiteral("zoned"), QStringLiteral("20260319T09:30:00Z")));
        // The settle time has to run out before the list is announced.
        m_clock->advance(3000);
        QCOMPARE(newsManager.items().size(), 1);
        const QDateTime at(QDate(2026, 3, 19), QTime(9, 30), Qt::UTC);
        QCOMPARE(newsManager.items().first()->time.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
        QVERIFY(!newsManager.items().first()->dateText.isEmpty());
        QVERIFY(!newsManager.items().first()->timeText.isEmpty());

        EconomicCalendarDataManager calendar(nullptr);
        // Built with an invalid date, which insert() then replaces under the same key. The helper
        // could only write the UTC form, and this test needs the server's own.
        QVariantMap event = calendarEvent(QStringLiteral("zoned"), QDateTime());
        event.insert(QStringLiteral("date"), QStringLiteral("20260325 14:05:00+02:00"));
        calendar.onAnswer(BizApiRet3{true, {}, {{QStringLiteral("Calendar"), QVariantList{event}}}});
        QCOMPARE(calendar.groups().size(), 1);
        QCOMPARE(calendar.groups().first().type, QStringLiteral("zoned"));
    }

    // One instant reads the same whatever zone it was written in: in the
    // server's zone, the one every server time of the program is shown in.
    // (Each used to read in the zone it was written in: "14:05" for three
    // different instants.) Rows: the same instant, 12:05 UTC on 25 March 2026,
    // written in several zones; each is shown in three server zones, one of
    // them past midnight.
    void oneInstantReadsTheSameInTheServerZone_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addRow("Z") << "20260325-12:05:00Z";
        QTest::addRow("+02:00 read 14:05") << "2026-03-25T14:05:00+02:00";
        QTest::addRow("-05:00 read 07:05") << "20260325 07:05:00-05:00";
        QTest::addRow("-0500 with a fraction") << "20260325-07:05:00.000-0500";
        QTest::addRow("none: the server's UTC") << "20260325-12:05:00";
        QTest::addRow("ISO without a zone") << "2026-03-25T12:05:00";
    }
    void oneInstantReadsTheSameInTheServerZone()
    {
        QFETCH(QString, written);
        // What all rows mean. For example, 07:05 at five hours west and 14:05 at two hours east
        // are both 12:05 UTC.
        const QDateTime instant(QDate(2026, 3, 25), QTime(12, 5), Qt::UTC);
        // A server zone as minutes from UTC, with the texts expected there. News and calendar
        // write the day in different orders, so each has its own date text.
        struct Zone
        {
            int minutes;
            QString newsDate;
            QString calendarDate;
            QString time;
        };
        // 12:05 UTC is 15:05 at +180 minutes and 07:05 at -300. At +720 it is 00:05 on the 26th,
        // so the date has to move along with the time.
        const Zone zones[] = {{180, u"2026/03/25"_s, u"03/25/2026"_s, u"15:05"_s},
                              {-300, u"2026/03/25"_s, u"03/25/2026"_s, u"07:05"_s},
                              {720, u"2026/03/26"_s, u"03/26/2026"_s, u"00:05"_s}};
        for (const Zone &zone : zones) {
            // The managers take a function and not a number. It holds its own copy of the minutes.
            const auto serverZone = [minutes = zone.minutes] {
                return minutes;
            };
            NewsDataManager pushed(nullptr, m_events);
            // Set before the item arrives, because its texts are read right after onData(),
            // without waiting for the list to settle.
            pushed.setServerZone(serverZone);
            pushed.onData(news(u"n"_s, u"headline"_s, written));
            QCOMPARE(pushed.items().size(), 1);
            const NewsModel &item = *pushed.items().first();
            // The zone changes only what is shown; the stored instant is the same in each of the
            // three.
            QCOMPARE(item.time.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
            QCOMPARE(item.dateText, zone.newsDate);
            QCOMPARE(item.timeText, zone.time);

            EconomicCalendarDataManager calendar(nullptr);
            calendar.setServerZone(serverZone);
            // The invalid date is a placeholder for the row's text, which replaces it on the next
            // line.
            QVariantMap event = calendarEvent(u"event"_s, QDateTime());
            event.insert(u"date"_s, written);
            calendar.onAnswer(BizApiRet3{true, {}, {{u"Calendar"_s, QVariantList{event}}}});
            QCOMPARE(calendar.groups().size(), 1);
            QCOMPARE(calendar.groups().first().date.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
            QCOMPARE(calendar.groups().first().dateText, zone.calendarDate);
            QCOMPARE(calendar.groups().first().timeText, zone.time);
        }
    }

    // A date without a time is that day in the server's zone, on either side of UTC.
    void dateAloneIsTheServerDay_data()
    {
        QTest::addColumn<int>("zoneMinutes");
        QTest::addRow("east") << 180;
        QTest::addRow("west") << -300;
    }
    void dateAloneIsTheServerDay()
    {
        QFETCH(int, zoneMinutes);
        NewsDataManager pushed(nullptr, m_events);
        // Midnight of 25 March at +180 minutes is 21:00 UTC on the 24th. Read as UTC midnight
        // instead, the same text would show 19:00 on the 24th at -300, which is why both sides are
        // tried.
        pushed.setServerZone([zoneMinutes] { return zoneMinutes; });
        pushed.onData(news(u"d"_s, u"day"_s, u"2026-03-25"_s));
        // The eight-digit form has to follow the same rule as the one with dashes.
        pushed.onData(news(u"e"_s, u"day"_s, u"20260326"_s));
        QCOMPARE(pushed.items().size(), 2);
        // The older day is first here because the list has not settled yet and still stands in
        // order of arrival. Newest first applies after the settle time.
        QCOMPARE(pushed.items().at(0)->dateText, u"2026/03/25"_s);
        QCOMPARE(pushed.items().at(0)->timeText, u"00:00"_s);
        QCOMPARE(pushed.items().at(1)->dateText, u"2026/03/26"_s);
        QCOMPARE(pushed.items().at(1)->timeText, u"00:00"_s);
    }

    void calendarAsksAgainAfterTwelveHours()
    {
        EconomicCalendarDataManager manager(nullptr);
        manager.onReady(); // no client: nothing sent, the time is kept
        // An empty list would be asked for again at once, so the hours can be tested only with an
        // event in it. Two days ahead, that event is still to come at the end of the test.
        manager.onAnswer(BizApiRet3{true,
                                    {},
                                    {{QStringLiteral("Calendar"),
                                      QVariantList{calendarEvent(QStringLiteral("e"), now().addDays(2))}}}});
        const QDateTime asked = *manager.requestTime();
        m_clock->advance(11 * 3'600'000LL);
        manager.requestIfStale(12);
        QCOMPARE(*manager.requestTime(), asked);
        // Exactly twelve hours after the request, so the limit itself already counts as stale.
        m_clock->advance(3'600'000LL);
        manager.requestIfStale(12);
        QVERIFY(*manager.requestTime() > asked);
    }

    // The pages ask again only when the panel says their own tab was chosen:
    // not before the first answer or time-out, at once while the list is
    // empty, otherwise once the hours have passed since the last request.
    void pagesAskAgainWhenTheirTabIsChosen()
    {
        BookPanelViewModel panel(0, QStringLiteral("position"));
        // Tells the pages about a chosen tab the way the panel does, by its position among all
        // tabs.
        const auto choose = [&](BookDesktopTabType tab) {
            panel.pageChangedNotify(tabIndex(panel, tab));
        };
        // One sequence for both pages: their own tab, another tab, the hours after which they ask
        // again, and the way to fill their list. The steps build on each other, since each leaves
        // the clock and the request time for the next.
        const auto scenario = [&](EconomicNewsBaseManager *manager, BookDesktopTabType own,
                                  BookDesktopTabType other, int hours, const std::function<void()> &fill) {
            // Started once the current frame is drawn; no client here, so only the time is kept.
            QTRY_VERIFY(manager->requestTime());
            // Moves the clock off the moment of the request; otherwise a new request would carry
            // the same time and go unnoticed.
            m_clock->advance(1);
            choose(own);
            // Still the first request, now 1 ms old: its answer is outstanding, so choosing the
            // tab asks nothing.
            QCOMPARE(*manager->requestTime(), now().addMSecs(-1));
            // The time-out counts as loaded with an empty list, which is the state in which
            // choosing the tab asks at once.
            m_clock->advance(EconomicNewsBaseManager::kTimeoutMs);
            QVERIFY(manager->isLoaded());
            choose(own);
            QCOMPARE(*manager->requestTime(), now());
            fill();
            QVERIFY(!manager->isEmpty());
            const QDateTime asked = *manager->requestTime();
            // Measured from the request and not from now, because filling the list may have moved
            // the clock. For news it has moved by the settle time, and the step still ends one
            // minute before the hour is full.
            m_clock->advance(now().msecsTo(asked.addSecs(hours * 3600 - 60)));
            choose(own);
            QCOMPARE(*manager->requestTime(), asked);
            m_clock->advance(60'000);
            // The list is stale by now, but the choice of another tab must not make this page ask.
            choose(other);
            QCOMPARE(*manager->requestTime(), asked);
            choose(own);
            QCOMPARE(*manager->requestTime(), now());
        };

        // The page takes the panel by pointer, and the panel is declared above it, so it is
        // destroyed after the page.
        NewsPageView news(m_global, nullptr, m_events, m_configs, nullptr, &panel);
        scenario(news.manager().get(), BookDesktopTabType::news, BookDesktopTabType::economic, 1, [&] {
            // The page variable hides the helper of the same name, so the helper is called with
            // the global scope.
            news.manager()->onData(::news(QStringLiteral("a"), QStringLiteral("A"), {}));
            m_clock->advance(NewsDataManager::kSettleMs);
        });
        // The new request emptied the list without telling the page: its row
        // still shows the old item, and a tap on it only redraws the page.
        QVERIFY(news.manager()->isEmpty());
        QCOMPARE(news.rows().size(), 1);
        // The row still refers to an item that its manager no longer lists, so the tap must not
        // open it or bring it back.
        QTest::mouseClick(news.rows().constFirst()->headlineLine(), Qt::LeftButton);
        // The page redraws through the event loop, so the row may go a little after the click.
        QTRY_COMPARE(news.rows().size(), 0);

        EconomicCalendarPageView calendar(m_global, nullptr, nullptr, &panel);
        // Twelve hours instead of one, and the news tab now plays the other tab.
        scenario(calendar.manager().get(), BookDesktopTabType::economic, BookDesktopTabType::news, 12, [&] {
            calendar.manager()->onAnswer(
                BizApiRet3{true,
                           {},
                           {{QStringLiteral("Calendar"),
                             QVariantList{calendarEvent(QStringLiteral("e"), now().addDays(2))}}}});
        });
    }

    // The rich text loads nothing: neither pictures of the text nor local files.
    void newsTextLoadsNoResource()
    {
        NewsTextBrowser browser;
        // A local picture, a remote picture and a local link, one of each kind the text could
        // reach for.
        browser.setHtml(
            QStringLiteral("<p><img src=\"file:///etc/hostname\"><img src=\"https://a.example/x.png\">"
                           "<a href=\"file:///etc/passwd\">x</a></p>"));
        browser.resize(300, 200);
        // Resources of a text are asked for when it is laid out and painted, so the view is shown
        // and its events run before the checks.
        browser.show();
        QCoreApplication::processEvents();
        // At most one character for each of the two pictures and the x of the link, so no content
        // of a file has entered the text.
        QVERIFY(browser.toPlainText().size() <= 3);
        // The view has not moved to any document of its own; the text came in through setHtml().
        QVERIFY(browser.source().isEmpty());
    }
};

QTEST_MAIN(TestNews)
#include "tst_news.moc"
