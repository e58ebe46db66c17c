#pragma once

#include "zendra_mds/business/order_request_result.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class BusinessManager;
class Session;
class SymbolMap;
class TradeNoticePresenter;

// The order request of the session that is waiting for its answer. The
// session context holds the one the terminal uses; every order surface is
// handed it. (A test makes its own.)
// Every order request (placing, closing, cancelling, modifying, merging) runs
// one cycle under the shared loading overlay:
//
//     if (!slot.showLoadingWillDismissAfterCustomTime()) {
//         return; // not connected: the trader was told, nothing is sent
//     }
//     const std::optional<OrderRequestResult> result = co_await ams->placeOrder(draft);
//     slot.dealOrderRestApiCallBack(result);
//
// or, in one call that also ignores an answer arriving after sign-out,
//
//     const std::optional<OrderRequestResult> result = co_await slot.send([&] { return
//     ams->cancelOrder(order); });
//
// The cycle ends in exactly one of three ways: a failed result (overlay down,
// its text in the message box, except for code 120, which the certificate
// handling answers itself); the execution report or reject of the current
// account (stopOrderRequest, silent); or 5 s without either (overlay down and
// the time-out toast for 4 s). A success leaves the overlay up: the
// request counts as done only when the server reports on it. A second request
// started meanwhile shares the overlay and takes over the time-out.
//
// What the trader sees goes through the TradeNoticePresenter the slot holds
// (see notices); the timers run on AppClock, so tests drive them with a
// ManualClock.
class OrderRequestSlot : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5'000;
    static constexpr int kTimeoutToastSeconds = 4;
    // The native server's "a signed request is required": answered by the
    // certificate dialog, never by the message box.
    static constexpr qint64 kSilentErrorCode = OrderRequestResult::kSignatureRequired;

    using Sender = std::function<QCoro::Task<std::optional<OrderRequestResult>>()>;

    // The requests go out on the trading-server client `business` holds (it
    // outlives the slot); without one nothing is connected. The trading guard
    // reads the signed-in state `session`, which may go before the slot (a
    // test's, between its cases): without one the guard refuses nothing.
    explicit OrderRequestSlot(BusinessManager *business = nullptr, Session *session = nullptr);

    // The holder of the client the requests go out on; the order surfaces
    // that are handed the slot send through it. None until it is handed in.
    BusinessManager *business() const { return m_business; }
    // For the session's slot, made before start-up makes the manager: hands
    // it the manager once.
    void setBusiness(BusinessManager &business) { m_business = &business; }
    // The signed-in state the trading guard reads, the same way.
    void setSession(Session &session);
    // The symbol map the order surfaces that are handed the slot look their
    // symbols up in: the session's (the market watch's trade manager's),
    // which start-up hands in the same way; a test sets its own. None until
    // it is handed in: no symbol is known, and every order check refuses it.
    const SymbolMap *symbols() const { return m_symbols; }
    void setSymbols(const SymbolMap &symbols) { m_symbols = &symbols; }
    // How the trader is shown the requests' cycle and what the order surfaces
    // and the trade messages tell (the overlay, toasts, the message box, the
    // trade-message stack, sounds): the main window's presenter, which its
    // registration sets; a test sets a recorder. Every order surface reads it
    // here. Without one nothing is shown or played and no overlay counts as
    // showing.
    const std::shared_ptr<TradeNoticePresenter> &notices() const { return m_notices; }
    void setNotices(std::shared_ptr<TradeNoticePresenter> notices);

    // Starts a cycle right before the caller sends: marks the request
    // pending, raises the overlay and arms the 5 s time-out in place of (and
    // cancelling) the one of an earlier request. Answers false when the
    // request must not go out, and then nothing is raised: a view-only
    // account or trading switched off (the trading guard has told the trader,
    // as every order surface does before it calls in), or no trading-server
    // client connected (the trader sees the not-connected text at once).
    bool showLoadingWillDismissAfterCustomTime();
    // Cancels the running time-out; the overlay and the pending flag stay.
    void stopRequestOrderTimer();
    // Ends a cycle whose request failed: none or a success change nothing.
    void dealOrderRestApiCallBack(const std::optional<OrderRequestResult> &result);
    // The server answered for the current account: ends the cycle silently.
    void stopOrderRequest();
    // Sign-out: drops the pending request and its time-out; an answer to a
    // request sent before (see send) reaches nobody.
    void clear();

    // One whole cycle around `request`: start, send, deal with the triple.
    // Refused or not connected: nothing is sent and a failure with the
    // guard's or the not-connected text is answered. The result is answered to the caller
    // (to close its panel); after a sign-out it is only answered.
    QCoro::Task<std::optional<OrderRequestResult>> send(Sender request);

    bool orderRequestPending() const { return m_pending; }
    bool hasTimer() const;

    // Whether a request can go out now; the manager's canExecuteCommands
    // unless a test installs another check (nullptr restores it).
    void setConnectionCheck(std::function<bool()> check) { m_connectionCheck = std::move(check); }
    // Whether the account may not trade now (true refuses, after telling the
    // trader); Global::globalPermissionIfViewOnly of the slot's signed-in
    // state unless a test installs another check (nullptr restores it).
    void setAccessCheck(std::function<bool()> check) { m_accessCheck = std::move(check); }

    // The texts the trader sees, in the current language.
    static QString timeoutText();
    static QString notConnectedText();

private:
    enum class Start { started, refused, notConnected };

    Start start();
    bool accessRefused() const;
    bool canSend() const;
    void onTimeout(AppTimer *timer);
    void dropTimer();

    BusinessManager *m_business = nullptr;
    const SymbolMap *m_symbols = nullptr;
    QPointer<Session> m_signedIn;
    std::shared_ptr<TradeNoticePresenter> m_notices;
    bool m_pending = false;
    QPointer<AppTimer> m_timer;
    // Counts sign-outs, so a triple of an earlier session is not dealt with.
    quint64 m_session = 0;
    std::function<bool()> m_connectionCheck;
    std::function<bool()> m_accessCheck;
};
