// The application-wide order-request cycle: overlay, 5 s time-out with its
// toast, failure triples, the silent end by the server's report, and the
// requests that must never wait (not connected, signed out).
#include "bridge/mds/business_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/shown_alerts.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QtTest>

#include <memory>

namespace {

// A refusal as the client reads it from the server's reply.
OrderRequestResult failure(const QString &text, const QVariantMap &payload = {})
{
    return OrderRequestResult::fromReply(BizApiRet3{false, text, payload});
}

QVariantMap errInfo(const QVariantMap &members)
{
    return QVariantMap{{QStringLiteral("ErrInfo"), members}};
}

} // namespace

class TestOrderRequestSlot : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    bool m_connected = true;

    // The preferences store (never opened) and the signed-in state the slot
    // reads.
    SpUtils m_store;
    Session m_session{m_store};

    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<OrderRequestSlot> m_slot;
    // The window the trading guard's alerts show over.
    std::unique_ptr<PageNavigator> m_navigator;

    OrderRequestSlot &slot() { return *m_slot; }

    void start()
    {
        QVERIFY(slot().showLoadingWillDismissAfterCustomTime());
        QVERIFY(m_presenter->overlayShowing);
        QVERIFY(slot().orderRequestPending());
        QVERIFY(slot().hasTimer());
    }

