#pragma once

#include "business/sign/data/about_new_entity.h"
#include "business/sign/data/directional_message.h"
#include "business/sign/data/login_user_info.h"
#include "business/sign/data/sign_in.h"
#include "business/sign/sign_in_page_receiver.h"
#include "core/network/cancel_token.h"
#include "core/storage/access_server.h"
#include "zendra_mds/business/biz_api_ret3.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AboutViewModel;
class AppConfigs;
class AppTimer;
class BusinessManager;
class EventBus;
class GlobalDataManager;
class HttpUtils;
class SignInHelper;
class NetWorkUtils;
class MsgEncryptor;
class PFXFileViewModel;
class Session;
class SignInPresenter;
class SpUtils;
class UserInfo;
class ZendraClientBiz;

// Answer of the live-or-demo query.
struct SignInHostType
{
    bool fixLtr = false;
    bool isLive = false;
    QString message;
    bool success = false;
};

// Answer of a second-factor code check: accepted, or the text to toast (empty
// when the HTTP layer reported the failure itself or the check was cancelled).
struct SignInCodeCheck
{
    bool accepted = false;
    QString toast;
};

// The sign-in of one account on one host, from the input check to the stored
// login: the trading-server login through the business manager's client, the back
// office (islive, second factor, PIN, login in the foreground or the
// background), the white-label settings, the access-point fallback, the
// completion that waits for the server's execution mode, and the remembered
// logins and hosts behind the page's drop-downs.
//
// The page creates one, tags it with kTagPrefix + its identity, shares its
// form with it (setSignInForm) and drives a sign-in with:
//
//     if (!vm->checkLoginInput(selectedHost)) return;      // toasts by itself
//     vm->startLoginProcess();                              // timers, progress 0.1
//     vm->signInKorrin(pageSteps, /*showLoading*/ false);   // continues through the page
//
// Cancel: setLoadingVisible(false); setIsLoggingIn(false); cancelRequest(); Q_EMIT updated().
// The page redraws on updated() and on the change signals of the observable values.
//
// Every asynchronous answer belongs to the attempt that sent its request:
// an answer of a cancelled attempt changes only what that attempt made (its
// trading-server client), never the state of a newer attempt.
class SignInViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY showPasswordChanged)
    Q_PROPERTY(bool loginEnabled READ loginEnabled WRITE setLoginEnabled NOTIFY loginEnabledChanged)
    Q_PROPERTY(bool interrupted READ interrupted WRITE setInterrupted NOTIFY interruptedChanged)
    Q_PROPERTY(bool hasCertificate READ hasCertificate WRITE setHasCertificate NOTIFY hasCertificateChanged)
    Q_PROPERTY(
        bool rememberPassword READ rememberPassword WRITE setRememberPassword NOTIFY rememberPasswordChanged)
    Q_PROPERTY(bool errorShown READ errorShown WRITE setErrorShown NOTIFY errorShownChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible WRITE setLoadingVisible NOTIFY loadingVisibleChanged)
    Q_PROPERTY(QStringList hostSuggestions READ hostSuggestions NOTIFY hostSuggestionsChanged)
