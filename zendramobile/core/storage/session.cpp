/*
 * Holds the signed-in state in memory and mirrors the lasting part of it in the preferences store.
 * Loading runs from loadStored() through getUserInfo() to loadUserInfo(): the login fields come
 * first, because the keys of the per-account values are built from them. The switch setters write
 * to the store at once, while the login fields and tokens wait for saveUserInfo(). The execution
 * mode and the "save logs" switch are cached on first use and must be dropped when their source
 * changes. clearUserInfo() takes the state back for a log-out but leaves the account, password and
 * host address in the login record.
 */
#include "core/storage/session.h"

#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"

namespace {

// The trading-server client's ExecutionMode member names, in index order.
const QStringList &executionModeNames()
{
    // The first name doubles as the fallback for unknown text, so "na" has to stay in front.
    static const QStringList names{QStringLiteral("na"), QStringLiteral("ticket"),
                                   QStringLiteral("position")};
    return names;
}

// Matching ignores case: "Ticket" gives "ticket", and a text outside the list, such as "hedge",
// gives "na".
QString executionModeFrom(const QString &text)
{
    const QString lower = text.toLower();
    return executionModeNames().contains(lower) ? lower : executionModeNames().first();
}

} // namespace

Session::Session(SpUtils &store, std::function<bool()> serverKindKnown)
    : m_store(store)
    , m_serverKindKnown(std::move(serverKindKnown))
    , m_accountChanges(std::make_unique<EventBus>(QStringLiteral("accountChangedEventBus")))
{
    loadStored();
}

bool Session::isLogin() const
{
    // The function is asked again on each call, so the answer follows what is known now. It may be
    // empty, and calling an empty std::function throws, hence the test before the call.
    return m_userInfo.isLogin(m_serverKindKnown && m_serverKindKnown());
}

void Session::loadStored()
{
    // Without this reset enableSaveLog() below would return the value cached before the store was
    // opened.
    m_enableSaveLog.reset();
    getUserInfo();
    // The log writer keeps its own copy of the switch; it starts from the stored one.
    Log::setSaveEnabled(enableSaveLog());
}

// The suffix comes from the login record as it is at the moment of the call. Changing the record's
// identifying fields therefore moves later reads and writes to other keys.
QString Session::accountKey(QLatin1String key) const
{
    return key + m_userInfo.distinguish();
}

void Session::forgetStoredSecrets()
{
    // Values sealed under a key file open for anyone who copies the folder:
    // an earlier run's password, tokens and remembered logins go.
    SpUtils &sp = m_store;
    QStringList keys{PreferenceKeys::loginField2, PreferenceKeys::loginField3};
    // Tokens are stored under accountKey(), that is a prefix plus a suffix per account. Searching
    // by prefix finds those of all accounts, not just the one in the login record.
    keys << sp.keysWithPrefix(PreferenceKeys::loginAccessToken)
         << sp.keysWithPrefix(PreferenceKeys::loginBoAccessToken);
    for (const QString &key : std::as_const(keys)) {
        sp.remove(key);
    }
}

void Session::getUserInfo()
{
    SpUtils &sp = m_store;
    // Must come before the reads below, so that a password or token from an earlier run is gone
    // before it could be loaded into the login record.
    if (!MasterKeyStore::canRememberSecrets()) {
        forgetStoredSecrets();
    }
    // The sign-in under way is no stored state.
    const bool newLoginProcess = m_userInfo.newLoginProcess;
    // This assignment resets newLoginProcess as well, and the public isNewLoginProcess is a
    // reference to that field, so the value is carried across by hand.
    m_userInfo = UserInfo();
    m_userInfo.newLoginProcess = newLoginProcess;
    m_userInfo.isSaveUserInfo = sp.getBool(PreferenceKeys::loginIsSaveUserInfo, true);
    // With the switch off the stored host, account and password are ignored and the fields keep
    // the defaults of UserInfo. The per-account values are still loaded afterwards, under the keys
    // those defaults give.
    if (m_userInfo.isSaveUserInfo) {
        m_userInfo.hostUrl = sp.getString(PreferenceKeys::loginHostUrl, true);
        m_userInfo.wlHost = storageDisplayHost();
        m_userInfo.hostType = sp.getBool(PreferenceKeys::loginHostType);
        m_userInfo.account = sp.getString(PreferenceKeys::loginField1, true);
        m_userInfo.defaultAccount = sp.getString(PreferenceKeys::loginDefaultField1, true);
        m_userInfo.password = sp.getString(PreferenceKeys::loginField2, true);
    }
    loadUserInfo();
}

