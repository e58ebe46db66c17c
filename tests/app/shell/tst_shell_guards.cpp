/*
 * Exercises the button lock, the trading-permission guard and both kinds of toast against real
 * widgets and a clock moved by hand. The clock and the store are set up once, before the cases;
 * init() then clears the toasts and builds a new window with a page and a ToastHost, registered as
 * the app navigator through which messages find their place. The signed-in state is different: it
 * is built on demand and carried from case to case until one drops it. Cases trigger a function,
 * advance the clock, then read the widgets that are left.
 */
#include "app/global.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/sign/ui/sign_top_bar.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/shown_alerts.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_desktop_widget.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestShellGuards : public QObject
{
    Q_OBJECT

private:
    // Declared first, so it is in place before the store is built and goes after all the members
    // below.
    IsolatedTestEnvironment m_env;
    // Opened once for the run; the signed-in state kept in it is made at
    // first use and stays until a case drops it.
    SpUtils m_store;
    // Built from m_store and declared after it, so it is also destroyed first.
    std::unique_ptr<Session> m_session;
    ManualClock m_clock;
    std::unique_ptr<PageNavigator> m_navigator;

    // Builds the signed-in state on first use, and again after a case has reset m_session. A
    // reference kept from before such a reset is dangling.
    Session &currentSession()
    {
        if (!m_session) {
            m_session = std::make_unique<Session>(m_store);
        }
        return *m_session;
    }

    // Index 0 is the newest message. A stack must be up and hold that many items, because neither
    // the entry nor the index is checked here; an unknown name gives null.
    QLabel *label(const QString &name, int item)
    {
        const QList<QWidget *> items = ToastUtils::entry()->items();
        return items.at(item)->findChild<QLabel *>(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before any case runs, so that the delays the cases start are counted on this
        // clock.
        AppClock::install(&m_clock);
        // Runs the event loop until the store has finished opening, so no case can build a session
        // on a store that is still closed.
        QCoro::waitFor(m_store.init());
        QVERIFY(m_store.isOpen());
    }
    void cleanupTestCase()
    {
        // The window and the session go while the clock is still installed. The clock is then
        // unhooked before m_clock dies with this object.
        m_navigator.reset();
        m_session.reset();
        AppClock::install(nullptr);
    }
    void init()
    {
        // Toast state is reached through static functions and would otherwise pass from one case
        // to the next.
        ToastUtils::resetForTest();
        m_navigator = std::make_unique<PageNavigator>();
        m_navigator->resize(1000, 700);
        m_navigator->push(new QLabel(QStringLiteral("page")));
        m_navigator->addOverlay(new ToastHost);
        // Repeated for each case, which also undoes the null navigator set by
        // messageWithoutAPageIsDropped().
        PageNavigator::setAppNavigator(m_navigator.get());
        m_navigator->show();
        // The visibility checks and mouse clicks in the cases need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    void buttonLockHoldsTwoSeconds()
    {
        QVERIFY(Global::validDelayButtonCanClick());
        m_clock.advance(1'000);
        QVERIFY(!Global::validDelayButtonCanClick());
        // Two seconds after the first press the earliest timer frees the lock,
        // although the refused press started its own.
        m_clock.advance(1'000);
        QVERIFY(Global::validDelayButtonCanClick());
        // The presses at 1 s and 2 s started timers that end at 3 s and 4 s. Moving on to 4 s lets
        // both run out, so the lock is free again for whatever follows.
        m_clock.advance(2'000);
    }

    void tradingPermission_data()
    {
        QTest::addColumn<bool>("viewOnly");
        QTest::addColumn<bool>("tradingEnabled");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QString>("alertKey");
        QTest::addColumn<bool>("onlySingle");
        QTest::addRow("may trade") << false << true << false << QString() << false;
        QTest::addRow("view only") << true << true << true << "user_exceeding_permission_level" << true;
        // Being view only wins over the switch: the box has a single button and does not offer to
        // turn trading on.
        QTest::addRow("view only with trading off: toast only")
            << true << false << true << "user_exceeding_permission_level" << true;
        // The one row whose box has a choice; confirming it turns trading back on.
        QTest::addRow("trading switched off") << false << false << true << "user_disabled_trading" << false;
    }
    void tradingPermission()
    {
        QFETCH(bool, viewOnly);
        QFETCH(bool, tradingEnabled);
        QFETCH(bool, stops);
        QFETCH(QString, alertKey);
        QFETCH(bool, onlySingle);
        Session &session = currentSession();
        session.userInfo().account = session.userInfo().defaultAccount = QStringLiteral("1001");
        session.userInfo().viewOnly = viewOnly;
        session.setIsEnabledTrading(tradingEnabled);
        // Created after the switch is set up, so that it counts just the change made by confirming
        // the box.
        QSignalSpy switched(&session, &Session::enabledTradingChanged);

        // True tells the caller to stop the action it was about to start.
        QCOMPARE(Global::globalPermissionIfViewOnly(session), stops);
        const QList<MovableAlertBox *> alerts = shownAlerts();
        if (alertKey.isEmpty()) {
            QVERIFY(alerts.isEmpty());
            return;
        }
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->message(), Message::text(alertKey));
        QCOMPARE(alerts.first()->isSingle(), onlySingle);
        QTest::mouseClick(alerts.first()->confirmButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(shownAlerts().isEmpty());
        if (onlySingle) {
            // Its OK only closes it.
            QCOMPARE(session.isEnabledTrading(), tradingEnabled);
            QVERIFY(switched.isEmpty());
            return;
        }
        QVERIFY(session.isEnabledTrading());
        // The title bar's lock follows the switch.
        QCOMPARE(switched.size(), 1);
        QCOMPARE(switched.first().first().toBool(), true);
    }

    // The offer to switch trading back on may be answered after the signed-in
    // state it was made for has gone: it then changes nothing.
    void tradingOfferOutlivedByItsSignedInState()
    {
        Session &session = currentSession();
        session.userInfo().viewOnly = false;
        session.setIsEnabledTrading(false);
        QVERIFY(Global::globalPermissionIfViewOnly(session));
        QCOMPARE(shownAlerts().size(), 1);
        MovableAlertBox *offer = shownAlerts().first();
        QVERIFY(!offer->isSingle());
        // The local reference is dangling from here on, so the rest of the case uses the box
        // alone. The next currentSession() builds a new state.
        m_session.reset();
        // Nothing left to switch on, nothing to fail.
        offer->confirm();
        QVERIFY(shownAlerts().isEmpty());
    }

    void toastTextIsTidied_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addRow("latin words") << "order placed"
                                     << "Order placed.";
        QTest::addRow("starts with a digit") << "9 lots closed"
                                             << "9 lots closed";
        QTest::addRow("chinese") << "下单成功"
                                 << "下单成功。";
        // The comma inside is enough to keep a full stop from being added; the first letter is
        // still raised.
        QTest::addRow("latin with punctuation") << "price changed, retry"
                                                << "Price changed, retry";
    }
    void toastTextIsTidied()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        UIUtils::showToast(text);
        QCOMPARE(ToastHost::current()->texts(), QStringList{shown});
        // Gone after its 3 s and the fade.
        m_clock.advance(3'000);
        // The clock is not moved for the fade, so this polls with the event loop running until the
        // text has gone.
        QTRY_VERIFY(ToastHost::current()->texts().isEmpty());
    }

    void emptyTextsShowNothing()
    {
        UIUtils::showToast(QString());
        QVERIFY(ToastHost::current()->texts().isEmpty());
        // An empty link shows "no data".
        SystemUtils::launchUrlInBrowser(QString());
        // The expected text goes through the same tidying as the shown one, so the check does not
        // depend on the wording of the message.
        QCOMPARE(ToastHost::current()->texts(), QStringList{UIUtils::toastMsgDeal(Message::text("no_data"))});
    }

    void tradeMessagesStackAndGoSixSecondsAfterTheLast()
    {
        ToastUtils::show(QStringLiteral("first"));
        m_clock.advance(2'000);
        ToastUtils::show(QStringLiteral("second"));
        m_clock.advance(2'000);
        ToastUtils::show(QStringLiteral("third"));
        // Newest first, the same order as the items in the stack.
        QCOMPARE(ToastUtils::messages(), (QStringList{"third", "second", "first"}));
        ToastDesktopWidget *stack = ToastUtils::entry();
        QVERIFY(stack && stack->isVisible());
        QCOMPARE(stack->items().size(), 3);
        QCOMPARE(label(QStringLiteral("toastMessage"), 0)->text(), QStringLiteral("third"));
        // At the end edge just below the title bar (never over the window
        // buttons or the bar's menus), 334 wide.
        QCOMPARE(stack->geometry().topRight(), QPoint(m_navigator->width() - 1, TopTitleBarWidget::kHeight));
        // One inset serves under both bars, so a change to the height of either bar alone fails
        // here.
        QCOMPARE(ToastDesktopWidget::topInset, TopTitleBarWidget::kHeight);
        QCOMPARE(ToastDesktopWidget::topInset, SignTopBar::kHeight);
        QCOMPARE(stack->width(), ToastDesktopWidget::stackWidth);
        // As tall as its three items and the two gaps between them.
        int itemsHeight = 0;
        for (QWidget *item : stack->items()) {
            QVERIFY(item->isVisible());
            itemsHeight += item->height();
        }
        QVERIFY(itemsHeight > 0);
        // Two gaps of 2 px: three items of 60 px, for example, would make 184.
        QCOMPARE(stack->height(), itemsHeight + 2 * 2);

        // The third message came at 4 s, so the whole stack is due to go at 10 s. At 9.999 s it is
        // still there, and one millisecond later "first" and "second" leave with it.
        m_clock.advance(5'999);
        QVERIFY(ToastUtils::entry());
        m_clock.advance(1);
        QVERIFY(!ToastUtils::entry());
        QVERIFY(ToastUtils::messages().isEmpty());

        // The next message builds a new stack.
        ToastUtils::show(QStringLiteral("fourth"));
        QCOMPARE(ToastUtils::entry()->items().size(), 1);
    }

    void closeIconRemovesOneMessageOnly()
    {
        ToastUtils::show(QStringLiteral("first"));
        ToastUtils::show(QStringLiteral("second"));
        m_clock.advance(1'000);
        // Item 0 is "second", the newer one, so "first" must stay.
        QTest::mouseClick(label(QStringLiteral("toastClose"), 0), Qt::LeftButton);
        QCOMPARE(ToastUtils::messages(), QStringList{"first"});
        // The message list shrinks at once, but the item's widget waits for a deferred delete,
        // which has to be run by hand as no event loop is turning here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ToastUtils::entry()->items().size(), 1);
        // The timer was not restarted by the removal.
        m_clock.advance(5'000);
        // 1 s and 5 s make 6 s since "second". A timer restarted by the click would have kept the
        // stack until 7 s.
        QVERIFY(!ToastUtils::entry());
    }

    void doNotShowAgainSwitchesOffAndClosesAll()
    {
        int turnedOff = 0;
        // Captures a local by reference; the click below closes both messages that hold it before
        // the case ends.
        const std::function<void()> turnOff = [&] {
            ++turnedOff;
        };
        ToastUtils::show(QStringLiteral("first"), turnOff);
        ToastUtils::show(QStringLiteral("second"), turnOff);
        // Item 1 is the older message. Its link closes the newer one too, yet the callback runs
        // once, not once per message.
        QLabel *link = label(QStringLiteral("toastDoNotShowAgain"), 1);
        QCOMPARE(link->text(), Message::text(QStringLiteral("order_entry_toast_tips")));
        QVERIFY(link->font().underline());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(turnedOff, 1);
        QVERIFY(!ToastUtils::entry());
        QVERIFY(ToastUtils::messages().isEmpty());
    }

    // A message carries the server's names and texts; they show as they stand.
    void tradeMessageIsPlainText()
    {
        const QString message = QStringLiteral("Order#1 Buy 1,000 <b>EUR/USD</b> <img src=x> filled.");
        ToastUtils::show(message);
        QLabel *text = label(QStringLiteral("toastMessage"), 0);
        // text() returns the source string even when a label renders it as rich text, so it is the
        // format that proves the tags are not interpreted.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), message);
    }

    // The end edge is the left one here, so x is 0 instead of width - 1. The direction is set on
    // this case's window and goes with it.
    void stackSitsAtTheLeftInRightToLeft()
    {
        m_navigator->setLayoutDirection(Qt::RightToLeft);
        ToastUtils::show(QStringLiteral("رسالة"));
        QCOMPARE(ToastUtils::entry()->geometry().topLeft(), QPoint(0, TopTitleBarWidget::kHeight));
    }

    // The message is not kept for a later page either: the list stays empty.
    void messageWithoutAPageIsDropped()
    {
        PageNavigator::setAppNavigator(nullptr);
        ToastUtils::show(QStringLiteral("lost"));
        QVERIFY(ToastUtils::messages().isEmpty());
        QVERIFY(!ToastUtils::entry());
    }
};

QTEST_MAIN(TestShellGuards)
#include "tst_shell_guards.moc"
