// The completion of a sign-in, the remembered logins and hosts, and the
// teardown of SignInViewModel.
#include "business/sign/sign_in_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/about/about_view_model.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/shell/global_data_manager.h"
#include "business/sign/sign_in_presenter.h"
#include "core/network/json_variant.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/tuple2_ex.h"
#include "generated/json/json_convert.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/util/json_reader.h"

namespace {

// Needs both a client and its execModeKnown flag. loginSucceededTask polls this, and the login is
// neither saved nor reported through onDone before it turns true.
bool serverInfoReady(const BusinessManager &business)
{
    ZendraClientBiz *client = business.client();
    return client && client->basicBiz()->execModeKnown;
}

// Serves the log line alone: 5 gives MT5, 4 gives MT4, and other numbers, 0 included, give korrin.
QString serverVersionName(int version)
{
    switch (version) {
    case 5:
        return QStringLiteral("MT5");
    case 4:
        return QStringLiteral("MT4");
    default:
        return QStringLiteral("korrin");
    }
}

} // namespace

// ---- completion --------------------------------------------------------------------------

QList<AccessServer> SignInViewModel::accessServerInfo(const QVariantMap &reply)
{
    return AccessServerModel::listFromJson(reply);
}

// Binds the completion to the attempt current at the call. Tasks that already carry an attempt
// call loginSucceededTask themselves, so that a newer sign-in is noticed there.
QCoro::Task<> SignInViewModel::loginSucceeded(QVariantMap loginValue, std::function<void()> onDone,
                                              std::shared_ptr<MsgEncryptor> signer, QString boToken,
                                              std::optional<BizApiRet3> korrinLoginValue)
{
    Q_UNUSED(signer)
    return loginSucceededTask(std::move(loginValue), std::move(onDone), std::move(boToken),
                              std::move(korrinLoginValue), m_attempt);
}