public:
    using LoginPair = std::pair<QString, QString>;

    // Lookup tag of a page's view model: this prefix and the page's identity.
    static inline const QString kTagPrefix = QStringLiteral("_signInViewModel");
    static constexpr int kFirstWatchdogSeconds = 40;
    static constexpr int kLaterWatchdogSeconds = 60;
    static constexpr int kDismissExtraSeconds = 30;
    static constexpr int kCompletionWaitMs = 200;
    static constexpr int kCompletionWaitLimit = 145;

    // The tag of the view model of a page (its key on the business event
    // bus): kTagPrefix and the decimal identity of the page.
    static QString tagFor(const void *page);

    // Signs in through the trading-server client `business` holds, whose
    // events `events` carries (where a failed sign-in through an access server
    // asks the page for a retry); its back-office calls and the trading client's REST posts go through http,
    // its back-office logins through `backOffice`.
    // It reads the server kind of the run's configuration `configs`, keeps
    // the login record and the server's answers in the signed-in state
    // `session` and the remembered logins and hosts in the preferences store
    // `preferences`; it signs with, and names the current sign-in in, the
    // run's certificate memory `certificates`. Its about view model switches
    // the HTTP layer's toasts of
    // `network` (none: left alone); a completed sign-in renews the
    // access-server prober `global` holds (none: no prober). All outlive the
    // view model. The loading overlay and the toast switch around its
    // requests go through `presenter` (none: nothing is shown).
    SignInViewModel(BusinessManager &business, EventBus &events, HttpUtils &http, SignInHelper &backOffice,
                    AppConfigs &configs, Session &session, SpUtils &preferences,
                    PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
                    std::shared_ptr<SignInPresenter> presenter, QObject *parent = nullptr);
    ~SignInViewModel() override;

    // ---- observable values ------------------------------------------------------
    // The form, shared with the page's form holder.
    const std::shared_ptr<SignIn> &signInForm() const { return m_signInForm; }
    void setSignInForm(std::shared_ptr<SignIn> form);
    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool value);
    bool loginEnabled() const { return m_loginEnabled; }
    void setLoginEnabled(bool value);
    // Stopped by the watchdog or a transport failure: the page hides its loading panel.
    bool interrupted() const { return m_interrupted; }
    void setInterrupted(bool value);
    bool hasCertificate() const { return m_hasCertificate; }
    void setHasCertificate(bool value);
    // Remember login and password after a successful sign-in.
    bool rememberPassword() const { return m_rememberPassword; }
    void setRememberPassword(bool value);
    bool errorShown() const { return m_errorShown; }
    void setErrorShown(bool value);
    const DirectionalMessage &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const DirectionalMessage &message);
    double progress() const { return m_progress; }
    void setProgress(double value);
    bool loadingVisible() const { return m_loadingVisible; }
    void setLoadingVisible(bool value);
    const QStringList &hostSuggestions() const { return m_hostSuggestions; }
    const QList<LoginPair> &loginSuggestions() const { return m_loginSuggestions; }

    // ---- plain page state ---------------------------------------------------------
    bool isLoggingIn() const { return m_isLoggingIn; }
    void setIsLoggingIn(bool value) { m_isLoggingIn = value; }
    bool hoverHostList = false;
    bool hoverUserList = false;
    const std::optional<QStringList> &hostNames() const { return m_hostNames; }
    const QList<LoginPair> &savedLogins() const { return m_savedLogins; }
    // Held from the first login's answer until a failure, Cancel or the watchdog.
    const std::optional<BizApiRet3> &loginReply() const { return m_loginReply; }
    const std::optional<LoginUserInfo> &loginUserInfo() const { return m_loginUserInfo; }
    const std::optional<QVariantMap> &wlInfo() const { return m_wlInfo; }
    const std::shared_ptr<MsgEncryptor> &encryptor() const { return m_encryptor; }
    const std::shared_ptr<AboutViewModel> &aboutViewModel() const { return m_aboutViewModel; }
    CancelTokenPtr cancelToken() const;
    bool watchdogRunning() const;
    bool dismissTimerRunning() const;

    // Seconds of the watchdog of every sign-in of the run: 40 until one has
    // fired, 60 from then on.
    static int watchdogSeconds();
    static void resetForTest();

    // The running attempt (a new one at every start). A page step that
    // awaited something goes on only while its attempt is live: current and
    // not cancelled.
    quint64 attemptId() const;
    bool isAttemptLive(quint64 attemptId) const;

    // The selected (white-label) host and the form's values ("" when absent).
    static QString selectedHost(const Session &session);
    QString formAccount() const;
    QString formPassword() const;
    QString formHost() const;
    // Log line: form account "@" form host, the text, the progress in per cent, "%.".
    void logProgress(const QString &text) const;

    // ---- start ----------------------------------------------------------------------
    // False, with a toast for the first missing value, when the account, the
    // password or the given host is missing.
    bool checkLoginInput(const QString &host);
    void startLoginProcess();
    // The first trading-server login (new process), or the page's old route
    // for a host marked old.
    void signInKorrin(std::weak_ptr<SignInPageReceiver> page, bool showLoading);
    // The about record of the form host and its white-label settings.
    QCoro::Task<bool> getWlSettings(bool showLoading = false,
                                    std::optional<double> signProcess = std::nullopt);
    // Stops the sign-in: timers, requests, the trading-server client.
    void cancelRequest();
    void startTimer();
    void cancelTimer(bool needCancelToken = false);
    void cancelDismissLoadingTimer();

    // ---- last steps and second factor ---------------------------------------------
    // Old process: islive, trading-server login, WebSocket, back office (not on MT).
    QCoro::Task<> signIn(std::function<void()> onDone, bool showLoading = true);
    QCoro::Task<SignInHostType> getHostType();
    // New process: WebSocket with the kept reply, then the back office.
    QCoro::Task<> signInNew(std::function<void()> onDone, bool showLoading = false);
    QCoro::Task<> signInBO(BizApiRet3 loginValue, CancelTokenPtr token, std::function<void()> onDone,
                           std::shared_ptr<MsgEncryptor> signer);
    void asyncSignInBO(std::shared_ptr<MsgEncryptor> signer);
    // 1 a PIN code is needed, 0 no second factor, -1 stop.
    QCoro::Task<int> getEnable2FA(bool showLoading = true);
    QCoro::Task<> sendPinCode2(std::function<void()> onSent, bool showLoading = true);
    // Validates the code for the account and the host of this sign-in's form
    // (where the code was sent), not those of an earlier completed sign-in.
    QCoro::Task<SignInCodeCheck> checkPinCode(QString code, CancelTokenPtr cancelToken = nullptr);

    // ---- completion and remembered lists --------------------------------------------
    // loginValue: the back office's login data, or the trading-server reply map.
    QCoro::Task<> loginSucceeded(QVariantMap loginValue, std::function<void()> onDone,
                                 std::shared_ptr<MsgEncryptor> signer, QString boToken = {},
                                 std::optional<BizApiRet3> korrinLoginValue = std::nullopt);
    static QList<AccessServer> accessServerInfo(const QVariantMap &reply);
    void saveToAutofillHostnames(const QString &host, const QString &input = {}, bool remove = false);
    void updateAutofillHostnames(const QString &text);
    void saveToAutofillUsers(const QString &account, const QString &password, const QString &input = {},
                             bool remove = false);
    void updateAutofillUsers(const QString &text);
    std::optional<QString> getPwdBy(const QString &account) const;
    // Hand-over to the main window.
    void clear();
    // The page goes.
    void clearAndClean();

    // ---- internals, public for tests ------------------------------------------------
    std::pair<std::optional<LoginUserInfo>, std::optional<AboutNewEntity>>
    parseKorrinUserInfo(const BizApiRet3 &result);
    void switchBizByMtVer();
    void timesOut();
    void signInError(const QString &message, bool fixLtr = false);
    void signBOFail(const QString &message, bool fixLtr = false);
    // Answers whether a retry on the selected host was started.
    static bool accessPointBadResponse(Session &session, EventBus &events, const QString &host);

