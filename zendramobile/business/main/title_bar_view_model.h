#pragma once

#include "zendra_mds/business/korrin_err_info.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AccountPageHeaderFlagsInterface;
class EventBus;
class GlobalDataManager;
class GlobalDataManagerItem;
class Session;
class SettingsDataManager;

// What the title bar shows of the session and what it does about it: the
// flags of the account page (summary header, trading lock, view-only; the
// account's own switches while no account page is installed), the trading
// lock's switch, and the session ends the trading server tells of on the
// session's bus (the server forced a log-out, the password changed). The bar draws from the flags and acts on
// the announcements: it shows the notices and starts the log-out.
class TitleBarViewModel : public QObject
{
    Q_OBJECT
public:
    // The lock's look.
    enum class Lock { banned, locked, open };

    // The manager (it holds the account page followed), the account's
    // preferences (the summary-header setting while no account page is
    // installed), the signed-in state (the view-only and trading switches,
    // the forced log-out) and the trading server's bus (the session ends) are
    // the session's; they outlive the view model.
    TitleBarViewModel(GlobalDataManager &global, const SettingsDataManager &accountSettings, Session &session,
                      EventBus &events, QObject *parent = nullptr);
    ~TitleBarViewModel() override;

    bool showSummaryHeader() const;
    bool tradingLocked() const;
    // The account page's view-only flag (the lock's banned look).
    bool viewOnly() const;
    // The session's view-only switch: the lock takes no pointer or click.
    bool lockDisabled() const;
    Lock lock() const;

    // A click on the lock: flips the session's trading switch and the flag
    // (nothing while the lock is disabled).
    void toggleTradingLock();
    // The lock as the application sets it (the trader turned trading back
    // on from its alert): the flag, then flagsChanged.
    void setTradingLocked(bool locked);
    // Takes the account page's manager again; it may come and go with the
    // log-out. Answers whether it changed.
    bool followAccountPage();
    // The account page's manager now (null while none is installed).
    std::shared_ptr<GlobalDataManagerItem> accountPage() const { return m_accountPage; }

    // The server ended the session: the notice (its reason) and a log-out,
    // once until the sign-in page is up.
    void forceLogout(const std::optional<KorrinErrInfo> &errInfo);
    // The password changed: a log-out with the sign-in page's notice.
    void userPwdChanged();

Q_SIGNALS:
    // One of the flags changed.
    void flagsChanged();
    // A notice for the trader (the bar shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);
    // The bar logs out; the sign-in page tells of a password change when asked.
    void logoutRequested(bool userPwdChanged);

private:
    AccountPageHeaderFlagsInterface *flags() const;
    QString listenerKey() const;

    GlobalDataManager &m_global;
    Session &m_session;
    EventBus &m_events;
    std::shared_ptr<GlobalDataManagerItem> m_accountPage;
    std::unique_ptr<AccountPageHeaderFlagsInterface> m_fallbackFlags;
};