// Fills the session's user info from the form and the reply, waits until the execution mode is
// known, and then saves the login, updates the remembered lists and calls onDone. A stop during
// the wait ends the task before the save.
QCoro::Task<> SignInViewModel::loginSucceededTask(QVariantMap loginValue, std::function<void()> onDone,
                                                  QString boToken, std::optional<BizApiRet3> korrinLoginValue,
                                                  AttemptPtr attempt)
{
    // The view model may be destroyed while this task is suspended. self is null then, and members
    // must not be touched before it is checked.
    const QPointer<SignInViewModel> self(this);
    Session &session = m_session;
    UserInfo &user = session.userInfo();
    // Read once, so the remembered login and the log line after the wait name the account this
    // attempt began with, even if the form changes meanwhile.
    const QString account = formAccount();
    const QString host = formHost();

    user.hostType = m_signInForm->isLive.value_or(false);
    user.isSaveUserInfo = m_rememberPassword;
    user.hostUrl = host;
    user.defaultAccount = account;
    user.account = account;
    user.password = formPassword();
    user.boToken = boToken;
    user.showTradeInBigChart = session.isOneClickTradingInBigChart();

    // After a back-office login, loginValue is the back office's answer and korrinLoginValue the
    // trading server's. The trading reply supplies the access servers, while the view-only members
    // in the else branch below are read from loginValue.
    const QVariantMap reply = korrinLoginValue ? korrinLoginValue->data : loginValue;
    if (m_configs.serverVersion > 0) {
        const QVariantMap userObject = reply.value(QStringLiteral("UserInfo")).toMap();
        // A gateway that does not say it is read-only is taken as a trading login.
        const qint64 readOnly = JsonConvert::instance()
                                    .convert<qint64>(userObject.value(QStringLiteral("enable_read_only")))
                                    .value_or(0);
        // A value of 1 gives view-only; 0, or a value that does not convert, gives a trading
        // login.
        session.setIsViewOnly(readOnly > 0);
        // Just a real boolean counts. Otherwise, also when the member is missing, isInvestor
        // becomes nullopt, which keeps "not told" apart from false.
        const QVariant investor = reply.value(QStringLiteral("IsInverstor"));
        user.isInvestor =
            investor.typeId() == QMetaType::Bool ? std::optional<bool>(investor.toBool()) : std::nullopt;
        session.setExecutionMode(enumName(ExecutionMode::ticket));
        if (ZendraClientBiz *client = m_business.client()) {
            const JsonDocument document(JsonVariant::write(reply));
            client->basicBiz()->serverInfo = ServerInfo::fromMT(document.object());
            // Makes serverInfoReady true at once, so this branch passes the wait below without a
            // delay. With no client nothing is set, and the loop polls.
            client->basicBiz()->execModeKnown = true;
        }
    } else {
        const QVariant admin = loginValue.value(QStringLiteral("domainAdmin"));
        if (admin.typeId() == QMetaType::QVariantMap && admin.toMap().contains(QStringLiteral("viewonly"))) {
            // 0 gives false and 1 gives true; a value that does not convert falls back to 1, the
            // restrictive side. Without the member, user.viewOnly keeps its value.
            const QVariant viewonly = admin.toMap().value(QStringLiteral("viewonly"));
            user.viewOnly = JsonConvert::instance().convert<qint64>(viewonly).value_or(1) != 0;
        }
        const QVariant viewOnly = loginValue.value(QStringLiteral("viewOnly"));
        if (viewOnly.typeId() == QMetaType::Bool) {
            session.setIsViewOnly(viewOnly.toBool());
        }
    }
    const QList<AccessServer> accessServers = accessServerInfo(reply);

    // Giving up puts back the login held before the attempt: the stored login
    // is untouched, and the one in memory must match it again.
    const auto giveUp = [&user, attempt] {
        if (attempt->heldLogin) {
            attempt->heldLogin->restoreInto(user);
        }
    };
    // The main window needs the server's execution mode.
    for (int waits = 0; !serverInfoReady(m_business);) {
        co_await AppClock::delay(kCompletionWaitMs);
        // Once a newer attempt is current, the user info is its business. Calling giveUp here
        // would overwrite what that attempt has written.
        if (!self || !isCurrent(attempt)) {
            co_return;
        }
        if (cancelled(attempt)) {
            giveUp();
            co_return;
        }
        ++waits;
        if (serverInfoReady(m_business)) {
            break;
        }
        // The count has already gone up, so a limit of 3 would allow four delays and end at waits
        // = 4. The ready check comes first, so a mode that arrives during the last delay still
        // completes the sign-in.
        if (waits > kCompletionWaitLimit) {
            giveUp();
            timesOut();
            co_return;
        }
    }

    // From here on the task does not suspend again, so no cancel or newer attempt can come in
    // between the steps up to onDone.
    if (m_wlInfo) {
        AboutNewEntity::storeRaw(session, selectedHost(session), *m_wlInfo);
    }
    // A reply without access servers leaves the list as it was instead of clearing it.
    if (!accessServers.isEmpty()) {
        user.accessServers = accessServers;
    }
    // The user info must be complete by now, access servers included, because this call stores it.
    session.saveUserInfo({.all = true});
    saveToAutofillHostnames(selectedHost(m_session));
    saveToAutofillUsers(account, user.password);
    // The window's views probe the new sign-in's access servers.
    if (m_global) {
        m_global->renewAccessServerViewModel();
    }
    // Set before onDone runs, so whatever the callback opens already finds the sign-in completed.
    session.signInCompleted = true;

    setProgress(1.0);
    const QString mode = session.executionMode();
    Log::d(account + QLatin1Char('@') + host + QStringLiteral(" -- login successfully -- ServerVersion.") +
           serverVersionName(m_configs.serverVersion) + QStringLiteral(" mode, by ExecutionMode.") + mode +
           QStringLiteral(" --") + NumberFormat::shortest(m_progress * 100) + QStringLiteral("%."));
    SignInPresenter::loadingShown(m_presenter.get(), false);
    if (onDone) {
        onDone();
    }
    // The page may have replaced itself (and this view model) meanwhile.
    if (self) {
        cancelDismissLoadingTimer();
    }
}

// ---- remembered hosts and logins ----------------------------------------------------------

void SignInViewModel::loadRemembered()
{
    const SpUtils &sp = m_preferences;
    // Host names are no secret, so they are loaded before the credential store is checked.
    m_hostNames = sp.getListString(PreferenceKeys::loginHostNames);
    // Emptied first, so that loading twice does not double the entries.
    m_savedLogins.clear();
    const QString keyName = PreferenceKeys::loginField3;
    // Without a credential store the list lives for this run only.
    if (!MasterKeyStore::canRememberSecrets()) {
        return;
    }
    for (const QString &entry : sp.getListString(keyName).value_or(QStringList())) {
        QString json = AESUtils::decryptAes(entry, keyName);
        if (json.isEmpty()) {
            // Written in plain JSON by an earlier version; protected at the next store.
            json = entry;
        }
        // An entry that cannot be parsed is skipped and the rest still load, in their stored
        // order.
        if (const std::optional<Tuple2Ex::LoginPair> pair = Tuple2Ex::decodeFromJson(json)) {
            m_savedLogins.append(*pair);
        }
    }
}