// Expects the login fields to be in place, since every key here goes through accountKey(). For an
// account with nothing stored, trading, lot trading and trading in the big chart come out on,
// view-only comes out off and the chart index is -1.
void Session::loadUserInfo()
{
    const SpUtils &sp = m_store;
    m_userInfo.showTradeInBigChart = sp.getBool(accountKey(PreferenceKeys::showTradeInBigChart), true);
    m_userInfo.viewOnly = sp.getBool(accountKey(PreferenceKeys::viewOnlyMyAccounts), false);
    m_userInfo.enableTrading = sp.getBool(accountKey(PreferenceKeys::enableTrading), true);
    m_userInfo.enableLotTrading = sp.getBool(accountKey(PreferenceKeys::enableLotTrading), true);
    const QString tokenKey = accountKey(PreferenceKeys::loginAccessToken);
    m_userInfo.token = sp.getString(tokenKey, true);
    const QString boTokenKey = accountKey(PreferenceKeys::loginBoAccessToken);
    m_userInfo.boToken = sp.getString(boTokenKey, true);
    m_userInfo.chartIndexInSymbols = int(sp.getInt(accountKey(PreferenceKeys::chartIndexInSymbols), -1));
}

void Session::saveUserInfo(SaveFlags flags)
{
    SpUtils &sp = m_store;
    const UserInfo &u = m_userInfo;
    // The trading, lot trading and chart index settings are not written here, because their
    // setters store each change themselves.
    if (flags.all) {
        sp.setBool(PreferenceKeys::loginIsSaveUserInfo, u.isSaveUserInfo);
        sp.setString(PreferenceKeys::loginHostUrl, u.hostUrl, true);
        sp.setBool(PreferenceKeys::loginHostType, u.hostType);
        sp.setString(PreferenceKeys::loginField1, u.account, true);
        sp.setString(PreferenceKeys::loginDefaultField1, u.defaultAccount, true);
        sp.setBool(accountKey(PreferenceKeys::showTradeInBigChart), u.showTradeInBigChart);
        sp.setBool(accountKey(PreferenceKeys::viewOnlyMyAccounts), u.viewOnly);
    }
    // Without a credential store nothing that signs a trader in reaches the disk.
    const bool secrets = MasterKeyStore::canRememberSecrets();
    // A password change rewrites the password and both tokens, whereas {.newTok = true} or
    // {.newBOTok = true} alone touches just the matching token. With no flag set nothing is
    // written.
    if (flags.all || flags.chgPwd) {
        // The password stays on disk only while the trader asked to be remembered;
        // unticking the switch removes the one stored before.
        sp.setString(PreferenceKeys::loginField2, u.isSaveUserInfo && secrets ? u.password : QString(), true);
    }
    if (flags.all || flags.chgPwd || flags.newTok) {
        sp.setString(accountKey(PreferenceKeys::loginAccessToken), secrets ? u.token : QString(), true);
    }
    if (flags.all || flags.chgPwd || flags.newBOTok) {
        sp.setString(accountKey(PreferenceKeys::loginBoAccessToken), secrets ? u.boToken : QString(), true);
    }
    // The certificate password is kept in memory only.
    if (flags.all) {
        setStorageDisplayHost(u.wlHost);
    }
}

void Session::clearUserInfo()
{
    UserInfo &u = m_userInfo;
    u.enableKYC = false;
    u.viewOnlyPassword = false;
    u.token.clear();
    u.boSignedIn.reset();
    u.boToken.clear();
    u.pfxPassword.clear();
    u.hostType = false;
    u.accessServers.clear();

    // The information objects are shared, so they are emptied before the pointers are dropped:
    // whoever still holds one then sees no data of the old account.
    if (m_currentAccountInfo) {
        m_currentAccountInfo->clear();
    }
    if (m_defaultAccountInfo) {
        m_defaultAccountInfo->clear();
    }
    m_currentAccountInfo.reset();
    m_defaultAccountInfo.reset();

    SpUtils &sp = m_store;
    sp.setString(accountKey(PreferenceKeys::loginAccessToken), QString(), true);
    sp.setString(accountKey(PreferenceKeys::loginBoAccessToken), QString(), true);
    sp.setBool(PreferenceKeys::loginHostType, false);

    DatabaseManager::clear();

    forcedLogout = false;
    // Has to run before the resets below, as it needs both the held list and the function that
    // knows the list's type.
    emptyAllSymbolInfos();
    m_allSymbolInfos.reset();
    m_allSymbolInfosType = nullptr;
    m_emptySymbols = nullptr;
    mainPageReady = false;
    // The mode belongs to the address, so both go together, as in setSvrAddress().
    m_svrAddress.reset();
    m_executionMode.reset();
    showBuyingPower = true;
    showLeverageRatio = true;
    acctValueDecimals = 2;
    signInCompleted = false;
    // Written through the reference, so this clears newLoginProcess inside the login record.
    isNewLoginProcess = false;
}