Q_SIGNALS:
    // The view model asks its page to redraw from its values.
    void updated();
    void showPasswordChanged(bool value);
    void loginEnabledChanged(bool value);
    void interruptedChanged(bool value);
    void hasCertificateChanged(bool value);
    void rememberPasswordChanged(bool value);
    void errorShownChanged(bool value);
    void errorMessageChanged();
    void progressChanged(double value);
    void loadingVisibleChanged(bool value);
    void hostSuggestionsChanged();
    void loginSuggestionsChanged();
    // A notice for the trader (the page shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    // The login fields of UserInfo that an attempt overwrites (host, account,
    // password, tokens), as they were before it started.
    struct HeldLogin
    {
        QString defaultAccount;
        QString account;
        QString password;
        QString hostUrl;
        bool hostType = false;
        bool isSaveUserInfo = true;
        QString token;
        QString boToken;
        std::optional<bool> boSignedIn;
        bool showTradeInBigChart = true;

        static HeldLogin of(const UserInfo &user);
        void restoreInto(UserInfo &user) const;
    };

    struct Attempt
    {
        quint64 id = 0;
        CancelTokenPtr token;
        // The trading-server client this attempt set up last, and the manager
        // holding it (which outlives the view model).
        QPointer<ZendraClientBiz> client;
        BusinessManager *business = nullptr;
        // Put back when the completion gives up, so a failed attempt leaves no
        // half-written login behind.
        std::optional<HeldLogin> heldLogin;
    };
    using AttemptPtr = std::shared_ptr<Attempt>;

    void assign(bool &member, bool value, void (SignInViewModel::*changed)(bool));
    static void stopTimer(QPointer<AppTimer> &timer);
    bool isCurrent(const AttemptPtr &attempt) const { return attempt == m_attempt; }
    static bool cancelled(const AttemptPtr &attempt);
    // Drops the trading-server client only when it is the attempt's own.
    static void dropClientOf(const AttemptPtr &attempt);
    // After an awaited trading-server step: true when the answer belongs to a
    // stopped attempt (or the view model went), after dropping that attempt's
    // client and, while it is still the running attempt, the logging-in flag.
    static bool answerDropped(const QPointer<SignInViewModel> &self, const AttemptPtr &attempt);
    void setupClient(const AttemptPtr &attempt, std::shared_ptr<MsgEncryptor> signer);
    void startDismissTimer();
    void resetFormHost();
    // The failure text names the form host while that is a fastest access
    // server, not the selected host.
    bool failureNamesAccessPoint(const QString &message) const;
    void useDefaultSettings();
    bool wlInfoConfig(const std::optional<WlSettings> &settings);
    void loadRemembered();
    void storeSavedLogins();
    // Reports a failure of the attempt; a stale attempt only drops its client.
    void signBOFailOf(const AttemptPtr &attempt, const QString &message, bool fixLtr = false);

    QCoro::Task<> firstLogin(std::weak_ptr<SignInPageReceiver> page, AttemptPtr attempt,
                             std::shared_ptr<MsgEncryptor> signer, std::optional<AboutNewEntity> stored,
                             int wlVersion);
    QCoro::Task<> signInTask(std::function<void()> onDone, bool showLoading, AttemptPtr attempt);
    QCoro::Task<> signInNewTask(std::function<void()> onDone, bool showLoading, AttemptPtr attempt);
    QCoro::Task<> signInBOTask(BizApiRet3 loginValue, CancelTokenPtr token, std::function<void()> onDone,
                               std::shared_ptr<MsgEncryptor> signer, AttemptPtr attempt);
    static QCoro::Task<> asyncSignInBOTask(HttpUtils &http, SignInHelper &backOffice, Session &session,
                                           std::shared_ptr<SignInPresenter> presenter, QString account,
                                           std::shared_ptr<MsgEncryptor> signer, QString host,
                                           QString password);
    QCoro::Task<> loginSucceededTask(QVariantMap loginValue, std::function<void()> onDone, QString boToken,
                                     std::optional<BizApiRet3> korrinLoginValue, AttemptPtr attempt);

    std::shared_ptr<SignIn> m_signInForm = std::make_shared<SignIn>();
    bool m_showPassword = false;
    bool m_loginEnabled = false;
    bool m_interrupted = false;
    bool m_hasCertificate = false;
    bool m_rememberPassword = true;
    bool m_errorShown = false;
    DirectionalMessage m_errorMessage;
    double m_progress = 0.0;
    bool m_loadingVisible = false;
    bool m_isLoggingIn = false;
    QPointer<AppTimer> m_watchdogTimer;
    AttemptPtr m_attempt;
    QPointer<AppTimer> m_dismissTimer;
    std::optional<QStringList> m_hostNames;
    QStringList m_hostSuggestions;
    QList<LoginPair> m_savedLogins;
    QList<LoginPair> m_loginSuggestions;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    AppConfigs &m_configs;
    Session &m_session;
    SpUtils &m_preferences;
    PFXFileViewModel &m_certificates;
    std::shared_ptr<AboutViewModel> m_aboutViewModel;
    std::optional<BizApiRet3> m_loginReply;
    std::shared_ptr<MsgEncryptor> m_encryptor;
    BusinessManager &m_business;
    EventBus &m_events;
    GlobalDataManager *m_global;
    std::shared_ptr<SignInPresenter> m_presenter;
    std::optional<LoginUserInfo> m_loginUserInfo;
    std::optional<QVariantMap> m_wlInfo;
    quint64 m_nextAttemptId = 0;
};
