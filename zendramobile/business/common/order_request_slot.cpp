/*
 * Takes order requests through a cycle of pending flag, loading overlay and single-shot time-out.
 * start() opens it for both showLoadingWillDismissAfterCustomTime() and send(); a failed result,
 * stopOrderRequest(), the time-out or clear() closes it, each dropping the timer through
 * dropTimer(). A session counter raised by clear() lets send() recognise an answer that belongs to
 * an earlier session. The presenter may be null at each step, and the cycle then runs with nothing
 * shown.
 */
#include "business/common/order_request_slot.h"

#include "app/global.h"
#include "bridge/mds/business_manager.h"
#include "business/common/trade_notice_presenter.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"

#include <utility>

OrderRequestSlot::OrderRequestSlot(BusinessManager *business, Session *session)
    : m_business(business)
    , m_signedIn(session)
{}

void OrderRequestSlot::setSession(Session &session)
{
    m_signedIn = &session;
}

void OrderRequestSlot::setNotices(std::shared_ptr<TradeNoticePresenter> notices)
{
    m_notices = std::move(notices);
}

QString OrderRequestSlot::timeoutText()
{
    return Message::text(QStringLiteral("order_request_timeout"));
}

QString OrderRequestSlot::notConnectedText()
{
    return Message::text(QStringLiteral("order_request_not_connected"));
}

bool OrderRequestSlot::canSend() const
{
    // An installed check replaces the manager's answer altogether, so this can be true with no
    // manager set.
    if (m_connectionCheck) {
        return m_connectionCheck();
    }
    return m_business && m_business->canExecuteCommands();
}

bool OrderRequestSlot::accessRefused() const
{
    if (m_accessCheck) {
        return m_accessCheck();
    }
    return m_signedIn && Global::globalPermissionIfViewOnly(*m_signedIn);
}

bool OrderRequestSlot::showLoadingWillDismissAfterCustomTime()
{
    // Refused and not connected both come out as false; send() calls start() itself because its
    // failure text differs between them.
    return start() == Start::started;
}

OrderRequestSlot::Start OrderRequestSlot::start()
{
    // Every order request passes here, so a view-only account or trading
    // switched off is refused even where a surface forgot its own guard.
    if (accessRefused()) {
        Log::d(QStringLiteral("Order request not sent: the account may not trade now"));
        return Start::refused;
    }
    TradeNoticePresenter *presenter = m_notices.get();
    if (!canSend()) {
        // Nothing will be sent, so nothing may wait for an answer: a pending
        // request of before keeps its own overlay and time-out.
        Log::d(QStringLiteral("Order request not sent: not connected"));
        if (presenter) {
            presenter->showToast(notConnectedText(), kTimeoutToastSeconds);
        }
        return Start::notConnected;
    }
    if (m_business) {
        // A request belongs to the client it went out on: a sign-out or a new
        // sign-in drops it.
        connect(m_business, &BusinessManager::clientChanged, this, &OrderRequestSlot::clear,
                Qt::UniqueConnection);
    }
    m_pending = true;
    if (presenter) {
        presenter->showRequestOverlay();
    }
    // The earlier request's time-out goes: it must not end this one early.
    dropTimer();
    auto *timer = new AppTimer(this);
    timer->setSingleShot(true);
    // The lambda carries its own timer so that onTimeout() can compare it with the current one: a
    // timer replaced by a later start() must not lower the newer request's overlay.
    connect(timer, &AppTimer::timeout, this, [this, timer] { onTimeout(timer); });
    m_timer = timer;
    timer->start(kTimeoutMs);
    return Start::started;
}

void OrderRequestSlot::onTimeout(AppTimer *timer)
{
    if (timer != m_timer) {
        return;
    }
    TradeNoticePresenter *presenter = m_notices.get();
    // The overlay's state has to be read before it is hidden below; if it is already down, the
    // time-out passes without a toast.
    if (presenter && presenter->isRequestOverlayShowing() && m_pending) {
        presenter->showToast(timeoutText(), kTimeoutToastSeconds);
    }
    if (presenter) {
        presenter->hideRequestOverlay();
    }
    dropTimer();
}

void OrderRequestSlot::dropTimer()
{
    if (m_timer) {
        m_timer->stop();
        // onTimeout() gets here from within the timer's own signal, so deletion is deferred until
        // the timer has finished emitting.
        m_timer->deleteLater();
    }
    m_timer = nullptr;
}

bool OrderRequestSlot::hasTimer() const
{
    return !m_timer.isNull();
}

void OrderRequestSlot::stopRequestOrderTimer()
{
    dropTimer();
}

void OrderRequestSlot::dealOrderRestApiCallBack(const std::optional<OrderRequestResult> &result)
{
    if (!result || result->success) {
        return;
    }
    if (TradeNoticePresenter *presenter = m_notices.get()) {
        presenter->hideRequestOverlay();
    }
    stopRequestOrderTimer();
    // Tested only after the overlay and time-out are gone, so the silent code ends the wait too
    // and just skips the message box.
    if (result->errorCode == kSilentErrorCode) {
        return;
    }
    if (TradeNoticePresenter *presenter = m_notices.get()) {
        presenter->showMessageBox(result->message);
    }
}

void OrderRequestSlot::stopOrderRequest()
{
    m_pending = false;
    if (TradeNoticePresenter *presenter = m_notices.get()) {
        presenter->hideRequestOverlay();
    }
    stopRequestOrderTimer();
}

void OrderRequestSlot::clear()
{
    // A send() that noted 0 before its await finds 1 afterwards and leaves the overlay and timer
    // of the new session alone.
    ++m_session;
    // Has to be read before the two resets below, which would make it false.
    const bool wasWaiting = m_pending || m_timer;
    m_pending = false;
    dropTimer();
    if (wasWaiting) {
        if (TradeNoticePresenter *presenter = m_notices.get()) {
            presenter->hideRequestOverlay();
        }
    }
}

QCoro::Task<std::optional<OrderRequestResult>> OrderRequestSlot::send(Sender request)
{
    switch (start()) {
    case Start::started:
        break;
    case Start::refused:
        // The guard's own words: view-only, or trading switched off.
        co_return OrderRequestResult::failed(Message::text(
            m_signedIn && m_signedIn->isViewOnly() ? QStringLiteral("user_exceeding_permission_level")
                                                   : QStringLiteral("user_disabled_trading")));
    case Start::notConnected:
        co_return OrderRequestResult::failed(notConnectedText());
    }
    const quint64 session = m_session;
    const QPointer<OrderRequestSlot> self(this);
    std::optional<OrderRequestResult> result = co_await request();
    // The slot may be destroyed during the await, so self is tested before a member is touched;
    // the result is a local and can be returned either way.
    if (self && self->m_session == session) {
        self->dealOrderRestApiCallBack(result);
    }
    co_return result;
}