void Session::setSvrAddress(const std::optional<QString> &address)
{
    // Setting the same address again keeps the cached mode and saves another read of the store.
    if (address == m_svrAddress) {
        return;
    }
    m_svrAddress = address;
    m_executionMode.reset();
}

// Looks the mode up under the address itself as the preference key and caches the result. "na" is
// cached too, so an unknown host is read and logged once, until the address changes or
// setExecutionMode() learns the mode.
QString Session::executionMode()
{
    if (!m_executionMode && m_svrAddress && !m_svrAddress->isEmpty()) {
        const QString &address = *m_svrAddress;
        const QString mode = executionModeFrom(m_store.getString(address));
        m_executionMode = mode;
        if (mode == executionModeNames().first()) {
            Log::d(QStringLiteral("====== Unknown host: ") + address + QStringLiteral(", ExecutionMode.na."));
        } else {
            Log::d(QStringLiteral("====== Recognized host: ") + address + QStringLiteral(", ") + mode +
                   QStringLiteral(" based."));
        }
    }
    // Without an address nothing is cached and the answer is "na", so the lookup still takes place
    // once an address is set.
    return m_executionMode.value_or(executionModeNames().first());
}

void Session::setExecutionMode(const QString &mode)
{
    const QString name = executionModeFrom(mode);
    // With "ticket" cached, a call with "TICKET" ends here and writes nothing. Without an address
    // there is no key to store the mode under, so the call has no effect.
    if (m_executionMode == name || !m_svrAddress || m_svrAddress->isEmpty()) {
        return;
    }
    m_executionMode = name;
    m_store.setString(*m_svrAddress, name);
    Log::d(QStringLiteral("====== Known host: ") + *m_svrAddress + QStringLiteral(", ") + name +
           QStringLiteral(" based."));
}

// Picks the setting from the best source at hand, which depends on whether the account in the
// login record is also the default one.
bool Session::isViewOnly() const
{
    const UserInfo &u = m_userInfo;
    std::optional<bool> setting;
    if (u.account == u.defaultAccount) {
        // The information held may belong to another account. With account and default account
        // both "100" but information for "200", the login record's own switch decides.
        if (m_currentAccountInfo && m_currentAccountInfo->accountLogin() == u.account) {
            setting = m_currentAccountInfo->viewOnlySetting();
        } else {
            setting = u.viewOnly;
        }
    } else if (m_currentAccountInfo) {
        setting = m_currentAccountInfo->viewOnlySetting();
    } else {
        // No information has arrived for this account yet, so the value stored under its key
        // stands in.
        setting = m_store.getBool(accountKey(PreferenceKeys::viewOnlyMyAccounts));
    }
    // An absent setting counts as off, but signing in with a view-only password makes the result
    // true whatever the setting says.
    return setting.value_or(false) || u.viewOnlyPassword;
}

void Session::setIsViewOnly(bool value)
{
    // The login record's copy is used by isViewOnly() only for the default account, so it is left
    // alone for another one. The store is written in both cases, under the current account's key.
    if (m_userInfo.account == m_userInfo.defaultAccount && m_userInfo.viewOnly != value) {
        m_userInfo.viewOnly = value;
    }
    m_store.setBool(accountKey(PreferenceKeys::viewOnlyMyAccounts), value);
}

void Session::setIsEnabledTrading(bool value)
{
    if (m_userInfo.enableTrading != value) {
        m_userInfo.enableTrading = value;
        m_store.setBool(accountKey(PreferenceKeys::enableTrading), value);
        // Sent last, so a listener that asks isEnabledTrading() or reads the store already finds
        // the new value. Setting the value already held sends nothing.
        Q_EMIT enabledTradingChanged(value);
    }
}

// Works like setIsEnabledTrading(), but announces nothing: code that shows this switch has to read
// it again.
void Session::setIfEnableLotTrading(bool value)
{
    if (m_userInfo.enableLotTrading != value) {
        m_userInfo.enableLotTrading = value;
        m_store.setBool(accountKey(PreferenceKeys::enableLotTrading), value);
    }
}

