/*
 * Probes the access servers with echo requests, keeps their latencies, remembers the fastest host
 * and moves the session to another host on request. A sweep sends one echo per row; when the last
 * one has answered, a timer waits and runs the caller's completion, which can start the next
 * sweep. Reloads replace the rows and begin the choice of the fastest host again. The requests are
 * coroutines that may resume late, so they check that the object still lives and that m_epoch has
 * not moved before they touch shared state. stopAndClear moves the epoch and must be run by the
 * owner before the object goes.
 */
#include "business/common/connection/access_server_view_model.h"

#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/access_server_sign_in_link.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "zendra_mds/util/json_writer.h"

#include <QPointer>

#include <utility>

namespace {

const QString kWebTrader = QStringLiteral("/WEBTRADER");
const QString kRest = QStringLiteral("/rest");
constexpr int kReactivateBelowMs = 500;

QString restAddress(const QString &host)
{
    return QStringLiteral("https://") + host + kWebTrader + kRest;
}

// {"MT": type, "Tok": token[, "SendTime": sendTime]} in this member order.
QByteArray requestBody(std::string_view type, const QString &token, std::optional<qint64> sendTime = {})
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("MT").string(type);
    writer.key("Tok").string(token);
    // The send time is written for echoes; a request for the server list leaves the member out.
    if (sendTime) {
        writer.key("SendTime").integer(*sendTime);
    }
    writer.endObject();
    return writer.finish().text;
}

