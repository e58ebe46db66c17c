/*
 * Loads, applies, builds and saves the signed-in account's preference record, switches theme and
 * language, and logs out. setAccountPreForEach lays a record over the settings, while
 * getCurrentSettingsPreEntity goes the other way and builds the record that a save sends.
 * m_applied and m_saving gate setAccountPreference: while the first is down or the second is up,
 * saves queue in m_heldSaves, and releaseHeld later rebuilds them on the settings of that moment.
 * Fetch and save are coroutines that touch the controller after their wait only if it still exists
 * and is not cleared. The log-out coroutines are static, as the teardown they lead to ends the
 * controller as well.
 */
#include "business/settings/menu_settings_view_model.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/hooks/logout_hooks.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/back_office_answer.h"
#include "business/settings/settings_presenter.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"
#include "res/themes_utils.h"

#include <QPixmapCache>
#include <QWidget>

#include <cmath>

namespace {

void setRequestErrorToastsShown(SettingsPresenter *presenter, bool shown)
{
    if (presenter) {
        presenter->setRequestErrorToastsShown(shown);
    }
}

// Switches travel in the record as text. This is both the "on" text and the fallback for several
// missing switches.
const QString kOn = QStringLiteral("1");

// How long a notice of the preference controller stays on screen.
constexpr int kNoticeSeconds = 3;

QString requestFailed()
{
    return Message::text(QStringLiteral("request_failed"));
}

// Turns every gap in the body into a failure, not a success: an empty body gives code -1, the
// general failure text and no data, so callers need only compare code with 0.
PreferenceAnswer readAnswer(const HttpResponse &response)
{
    const QVariantMap body = response.dataMap();
    PreferenceAnswer answer;
    answer.code = backOfficeWholeMember(body, QStringLiteral("code")).value_or(-1);
    const QVariant message = body.value(QStringLiteral("message"));
    answer.message = message.typeId() == QMetaType::QString ? message.toString() : requestFailed();
    const QVariant data = body.value(QStringLiteral("data"));
    // Anything but a map leaves data empty. With code 0 that still counts as an answer, and
    // setAccountPreferenceFromData then applies the default record.
    if (data.typeId() == QMetaType::QVariantMap) {
        answer.data = data.toMap();
    }
    answer.status = response.statusCode.value_or(HttpResponse::kFailedCode);
    return answer;
}

} // namespace

// Looks at the transport status, not at the body's code: a refusal inside a 200 or 500 response is
// shown, while -9999 and anything lower stays silent.
void MenuSettingsViewModel::toastRefusal(const PreferenceAnswer &answer) const
{
    if (answer.status > -9999) {
        Q_EMIT m_session.menuSettingsNotices.noticeRaised(answer.message, kNoticeSeconds);
    }
}

// The flag starts from the configuration, so the first chooseThemeAction signals a change only if
// the theme really differs from the one in force.
MenuSettingsViewModel::MenuSettingsViewModel(SessionContext &context, QObject *parent)
    : GlobalDataManagerItem(parent)
    , m_session(context)
    , m_isDarkMode(context.configs->isDark)
{}

MenuSettingsViewModel::~MenuSettingsViewModel() = default;

// This and the next three accessors dereference the context's pointers unchecked: the context must
// hold these objects as long as the controller is used.
AppConfigs &MenuSettingsViewModel::configs() const
{
    return *m_session.configs;
}

SettingsDataManager &MenuSettingsViewModel::accountSettings() const
{
    return *m_session.accountSettings;
}

Session &MenuSettingsViewModel::signedInState() const
{
    return *m_session.session;
}

SpUtils &MenuSettingsViewModel::preferencesStore() const
{
    return *m_session.preferencesStore;
}

// Until m_cancelToken is made the result can be null. clear() cannot cancel such a request, but
// the m_closed test after the wait still drops its answer.
CancelTokenPtr MenuSettingsViewModel::tokenOr(const CancelTokenPtr &cancelToken) const
{
    return cancelToken ? cancelToken : m_cancelToken;
}

