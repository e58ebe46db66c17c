#pragma once

#include "core/network/cancel_token.h"
#include "zendra_mds/business/korrin_err_info.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class AppTimer;
class BusinessManager;
class EventBus;
class HttpUtils;
class PFXFileViewModel;
class Session;
class SignInHelper;

// The controller of the change-password popup: holds what the trader typed,
// checks it, sends the change to the server that keeps the password and,
// once the server has taken it, signs in again with the new password so the
// trader stays signed in.
//
// Own trading server: PUT "/v1/password" to the back office, then the
// trading server's login and the back office's sign-in again. MT gateway:
// "ChgPwd", whose answer comes later on the trading server's event bus it
// is handed (30 s at most), then the trading server's login again. The
// password changed, and the trading server's login, are the current
// account's (a linked account switched to); the back office signs in again
// with the signed-in login.
// Without a trading-server client (none held by the business manager it is
// handed, or no manager) nothing is sent: the trader is told at once.
//
// It shows nothing itself: the popup shows `alert` in a single-button alert,
// `toast` as a toast and covers the window while `loading` is on. Once a
// change is sent it runs to its end whatever happens to the popup: held by a
// shared pointer, the model keeps itself until then (the answer, the MT
// time-out, the sign-in again with the new password), so `loading` always
// ends and the outcome is always reported.
//
//     auto model = std::make_shared<SecurityChangePasswordViewModel>(
//         context.business, context.serverEvents, http, backOffice, configs, session,
//         context.certificates);
//     model->onInit();
//     if (model->checkPassword()) {
//         model->changePassword(closePopupWithConfirmation, showTimeoutAlert);
//     }
//     ...
//     model->clear(); // the popup closes
class SecurityChangePasswordViewModel : public QObject,
                                        public std::enable_shared_from_this<SecurityChangePasswordViewModel>
{
    Q_OBJECT
    Q_PROPERTY(QString currentPwd READ currentPwd WRITE setCurrentPwd NOTIFY changed)
    Q_PROPERTY(QString newPwd READ newPwd WRITE setNewPwd NOTIFY changed)
    Q_PROPERTY(QString confirmPwd READ confirmPwd WRITE setConfirmPwd NOTIFY changed)
    Q_PROPERTY(bool showCurrentPwd READ showCurrentPwd WRITE setShowCurrentPwd NOTIFY changed)
    Q_PROPERTY(bool showNewPwd READ showNewPwd WRITE setShowNewPwd NOTIFY changed)
    Q_PROPERTY(bool showConfirmPwd READ showConfirmPwd WRITE setShowConfirmPwd NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    // How long an MT gateway's answer is awaited.
    static constexpr int kMtAnswerTimeoutMs = 30000;

    // The manager holds the trading-server client of the sign-in and outlives
    // the view model, as does `events`, that server's events (an MT gateway's
    // answer); the back-office change and sign-in go through http, the
    // sign-in with the back-office logins `backOffice`; both outlive the view
    // model and the sign-in it may leave running.
    // The run's configuration (the server version: MT gateway or own server)
    // and the signed-in state, whose login and tokens the change renews,
    // outlive it too, as they do the sign-in, and so does the run's
    // certificate memory, whose certificate signs the back-office sign-in.
    SecurityChangePasswordViewModel(BusinessManager *business, EventBus &events, HttpUtils &http,
                                    SignInHelper &backOffice, const AppConfigs &configs, Session &session,
                                    const PFXFileViewModel &certificates, QObject *parent = nullptr);
    ~SecurityChangePasswordViewModel() override;

    // The texts are kept exactly as typed: nothing is trimmed.
    QString currentPwd() const { return m_currentPwd; }
    void setCurrentPwd(const QString &text);
    QString newPwd() const { return m_newPwd; }
    void setNewPwd(const QString &text);
    QString confirmPwd() const { return m_confirmPwd; }
    void setConfirmPwd(const QString &text);
    bool showCurrentPwd() const { return m_showCurrentPwd; }
    void setShowCurrentPwd(bool on);
    bool showNewPwd() const { return m_showNewPwd; }
    void setShowNewPwd(bool on);
    bool showConfirmPwd() const { return m_showConfirmPwd; }
    void setShowConfirmPwd(bool on);
    bool loading() const { return m_loading; }

    // Empty texts, hidden passwords, a new cancel token.
    void onInit();
    // The local checks in order; the first failure goes to `alert` and the
    // answer is false.
    bool checkPassword();
    // Starts a change with the texts as they are now. onSuccess runs once the
    // server has the new password and the terminal is signed in with it;
    // onTimeout when an MT gateway does not answer in time.
    void changePassword(std::function<void()> onSuccess, std::function<void()> onTimeout);
    // The popup closes. Before a change is sent it ends the wait for an MT
    // answer; a change under way is left to run to its end, because the
    // server may take the new password whatever the popup does.
    void clear();

Q_SIGNALS:
    void changed();
    void loadingChanged(bool loading);
    // A failed local check, for the single-button alert.
    void alert(const QString &text);
    // A failure of the server side, for a toast.
    void toast(const QString &text);

private:
    QCoro::Task<> changeOnBackOffice(QString current, QString next, std::function<void()> onSuccess);
    void changeOnMtGateway(const QString &current, const QString &next, std::function<void()> onSuccess,
                           std::function<void()> onTimeout);
    QCoro::Task<> sendMtChange(QString current, QString next);
    void onMtAnswer(const std::optional<KorrinErrInfo> &errInfo);
    // The trading server's login with the new password, then (own server)
    // the back office's sign-in. Runs to its end even when the popup closes,
    // keeping the controller (when a shared pointer holds it) until then.
    // `business` is the controller's manager, which outlives it.
    static QCoro::Task<> reLogin(HttpUtils &http, SignInHelper &backOffice, Session &session,
                                 const PFXFileViewModel &certificates,
                                 QPointer<SecurityChangePasswordViewModel> self,
                                 std::shared_ptr<SecurityChangePasswordViewModel> keepAlive,
                                 BusinessManager *business, QString password, bool ownServer,
                                 std::function<void()> onSuccess);
    static QCoro::Task<> signInBO(HttpUtils &http, SignInHelper &backOffice, Session &session,
                                  const PFXFileViewModel &certificates,
                                  QPointer<SecurityChangePasswordViewModel> self,
                                  std::function<void()> onSuccess);
    void setLoading(bool on);
    void stopMtTimer();
    QString listenerKey() const;

    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    const AppConfigs &m_configs;
    Session &m_session;
    const PFXFileViewModel &m_certificates;
    QString m_currentPwd;
    QString m_newPwd;
    QString m_confirmPwd;
    bool m_showCurrentPwd = false;
    bool m_showNewPwd = false;
    bool m_showConfirmPwd = false;
    bool m_loading = false;
    // Itself while a change runs, when a shared pointer holds it.
    std::shared_ptr<SecurityChangePasswordViewModel> m_running;

    CancelTokenPtr m_cancelToken;
    bool m_subscribed = false;
    AppTimer *m_mtTimer = nullptr;
    // The MT change awaiting its answer: its new password and success step.
    QString m_mtNewPwd;
    std::function<void()> m_mtOnSuccess;
};
