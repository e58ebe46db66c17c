#pragma once

#include "business/common/connection/access_server_model.h"
#include "core/network/cancel_token.h"
#include "core/storage/access_server.h"
#include "core/utils/keyed_listeners.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AccessServerClientLink;
class AccessServerSignInLink;
class AppStateUtils;
class AppTimer;
class HttpUtils;
class Session;
class UserInfo;

// The access-server prober of the signed-in user: the hosts of the login
// reply as rows, their latencies from "Echo" sweeps every pingInterval
// seconds, the fastest host remembered for the next sign-in, the list
// reloaded on request, and the trading connection moved to a host the trader
// picks. One exists per sign-in (GlobalDataManager holds it); the status
// bar starts the first sweep and passes a completion that starts the next:
//
//     prober->ping(prober->accessServers(), [=] { prober->ping(prober->accessServers(), again); });
//
// Sweeps stop while the application is in the background and start again at
// once when it returns.
class AccessServerViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReloading READ isReloading WRITE setIsReloading NOTIFY isReloadingChanged)
public:
    using Rows = QList<std::shared_ptr<AccessServerModel>>;

    static constexpr int kPingIntervalSeconds = 6;
    static constexpr int kPingIntervalListOpenSeconds = 3;
    static constexpr int kSweepsBeforeChoosing = 3;

    // Sweeps pause while `appState` tells the program is in the background;
    // the list and the switches are asked for through `http`; the hosts and
    // tokens are those of the signed-in state `session`. All outlive the
    // prober. It asks the trading-server client through `client` (none: it
    // sees no client, sends no echo and a switch only records the choice)
    // and repeats the sign-in's steps through `signIn` (none: a switch fails
    // as a failed login does).
    AccessServerViewModel(AppStateUtils &appState, HttpUtils &http, Session &session,
                          std::shared_ptr<AccessServerClientLink> client,
                          std::shared_ptr<AccessServerSignInLink> signIn, QObject *parent = nullptr);
    ~AccessServerViewModel() override;

    // The probed rows in list order.
    const Rows &accessServers() const { return m_accessServers; }

    // Seconds between sweeps, read when the next sweep is armed; a list view
    // sets 3 while it is open and 6 again when it closes.
    int pingInterval = kPingIntervalSeconds;

    // A list reload is running: set by the list view before it calls
    // reloadAccessServerInfo, cleared by the answer.
    bool isReloading() const { return m_isReloading; }
    void setIsReloading(bool reloading);

    // One echo sweep over the rows; the completion runs once the pause after
    // the sweep has elapsed (and not while the application is in the background).
    void ping(const Rows &rows, std::function<void()> completion);
    // Asks the white-label host for the list again and rebuilds the rows.
    void reloadAccessServerInfo(std::function<void()> completion);
    // Moves the trading connection to the host; the completion runs only
    // after a successful switch.
    void switchIP(const QString &host, std::function<void()> completion);

    // The row of the host in use, or a fresh ("", "", not measured) row that is not listed.
    std::shared_ptr<AccessServerModel> currentAccessServer();
    static QString displayMS(int ms) { return AccessServerModel::displayMS(ms); }
    // The trading connection is signed in to the row's host (UserInfo.hostUrl).
    bool isSelected(const AccessServerModel &row) const;

    void addReloadListener(const QString &key, std::function<void()> listener);
    void removeReloadListener(const QString &key);

    // Ends everything: the sweep timer, the requests in flight, the rows, the
    // reload listeners and the foreground listeners. Answers that arrive later
    // change nothing.
    void stopAndClear();

    // State of the fastest-host choice (status views and tests).
    std::optional<QString> lowestHost() const { return m_lowestHost; }
    int sweepsLeft() const { return m_sweepsLeft; }
    bool isManualSwitch() const { return m_isManualSwitch; }
    bool isActive() const { return m_isActive; }
    bool hasPendingSweep() const;

Q_SIGNALS:
    void accessServersChanged();
    void isReloadingChanged(bool reloading);
    // A notice for the trader (the views of the shared prober show it as a
    // toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    struct Sweep
    {
        quint64 epoch = 0;
        int total = 0;
        int count = 0;
        QString fastestHost;
        std::optional<int> fastestMs;
        std::function<void()> completion;
    };

    QString listenerKey() const;
    UserInfo &user() const;
    void prepareDatasource(const QList<AccessServer> &servers);
    void clearTokens();
    void pingCompletion(std::function<void()> completion, bool immediate = false);
    void stopPingTimer();
    QCoro::Task<> echoRequest(QString ip, CancelTokenPtr cancelToken, std::shared_ptr<Sweep> sweep);
    void updateMS(const QString &host, int ms, bool success);
    void handlerResult(Sweep &sweep, const QString &host, int ms, bool success);
    void saveLowestIP(const QString &host);
    void resetLowestIP();
    void onBackground();
    void onActive();

    QCoro::Task<> reloadTask(std::function<void()> completion);
    QCoro::Task<> switchTask(QString host, std::function<void()> completion);
    QCoro::Task<> reLogin(QString host, std::function<void()> completion);
    QCoro::Task<bool> signInBO(QString host);
    QCoro::Task<> reSignInBo(QString host);
    void restoreOriginServer();

    AppStateUtils &m_appState;
    HttpUtils &m_http;
    Session &m_session;
    std::shared_ptr<AccessServerClientLink> m_client;
    std::shared_ptr<AccessServerSignInLink> m_signIn;
    AppTimer *m_pingTimer = nullptr;
    std::function<void()> m_pendingCompletion;
    QList<CancelTokenPtr> m_cancelTokens;
    Rows m_accessServers;
    bool m_isManualSwitch = false;
    std::optional<QString> m_lowestHost;
    int m_sweepsLeft = kSweepsBeforeChoosing;
    bool m_isReloading = false;
    bool m_isActive = true;
    KeyedListeners<std::function<void()>> m_reloadListeners;
    std::function<void()> m_lastCompletion;
    // Raised by stopAndClear, so late answers of earlier work are dropped.
    quint64 m_epoch = 0;
};
