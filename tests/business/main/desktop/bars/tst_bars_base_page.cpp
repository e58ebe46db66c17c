// The base of the compact pages: its app bars, back button, content size
// and orientation hook.

#include "bars_test_support.h"

#include "business/common/base/base_stateful_page.h"
#include "business/common/base/common_appbar.h"
#include "business/common/connection/zd_socket_state_view.h"
#include "ui_kit/widgets/loading_layout.h"

#include <QLabel>
#include <QtTest>

using namespace BarsTest;

namespace {

// Drives a page through a PageNavigator and checks what its app bar shows, what the back button
// does and when size and orientation changes reach the page. SamplePage answers the base class's
// hooks from public fields and records the calls it gets, so a test fills the fields, pushes the
// page and then reads the records. Every test function gets a fresh environment and a navigator
// 1600 by 1000, with a plain widget already at the bottom of the stack.
class SamplePage : public BaseStatefulPage
{
public:
    std::optional<QString> title = QStringLiteral("Two-factor");
    std::function<void()> back;
    const ConnectedStatusCode *connection = nullptr;
    int orientationChanges = 0;
    int layouts = 0;
    QList<bool> pops;

    std::optional<QString> getTitle() const override { return title; }
    QWidget *buildPageBodyContent() override
    {
        auto *content = new QLabel(QStringLiteral("content"));
        content->setObjectName(QStringLiteral("sampleContent"));
        return content;
    }
    std::function<void()> getOnBackPressed() override { return back; }
    const ConnectedStatusCode *shownConnectionStatus() const override { return connection; }
    void beforeLayout() override { ++layouts; }
    void onOrientationChanged() override { ++orientationChanges; }
    void onPagePopInvoked(bool popped) override { pops << popped; }
};

} // namespace

class TestBarsBasePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> m_env;
    std::unique_ptr<PageNavigator> m_navigator;

    // Settles after the push, so a test can read the app bar, the body and the counters as soon as
    // this returns. Set the page's fields before calling it.
    SamplePage *push(SamplePage *page)
    {
        m_navigator->push(page);
        Frame::settle();
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_navigator = std::make_unique<PageNavigator>();
        // The bottom widget gives a pop somewhere to land: depth is 1 here, 2 after a test pushes
        // its page and 1 again after going back.
        m_navigator->push(new QWidget);
        m_navigator->resize(1600, 1000);
        m_navigator->show();
        Frame::settle();
    }

    void cleanup()
    {
        // The navigator goes first because a pushed page can hold a raw pointer into the
        // environment, as titleAndBars does with the connection.
        m_navigator.reset();
        m_env.reset();
    }

    void backWithoutActionPops()
    {
        auto *page = push(new SamplePage);
        QCOMPARE(m_navigator->depth(), 2);
        QWidget *back = page->appBar()->leading();
        QVERIFY(back);
        click(back);
        QCOMPARE(m_navigator->depth(), 1);
        // One entry proves the hook ran once for this pop, and true that the page really left the
        // stack.
        QCOMPARE(page->pops, QList<bool>{true});
    }

    void backWithActionRunsItOnly()
    {
        int backs = 0;
        auto *page = new SamplePage;
        page->back = [&backs] {
            ++backs;
        };
        push(page);
        click(page->appBar()->leading());
        QCOMPARE(backs, 1);
        // A page with its own back action stays on the stack; leaving is then up to that action,
        // which here only counts.
        QCOMPARE(m_navigator->depth(), 2);
    }

    void titleAndBars()
    {
        auto *page = new SamplePage;
        page->title.reset();
        page->titleBackgroundFromCard = true;
        push(page);
        QVERIFY(!page->appBar()->titleLabel());
        QCOMPARE(page->appBar()->backgroundColor(), CurrentTheme::data().cardColor);
        QCOMPARE(page->appBar()->height(), 54);
        QVERIFY(qobject_cast<LoadingLayout *>(page->body()));
        QVERIFY(!page->body()->isLoading());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("sampleContent")));

        auto *plain = new SamplePage;
        plain->showBackAppBar = false;
        plain->connection = &m_env->connection;
        push(plain);
        QVERIFY(!plain->appBar()->leading());
        QCOMPARE(plain->appBar()->titleLabel()->text(), QStringLiteral("Two-factor"));
        QCOMPARE(plain->appBar()->actions().size(), 1);
        QVERIFY(qobject_cast<ZDSocketStateView *>(plain->appBar()->actions().first()));
        // The title stays centred across the bar.
        const QRect title = plain->appBar()->titleLabel()->geometry();
        // QRect::right() is left + width - 1, so the free space on the right is width - 1 - right.
        // Equal margins show that the action on one side does not push the title off centre.
        QCOMPARE(title.left(), plain->appBar()->width() - 1 - title.right());
    }

    void contentSizeAndOrientation()
    {
        auto *page = push(new SamplePage);
        // The window less the app bar (54 on the desktop) and the top inset.
        QCOMPARE(page->contentSize, QSizeF(1600, 1000 - 54));
        QCOMPARE(page->orientationChanges, 0);
        QVERIFY(page->layouts >= 1);
        m_navigator->resize(1600, 900);
        Frame::settle();
        QCOMPARE(page->contentSize, QSizeF(1600, 900 - 54));
        // 1600 by 900 is still wider than high, so a new size alone must not fire the hook; 700 by
        // 1000 below does.
        QCOMPARE(page->orientationChanges, 0);
        m_navigator->resize(700, 1000);
        Frame::settle();
        QCOMPARE(page->orientationChanges, 1);
        QCOMPARE(page->lastOrientation(), std::optional(BaseStatefulPage::Orientation::portrait));
    }
};

QTEST_MAIN(TestBarsBasePage)
#include "tst_bars_base_page.moc"