// Tries an integer first, then a real number without a fraction: " 3 " gives 3, "2.0" gives 2,
// "2.5" gives the fallback. A missing text falls back silently, an unreadable one is logged too.
int MenuSettingsViewModel::wholeNumber(const std::optional<QString> &text, int fallback)
{
    if (!text) {
        return fallback;
    }
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    if (ok) {
        return value;
    }
    const double real = text->trimmed().toDouble(&ok);
    // The range test comes before the cast because converting a double outside int's range is
    // undefined: "3000000000" fails toInt, reads as a real number and ends at the fallback.
    if (ok && std::isfinite(real) && real == std::trunc(real) && std::abs(real) <= 2147483647.0) {
        return int(real);
    }
    Log::e(QStringLiteral("account preferences: not a whole number: ") + *text);
    return fallback;
}

// ---- back-office requests ------------------------------------------------------------

void MenuSettingsViewModel::getAccountPreferenceRequest(
    std::function<void(const PreferenceAnswer &)> callBack, CancelTokenPtr cancelToken, bool isShowDialog)
{
    AppErrorHooks::runGuarded(fetch(std::move(callBack), tokenOr(cancelToken), isShowDialog));
}

QCoro::Task<> MenuSettingsViewModel::fetch(std::function<void(const PreferenceAnswer &)> callBack,
                                           CancelTokenPtr cancelToken, bool isShowDialog)
{
    // Taken before the wait, since the controller may be destroyed while the request is out. After
    // the wait self must be tested first: m_closed is itself a member and cannot be read on a
    // destroyed object.
    const QPointer<MenuSettingsViewModel> self(this);
    AF::GetArgs args{.cancelToken = std::move(cancelToken),
                     .params = {{QStringLiteral("account"), AFUrl::boDefaultLogin(signedInState())}},
                     .showLoading = isShowDialog};
    QCoro::Task<HttpResponse> call =
        AF::get(*m_session.http, AFUrl::accountPreference(signedInState()), std::move(args));
    const HttpResponse response = co_await std::move(call);
    if (!self || m_closed) {
        co_return;
    }
    if (callBack) {
        callBack(readAnswer(response));
    }
}

void MenuSettingsViewModel::setAccountPreference(const SettingsPreRecord &entity,
                                                 std::function<void()> onSuccess, CancelTokenPtr cancelToken,
                                                 std::function<void()> onFailure,
                                                 std::optional<SettingsPreRecord> baseline)
{
    if (!m_applied || m_saving) {
        // Built from the settings as they are now: a save on its way may
        // change them when it is answered, so this one waits and goes out on
        // top of what it leaves, never with the values it replaces.
        Log::d(m_applied
                   ? QStringLiteral("account preferences: save held until the one on its way is answered")
                   : QStringLiteral("account preferences: save held until this account's record is applied"));
        // Before the record is applied the settings hold defaults or another
        // account's values: only what differs from them is the caller's.
        m_heldSaves.push_back({entity,
                               m_applied && baseline ? *std::move(baseline) : getCurrentSettingsPreEntity(),
                               std::move(onSuccess), std::move(cancelToken), std::move(onFailure)});
        // Only a save held for want of a record needs this call, as something must bring that
        // record. One held behind another save is released when that save is answered.
        if (!m_applied) {
            onSaveHeld();
        }
        return;
    }
    // Raised before the coroutine starts, because save() lowers it on the answer. Raised
    // afterwards, it would stay up if the answer came within this call, and every later save would
    // be held.
    m_saving = true;
    AppErrorHooks::runGuarded(
        save(entity.toJson(), std::move(onSuccess), tokenOr(cancelToken), std::move(onFailure)));
}

// The flag goes up first: releaseHeld sends through setAccountPreference, which would put the
// saves straight back in the queue while m_applied is false.
void MenuSettingsViewModel::markApplied()
{
    m_applied = true;
    releaseHeld();
}