bool sameHost(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Drops the bool of a task, so that it can be started where a task without a result is expected.
QCoro::Task<> discardResult(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

// How long a notice of the access servers stays on screen.
constexpr int kNoticeSeconds = 3;

} // namespace

AccessServerViewModel::AccessServerViewModel(AppStateUtils &appState, HttpUtils &http, Session &session,
                                             std::shared_ptr<AccessServerClientLink> client,
                                             std::shared_ptr<AccessServerSignInLink> signIn, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_http(http)
    , m_session(session)
    , m_client(std::move(client))
    , m_signIn(std::move(signIn))
    , m_pingTimer(new AppTimer(this))
{
    // The timer fires once per sweep. Polling goes on because the completion starts another sweep,
    // so two sweeps are not started by a timer running ahead of slow answers.
    m_pingTimer->setSingleShot(true);
    connect(m_pingTimer, &AppTimer::timeout, this, [this]() {
        // The completion is moved out and the timer state cleared before the call, because the
        // completion may call ping and so set a new pending completion. Clearing afterwards would
        // wipe that one and end the polling.
        std::function<void()> completion = std::move(m_pendingCompletion);
        stopPingTimer();
        if (completion) {
            completion();
        }
    });
    prepareDatasource(user().accessServers);

    QPointer<AccessServerViewModel> guard(this);
    m_appState.addOnBackgroundListener(
        [guard]() {
            // The listeners stay with the application-state service until stopAndClear removes
            // them, so they reach this object through a guarded pointer.
            if (guard) {
                guard->onBackground();
            }
        },
        listenerKey());
    m_appState.addOnActiveListener(
        [guard](int) {
            if (guard) {
                guard->onActive();
            }
        },
        listenerKey());
}

AccessServerViewModel::~AccessServerViewModel()
{
    // The owner ran stopAndClear (which also removes the foreground listeners);
    // the application-state service may already be gone at exit, so only what
    // this object owns is ended here.
    ++m_epoch;
    stopPingTimer();
    clearTokens();
}

UserInfo &AccessServerViewModel::user() const
{
    return m_session.userInfo();
}

QString AccessServerViewModel::listenerKey() const
{
    return QString::number(reinterpret_cast<quintptr>(this));
}

void AccessServerViewModel::setIsReloading(bool reloading)
{
    if (m_isReloading == reloading) {
        return;
    }
    m_isReloading = reloading;
    Q_EMIT isReloadingChanged(reloading);
}

bool AccessServerViewModel::hasPendingSweep() const
{
    return m_pingTimer->isActive();
}

void AccessServerViewModel::prepareDatasource(const QList<AccessServer> &servers)
{
    // Echoes for the old rows are cancelled first, since their answers are of no use to the rows
    // built below.
    clearTokens();
    const QString wlHost = user().wlHost.toLower();
    Rows rows;
    bool hasWlHost = false;
    for (const AccessServer &server : servers) {
        // The white-label host keeps its place in the list but loses its listed name. With hosts
        // a, b and white-label host b the rows are a and default b; with white-label host c they
        // are a, b and default c. An empty list still gives the default row.
        if (server.ip == wlHost) {
            hasWlHost = true;
            rows.append(std::make_shared<AccessServerModel>(AccessServerModel::kDefaultName, wlHost));
        } else {
            rows.append(std::make_shared<AccessServerModel>(server.name, server.ip));
        }
    }
    if (!hasWlHost) {
        rows.append(std::make_shared<AccessServerModel>(AccessServerModel::kDefaultName, wlHost));
    }
    // The rows are new objects, so their latencies start as not measured until the next sweep.
    m_accessServers = std::move(rows);
    Q_EMIT accessServersChanged();
}

std::shared_ptr<AccessServerModel> AccessServerViewModel::currentAccessServer()
{
    // The list is empty after stopAndClear, so it is built again from the stored servers on
    // demand.
    if (m_accessServers.isEmpty()) {
        prepareDatasource(user().accessServers);
    }
    const QString host = user().hostUrl;
    for (const auto &row : std::as_const(m_accessServers)) {
        if (sameHost(row->ip(), host)) {
            return row;
        }
    }
    // A host that is not in the list gets a detached row with empty name and address. Callers
    // therefore never receive null, but such a row is not part of m_accessServers and gets no
    // latency.
    return std::make_shared<AccessServerModel>(QString(), QString());
}

bool AccessServerViewModel::isSelected(const AccessServerModel &row) const
{
    return row.ip().toLower() == user().hostUrl.toLower();
}

void AccessServerViewModel::clearTokens()
{
    // Cancelling lets the requests answer (as failures of their sweep) later,
    // so the list is emptied first.
    const QList<CancelTokenPtr> tokens = std::exchange(m_cancelTokens, {});
    for (const CancelTokenPtr &token : tokens) {
        if (!token->isCancelled()) {
            token->cancel();
        }
    }
}

void AccessServerViewModel::ping(const Rows &rows, std::function<void()> completion)
{
    // Kept beside the sweep's own copy, so that onActive can resume polling after the background
    // has dropped the pending one.
    m_lastCompletion = completion;
    auto sweep = std::make_shared<Sweep>();
    // The sweep is shared by its echo tasks and carries the epoch it began in, which lets late
    // answers recognise that they are stale.
    sweep->epoch = m_epoch;
    sweep->total = int(rows.size());
    sweep->completion = std::move(completion);

    AccessServerClientLink *client = m_client.get();
    if (!client || !client->canExecuteCommands()) {
        // No echo can go out: the last latencies are stale and would show a
        // healthy link during the outage.
        for (const auto &row : rows) {
            row->setMs(AccessServerModel::kNotMeasured);
        }
        // The next round is scheduled even though nothing was sent, so probing picks up again once
        // the client can execute commands.
        pingCompletion(sweep->completion);
        return;
    }
    for (const auto &row : rows) {
        CancelTokenPtr token = CancelToken::create();
        m_cancelTokens.append(token);
        // The echoes are started without waiting for one another, so a slow host does not add to
        // the time measured for the others.
        AppErrorHooks::runGuarded(echoRequest(row->ip(), token, sweep));
    }
}

// The arguments are taken by value because the coroutine runs on after ping has returned;
// references to the caller's row or sweep could dangle at the first suspension.
QCoro::Task<> AccessServerViewModel::echoRequest(QString ip, CancelTokenPtr cancelToken,
                                                 std::shared_ptr<Sweep> sweep)
{
    QPointer<AccessServerViewModel> self(this);
    const qint64 sendTime = AppClock::current().currentMSecsSinceEpoch();
    AF::PostArgs args;
    args.cancelToken = std::move(cancelToken);
    args.params = requestBody("Echo", user().token, sendTime);
    const HttpResponse response = co_await AF::post(m_http, restAddress(ip), std::move(args));
    // The pointer is tested before m_epoch is read, as reading a member of a destroyed object
    // would be invalid. A stale answer is dropped without being counted.
    if (!self || sweep->epoch != m_epoch) {
        co_return;
    }
    const qint64 now = AppClock::current().currentMSecsSinceEpoch();
    // Half the round trip: an echo sent at 1000 and back at 1180 gives 90. qAbs covers a clock set
    // back in between, which would make the difference negative.
    const int latency = int(qAbs((now - sendTime) / 2));
    const bool success = response.statusCode == 200;
    // Only an echo that came back counts: a refused connection fails at once
    // and would otherwise wake the rows with zeros.
    if (!m_isActive && success && latency < kReactivateBelowMs) {
        AccessServerClientLink *client = m_client.get();
        if (!client || !client->hasClient() || !client->clientInBackground()) {
            m_isActive = true;
        }
    }
    // The result names the probed row's host itself: the request address's
    // host would lose a port and the case of the listed name.
    const int ms = success ? latency : AccessServerModel::kNotMeasured;
    // The row is updated before the result is counted, because counting the last answer closes the
    // sweep.
    updateMS(ip, ms, success);
    handlerResult(*sweep, ip, ms, success);
}

void AccessServerViewModel::updateMS(const QString &host, int ms, bool success)
{
    // While inactive the rows keep their last latency; the answer still counts towards its sweep
    // in handlerResult.
    if (!m_isActive) {
        return;
    }
    // The rows may have been replaced since the echo was sent. A host that is no longer listed
    // matches nothing and its result is dropped.
    for (const auto &row : std::as_const(m_accessServers)) {
        if (row->ip() == host) {
            row->setMs(success ? ms : AccessServerModel::kNotMeasured);
            return;
        }
    }
}

void AccessServerViewModel::handlerResult(Sweep &sweep, const QString &host, int ms, bool success)
{
    // Failures count too, otherwise one host that is down would keep the sweep open and stop the
    // polling.
    ++sweep.count;
    if (!m_isManualSwitch) {
        if (success) {
            // The comparison is strict, so the earlier answer wins a tie: with 40, 25 and 25
            // arriving in that order, the second host is kept.
            if (!sweep.fastestMs || ms < *sweep.fastestMs) {
                sweep.fastestHost = host;
                sweep.fastestMs = ms;
            }
        } else {
            // A failed echo matters to the choice when it comes from the stored lowest host: that
            // choice is dropped at once, without waiting for the sweep to end.
            const QString stored = m_session.lowestHost(user().wlHost);
            if (!stored.isEmpty() && stored == host) {
                resetLowestIP();
                Log::d(QStringLiteral("The IP (") + host +
                       QStringLiteral(") with the lowest current latency is unavailable."));
            }
        }
    }
    if (sweep.count != sweep.total) {
        return;
    }
    if (!m_isManualSwitch) {
        // With no host chosen, completed sweeps are counted down, and the fastest host of the
        // sweep that reaches 0 is saved. Earlier sweeps serve as a warm-up and their latencies are
        // not averaged in.
        if (!m_lowestHost) {
            --m_sweepsLeft;
            if (m_sweepsLeft == 0) {
                saveLowestIP(sweep.fastestHost);
            }
        } else if (!sweep.fastestHost.isEmpty() && sweep.fastestHost != *m_lowestHost) {
            // Another host has overtaken the chosen one. It is not taken over directly: the choice
            // is cleared and the countdown starts again, so one lucky sweep does not move the
            // choice.
            resetLowestIP();
        }
    }
    pingCompletion(sweep.completion);
}

void AccessServerViewModel::saveLowestIP(const QString &host)
{
    // The name is empty when no echo of the sweep succeeded; the stored host is then left as it
    // was.
    if (host.isEmpty()) {
        return;
    }
    m_lowestHost = host;
    m_session.saveLowestHost(user().wlHost, host);
    Log::d(QStringLiteral("Detected the IP with the lowest latency is ") + host + QStringLiteral("."));
}

void AccessServerViewModel::resetLowestIP()
{
    // Ends the hold that a manual switch puts on the automatic choice, and clears the choice both
    // in memory and in the session.
    m_isManualSwitch = false;
    m_sweepsLeft = kSweepsBeforeChoosing;
    m_lowestHost.reset();
    m_session.saveLowestHost(user().wlHost, QString());
}

void AccessServerViewModel::pingCompletion(std::function<void()> completion, bool immediate)
{
    AccessServerClientLink *client = m_client.get();
    // With the client in the background nothing is scheduled and polling pauses; onActive takes it
    // up again. A missing client does not count as being in the background.
    if (client && client->hasClient() && client->clientInBackground()) {
        return;
    }
    // After a full sweep the tokens belong to finished requests. When called from onActive in the
    // middle of a sweep, this cancels the echoes still under way.
    clearTokens();
    m_pendingCompletion = std::move(completion);
    m_pingTimer->stop();
    // pingInterval is in seconds and the timer takes milliseconds. Even the immediate form goes
    // through the timer, so the completion never runs inside the caller's own stack.
    m_pingTimer->start(immediate ? 0 : pingInterval * 1000);
}

void AccessServerViewModel::stopPingTimer()
{
    m_pingTimer->stop();
    m_pendingCompletion = nullptr;
}

void AccessServerViewModel::onBackground()
{
    // Echoes already sent are not cancelled, but with the flag cleared their results no longer
    // reach the rows.
    m_isActive = false;
    stopPingTimer();
}

void AccessServerViewModel::onActive()
{
    // Polling resumes with the completion of the last ping. m_isActive is not set here; a quick
    // successful echo does that.
    pingCompletion(m_lastCompletion, true);
}

void AccessServerViewModel::addReloadListener(const QString &key, std::function<void()> listener)
{
    m_reloadListeners.add(key, std::move(listener));
}

void AccessServerViewModel::removeReloadListener(const QString &key)
{
    m_reloadListeners.remove(key);
}

void AccessServerViewModel::stopAndClear()
{
    // Comes first, so that requests answering because of the cancellation below already find
    // themselves stale.
    ++m_epoch;
    stopPingTimer();
    clearTokens();
    // Without this an activation could start the polling again from the old completion.
    m_lastCompletion = nullptr;
    if (!m_accessServers.isEmpty()) {
        m_accessServers.clear();
        Q_EMIT accessServersChanged();
    }
    m_reloadListeners.clear();
    m_appState.removeOnActiveListener(listenerKey());
    m_appState.removeOnBackgroundListener(listenerKey());
}

void AccessServerViewModel::reloadAccessServerInfo(std::function<void()> completion)
{
    AppErrorHooks::runGuarded(reloadTask(std::move(completion)));
}

QCoro::Task<> AccessServerViewModel::reloadTask(std::function<void()> completion)
{
    QPointer<AccessServerViewModel> self(this);
    const quint64 epoch = m_epoch;
    AF::PostArgs args;
    args.params = requestBody("GetAccessServerInfo", user().token);
    const HttpResponse response = co_await AF::post(m_http, restAddress(user().wlHost), std::move(args));
    if (!self) {
        co_return;
    }
    // Cleared before the checks that may return early. In those cases the completion does not run,
    // so this line is what stops the icons and lets another Rescan through.
    setIsReloading(false);
    if (epoch != m_epoch || response.data.typeId() != QMetaType::QVariantMap) {
        co_return;
    }
    // A failed request's body is an error object: no records, so only the
    // white-label host's own row is left.
    prepareDatasource(AccessServerModel::listFromJson(response.dataMap()));
    // The chosen host may not be in the new list, so the countdown towards a choice starts over
    // and a manual switch no longer holds.
    resetLowestIP();
    // The listeners hear of the new rows before the caller's completion runs, so other lists are
    // already rebuilt by then.
    m_reloadListeners.notify();
    if (completion) {
        completion();
    }
}

void AccessServerViewModel::switchIP(const QString &host, std::function<void()> completion)
{
    // Choosing the host already in use does nothing, and the completion is not called.
    if (sameHost(host, user().hostUrl)) {
        return;
    }
    AppErrorHooks::runGuarded(switchTask(host, std::move(completion)));
}

QCoro::Task<> AccessServerViewModel::switchTask(QString host, std::function<void()> completion)
{
    Log::d(QStringLiteral("switch to access server: ") + host);
    // Set before the switch begins: from here handlerResult leaves the fastest and stored hosts
    // alone, so a running sweep cannot override the user's choice. resetLowestIP lifts it.
    m_isManualSwitch = true;
    AccessServerClientLink *client = m_client.get();
    if (client && client->hasClient()) {
        // The client is pointed at the new host before the sign-in. user().hostUrl still names the
        // old one, which is what restoreOriginServer uses to go back after a failure.
        client->switchToServer(host + kWebTrader);
    }
    co_await reLogin(std::move(host), std::move(completion));
}

QCoro::Task<> AccessServerViewModel::reLogin(QString host, std::function<void()> completion)
{
    AccessServerClientLink *client = m_client.get();
    if (!client || !client->hasClient()) {
        co_return;
    }
    QPointer<AccessServerViewModel> self(this);
    const quint64 epoch = m_epoch;
    // Its own hold: the steps run on when the prober ends meanwhile.
    const std::shared_ptr<AccessServerSignInLink> signIn = m_signIn;
    AccessServerLoginResult login;
    if (signIn) {
        login = co_await signIn->login(user().password, user().account);
    } else {
        login.message = QStringLiteral("No sign-in flow installed.");
    }
    // The sign-in can take long enough for the prober to be stopped or destroyed; a result from an
    // earlier epoch must not write to the session.
    if (!self || epoch != m_epoch) {
        co_return;
    }
    if (!login.success) {
        Log::d(QStringLiteral("Switching to access server ") + host + QStringLiteral(" failed: ") +
               login.message);
        Q_EMIT noticeRaised(QStringLiteral("IP switching failed."), kNoticeSeconds);
        restoreOriginServer();
        co_return;
    }
    // Stored before the next step, because later requests, echoes included, read the token from
    // the user each time they are built.
    user().token = login.reply.value(QStringLiteral("Tok")).toString();
    m_session.saveUserInfo({.newTok = true});
    if (signIn) {
        co_await signIn->loginSuccessAndInitWS(login);
    }
    if (!self || epoch != m_epoch) {
        co_return;
    }
    Log::d(QStringLiteral("Successfully switched to access server: ") + host);
    // Changed only after the sign-in steps are done, so isSelected and currentAccessServer keep
    // pointing at the old host until the new one is usable.
    user().hostUrl = host;
    m_session.saveLowestHost(user().wlHost, host);
    if (completion) {
        completion();
    }
    if (m_client) {
        m_client->notifyAccessPointUpdate();
    }
    // Runs after the completion and the notification, so a failed BO sign-in does not undo or
    // delay the switch.
    co_await reSignInBo(std::move(host));
}

void AccessServerViewModel::restoreOriginServer()
{
    AccessServerClientLink *client = m_client.get();
    if (client && client->hasClient()) {
        client->switchToServer(user().hostUrl + kWebTrader);
    }
}

QCoro::Task<bool> AccessServerViewModel::signInBO(QString host)
{
    // Its own hold: the sign-in runs on when the prober ends meanwhile.
    const std::shared_ptr<AccessServerSignInLink> signIn = m_signIn;
    if (!signIn) {
        co_return false;
    }
    QPointer<AccessServerViewModel> self(this);
    const quint64 epoch = m_epoch;
    const AccessServerBoSignInResult result =
        co_await signIn->signInToBO(user().defaultAccount, host, user().password);
    if (!self || epoch != m_epoch) {
        co_return false;
    }
    // Data of another type converts to an empty map and so to an empty token; the check below
    // rejects it together with a failed result.
    const QVariantMap data = result.data.toMap();
    const QString token = data.value(QStringLiteral("token")).toString();
    if (!result.success || result.data.typeId() != QMetaType::QVariantMap || token.isEmpty()) {
        co_return false;
    }
    // The previous token stays in place on every failure path above and is replaced here alone.
    user().boToken = token;
    m_session.saveUserInfo({.newBOTok = true});
    co_return true;
}

QCoro::Task<> AccessServerViewModel::reSignInBo(QString host)
{
    QPointer<AccessServerViewModel> self(this);
    const bool first = co_await signInBO(host);
    // The prober may have ended during the wait, and signInBO is a member, so it must not be
    // called again without this check.
    if (first || !self) {
        co_return;
    }
    const bool second = co_await signInBO(host);
    if (second || !self) {
        co_return;
    }
    // At most three attempts are made. The first two are awaited, the third is started on its own
    // and its outcome ignored, so the switch ends without waiting for it.
    AppErrorHooks::runGuarded(discardResult(signInBO(host)));
}