void SignInViewModel::storeSavedLogins()
{
    const QString keyName = PreferenceKeys::loginField3;
    // Each entry holds a password: kept on disk only under a credential store.
    if (!MasterKeyStore::canRememberSecrets()) {
        m_preferences.remove(keyName);
        return;
    }
    QStringList entries;
    for (const LoginPair &pair : std::as_const(m_savedLogins)) {
        // The name must be the same one loadRemembered decrypts with. Mind the argument order: it
        // comes first here and last in decryptAes.
        const QString sealed = AESUtils::encryptAes(keyName, Tuple2Ex::encodeToJson(pair));
        // A password is never stored in the clear: an entry that cannot be sealed is left out.
        if (!sealed.isEmpty()) {
            entries << sealed;
        }
    }
    m_preferences.setListString(keyName, entries);
}

// Moves the host to the front without leaving a duplicate: saving b into a, b, c gives b, a, c.
// With remove set the host just goes, and input is the typed text the suggestions are rebuilt
// from.
void SignInViewModel::saveToAutofillHostnames(const QString &host, const QString &input, bool remove)
{
    if (m_hostNames) {
        m_hostNames->removeAll(host);
    }
    if (remove) {
        // Must follow the removal above, or the deleted host would be suggested again.
        updateAutofillHostnames(input);
    } else if (m_hostNames) {
        m_hostNames->prepend(host);
    } else {
        m_hostNames = QStringList{host};
    }
    m_preferences.setListString(PreferenceKeys::loginHostNames, m_hostNames.value_or(QStringList()));
}

// Offers the hosts that contain the typed text at any position, ignoring case. With alpha1 and
// ALPHA2 remembered, "alpha" offers both, while "alpha1" offers none, because a host typed in full
// needs no suggestion.
void SignInViewModel::updateAutofillHostnames(const QString &text)
{
    // Going from an empty list to an empty list emits no signal.
    bool changed = false;
    if (!m_hostSuggestions.isEmpty()) {
        m_hostSuggestions.clear();
        changed = true;
    }
    if (m_hostNames && !m_hostNames->isEmpty() && !text.isEmpty()) {
        const QString typed = text.toLower();
        for (const QString &host : std::as_const(*m_hostNames)) {
            const QString lower = host.toLower();
            if (lower.contains(typed) && lower != typed) {
                m_hostSuggestions << host;
                changed = true;
            }
        }
    }
    if (changed) {
        Q_EMIT hostSuggestionsChanged();
        Q_EMIT updated();
    }
}

// The old entry is dropped before m_rememberPassword is looked at, so signing in with remembering
// off also forgets a password saved earlier. The account must match exactly, case included.
void SignInViewModel::saveToAutofillUsers(const QString &account, const QString &password,
                                          const QString &input, bool remove)
{
    for (qsizetype i = m_savedLogins.size() - 1; i >= 0; --i) {
        if (m_savedLogins.at(i).first == account) {
            m_savedLogins.removeAt(i);
            break;
        }
    }
    if (remove) {
        updateAutofillUsers(input);
    } else if (m_rememberPassword) {
        m_savedLogins.prepend({account, password});
    }
    storeSavedLogins();
}

void SignInViewModel::updateAutofillUsers(const QString &text)
{
    bool changed = false;
    if (!m_loginSuggestions.isEmpty()) {
        m_loginSuggestions.clear();
        changed = true;
    }
    // With remembering off, the old suggestions are cleared and no new ones offered, although
    // saved logins may still be in memory.
    if (!m_savedLogins.isEmpty() && !text.isEmpty() && m_rememberPassword) {
        const QString typed = text.toUpper();
        for (const LoginPair &pair : std::as_const(m_savedLogins)) {
            const QString upper = pair.first.toUpper();
            if (upper.contains(typed) && upper != typed) {
                m_loginSuggestions << pair;
                changed = true;
            }
        }
    }
    if (changed) {
        Q_EMIT loginSuggestionsChanged();
        Q_EMIT updated();
    }
}

// Compares the whole account, case included, unlike the suggestions. nullopt means the account is
// not remembered, which differs from an empty password.
std::optional<QString> SignInViewModel::getPwdBy(const QString &account) const
{
    for (const LoginPair &pair : m_savedLogins) {
        if (pair.first == account) {
            return pair.second;
        }
    }
    return std::nullopt;
}

// ---- teardown ------------------------------------------------------------------------------

void SignInViewModel::clear()
{
    // Ends the loading display and the timers; the remembered lists stay, and clearAndClean is
    // what empties those.
    SignInPresenter::loadingShown(m_presenter.get(), false);
    cancelDismissLoadingTimer();
    cancelTimer(true);
}

// Empties the lists in memory and writes nothing to the preferences, so loadRemembered can bring
// them back. Saving a host or login before that would store a list built from the emptied one.
void SignInViewModel::clearAndClean()
{
    m_aboutViewModel->clear();
    m_savedLogins.clear();
    m_loginSuggestions.clear();
    if (m_hostNames) {
        m_hostNames->clear();
    }
    m_hostSuggestions.clear();
    Q_EMIT loginSuggestionsChanged();
    Q_EMIT hostSuggestionsChanged();
}