// Works on a moved-out copy because setAccountPreference may append to m_heldSaves during the
// loop. With three saves waiting, the first goes out and raises m_saving; the other two are queued
// again and rebuilt once it is answered.
void MenuSettingsViewModel::releaseHeld()
{
    std::vector<HeldSave> held = std::move(m_heldSaves);
    m_heldSaves.clear();
    for (HeldSave &save : held) {
        // The applied record, with each key the caller set differently.
        QVariantMap record;
        for (const auto &[key, value] : getCurrentSettingsPreEntity().members()) {
            record.insert(key, value ? QVariant(*value) : QVariant());
        }
        // The two member lists are compared by position, so both must list the keys in the same
        // order. Example: the baseline has a price increment of 1, the caller wants 5 and the
        // settings now say 2: 5 is sent. Had the caller left it at 1, the 2 would stay.
        const SettingsPreEntity::Members wanted = save.entity.members();
        const SettingsPreEntity::Members before = save.baseline.members();
        for (qsizetype i = 0; i < wanted.size() && i < before.size(); ++i) {
            if (wanted.at(i).second != before.at(i).second) {
                const SettingsPreEntity::Field &value = wanted.at(i).second;
                record.insert(wanted.at(i).first, value ? QVariant(*value) : QVariant());
            }
        }
        // No baseline goes along, so a save that is held again is measured against the settings of
        // this moment, on which its record was just built.
        setAccountPreference(SettingsPreRecord::fromJson(record), std::move(save.onSuccess),
                             std::move(save.cancelToken), std::move(save.onFailure));
    }
}

QCoro::Task<> MenuSettingsViewModel::save(QByteArray record, std::function<void()> onSuccess,
                                          CancelTokenPtr cancelToken, std::function<void()> onFailure)
{
    const QPointer<MenuSettingsViewModel> self(this);
    HttpOptions options;
    options.contentType = QStringLiteral("application/json");
    AF::PutArgs args{.cancelToken = std::move(cancelToken),
                     .data = QVariant(std::move(record)),
                     .options = std::move(options),
                     .showLoading = true};
    QCoro::Task<HttpResponse> call =
        AF::put(*m_session.http, AFUrl::setAccountPreference(signedInState()), std::move(args));
    const HttpResponse response = co_await std::move(call);
    if (!self || m_closed) {
        co_return;
    }
    // Lowered before the callbacks, so that a save asked for inside one of them can go out at once
    // instead of waiting for an answer that has already come.
    m_saving = false;
    const PreferenceAnswer answer = readAnswer(response);
    // Also true for a cancelled or failed request without a readable body, whose code reads as -1,
    // so onFailure runs for those too.
    if (answer.code != 0) {
        Log::e(QStringLiteral("account preferences not saved, code ") + NumberFormat::integer(answer.code));
        toastRefusal(answer);
        if (onFailure) {
            onFailure();
        }
    } else if (onSuccess) {
        // Must come before releaseHeld: callers such as savePriceAlert write the accepted value
        // into the settings here, and a waiting save built earlier would send the old value back.
        onSuccess();
    }
    // What waited goes out on top of the settings this answer left.
    if (m_applied && !m_closed) {
        releaseHeld();
    }
}

// ---- applying and building the record -------------------------------------------------

void MenuSettingsViewModel::setAccountPreForEach(const SettingsPreRecord &entity,
                                                 std::function<void()> callBack)
{
    // Overwrites each shared setting even when the record lacks its key. An empty record gives
    // order refresh, confirmation and lot trading on, increment 1, depth 3, the dark theme and no
    // alerts.
    SettingsDataManager &settings = accountSettings();
    settings.orderRefreshText = entity.orderRefresh.value_or(kOn);
    settings.orderConfirmText = entity.orderEntryConfirm.value_or(kOn);
    settings.priceIncrement = wholeNumber(entity.priceIncrement, 1);
    settings.setTradeByLot(entity.lotTrading.value_or(kOn) == kOn);
    // Reads the switch differently from lot trading above: any text but "0" is on here, while
    // there any text but "1" is off. A missing key follows the user's showTradeInBigChart.
    settings.setOneClickTrading(entity.tradeOneClick ? *entity.tradeOneClick != QLatin1String("0")
                                                     : signedInState().userInfo().showTradeInBigChart);
    settings.marketDepth = wholeNumber(entity.marketDepth, 3);

    // Stays unset when the record has no language, which keeps "missing" apart from a given one.
    // "en_US" becomes "en" and "US".
    std::optional<QStringList> language;
    if (entity.language) {
        language = entity.language->split(QLatin1Char('_'));
    }
    const QStringList supported = LanguageUtils::convert2LocallySupported(
        language, configs().whiteLabelConfigs.getLanguage().first, preferencesStore());
    // value() yields an empty string when the list is shorter than two, where at() would be out of
    // range.
    MessagesController::changeLanguage(configs(), *m_session.preferencesStore, supported.value(0),
                                       supported.value(1));

    // Follows the language change because the theme call reads the selected language's index from
    // the preferences store. The one-argument form forwards to the virtual overload with
    // updateChart true, so a derived override runs.
    chooseThemeAction(entity.nightMode.value_or(kOn) == kOn);
    settings.priceAlertText = entity.priceAlert.value_or(QString());
    if (callBack) {
        callBack();
    }
}