private Q_SLOTS:
    void init()
    {
        Message::resetForTest();
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_connected = true;
        m_navigator = std::make_unique<PageNavigator>();
        PageNavigator::setAppNavigator(m_navigator.get());
        m_business = std::make_unique<BusinessManager>();
        m_slot = std::make_unique<OrderRequestSlot>(m_business.get(), &m_session);
        m_presenter = RecordingTradeNoticePresenter::setOn(slot());
        slot().setConnectionCheck([this] { return m_connected; });
    }

    void cleanup()
    {
        m_slot.reset();
        m_business.reset();
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        m_session.userInfo().viewOnly = false;
        m_session.userInfo().enableTrading = true;
        AppClock::install(nullptr);
        m_clock.reset();
    }

    // A success triple leaves the overlay up; the server's report then ends
    // the cycle without a word, and the time-out never fires.
    void successWaitsForTheServersReport()
    {
        start();
        slot().dealOrderRestApiCallBack(
            OrderRequestResult::accepted(QStringLiteral("Request is sent successfully")));
        slot().dealOrderRestApiCallBack(std::nullopt);
        QVERIFY(m_presenter->overlayShowing);
        QVERIFY(slot().hasTimer());

        m_clock->advance(4'000);
        slot().stopOrderRequest();
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(!slot().orderRequestPending());
        QVERIFY(!slot().hasTimer());

        m_clock->advance(10'000);
        QVERIFY(m_presenter->toasts.isEmpty());
        QVERIFY(m_presenter->messageBoxes.isEmpty());
    }

    // Silence after a success: the toast for 4 s after exactly 5 s, the
    // overlay goes, the pending flag stays as it was.
    void silenceEndsWithTheTimeoutToast()
    {
        start();
        slot().dealOrderRestApiCallBack(OrderRequestResult::accepted());
        m_clock->advance(4'999);
        QVERIFY(m_presenter->toasts.isEmpty());
        m_clock->advance(1);
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text,
                 QStringLiteral("The request timed out. Please check the results in Books later."));
        QCOMPARE(m_presenter->toasts.first().seconds, 4);
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(!slot().hasTimer());
        QVERIFY(slot().orderRequestPending());
    }

    // The time-out after someone else took the overlay down: no toast.
    void timeoutAfterTheOverlayWentShowsNothing()
    {
        start();
        m_presenter->hideRequestOverlay();
        m_clock->advance(5'000);
        QVERIFY(m_presenter->toasts.isEmpty());
        QVERIFY(!slot().hasTimer());
    }

    void failureTriples_data()
    {
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<bool>("boxShown");
        QTest::addRow("no ErrInfo") << QVariantMap{} << true;
        QTest::addRow("ErrInfo without code")
            << errInfo({{QStringLiteral("desc"), QStringLiteral("x")}}) << true;
        QTest::addRow("native code 5") << errInfo({{QStringLiteral("code"), qint64(5)}}) << true;
        QTest::addRow("native code 120 is the certificate dialog's")
            << errInfo({{QStringLiteral("code"), qint64(120)}}) << false;
        QTest::addRow("MT code 120 comes as EC and is shown")
            << errInfo({{QStringLiteral("EC"), qint64(120)}}) << true;
        QTest::addRow("code 120 as a text is no integer")
            << errInfo({{QStringLiteral("code"), QStringLiteral("120")}}) << true;
        QTest::addRow("transport failure") << QVariantMap{{QStringLiteral("StatusCode"), 503}} << true;
    }

    // A failure takes the overlay down and stops the time-out; its text is
    // shown unchanged, except for the native code 120.
    void failureTriples()
    {
        QFETCH(QVariantMap, payload);
        QFETCH(bool, boxShown);
        start();
        slot().dealOrderRestApiCallBack(failure(QStringLiteral("Order does not exist"), payload));
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(!slot().hasTimer());
        QCOMPARE(m_presenter->messageBoxes,
                 boxShown ? QStringList{QStringLiteral("Order does not exist")} : QStringList{});
        m_clock->advance(10'000);
        QVERIFY(m_presenter->toasts.isEmpty());
    }

    // Regression: the time-out of an earlier request ended a newer one 2 s
    // after it started.
    void staleTimeoutNeverEndsANewerRequest()
    {
        start();
        m_clock->advance(3'000);
        start();
        m_clock->advance(2'500);
        QVERIFY(m_presenter->overlayShowing);
        QVERIFY(m_presenter->toasts.isEmpty());
        QVERIFY(slot().hasTimer());
        m_clock->advance(2'500);
        QCOMPARE(m_presenter->toasts.size(), 1);
        QVERIFY(!m_presenter->overlayShowing);
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    // Regression: a request that could not be sent waited 5 s under the
    // overlay and then said it had timed out.
    void notConnectedIsToldAtOnce()
    {
        m_connected = false;
        QVERIFY(!slot().showLoadingWillDismissAfterCustomTime());
        QCOMPARE(m_presenter->overlayShows, 0);
        QVERIFY(!slot().orderRequestPending());
        QVERIFY(!slot().hasTimer());
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text,
                 QStringLiteral("Not connected to the trading server. The request was not sent."));
        m_clock->advance(10'000);
        QCOMPARE(m_presenter->toasts.size(), 1);
    }

    // Every order request passes the trading guard at its start: a view-only
    // account, or trading switched off, is refused with the guard's own text,
    // no overlay and nothing sent, while a pending request keeps its cycle.
    void viewOnlyOrTradingOffIsRefusedAtTheStart()
    {
        start();
        UserInfo &user = m_session.userInfo();
        user.viewOnly = true;
        bool sent = false;
        const auto sender = [&]() -> QCoro::Task<std::optional<OrderRequestResult>> {
            sent = true;
            co_return OrderRequestResult::accepted();
        };
        std::optional<OrderRequestResult> answered = QCoro::waitFor(slot().send(sender));
        QVERIFY(!sent);
        QVERIFY(answered && !answered->success);
        QCOMPARE(shownAlertTexts(),
                 QStringList{QStringLiteral("Trading is disabled, please contact the support team.")});
        QVERIFY(shownAlerts().first()->isSingle());
        QCOMPARE(answered->message, shownAlertTexts().first());

        user.viewOnly = false;
        user.enableTrading = false;
        answered = QCoro::waitFor(slot().send(sender));
        QVERIFY(!sent);
        QCOMPARE(answered->message, Message::text(QStringLiteral("user_disabled_trading")));
        QVERIFY(!slot().showLoadingWillDismissAfterCustomTime());
        const QStringList alerts = shownAlertTexts();
        QCOMPARE(alerts.size(), 3);
        QCOMPARE(alerts.last(), Message::text(QStringLiteral("user_disabled_trading")));
        // The question offers to switch trading back on.
        QVERIFY(!shownAlerts().last()->isSingle());
        // Only the first request ever raised the overlay; its cycle goes on.
        QCOMPARE(m_presenter->overlayShows, 1);
        QVERIFY(slot().hasTimer());
        QVERIFY(m_presenter->messageBoxes.isEmpty());
        QVERIFY(m_presenter->toasts.isEmpty());
    }

    // The guard reads the signed-in state the slot is handed: none yet (the
    // session's slot before start-up hands it one), or one that has gone,
    // refuses nothing; handed later, it refuses from then on.
    void guardReadsTheSignedInStateItIsHanded()
    {
        const auto refusals = [] {
            return shownAlerts().size();
        };
        auto session = std::make_unique<Session>(m_store);
        session->userInfo().viewOnly = true;
        OrderRequestSlot later(m_business.get());
        later.setConnectionCheck([] { return true; });
        QVERIFY(later.showLoadingWillDismissAfterCustomTime());
        later.clear();

        QCOMPARE(refusals(), 0);

        later.setSession(*session);
        QVERIFY(!later.showLoadingWillDismissAfterCustomTime());
        QCOMPARE(refusals(), 1);

        session.reset();
        QVERIFY(later.showLoadingWillDismissAfterCustomTime());
        later.clear();
        QCOMPARE(refusals(), 1);
    }

    // Without a connection check installed, no client means not connected.
    void noClientIsNotConnected()
    {
        slot().setConnectionCheck(nullptr);
        QVERIFY(!slot().showLoadingWillDismissAfterCustomTime());
        QVERIFY(!slot().hasTimer());
    }

    // A pending request is dropped with its timer when the client goes
    // (sign-out); its late failure triple reaches nobody.
    void signOutDropsThePendingRequest()
    {
        bool sent = false;
        std::optional<OrderRequestResult> answered;
        QCoro::Task<std::optional<OrderRequestResult>> task =
            slot().send([&]() -> QCoro::Task<std::optional<OrderRequestResult>> {
                sent = true;
                co_await AppClock::delay(1'000);
                co_return failure(QStringLiteral("Requires to login first"));
            });
        QVERIFY(sent);
        QVERIFY(m_presenter->overlayShowing);

        // What the log-out does: the client goes.
        Q_EMIT m_business->clientChanged();
        QVERIFY(!m_presenter->overlayShowing);
        QVERIFY(!slot().orderRequestPending());
        QVERIFY(!slot().hasTimer());

        m_clock->advance(1'000);
        answered = QCoro::waitFor(std::move(task));
        QVERIFY(answered && !answered->success);
        m_clock->advance(10'000);
        QVERIFY(m_presenter->messageBoxes.isEmpty());
        QVERIFY(m_presenter->toasts.isEmpty());
    }

    // send() deals with the triple itself and answers it; not connected it
    // sends nothing.
    void sendRunsOneCycle()
    {
        std::optional<OrderRequestResult> answered =
            QCoro::waitFor(slot().send([]() -> QCoro::Task<std::optional<OrderRequestResult>> {
                co_return failure(QStringLiteral("No"));
            }));
        QVERIFY(answered && !answered->success);
        QCOMPARE(m_presenter->messageBoxes, QStringList{QStringLiteral("No")});
        QVERIFY(!m_presenter->overlayShowing);

        m_connected = false;
        bool sent = false;
        answered = QCoro::waitFor(slot().send([&]() -> QCoro::Task<std::optional<OrderRequestResult>> {
            sent = true;
            co_return OrderRequestResult::accepted();
        }));
        QVERIFY(!sent);
        QVERIFY(answered && !answered->success);
        QCOMPARE(answered->message, OrderRequestSlot::notConnectedText());
        QCOMPARE(m_presenter->messageBoxes.size(), 1);
    }
};

QTEST_MAIN(TestOrderRequestSlot)
#include "tst_order_request_slot.moc"
