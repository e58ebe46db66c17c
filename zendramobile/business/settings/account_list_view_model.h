#pragma once

#include "zendra_mds/business/account_info.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class AppTimer;
class BusinessManager;
class EventBus;
class Session;
struct MarketWatchPort;

// The model of the account switcher: the signed-in login and its linked
// accounts, each with its pricing domain, built from the signed-in account's
// information; asks the trading server for that information when it is
// missing (at once and twice more, 10 s apart). Switching subscribes the
// chosen account's domain and, once the server took it, makes that account
// the current one: the record store closes, the pools start again, the
// account information and the symbol list are asked for anew, the market
// watch reloads and "accountChangedNotification" goes out.
//
// It shows nothing itself: the page covers the window while `switching` is
// on and shows `toast`.
class AccountListViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryIntervalMs = 10000;
    static constexpr int kMaxRetries = 2;

    // The port is the session's; it outlives the model. `business` holds the
    // trading-server client the list asks (none: nothing is asked), `events`
    // carries that server's account information and `session` holds the
    // signed-in login and account switched to; all outlive the model too.
    AccountListViewModel(const MarketWatchPort &port, BusinessManager *business, EventBus &events,
                         Session &session, std::function<void()> callBack = {}, QObject *parent = nullptr);
    ~AccountListViewModel() override;

    const QList<LinkedAccount> &rows() const { return m_rows; }
    bool loaded() const { return m_loaded; }
    bool switching() const { return m_switching; }
    QStringList logins() const;

    // Rebuilds the rows and the loaded flag from the signed-in account's information.
    void prepareDatasourceForDesktop();
    // Switches to the row's account; `close` closes the list (called for the
    // current account at once, else after the server took the switch).
    void subscribeAccount(const LinkedAccount &row, std::function<void()> close);
    void clear();

Q_SIGNALS:
    void switchingChanged(bool on);
    void toast(const QString &text);

private:
    QCoro::Task<> subscribe(LinkedAccount row, std::function<void()> close);
    void queryAccountInfo();
    void setSwitching(bool on);
    QString listenerKey() const;

    QList<LinkedAccount> m_rows;
    bool m_loaded = false;
    bool m_switching = false;
    const MarketWatchPort &m_port;
    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    Session &m_session;
    std::function<void()> m_callBack;
    AppTimer *m_retryTimer = nullptr;
    int m_retries = 0;
};