// Settings never set go out as their defaults, so the shared keys are written out rather than left
// unset. The method is virtual: saves built in this class also carry the keys a derived class
// adds.
SettingsPreRecord MenuSettingsViewModel::getCurrentSettingsPreEntity() const
{
    const SettingsDataManager &settings = accountSettings();
    SettingsPreRecord entity;
    entity.orderRefresh = settings.orderRefreshText.value_or(kOn);
    entity.orderEntryConfirm = settings.orderConfirmText.value_or(kOn);
    entity.priceIncrement = NumberFormat::integer(settings.priceIncrementOrDefault());
    entity.lotTrading = SettingsDataManager::switchText(settings.tradeByLot());
    entity.tradeOneClick = SettingsDataManager::switchText(settings.oneClickTrading());
    entity.marketDepth = NumberFormat::integer(settings.marketDepthOrDefault());
    entity.language = LanguageUtils::getSaveLanguageStr(preferencesStore());
    entity.nightMode = SettingsDataManager::switchText(configs().isDark);
    entity.priceAlert = settings.priceAlertTextOrDefault();
    return entity;
}

// The record differs from the current settings in the alert text alone, so if the save is held,
// only that key is laid over whatever the settings hold later. After a refusal priceAlertText
// still has the old list.
void MenuSettingsViewModel::savePriceAlert(const QString &encoded, std::function<void()> callBack,
                                           std::function<void()> onRefused)
{
    SettingsPreRecord entity = getCurrentSettingsPreEntity();
    entity.priceAlert = encoded;
    setAccountPreference(
        entity,
        [encoded, callBack = std::move(callBack), settings = &accountSettings()] {
            settings->priceAlertText = encoded;
            if (callBack) {
                callBack();
            }
        },
        nullptr, std::move(onRefused));
}

// ---- theme and language --------------------------------------------------------------

void MenuSettingsViewModel::chooseThemeAction(bool dark, bool updateChart)
{
    // Showing, storing and flagging the theme are repeated even when it is already on show; only
    // the signal depends on a change. updateChart has no effect here and is there for overrides.
    CurrentTheme::instance().show(dark, LanguageUtils::indexOfSelectLanguage(preferencesStore()));
    preferencesStore().setBool(QString(PreferenceKeys::theme), dark);
    configs().isDark = dark;
    ThemesUtils::configLoadingByTheme(configs());
    if (m_isDarkMode != dark) {
        m_isDarkMode = dark;
        Q_EMIT isDarkModeChanged(dark);
    }
}

void MenuSettingsViewModel::chooseLanguage(int position, std::function<void()> completion,
                                           CancelTokenPtr cancelToken)
{
    SettingsPreRecord entity = getCurrentSettingsPreEntity();
    entity.language = LanguageUtils::languageOfIndex(position);
    // Nothing changes on screen until the save succeeds. The callback captures the configuration,
    // store and chart listener instead of the controller, and the listener is the one present when
    // the language was chosen.
    setAccountPreference(
        entity,
        [position, configs = &configs(), preferences = m_session.preferencesStore,
         chart = MainDataManager::languageListener(m_session.globalData),
         completion = std::move(completion)] {
            // Only a language the back office keeps is shown.
            MessagesController::changeLanguageToUse(*configs, *preferences, position, chart);
            if (completion) {
                completion();
            }
        },
        std::move(cancelToken));
}

// ---- log-out -------------------------------------------------------------------------

void MenuSettingsViewModel::logout(QWidget *context, bool userPwdChanged)
{
    // m_loggingOut is not lowered again, so one controller starts at most one log-out.
    if (m_loggingOut || m_closed) {
        Log::d(QStringLiteral("log-out already under way"));
        return;
    }
    m_loggingOut = true;
    // Without a back-office token there is nothing to end there, so the teardown runs directly,
    // before this call returns.
    if (signedInState().userInfo().boToken.isEmpty()) {
        logOutBOSucceed(context, userPwdChanged, m_session);
        return;
    }
    AppErrorHooks::runGuarded(logOutThenTearDown(QPointer<QWidget>(context), userPwdChanged, m_session));
}

