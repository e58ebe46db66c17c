/*
 * Keeps the rows of the account switcher and carries out a switch to another account. Account
 * information arrives as an event on the bus, and the handler rebuilds the rows from the session
 * rather than from the event's payload. Until the session has that information, a timer asks for
 * it a limited number of times. A switch runs as a coroutine that can outlive the model, so after
 * the server's answer it touches the model only through a guarded pointer and works on the session
 * and business objects directly.
 */
#include "business/settings/account_list_view_model.h"

#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "business/common/buses/account_changed_event_bus.h"
#include "business/shell/market_watch_port.h"
#include "core/languages/message_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QPointer>

namespace {

AccountInfoPtr signedInAccountInfo(const Session &session)
{
    return SessionAccountInfoAdapter::accountOf(session.defaultAccountInfo());
}

ZendraClientBiz *clientOf(const BusinessManager *business)
{
    return business ? business->client() : nullptr;
}

// The login is taken by value because the coroutine still needs it after the wait. Without a
// client it does nothing, and a failed request is only logged.
QCoro::Task<> askAccountInfo(ZendraClientBiz *biz, QString login)
{
    if (biz) {
        QCoro::Task<BizApiRet3> call = biz->api()->queryAccountInfo(login);
        const BizApiRet3 result = co_await std::move(call);
        if (!result.success) {
            Log::e(QStringLiteral("account list: account information of ") + login +
                   QStringLiteral(" not asked: ") + result.message);
        }
    }
}

} // namespace

