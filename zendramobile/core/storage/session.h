#pragma once

#include "core/storage/session_account_info.h"
#include "core/storage/user_info.h"
#include "core/utils/event_bus.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>

class SpUtils;

// The app-wide signed-in state: the login record, the shown and the signed-in
// account's information, the trading-server address and its execution mode,
// the symbol list, per-account switches and a few server display switches.
// It keeps its records in the preferences store it is made with, which must
// outlive it, and loads the remembered login from it at construction.
class Session : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool quoteServerConnected READ quoteServerConnected WRITE setQuoteServerConnected NOTIFY
                   quoteServerConnectedChanged)
    Q_PROPERTY(bool tradeServerConnected READ tradeServerConnected WRITE setTradeServerConnected NOTIFY
                   tradeServerConnectedChanged)
public:
    // The signed-in state kept in `store`, which outlives it: it reads what
    // the store holds at once (only defaults while the store is not open).
    // `serverKindKnown` answers whether the trading-server kind in use is
    // known (a server version was learnt): start-up asks the run's
    // configuration, as the storage reads no configuration itself; none
    // answers that it is not.
    explicit Session(SpUtils &store, std::function<bool()> serverKindKnown = {});

    // Reads the remembered login, the shown account's switches and the "save
    // logs" switch from the preferences store again. Start-up makes the object
    // before the store is open (when it answers only defaults) and calls this
    // once it is.
    void loadStored();

    // The store this state is kept in.
    SpUtils &preferencesStore() const { return m_store; }

    // The bus that announces a switch to another linked account of the
    // account list (business/common/buses/account_changed_event_bus.h), so the
    // pages that show per-account data load again. Listening changes nothing
    // here, so a reader handed the state read-only listens too; the listeners
    // go before the state does.
    EventBus &accountChanges() const { return *m_accountChanges; }

    UserInfo &userInfo() { return m_userInfo; }
    const UserInfo &userInfo() const { return m_userInfo; }
    // Whether the login record holds a sign-in that can be resumed, against
    // the trading-server kind known now.
    bool isLogin() const;

    // Account information of the shown and of the signed-in account (absent until
    // the trading server sent it). The trading-server client's record implements
    // SessionAccountInfo.
    std::shared_ptr<SessionAccountInfo> currentAccountInfo() const { return m_currentAccountInfo; }
    void setCurrentAccountInfo(std::shared_ptr<SessionAccountInfo> info)
    {
        m_currentAccountInfo = std::move(info);
    }
    std::shared_ptr<SessionAccountInfo> defaultAccountInfo() const { return m_defaultAccountInfo; }
    void setDefaultAccountInfo(std::shared_ptr<SessionAccountInfo> info)
    {
        m_defaultAccountInfo = std::move(info);
    }

    // The trading-server address in use; a new address forgets the cached mode.
    std::optional<QString> svrAddress() const { return m_svrAddress; }
    void setSvrAddress(const std::optional<QString> &address);

    // The execution mode of svrAddress by member name: "na", "ticket" or
    // "position" (the trading-server client's ExecutionMode; convert with its
    // from()). Read once from the preference stored under the address.
    QString executionMode();
    void setExecutionMode(const QString &mode);

    struct SaveFlags
    {
        bool all = false;
        bool chgPwd = false;
        bool newBOTok = false;
        bool newTok = false;
    };
    // e.g. saveUserInfo({.all = true}) after a sign-in, {.newBOTok = true} after a token renewal.
    void saveUserInfo(SaveFlags flags);
    // The log-out reset (closes the record store too).
    void clearUserInfo();

    bool isViewOnly() const;
    void setIsViewOnly(bool value);
    bool isEnabledTrading() const { return m_userInfo.enableTrading; }
    // Kept with the account; enabledTradingChanged tells of a change.
    void setIsEnabledTrading(bool value);
    void setIfEnableLotTrading(bool value);
    int chartIndexInSymbols() const { return m_userInfo.chartIndexInSymbols; }
    void setChartIndexInSymbols(int value);
    bool isOneClickTradingInBigChart() const;
    void setIsOneClickTradingInBigChart(bool value);
    void setIndicatorCfg(const QString &config);
    bool enableSaveLog();
    // Also switches the log file's saving on or off.
    void setEnableSaveLog(bool value);
    QString storageDisplayHost() const;
    void setStorageDisplayHost(const QString &host);
    double currentAccountMinQty() const;

    // Per-host records; each save has completed when it returns (true when stored).
    bool saveLowestHost(const QString &host, const QString &address);
    QString lowestHost(const QString &host) const;
    bool saveWLInfo(const QString &host, const QString &text);
    QString loadWLInfo(const QString &host) const;
    bool saveIsOldLoginProcess(const QString &host, bool flag);
    bool isOldLoginProcess(const QString &host) const;

    // The symbol list of the account, held until the main window takes it. The
    // type is the trading-server client's list; replacing the held list empties it.
    template<class List>
    void setAllSymbolInfos(std::shared_ptr<List> list)
    {
        if (list.get() == m_allSymbolInfos.get()) {
            return;
        }
        emptyAllSymbolInfos();
        m_allSymbolInfos = list;
        m_allSymbolInfosType = list ? &typeid(List) : nullptr;
        m_emptySymbols = list ? +[](void *held) { static_cast<List *>(held)->clear(); } : nullptr;
    }
    template<class List>
    std::shared_ptr<List> allSymbolInfos() const
    {
        if (!m_allSymbolInfos || typeid(List) != *m_allSymbolInfosType) {
            return nullptr;
        }
        return std::static_pointer_cast<List>(m_allSymbolInfos);
    }
    bool hasAllSymbolInfos() const { return m_allSymbolInfos != nullptr; }

    bool quoteServerConnected() const { return m_quoteServerConnected; }
    void setQuoteServerConnected(bool connected);
    bool tradeServerConnected() const { return m_tradeServerConnected; }
    void setTradeServerConnected(bool connected);

    bool forcedLogout = false;
    bool mainPageReady = false;
    QString mainTabTag = QStringLiteral("_mainTabTag");
    bool showBuyingPower = true;
    bool showLeverageRatio = true;
    int acctValueDecimals = 2;
    bool signInCompleted = false;
    // Kept in the login record, whose isLogin() reads it.
    bool &isNewLoginProcess = m_userInfo.newLoginProcess;

Q_SIGNALS:
    void quoteServerConnectedChanged(bool connected);
    void tradeServerConnectedChanged(bool connected);
    // The trading switch changed through setIsEnabledTrading (the title bar's
    // lock, or the offer to switch trading back on).
    void enabledTradingChanged(bool enabled);

private:
    void getUserInfo();
    void loadUserInfo();
    void forgetStoredSecrets();
    void emptyAllSymbolInfos();
    QString accountKey(QLatin1String key) const;

    SpUtils &m_store;
    std::function<bool()> m_serverKindKnown;
    std::unique_ptr<EventBus> m_accountChanges;
    UserInfo m_userInfo;
    std::shared_ptr<SessionAccountInfo> m_currentAccountInfo;
    std::shared_ptr<SessionAccountInfo> m_defaultAccountInfo;
    std::optional<QString> m_svrAddress;
    std::optional<QString> m_executionMode;
    std::optional<bool> m_enableSaveLog;
    std::shared_ptr<void> m_allSymbolInfos;
    const std::type_info *m_allSymbolInfosType = nullptr;
    void (*m_emptySymbols)(void *) = nullptr;
    bool m_quoteServerConnected = true;
    bool m_tradeServerConnected = true;
};
