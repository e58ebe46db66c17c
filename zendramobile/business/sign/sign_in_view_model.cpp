/*
 * Runs a sign-in from the typed form to the point where the page takes over, and cleans up after
 * failures, timeouts and cancellation. startLoginProcess opens an attempt and its watchdog,
 * signInKorrin sets up the trading client and starts firstLogin, and the reply picks the page step
 * that follows. Work that waits holds its own Attempt and compares it with m_attempt afterwards,
 * so a stopped sign-in cannot change the state of the one that replaced it. The session, the
 * configuration and the business manager are shared with the rest of the program and are changed
 * along the way.
 */
#include "business/sign/sign_in_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/about/about_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/back_office/wl_settings.h"
#include "business/sign/sign_in_presenter.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/double_fit.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QUrl>

namespace {

// Shared by all view models of the process: it holds the first limit until a watchdog has run out
// once, and the later limit from then on.
int g_watchdogSeconds = SignInViewModel::kFirstWatchdogSeconds;

const QString kTradingPath = QStringLiteral("/WEBTRADER");

// How long a notice of the sign-in stays on screen.
constexpr int kNoticeSeconds = 3;

} // namespace

QString SignInViewModel::tagFor(const void *page)
{
    return kTagPrefix + NumberFormat::integer(qint64(reinterpret_cast<quintptr>(page)));
}

SignInViewModel::SignInViewModel(BusinessManager &business, EventBus &events, HttpUtils &http,
                                 SignInHelper &backOffice, AppConfigs &configs, Session &session,
                                 SpUtils &preferences, PFXFileViewModel &certificates, NetWorkUtils *network,
                                 GlobalDataManager *global, std::shared_ptr<SignInPresenter> presenter,
                                 QObject *parent)
    : QObject(parent)
    , m_rememberPassword(session.userInfo().isSaveUserInfo)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_certificates(certificates)
    , m_business(business)
    , m_events(events)
    , m_global(global)
    , m_presenter(std::move(presenter))
{
    // An attempt exists from construction on, because cancelToken, attemptId and isAttemptLive use
    // m_attempt without a null test.
    m_attempt = std::make_shared<Attempt>();
    m_attempt->token = CancelToken::create();
    loadRemembered();
    m_aboutViewModel = std::make_shared<AboutViewModel>(http, m_configs, m_session, network, m_preferences);
    m_aboutViewModel->onInit();
}

// The timers are children and go with it.
SignInViewModel::~SignInViewModel() = default;

// ---- observable values ----------------------------------------------------------------

void SignInViewModel::setSignInForm(std::shared_ptr<SignIn> form)
{
    // A null form is replaced by an empty one, since the form getters dereference the pointer
    // without a test.
    m_signInForm = form ? std::move(form) : std::make_shared<SignIn>();
}

// Common setter of the bool values. The value is stored before the signal goes out, so a slot
// reads the new one, and setting an equal value emits nothing, which stops a view that writes the
// value back from looping.
void SignInViewModel::assign(bool &member, bool value, void (SignInViewModel::*changed)(bool))
{
    if (member == value) {
        return;
    }
    member = value;
    Q_EMIT(this->*changed)(value);
}

void SignInViewModel::setShowPassword(bool value)
{
    assign(m_showPassword, value, &SignInViewModel::showPasswordChanged);
}

void SignInViewModel::setLoginEnabled(bool value)
{
    assign(m_loginEnabled, value, &SignInViewModel::loginEnabledChanged);
}

void SignInViewModel::setInterrupted(bool value)
{
    assign(m_interrupted, value, &SignInViewModel::interruptedChanged);
}

void SignInViewModel::setHasCertificate(bool value)
{
    assign(m_hasCertificate, value, &SignInViewModel::hasCertificateChanged);
}

void SignInViewModel::setRememberPassword(bool value)
{
    assign(m_rememberPassword, value, &SignInViewModel::rememberPasswordChanged);
}