AccountListViewModel::AccountListViewModel(const MarketWatchPort &port, BusinessManager *business,
                                           EventBus &events, Session &session, std::function<void()> callBack,
                                           QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_business(business)
    , m_events(events)
    , m_session(session)
    , m_callBack(std::move(callBack))
{
    // Registered before the early return below, so later updates rebuild the rows even when the
    // information is already there. The rows stay empty until such an event or a direct call to
    // prepareDatasourceForDesktop.
    m_events.on<AccountInfoPtr>(listenerKey(), this, [this](const AccountInfoPtr &) {
        prepareDatasourceForDesktop();
        if (m_callBack) {
            m_callBack();
        }
    });
    if (signedInAccountInfo(m_session)) {
        return;
    }
    ZendraClientBiz *biz = clientOf(m_business);
    // The immediate request is made only if the handler's flag is already set; otherwise the first
    // one comes from the timer.
    if (biz && biz->basicBiz() && biz->basicBiz()->accountInfoQueried) {
        queryAccountInfo();
    }
    m_retries = 0;
    m_retryTimer = new AppTimer(this);
    connect(m_retryTimer, &AppTimer::timeout, this, [this] {
        // The count goes up after the check, so ticks one and two may ask and the third stops the
        // timer. Information that arrives earlier stops it at the next tick.
        if (m_retries < kMaxRetries && !signedInAccountInfo(m_session)) {
            queryAccountInfo();
        } else {
            m_retryTimer->stop();
        }
        ++m_retries;
    });
    m_retryTimer->start(kRetryIntervalMs);
}

AccountListViewModel::~AccountListViewModel()
{
    m_events.off(listenerKey());
}

QString AccountListViewModel::listenerKey() const
{
    // The object's address keeps the keys of models living at the same time apart, and gives the
    // same key for registering and removing.
    return QStringLiteral("AccountListViewModel#") + NumberFormat::integer(qint64(quintptr(this)));
}

void AccountListViewModel::queryAccountInfo()
{
    if (ZendraClientBiz *biz = clientOf(m_business)) {
        AppErrorHooks::runGuarded(askAccountInfo(biz, m_session.userInfo().defaultAccount));
    }
}

QStringList AccountListViewModel::logins() const
{
    QStringList list;
    for (const LinkedAccount &row : m_rows) {
        list << row.login;
    }
    return list;
}

void AccountListViewModel::prepareDatasourceForDesktop()
{
    const AccountInfoPtr info = signedInAccountInfo(m_session);
    const QString signedIn = m_session.userInfo().defaultAccount;
    m_loaded = info != nullptr;
    m_rows.clear();
    if (info) {
        for (const LinkedAccount &linked : info->linkedAccts.values()) {
            m_rows << linked;
        }
    }
    const bool listed = std::any_of(m_rows.cbegin(), m_rows.cend(),
                                    [&signedIn](const LinkedAccount &row) { return row.login == signedIn; });
    if (!listed) {
        // The signed-in login is put first when the linked accounts lack it, so the list has at
        // least one row after a rebuild. Without account information that row carries the domain
        // "-1" and `loaded` is false.
        m_rows.prepend(LinkedAccount{signedIn, info ? info->setting.domain : QStringLiteral("-1")});
    }
}

void AccountListViewModel::setSwitching(bool on)
{
    if (m_switching != on) {
        m_switching = on;
        Q_EMIT switchingChanged(on);
    }
}

void AccountListViewModel::subscribeAccount(const LinkedAccount &row, std::function<void()> close)
{
    if (row.login == m_session.userInfo().account) {
        if (close) {
            close();
        }
        return;
    }
    // A second choice during a running switch is dropped, and its `close` is not called.
    if (m_switching) {
        return;
    }
    AppErrorHooks::runGuarded(subscribe(row, std::move(close)));
}

// The row is a copy because the caller's reference may point into m_rows, which an account event
// can rebuild during the wait. Business and session are copied to locals so that no member is read
// once the model may be gone.
QCoro::Task<> AccountListViewModel::subscribe(LinkedAccount row, std::function<void()> close)
{
    const QPointer<AccountListViewModel> self(this);
    BusinessManager *business = m_business;
    Session &session = m_session;
    ZendraClientBiz *biz = clientOf(business);
    if (!biz) {
        // Nothing can be asked without the trading server.
        Q_EMIT toast(Message::text(QStringLiteral("request_connect_error")));
        co_return;
    }
    // The model may end while the server answers (the trader closes the
    // list): the market watch's reload is the session's and is taken now.
    const std::function<void()> reload = m_port.reloadAfterAccountSwitch;
    setSwitching(true);
    QCoro::Task<BizApiRet3> call = biz->api()->changePricingDomain(row.domain);
    const BizApiRet3 result = co_await std::move(call);
    // The switching state ends before the result is looked at, so a refusal clears it too.
    if (self) {
        setSwitching(false);
    }
    if (!result.success) {
        QString message = result.message;
        // A missing "ErrInfo" gives an empty map, and then the message stays as it is.
        const QVariantMap errInfo = result.data.value(QStringLiteral("ErrInfo")).toMap();
        const QVariant hint = errInfo.value(QStringLiteral("hint"));
        if (hint.typeId() == QMetaType::QString && !hint.toString().isEmpty()) {
            message += QLatin1Char('\n') + hint.toString();
        }
        Log::e(QStringLiteral("account switch to ") + row.login + QStringLiteral(" refused: ") + message);
        if (self) {
            Q_EMIT toast(message);
        }
        // A refusal leaves the current account unchanged and the list open, as `close` has not
        // been called.
        co_return;
    }
    Log::d(QStringLiteral("account switch to ") + row.login + QStringLiteral(", domain ") + row.domain);
    // From here on the switch is completed even if the model is gone. The login is set first so
    // that the callbacks and listeners below read the new account.
    session.userInfo().account = row.login;
    if (close) {
        close();
    }
    DatabaseManager::clear();
    // The client is fetched again because it may have changed or gone during the wait.
    ZendraClientBiz *current = clientOf(business);
    if (current) {
        if (ZendraAMS *ams = business->ams()) {
            ams->reset(false);
        }
        if (BasicBizHandler *basic = current->basicBiz()) {
            basic->initDone = false;
            basic->needSymbolList = true;
        }
        // Started without being awaited: the reload and the notification below do not wait for its
        // answer.
        AppErrorHooks::runGuarded(askAccountInfo(current, row.login));
    }
    if (reload) {
        reload();
    }
    // Sent last, when the account is set and the reload has been called.
    session.accountChanges().fire(AccountChangedEvent::accountChangedNotification);
}

void AccountListViewModel::clear()
{
    // After this no account event rebuilds the rows and no retry runs; `loaded` keeps its value.
    // The timer is null if the information was there at construction.
    m_rows.clear();
    m_events.off(listenerKey());
    if (m_retryTimer) {
        m_retryTimer->stop();
    }
}
