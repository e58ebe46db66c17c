// The News and Economic calendar pages against the simulated trading
// server: the subscription, a burst of pushed news shown once with a repeated
// item dropped, an item opened, the rows' vertical bar at the visible edge of
// a narrow page, and the calendar's coming events by day.
#include "app/global/app_configs.h"
#include "business/news/news_data_manager.h"
#include "business/news/ui/news_page_views.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "support/app/sim_app_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <memory>

namespace {

const QString kAccount = QStringLiteral("10001");
// Upper limit only: the QTRY macros poll and go on as soon as the condition holds, so a passing
// run doesn't wait 15 seconds.
constexpr int kWaitMs = 15'000;

} // namespace

// Each test builds its page as a child of m_window, lets the simulated server feed it through the
// signed-in fixture, and polls with the QTRY macros because the data arrives through the event
// loop. QtTest runs every test on one object of this class, so init() and cleanup() must renew
// whatever a test changes.
class TestNewsSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The session's shared managers what the test makes reads.
    GlobalDataManager m_global;

    std::unique_ptr<SimAppFixture> m_app;
    // Declared after m_app so that even plain member destruction takes the window and its pages
    // down before the fixture they point into.
    std::unique_ptr<QWidget> m_window;

    // Counts the server log lines that contain the text. The log is read afresh on every call, so
    // the function can be polled until a request has reached the server.
    int simLines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_app->simLog()) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // Assigned in place, so the fixture and the pages keep referring to the same object while
        // every test starts from default values.
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_configs);
        QVERIFY(m_app->start());
        QVERIFY(m_app->signIn(kAccount));
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 500);
    }

    void cleanup()
    {
        // The window goes first because it owns the page, and the page was given pointers into the
        // fixture. The shared page models follow, and the fixture goes last.
        m_window.reset();
        m_global.pageModels.clear();
        m_app.reset();
    }

    void burstOfNewsShownOnce()
    {
        auto *page =
            new NewsPageView(m_global, &m_app->business(), m_app->events(), m_configs, m_window.get());
        page->resize(m_window->size());
        m_window->show();
        // Checked before the event loop runs again, while nothing can have been delivered yet.
        QVERIFY(page->showsLoading());
        // The pushes wait until the subscription shows in the server's log, so that they have a
        // subscriber to go to.
        QTRY_VERIFY_WITH_TIMEOUT(simLines(QStringLiteral("SubsNews")) >= 1, kWaitMs);
        const NewsDataManager *manager = page->manager().get();
        int notified = 0;
        // Connected before the first push, so the count covers the whole burst.
        connect(manager, &NewsDataManager::changed, this, [&notified] { ++notified; });
        for (int i = 0; i < 4; ++i) {
            m_app->sim().pushNews(QStringLiteral("n%1").arg(i), QStringLiteral("Headline %1").arg(i),
                                  QStringLiteral("<p><img src=\"https://img.example/p%1.jpg?w=1\"></p>"
                                                 "<p>Body %1 <a href=\"https://example.com\">link</a></p>")
                                      .arg(i));
        }
        // Repeats the id n1 with another headline and body. Five pushes must therefore leave four
        // items.
        m_app->sim().pushNews(QStringLiteral("n1"), QStringLiteral("Headline 1 again"),
                              QStringLiteral("<p>x</p>"));
        QTRY_VERIFY_WITH_TIMEOUT(manager->isLoaded(), kWaitMs);
        // One notification for five pushes: the burst is gathered, not announced item by item.
        QCOMPARE(notified, 1);
        QTRY_COMPARE(page->rows().size(), 4);
        QVERIFY(!page->showsLoading());
        QCOMPARE(manager->items().size(), 4);
        QVERIFY(!manager->items().constFirst()->dateText.isEmpty());
        // The burst's bodies have two paragraphs, one around the image and one with the text; a
        // single one is left in the stored html.
        QCOMPARE(manager->items().constFirst()->htmlText.count(QStringLiteral("<p>")), 1);

        // A tap opens one item with its text; the page rebuilds from the manager.
        NewsItemWidget *row = page->rows().at(2);
        // The item is held on its own because opening it rebuilds the rows. After the click the
        // test asks the page for its rows again instead of using the old row pointer.
        const NewsModelPtr item = row->item();
        QTest::mouseClick(row->headlineLine(), Qt::LeftButton);
        QTRY_VERIFY(!item->isCollapsed);
        QTRY_VERIFY(page->rows().size() == 4 && page->rows().at(2)->text());
        QVERIFY(page->rows().at(2)->text()->toPlainText().contains(QStringLiteral("Body")));
    }

    // Each data row is a separate run of the test below, with its own init() and cleanup().
    void rowsBarStaysAtVisibleEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void rowsBarStaysAtVisibleEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // Narrower than its column and shorter than its rows.
        auto *page =
            new NewsPageView(m_global, &m_app->business(), m_app->events(), m_configs, m_window.get());
        page->setLayoutDirection(direction);
        page->resize(500, 160);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(simLines(QStringLiteral("SubsNews")) >= 1, kWaitMs);
        for (int i = 0; i < 8; ++i) {
            m_app->sim().pushNews(QStringLiteral("e%1").arg(i), QStringLiteral("Headline %1").arg(i),
                                  QStringLiteral("<p>Body %1</p>").arg(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 8, kWaitMs);

        auto *sideways = page->findChild<QScrollArea *>(QStringLiteral("newsSideways"));
        auto *list = page->findChild<QScrollArea *>(QStringLiteral("newsList"));
        auto *bar = page->findChild<QScrollBar *>(QStringLiteral("newsRowsBar"));
        QVERIFY(sideways && list && bar);
        // Makes sure the page really scrolls sideways; with a maximum of 0 the three offsets below
        // would all be the same place.
        QVERIFY(sideways->horizontalScrollBar()->maximum() > 0);
        QVERIFY(!list->verticalScrollBar()->isVisible());
        // Reads both rectangles anew on each call, so it can be polled while the layout settles.
        // Each geometry is relative to its own parent, so comparing them holds only while the two
        // parents share an origin. The edge is the right one for left to right and the left one
        // for right to left.
        const auto atVisibleEdge = [&] {
            const QRect seen = sideways->viewport()->geometry();
            const QRect at = bar->geometry();
            const bool edge =
                direction == Qt::LeftToRight ? at.right() == seen.right() : at.left() == seen.left();
            return bar->isVisible() && seen.contains(at) && edge && at.height() > 0;
        };
        // Wherever the page stands sideways.
        for (const int offset : {0, sideways->horizontalScrollBar()->maximum() / 2,
                                 sideways->horizontalScrollBar()->maximum()}) {
            sideways->horizontalScrollBar()->setValue(offset);
            QTRY_VERIFY(atVisibleEdge());
        }

        // The bar moves the rows and follows them.
        QScrollBar *own = list->verticalScrollBar();
        // Equal ranges come first, since passing values between the bars means the same position
        // only then. The checks after it don't wait, so each bar must update the other within the
        // setValue() call.
        QCOMPARE(bar->maximum(), own->maximum());
        bar->setValue(bar->maximum());
        QCOMPARE(own->value(), own->maximum());
        own->setValue(0);
        QCOMPARE(bar->value(), 0);

        // Tall enough for every row: no bar.
        page->resize(500, 900);
        QTRY_VERIFY(!bar->isVisible());
    }

    void calendarByDay()
    {
        auto *page = new EconomicCalendarPageView(m_global, &m_app->business(), m_window.get());
        page->resize(800, 400);
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(page->manager()->isLoaded(), kWaitMs);
        // The simulated server lists one coming event a day.
        QCOMPARE(page->manager()->groups().size(), 3);
        QTRY_COMPARE(page->rows().size(), 3);
        QCOMPARE(page->manager()->groups().constFirst().type, QStringLiteral("Non-Farm Payrolls"));
        QCOMPARE(page->manager()->groups().constFirst().actual, QStringLiteral(""));
        QCOMPARE(page->manager()->groups().constFirst().timeText, QStringLiteral("13:30"));

        // Narrower than its table, the page shows the table's own 10-px bar
        // under it; dragging the bar moves the table, scrolling the table
        // moves the bar.
        QScrollBar *table = page->sideways()->horizontalScrollBar();
        QScrollBar *bar = page->scrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(!table->isVisible());
        QCOMPARE(bar->height(), 10);
        // QRect::bottom() is top + height - 1. An area 390 high starting at 0 has its bottom at
        // 389, and a bar directly under it starts at 390.
        QVERIFY(bar->geometry().top() >= page->sideways()->geometry().bottom());
        QCOMPARE(bar->maximum(), table->maximum());
        // The page is 800 wide, so the table must scroll by at least the width it lacks.
        QVERIFY(table->maximum() >= EconomicCalendarPageView::kMinWidth - 800);
        // The thumb's place depends on range, page step and value, so the option copies them from
        // the bar before the style is asked for the rectangle.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->value();
        const QPoint thumb =
            bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                .center();
        // The press must land on the thumb to start a drag; on the groove it would not. How far 60
        // pixels scroll depends on the style, so only a move above 0 is expected.
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(bar, thumb + QPoint(60, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(60, 0));
        QVERIFY(bar->value() > 0);
        QCOMPARE(table->value(), bar->value());
        table->setValue(7);
        QCOMPARE(bar->value(), 7);
        table->setValue(table->maximum());
        QCOMPARE(bar->value(), bar->maximum());

        // As wide as the table, no bar.
        page->resize(1100, 400);
        QTRY_VERIFY(!bar->isVisible());
        // The table stood at its maximum before the resize; with nothing left to scroll it must
        // return to 0.
        QCOMPARE(table->value(), 0);
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestNewsSim)
#include "tst_news_sim.moc"