// Uses only its arguments, never the controller, which the teardown ends. The QPointer turns null
// if the widget is destroyed during the wait. No completion callback is passed, because the
// teardown follows the wait after success and failure alike.
QCoro::Task<> MenuSettingsViewModel::logOutThenTearDown(QPointer<QWidget> context, bool userPwdChanged,
                                                        SessionContext &session)
{
    // The trader is not told why the back office refused: the terminal logs out all the same.
    QCoro::Task<> request = logOutBO(
        *session.http, *session.session, session.settingsPresenter,
        [](const QString &message) { Log::d(QStringLiteral("back-office log-out failed: ") + message); }, {});
    co_await std::move(request);
    logOutBOSucceed(context, userPwdChanged, session);
}

QCoro::Task<> MenuSettingsViewModel::logOutBO(HttpUtils &http, const Session &session,
                                              std::shared_ptr<SettingsPresenter> presenter,
                                              std::function<void(const QString &)> onFailure,
                                              std::function<void()> onCompleted)
{
    setRequestErrorToastsShown(presenter.get(), false);
    AF::PostArgs args{.showLoading = true};
    QCoro::Task<HttpResponse> call = AF::post(http, AFUrl::logOutBO(session), std::move(args));
    const HttpResponse response = co_await std::move(call);
    // Switched back on before the answer is examined, so that each of the exits below leaves the
    // toasts on. The shared pointer, held by value, keeps the presenter alive through the wait.
    setRequestErrorToastsShown(presenter.get(), true);
    if (response.isClientFailure()) {
        if (onFailure) {
            onFailure(requestFailed());
        }
        co_return;
    }
    const PreferenceAnswer answer = readAnswer(response);
    const qint64 status = backOfficeWholeMember(response.dataMap(), QStringLiteral("status")).value_or(-1);
    // Either sign of success is enough: code 0 without a status passes, and so does status 200
    // without a code (-1). Code 5 with status 500 is refused. This status is a member of the body,
    // not the HTTP status in answer.status.
    if (answer.code != 0 && status != 200) {
        if (onFailure) {
            onFailure(answer.message);
        }
        co_return;
    }
    if (onCompleted) {
        onCompleted();
    }
}

// Needs only the session, so it can finish although the controller is torn down on the way. Each
// hook is tested first, as calling an empty std::function throws.
void MenuSettingsViewModel::logOutBOSucceed(QWidget *context, bool userPwdChanged, SessionContext &session)
{
    const LogoutHooks &hooks = session.logout;
    const QPointer<QWidget> from(context);
    if (hooks.clearTradeManager) {
        hooks.clearTradeManager();
    }
    if (BusinessManager *business = session.business) {
        business->clear();
    }
    session.session->clearUserInfo();
    if (hooks.clearTradeMessages) {
        hooks.clearTradeMessages();
    }
    session.certificates.clear();
    // Ends the controllers held for the session, this one among them; the steps after it must go
    // on using only the session and locals.
    session.globalData.endSession();
    // The next account starts from its own record: nothing of this one may
    // be saved as the next one's if its fetch fails.
    session.accountSettings->resetForLogout();
    QPixmapCache::clear();
    if (SettingsPresenter *presenter = session.settingsPresenter.get()) {
        presenter->clearSessionViews();
    }
    if (session.backOffice) {
        session.backOffice->clear();
    }
    if (hooks.stopLocalWebServer) {
        hooks.stopLocalWebServer();
    }

    ThemesUtils::configLoadingByTheme(*session.configs);
    // Asked for after the clearing above, so that none of those steps can wipe a sign-in begun
    // from the page. The widget arrives as null if it was destroyed during the teardown.
    Q_EMIT session.menuSettingsNotices.signInPageRequested(from.data(), userPwdChanged);

    const UserInfo &user = session.session->userInfo();
    Log::d(user.account + QLatin1Char('@') + user.hostUrl + QStringLiteral(" -- logout"));
}

// Held saves are dropped without running their callbacks. m_closed goes up before the cancel, so
// an answer the cancel itself brings in already finds the controller closed.
void MenuSettingsViewModel::clear()
{
    m_closed = true;
    m_heldSaves.clear();
    if (m_cancelToken) {
        // A late answer must not apply or save anything after log-out.
        m_cancelToken->cancel();
    }
}