void Session::setChartIndexInSymbols(int value)
{
    if (m_userInfo.chartIndexInSymbols != value) {
        m_userInfo.chartIndexInSymbols = value;
        m_store.setInt(accountKey(PreferenceKeys::chartIndexInSymbols), value);
    }
}

// Asks the store under the current account's key rather than the login record's copy. The default
// has to match the one in loadUserInfo().
bool Session::isOneClickTradingInBigChart() const
{
    return m_store.getBool(accountKey(PreferenceKeys::showTradeInBigChart), true);
}

void Session::setIsOneClickTradingInBigChart(bool value)
{
    if (m_userInfo.showTradeInBigChart != value) {
        m_userInfo.showTradeInBigChart = value;
        m_store.setBool(accountKey(PreferenceKeys::showTradeInBigChart), value);
    }
}

void Session::setIndicatorCfg(const QString &config)
{
    m_store.setString(accountKey(PreferenceKeys::userIndicatorConfigs), config);
}

// Reads the store once and then answers from the cache until loadStored() drops it, so a
// preference changed behind this object's back goes unnoticed until then.
bool Session::enableSaveLog()
{
    if (!m_enableSaveLog) {
        m_enableSaveLog = m_store.getBool(PreferenceKeys::stringAppSaveLogs, false);
    }
    return *m_enableSaveLog;
}

void Session::setEnableSaveLog(bool value)
{
    // The switch lives in three places, this cache, the store and the log writer, and all three
    // must change together.
    m_enableSaveLog = value;
    m_store.setBool(PreferenceKeys::stringAppSaveLogs, value);
    Log::setSaveEnabled(value);
}

QString Session::storageDisplayHost() const
{
    return m_store.getString(PreferenceKeys::loginDisplayHostType, true);
}

void Session::setStorageDisplayHost(const QString &host)
{
    m_store.setString(PreferenceKeys::loginDisplayHostType, host, true);
}

double Session::currentAccountMinQty() const
{
    // 0.0 also stands for "no account information yet", so callers cannot tell that case from a
    // minimum of zero.
    return m_currentAccountInfo ? m_currentAccountInfo->minQtySetting() : 0.0;
}

// The key is made from the host, so lowestHost() finds the address only when given the same host
// text.
bool Session::saveLowestHost(const QString &host, const QString &address)
{
    return m_store.setString(PreferenceKeys::perHost(PreferenceKeys::loginLowestHostType, host), address,
                             true);
}

QString Session::lowestHost(const QString &host) const
{
    return m_store.getString(PreferenceKeys::perHost(PreferenceKeys::loginLowestHostType, host), true);
}

bool Session::saveWLInfo(const QString &host, const QString &text)
{
    return m_store.setString(PreferenceKeys::perHost(PreferenceKeys::loginWlRawInfo, host), text);
}

QString Session::loadWLInfo(const QString &host) const
{
    return m_store.getString(PreferenceKeys::perHost(PreferenceKeys::loginWlRawInfo, host));
}

bool Session::saveIsOldLoginProcess(const QString &host, bool flag)
{
    return m_store.setBool(PreferenceKeys::perHost(PreferenceKeys::loginIsOldProcess, host), flag);
}

// A host without a saved flag answers false, the same as one saved with false.
bool Session::isOldLoginProcess(const QString &host) const
{
    return m_store.getBool(PreferenceKeys::perHost(PreferenceKeys::loginIsOldProcess, host), false);
}

// Clears the contents through the function that setAllSymbolInfos() stored for the list's real
// type, as the pointer here is untyped. The list object itself stays held, and others sharing it
// see it empty.
void Session::emptyAllSymbolInfos()
{
    if (m_allSymbolInfos && m_emptySymbols) {
        m_emptySymbols(m_allSymbolInfos.get());
    }
}

void Session::setQuoteServerConnected(bool connected)
{
    // The state starts as connected, so a first call with true is silent and a first call with
    // false is announced. The field is set before the signal, so listeners read the new state.
    if (m_quoteServerConnected != connected) {
        m_quoteServerConnected = connected;
        Q_EMIT quoteServerConnectedChanged(connected);
    }
}

void Session::setTradeServerConnected(bool connected)
{
    // Follows the same rule as the quote server: only a real change is announced, and repeated
    // reports of one state are dropped.
    if (m_tradeServerConnected != connected) {
        m_tradeServerConnected = connected;
        Q_EMIT tradeServerConnectedChanged(connected);
    }
}