void SignInViewModel::setErrorShown(bool value)
{
    assign(m_errorShown, value, &SignInViewModel::errorShownChanged);
}

void SignInViewModel::setLoadingVisible(bool value)
{
    assign(m_loadingVisible, value, &SignInViewModel::loadingVisibleChanged);
}

void SignInViewModel::setErrorMessage(const DirectionalMessage &message)
{
    if (m_errorMessage == message) {
        return;
    }
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void SignInViewModel::setProgress(double value)
{
    if (m_progress == value) {
        return;
    }
    m_progress = value;
    Q_EMIT progressChanged(value);
}

CancelTokenPtr SignInViewModel::cancelToken() const
{
    return m_attempt->token;
}

bool SignInViewModel::watchdogRunning() const
{
    return m_watchdogTimer && m_watchdogTimer->isActive();
}

bool SignInViewModel::dismissTimerRunning() const
{
    return m_dismissTimer && m_dismissTimer->isActive();
}

int SignInViewModel::watchdogSeconds()
{
    return g_watchdogSeconds;
}

void SignInViewModel::resetForTest()
{
    g_watchdogSeconds = kFirstWatchdogSeconds;
}

quint64 SignInViewModel::attemptId() const
{
    return m_attempt->id;
}

bool SignInViewModel::isAttemptLive(quint64 attemptId) const
{
    // Both tests are needed: cancelling leaves the id as it is until startTimer makes the next
    // attempt, so an equal id alone does not mean that the attempt still runs.
    return attemptId == m_attempt->id && !cancelled(m_attempt);
}

QString SignInViewModel::selectedHost(const Session &session)
{
    return session.userInfo().wlHost;
}

QString SignInViewModel::formAccount() const
{
    return m_signInForm->account.value_or(QString());
}

QString SignInViewModel::formPassword() const
{
    return m_signInForm->password.value_or(QString());
}

QString SignInViewModel::formHost() const
{
    return m_signInForm->host.value_or(QString());
}

// ---- attempts -------------------------------------------------------------------------

bool SignInViewModel::cancelled(const AttemptPtr &attempt)
{
    // An attempt without a token counts as cancelled.
    return !attempt->token || attempt->token->isCancelled();
}

void SignInViewModel::dropClientOf(const AttemptPtr &attempt)
{
    BusinessManager *manager = attempt->business;
    // The client is cleared only while the manager still holds the one this attempt set up; a
    // client set up since by a newer attempt stays.
    if (attempt->client && manager && manager->client() == attempt->client.data()) {
        manager->clear();
    }
}

// Tells a waiting step whether to stop. It is static and takes the weak pointer because the view
// model may be gone by then. For a cancelled attempt that is still the current one it also ends
// the logging-in state; for a replaced one that state belongs to the newer attempt and is left
// alone.
bool SignInViewModel::answerDropped(const QPointer<SignInViewModel> &self, const AttemptPtr &attempt)
{
    if (self && self->isCurrent(attempt) && !cancelled(attempt)) {
        return false;
    }
    dropClientOf(attempt);
    if (self && self->isCurrent(attempt)) {
        self->m_isLoggingIn = false;
    }
    return true;
}

void SignInViewModel::setupClient(const AttemptPtr &attempt, std::shared_ptr<MsgEncryptor> signer)
{
    m_session.setSvrAddress(formHost() + kTradingPath);
    m_business.setupBiz(formAccount(), std::move(signer), formHost() + kTradingPath, m_http, m_configs,
                        m_preferences, m_session);
    // The attempt remembers its client and manager so that dropClientOf can clear them later, even
    // without the view model.
    attempt->client = m_business.client();
    attempt->business = &m_business;
}

// During a sign-in the form may hold the address of an access server instead of the host the
// trader selected; this puts the selected one back.
void SignInViewModel::resetFormHost()
{
    const QString selected = selectedHost(m_session);
    if (formHost() != selected) {
        m_signInForm->host = selected;
    }
}

void SignInViewModel::logProgress(const QString &text) const
{
    Log::d(formAccount() + QLatin1Char('@') + formHost() + text + NumberFormat::shortest(m_progress * 100) +
           QStringLiteral("%."));
}

// ---- start ----------------------------------------------------------------------------

bool SignInViewModel::checkLoginInput(const QString &host)
{
    const std::pair<std::optional<QString>, const char *> checks[] = {
        {m_signInForm->account, "sign_user_name_str"},
        {m_signInForm->password, "sign_password_title"},
        {host, "sign_host_str"},
    };
    // The checks stop at the first missing value, so an empty form raises a single notice, the one
    // for the user name.
    for (const auto &[value, key] : checks) {
        if (!value || StringUtils::isEmptyOrNull(*value)) {
            Q_EMIT noticeRaised(InputTipUtils::errorTipText(QString::fromLatin1(key)), kNoticeSeconds);
            return false;
        }
    }
    return true;
}

// Takes the login fields of the signed-in state as they are before a sign-in changes them. It has
// to stay in step with restoreInto: a field added to one and not to the other would be lost or
// overwritten with its default on the way back.
SignInViewModel::HeldLogin SignInViewModel::HeldLogin::of(const UserInfo &user)
{
    HeldLogin held;
    held.defaultAccount = user.defaultAccount;
    held.account = user.account;
    held.password = user.password;
    held.hostUrl = user.hostUrl;
    held.hostType = user.hostType;
    held.isSaveUserInfo = user.isSaveUserInfo;
    held.token = user.token;
    held.boToken = user.boToken;
    held.boSignedIn = user.boSignedIn;
    held.showTradeInBigChart = user.showTradeInBigChart;
    return held;
}

// Puts back exactly the fields that of() took. The selected host in wlHost is not among them, so
// it stays as it is.
void SignInViewModel::HeldLogin::restoreInto(UserInfo &user) const
{
    user.defaultAccount = defaultAccount;
    user.account = account;
    user.password = password;
    user.hostUrl = hostUrl;
    user.hostType = hostType;
    user.isSaveUserInfo = isSaveUserInfo;
    user.token = token;
    user.boToken = boToken;
    user.boSignedIn = boSignedIn;
    user.showTradeInBigChart = showTradeInBigChart;
}

void SignInViewModel::startLoginProcess()
{
    // Cancelling comes first, because startTimer makes a new attempt only when it finds the
    // current one cancelled.
    cancelTimer(true);
    startTimer();
    // Stored after startTimer, so that the held login lands in the new attempt and not in the one
    // just cancelled.
    m_attempt->heldLogin = HeldLogin::of(m_session.userInfo());
    setInterrupted(false);
    setErrorShown(false);
    m_isLoggingIn = true;
    setProgress(0.1);
    Q_EMIT updated();
}

void SignInViewModel::startTimer()
{
    if (cancelled(m_attempt)) {
        // A new attempt: answers of the cancelled one are told apart by it.
        auto attempt = std::make_shared<Attempt>();
        // The numbers only grow, so a step that noted an older number can never match a later
        // attempt.
        attempt->id = ++m_nextAttemptId;
        attempt->token = CancelToken::create();
        m_attempt = std::move(attempt);
    }
    stopTimer(m_watchdogTimer);
    auto *timer = new AppTimer(this);
    timer->setSingleShot(true);
    connect(timer, &AppTimer::timeout, this, [this] {
        stopTimer(m_watchdogTimer);
        g_watchdogSeconds = kLaterWatchdogSeconds;
        timesOut();
    });
    m_watchdogTimer = timer;
    timer->start(g_watchdogSeconds * 1000);
}

void SignInViewModel::stopTimer(QPointer<AppTimer> &timer)
{
    // Never deleted at once: the timer may be the one whose timeout runs now.
    if (AppTimer *held = timer.data()) {
        // The caller's pointer is emptied before the timer is stopped, so watchdogRunning or
        // dismissTimerRunning reads false from here on while the object waits for its deletion.
        timer.clear();
        held->stop();
        held->deleteLater();
    }
}

// Without needCancelToken just the watchdog stops and the attempt stays live, as the failure paths
// use it. With it the attempt's token is cancelled as well, so its waiting steps drop their
// answers. The dismiss timer is not touched either way.
void SignInViewModel::cancelTimer(bool needCancelToken)
{
    stopTimer(m_watchdogTimer);
    if (needCancelToken) {
        if (!cancelled(m_attempt)) {
            m_attempt->token->cancel();
        }
        // The kept reply survives only the second-factor detour, never a new start.
        m_encryptor.reset();
        m_loginReply.reset();
    }
}

void SignInViewModel::cancelDismissLoadingTimer()
{
    stopTimer(m_dismissTimer);
}

// Takes the loading panel away when a sign-in has not done so itself. It runs kDismissExtraSeconds
// longer than a watchdog started at the same moment, so the watchdog gets to act first. It ends
// the logging-in state but does not cancel the attempt.
void SignInViewModel::startDismissTimer()
{
    auto *timer = new AppTimer(this);
    timer->setSingleShot(true);
    connect(timer, &AppTimer::timeout, this, [this, attempt = std::weak_ptr<Attempt>(m_attempt)] {
        stopTimer(m_dismissTimer);
        // The timer of a stopped attempt must not take the loading panel
        // from the sign-in that replaced it.
        if (attempt.lock() != m_attempt) {
            return;
        }
        SignInPresenter::loadingShown(m_presenter.get(), false);
        m_isLoggingIn = false;
        Q_EMIT updated();
    });
    m_dismissTimer = timer;
    timer->start((g_watchdogSeconds + kDismissExtraSeconds) * 1000);
}

void SignInViewModel::signInKorrin(std::weak_ptr<SignInPageReceiver> page, bool showLoading)
{
    Session &session = m_session;
    session.isNewLoginProcess = false;
    const QString selected = selectedHost(m_session);
    // A host known for the old process needs no first login here: the page takes its route at
    // once, and neither a client nor a timer is set up.
    if (session.isOldLoginProcess(selected)) {
        if (const auto receiver = page.lock()) {
            receiver->signInOldProcess();
        }
        return;
    }
    m_business.clear();
    if (showLoading) {
        SignInPresenter::loadingShown(m_presenter.get(), true);
    }
    m_certificates.setCurrentSignIn(formAccount(), selected);
    std::shared_ptr<MsgEncryptor> signer = m_certificates.createEncryptor(formAccount(), selected);
    // Must come before the api test below and before firstLogin, which logs in through the client
    // made here.
    setupClient(m_attempt, signer);
    cancelDismissLoadingTimer();
    startDismissTimer();

    // The stored record has two uses: its version goes out with the login, and firstLogin falls
    // back on the record when the reply carries no WL_info.
    std::optional<AboutNewEntity> stored = AboutNewEntity::loadStored(session, selected);
    const int wlVersion = int(AboutNewEntity::settingsVersion(stored));
    if (!m_business.api()) {
        return;
    }
    // Switched off only after the api test, because firstLogin is what switches the toasts on
    // again; an early return after this line would leave them off.
    SignInPresenter::requestErrorToastsShown(m_presenter.get(), false);
    AppErrorHooks::runGuarded(
        firstLogin(std::move(page), m_attempt, std::move(signer), std::move(stored), wlVersion));
}

QCoro::Task<> SignInViewModel::firstLogin(std::weak_ptr<SignInPageReceiver> page, AttemptPtr attempt,
                                          std::shared_ptr<MsgEncryptor> signer,
                                          std::optional<AboutNewEntity> stored, int wlVersion)
{
    const QPointer<SignInViewModel> self(this);
    // Its own hold: the toasts come back on also when the view model ends meanwhile.
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    QCoro::Task<BizApiRet3> call = m_business.api()->login(formAccount(), formPassword(), wlVersion);
    const BizApiRet3 result = co_await std::move(call);
    // Done before the answer is judged, so that a dropped answer brings the toasts back too.
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    // Past this test the view model exists and the attempt is live, so members may be used again.
    if (answerDropped(self, attempt)) {
        co_return;
    }
    setErrorShown(!result.success);
    if (result.success) {
        m_loginReply = result;
        m_encryptor = signer;
        auto [user, replyRecord] = parseKorrinUserInfo(result);
        m_loginUserInfo = user;
        // The presence of the key decides, not whether it could be read: an unreadable WL_info
        // gives no record even when a stored one exists, and the sign-in then takes the route that
        // fetches the settings.
        const std::optional<AboutNewEntity> record =
            result.data.contains(QStringLiteral("WL_info")) ? replyRecord : stored;
        m_session.isNewLoginProcess = user.has_value() && record.has_value();
        const auto receiver = page.lock();
        if (!user) {
            if (receiver) {
                receiver->signInOldProcess();
            }
        } else {
            wlInfoConfig(record ? record->settings : std::nullopt);
            // Follows wlInfoConfig because it compares the client with the server version in the
            // configuration.
            switchBizByMtVer();
            // The second factor comes before the question of the record: an account that needs it
            // goes to the code page even when no white-label record is at hand.
            if (user->enable2FA) {
                SignInPresenter::loadingShown(m_presenter.get(), false);
                if (receiver) {
                    receiver->signIn2FAVerification();
                }
            } else if (!record) {
                if (receiver) {
                    receiver->signInNewProcessAfterGetWLInfo();
                }
            } else if (receiver) {
                receiver->signInNewProcess();
            }
        }
    } else {
        const QVariant fixLtr = result.data.value(QStringLiteral("FixLtr"));
        // Only a FixLtr of boolean false turns the fixed direction off. A missing value, or one of
        // another type such as the text "false", leaves it on.
        signInError(result.message, !(fixLtr.typeId() == QMetaType::Bool && !fixLtr.toBool()));
    }
    // Tested once more, since the page's step called above may have ended the view model.
    if (self) {
        Q_EMIT updated();
    }
}

std::pair<std::optional<LoginUserInfo>, std::optional<AboutNewEntity>>
SignInViewModel::parseKorrinUserInfo(const BizApiRet3 &result)
{
    // Besides returning the two records this writes what the reply says into the form, the session
    // and the client, so it has to run while the client of this login is still held. Either record
    // may be empty, and firstLogin chooses the route by which ones are there.
    Session &session = m_session;
    UserInfo &user = session.userInfo();
    const QVariantMap &reply = result.data;
    ZendraClientBiz *client = m_business.client();

    std::optional<LoginUserInfo> record;
    const QVariant userObject = reply.value(QStringLiteral("UserInfo"));
    if (userObject.typeId() == QMetaType::QVariantMap) {
        const QVariantMap userMap = userObject.toMap();
        record = LoginUserInfo::fromReply(userMap);
        if (record) {
            m_signInForm->isLive = !record->isDemo;
            user.viewOnly = record->viewonly;
            const QVariant viewOnlyPassword = userMap.value(QStringLiteral("viewonlypwd"));
            // Counts as true only for a boolean true; a number or a text in its place reads as
            // false.
            user.viewOnlyPassword = viewOnlyPassword.typeId() == QMetaType::Bool && viewOnlyPassword.toBool();
            const ExecutionMode mode = executionModeFrom(record->svrExecModeStr);
            session.setExecutionMode(enumName(mode));
            if (client) {
                client->basicBiz()->execModeKnown = mode != ExecutionMode::na;
            }
            user.enableKYC = record->enableKYC;
        }
    }
    std::optional<AboutNewEntity> whiteLabel;
    const QVariant wlObject = reply.value(QStringLiteral("WL_info"));
    if (wlObject.typeId() == QMetaType::QVariantMap) {
        m_wlInfo = wlObject.toMap();
        whiteLabel = AboutNewEntity::fromJson(*m_wlInfo);
    } else {
        m_wlInfo.reset();
    }
    // A reply without a readable user record marks the selected host as one of the old process;
    // signInKorrin asks for that mark before it sets up a client.
    session.saveIsOldLoginProcess(selectedHost(m_session), !record.has_value());
    if (client) {
        const QVariant lessAck = reply.value(QStringLiteral("LessAck"));
        client->basicBiz()->lessAck = lessAck.typeId() == QMetaType::Bool && lessAck.toBool();
    }
    return {record, whiteLabel};
}

// ---- white-label settings ---------------------------------------------------------------

bool SignInViewModel::wlInfoConfig(const std::optional<WlSettings> &settings)
{
    return WlSettings::wlInfoConfig(settings, m_configs, m_session);
}

void SignInViewModel::useDefaultSettings()
{
    WlSettings::useDefaultSettings(m_configs, m_session);
}

QCoro::Task<bool> SignInViewModel::getWlSettings(bool showLoading, std::optional<double> signProcess)
{
    const QPointer<SignInViewModel> self(this);
    // Taken before the wait, so that the settings can be matched with the attempt that asked for
    // them.
    const AttemptPtr attempt = m_attempt;
    AboutDataArgs args;
    args.host = formHost();
    args.showLoading = showLoading;
    args.showToast = false;
    QCoro::Task<AboutDataResult> call = m_aboutViewModel->getAboutData(std::move(args));
    const AboutDataResult result = co_await std::move(call);
    // Settings of a stopped attempt must not reach the configuration of a newer one.
    if (!self || !isCurrent(attempt) || cancelled(attempt)) {
        co_return false;
    }
    // A failed request does not fail this step: the default settings are used and the result is
    // still true. False means that the attempt was stopped or replaced, and callers then do
    // nothing more.
    if (result.ok) {
        wlInfoConfig(result.record.wlSettings);
    } else {
        useDefaultSettings();
    }
    switchBizByMtVer();
    // A given value is set as it is, as with the 0.9 from SignInPageSteps::afterGetWlInfo.
    // Otherwise the starting value depends on the version just applied: 0.55 for version 1, 0.15
    // for version 0.
    setProgress(signProcess ? *signProcess : DoubleFit::swing(m_configs.serverVersion > 0 ? 0.55 : 0.15));
    logProgress(QStringLiteral(" -- /v1/about/getAboutInfo --"));
    co_return true;
}

void SignInViewModel::switchBizByMtVer()
{
    BusinessManager &manager = m_business;
    ZendraClientBiz *client = manager.client();
    // Nothing is rebuilt while the client already works with the configured server version, which
    // makes repeated calls after each settings change cheap.
    if (!client || client->basicBiz()->mtVer == m_configs.serverVersion) {
        return;
    }
    Log::d(QStringLiteral("------reSetup BusinessManager instance------"));
    m_certificates.setCurrentSignIn(formAccount(), selectedHost(m_session));
    std::shared_ptr<MsgEncryptor> signer =
        m_certificates.createEncryptor(formAccount(), selectedHost(m_session));
    // The new client goes on with the login the old one began.
    const LoginInfo kept = client->api()->loginInfo;
    // The login was copied by value above because this call replaces the client it came from. It
    // also records the new client in the attempt, so dropClientOf still recognises it.
    setupClient(m_attempt, std::move(signer));
    if (KorrinClientAPI *api = manager.api()) {
        api->loginInfo = kept;
    }
}

// ---- failures ---------------------------------------------------------------------------

bool SignInViewModel::accessPointBadResponse(Session &session, EventBus &events, const QString &host)
{
    const QString selected = selectedHost(session);
    const QString stored = session.lowestHost(selected);
    // A retry is possible only before a sign-in has completed, when the failure came from another
    // host than the selected one and a lowest host is stored. With A selected and B stored, a
    // failure on B empties the store and returns true; the next failure finds it empty and returns
    // false.
    if (session.signInCompleted || host == selected || stored.isEmpty()) {
        return false;
    }
    // The emptied store makes the retry run on the selected host; a second
    // failure is then reported as usual.
    session.saveLowestHost(selected, QString());
    events.fire(BusinessEventText::kToLoginOnLoginPage);
    return true;
}

bool SignInViewModel::failureNamesAccessPoint(const QString &message) const
{
    const QString host = formHost();
    if (host.isEmpty() || host == selectedHost(m_session)) {
        return false;
    }
    if (message.contains(host)) {
        return true;
    }
    // Failure texts name the host without its port.
    const QString name = QUrl(QStringLiteral("https://") + host).host();
    // A form host of "ap1:8443" is thus found in a text that speaks of "ap1". When the host has no
    // port, name and host are equal and the test above has already answered.
    return !name.isEmpty() && name != host && message.contains(name);
}

void SignInViewModel::signInError(const QString &message, bool fixLtr)
{
    if (failureNamesAccessPoint(message)) {
        // A failed fastest access server: the page retries on the selected
        // host; without a retry the trader still learns why it failed.
        setErrorShown(!accessPointBadResponse(m_session, m_events, formHost()));
    }
    setErrorMessage(DirectionalMessage{message, fixLtr ? std::optional(Qt::LeftToRight) : std::nullopt});
    // Called without cancelling, so the attempt stays live; the next startLoginProcess cancels it.
    // The client is kept as well, unlike in signBOFailOf.
    cancelTimer();
    m_encryptor.reset();
    m_loginReply.reset();
    SignInPresenter::loadingShown(m_presenter.get(), false);
    m_isLoggingIn = false;
    // Comes after failureNamesAccessPoint and accessPointBadResponse, which both need the host
    // that failed and not the selected one.
    resetFormHost();
}

void SignInViewModel::signBOFail(const QString &message, bool fixLtr)
{
    signBOFailOf(m_attempt, message, fixLtr);
}

// Distinguishes three cases. A replaced attempt just gives up its own client; a cancelled but
// current one is cleaned up without a message; a live one shows the message too.
void SignInViewModel::signBOFailOf(const AttemptPtr &attempt, const QString &message, bool fixLtr)
{
    if (!isCurrent(attempt)) {
        dropClientOf(attempt);
        return;
    }
    if (!cancelled(attempt)) {
        setErrorShown(true);
        if (failureNamesAccessPoint(message)) {
            // The error is taken back when a retry on the selected host has been asked for, and
            // stays shown otherwise.
            setErrorShown(!accessPointBadResponse(m_session, m_events, formHost()));
        }
        setErrorMessage(DirectionalMessage{message, fixLtr ? std::optional(Qt::LeftToRight) : std::nullopt});
    }
    m_isLoggingIn = false;
    // The form host is needed up to here for the failure tests above, so it is put back only now.
    resetFormHost();
    SignInPresenter::loadingShown(m_presenter.get(), false);
    cancelTimer();
    m_encryptor.reset();
    m_loginReply.reset();
    m_business.clear();
    Q_EMIT updated();
}

void SignInViewModel::timesOut()
{
    // The views are told first, while the progress still shows how far the sign-in came;
    // cancelRequest then sets it to zero.
    SignInPresenter::loadingShown(m_presenter.get(), false);
    Q_EMIT noticeRaised(Message::text(QStringLiteral("sign_timeout_error")), kNoticeSeconds);
    setInterrupted(true);
    Q_EMIT updated();
    cancelRequest();
}

// Stops the trading client, the attempt and the back-office request together. The logging-in state
// is not changed here: a firstLogin still waiting clears it through answerDropped when its answer
// comes.
void SignInViewModel::cancelRequest()
{
    resetFormHost();
    setProgress(0.0);
    m_business.clear();
    cancelTimer(true);
    m_backOffice.cancelRequest();
}
