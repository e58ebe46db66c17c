/*
 * Keeps one WebSocket connection to a server alive and posts REST requests beside it. connect()
 * closes what is left of the old channel, opens a new one and hands it to listen(), after which
 * frames run through onFrame() to the listener, inflated first where they are gzip. A loss noticed
 * by a socket signal, a missing pong or a focus change goes through onWebsocketDisconnected(), and
 * retries come quickly until a limit, then at the slower recovery pace. connectionId ties
 * callbacks and suspended coroutines to their attempt, so one that finds a newer id gives up.
 * Coroutines also test a QPointer to this object after a wait before they touch a member.
 */
#include "zendra_mds/communication/korrin_client_comm.h"

#include "core/network/http_utils_mds.h"
#include "core/network/zendra_http_overrides.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/communication/statistics.h"
#include "zendra_mds/communication/ws_channel.h"
#include "zendra_mds/util/gzip_inflater.h"
#include "zendra_mds/util/util.h"

#include <qcoro/qcorosignal.h>

#include <simdjson.h>

#include <exception>

namespace {

// The name comes from the enum's meta-object; a value without a key gives a null key and so an
// empty string.
QString statusName(ConnectionStatus status)
{
    return QString::fromLatin1(QMetaEnum::fromType<ConnectionStatus>().valueToKey(int(status)));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Settles once, with the outcome of one opening handshake; remembers an
// outcome that came before anyone waited for it.
class WsReadyWatch : public QObject
{
    Q_OBJECT
public:
    // Must be read before waiting on settled(): a signal emitted earlier is not repeated for a
    // late waiter.
    bool done = false;
    bool ok = false;
    bool timedOut = false;
    QString error;

    void settle(bool success, const QString &text, bool pastDeadline = false)
    {
        // The first outcome wins. A failing socket can report an error and then a disconnect, and
        // the second must not replace the error text or the timeout flag.
        if (done) {
            return;
        }
        done = true;
        ok = success;
        error = text;
        timedOut = pastDeadline;
        // Emitted last, so whoever resumes on it finds the outcome fields already filled in.
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();
};

// The cast to QObject decides how the listener is tracked: if it succeeds, a QPointer notices its
// deletion; otherwise the plain pointer is used as it is. A null listener also fails the cast and
// stays null. The cancel token made here is shared by the REST calls of this object.
KorrinClientComm::KorrinClientComm(std::shared_ptr<HttpUtilsMds> httpPoster, QString restUrl,
                                   bool nonWebClient, QString wsUrl, CommListener *listener, QObject *parent)
    : QObject(parent)
    , restUrl(std::move(restUrl))
    , wsUrl(std::move(wsUrl))
    , nonWebClient(nonWebClient)
    , m_httpPoster(std::move(httpPoster))
    , m_listener(listener)
    , m_listenerGuard(dynamic_cast<QObject *>(listener))
    , m_listenerGuarded(m_listenerGuard != nullptr)
    , m_cancelToken(CancelToken::create())
{
    reconnectInBackground = listener && listener->reconnectsInBackground();
}

// A listener that is not a QObject cannot be tracked, so it has to outlive its use here.
CommListener *KorrinClientComm::listener() const
{
    // A listener that is a QObject is no longer told anything once it is gone.
    return m_listenerGuarded && !m_listenerGuard ? nullptr : m_listener;
}

// Null when the listener is gone or supplies no counters, so code that counts tests the result
// first.
Statistics *KorrinClientComm::statistics() const
{
    CommListener *target = listener();
    return target ? target->statistics() : nullptr;
}

KorrinClientComm::~KorrinClientComm()
{
    // The callbacks go first, because aborting can raise the socket's signals and those would
    // otherwise run onError() or onDone() during destruction, with a retry as the result.
    dropListener();
    if (m_wsChannel) {
        m_wsChannel->abort();
    }
}

QString KorrinClientComm::description() const
{
    return QString::fromLatin1(metaObject()->className());
}

// A missing listener counts as logged out. That one rule stops sends, retries and recovery once
// nobody is left to receive the results.
bool KorrinClientComm::userLoggedOut() const
{
    CommListener *target = listener();
    return !target || target->isLoggedOut();
}

// Tells the listener only; the status member is left alone. The pair passed in is the caller's
// choice and can differ from the member, as with multipleReconnectFail, which is reported here but
// not stored.
void KorrinClientComm::reportStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason)
{
    if (CommListener *target = listener()) {
        target->onWebsocketStatus(from, to, reason);
    }
}

void KorrinClientComm::printDbg(const QString &text)
{
    if (CommListener *target = listener()) {
        target->onCommDebug(text);
    }
}

// Timers are made on first use and some are dropped at logout, so a null pointer simply means not
// running.
bool KorrinClientComm::heartbeatRunning() const
{
    return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

bool KorrinClientComm::connectionCheckRunning() const
{
    return m_connChkTimer && m_connChkTimer->isActive();
}

bool KorrinClientComm::countdownRunning() const
{
    return m_countdownTimer && m_countdownTimer->isActive();
}

bool KorrinClientComm::foregroundTimerRunning() const
{
    return m_foregroundTimer && m_foregroundTimer->isActive();
}

bool KorrinClientComm::recoveryTimerRunning() const
{
    return m_recoveryTimer && m_recoveryTimer->isActive();
}

// Has a value only while a channel is held and its socket is fully unconnected.
// onAppForegroundChanged() relies on this: a channel without a close code is probed with a ping
// instead of being replaced.
std::optional<int> KorrinClientComm::closeCode() const
{
    if (!m_wsChannel || m_wsChannel->state() != QAbstractSocket::UnconnectedState) {
        return std::nullopt;
    }
    return int(m_wsChannel->closeCode());
}

namespace {
QString closeCodeText(const std::optional<int> &code)
{
    return code ? QString::number(*code) : QStringLiteral("null");
}
} // namespace

// ---- connecting ---------------------------------------------------------------

QCoro::Task<CommResult> KorrinClientComm::connect()
{
    // This success carries a text on purpose: reconnect() reads an empty text as a connection
    // opened by this very call.
    if (isOpen()) {
        co_return CommResult{true, QStringLiteral("already connected or connecting")};
    }
    // A new attempt starts from disconnected alone, so code that wants to replace a dead
    // connection must go through onWebsocketDisconnected() first.
    if (status != ConnectionStatus::disconnected) {
        co_return CommResult{false, QStringLiteral("current status is ") + statusName(status) +
                                        QStringLiteral(" but not ") +
                                        statusName(ConnectionStatus::disconnected)};
    }
    const QString attemptId = QString::number(AppClock::current().currentMSecsSinceEpoch());
    // From here on an older attempt still suspended finds a foreign id when it resumes and gives
    // up, and callbacks hooked up under the old id are ignored.
    connectionId = attemptId;
    m_openTimedOut = false;
    // Set before the first wait, so that a second connect() arriving meanwhile is turned away by
    // the checks above.
    status = ConnectionStatus::connecting;
    QPointer<KorrinClientComm> self(this);

    // Closes a leftover channel but keeps the timers and keepConnection, since this is no logout.
    // With no channel held it does not wait.
    co_await disconnect(false, true);
    // The order of the tests matters: self comes first, because the others read members of an
    // object that may be gone.
    if (!self || connectionId != attemptId || userLoggedOut()) {
        co_return CommResult{false, QStringLiteral("the connection attempt was abandoned")};
    }
    // Set again because disconnect() leaves the status at disconnected when it had a channel to
    // close.
    status = ConnectionStatus::connecting;
    // The views show "connecting" while the attempt runs.
    reportStatus(ConnectionStatus::disconnected, ConnectionStatus::connecting,
                 QStringLiteral("opening the connection to ") + wsUrl);

    auto *socket = new WsChannel(this);
    // Certificates are verified with the process-wide TLS settings; errors are never ignored.
    socket->setSslConfiguration(ZendraHttpOverrides::sslConfiguration());
    socket->setMaxIncomingMessageSize(kMaxIncomingMessage);
    m_wsChannel = socket;
    // The watch lives in the coroutine's frame and is the context of the connections below, so
    // they end with it and the captured raw pointer cannot be used afterwards.
    auto watch = std::make_unique<WsReadyWatch>();
    WsReadyWatch *w = watch.get();
    QObject::connect(socket, &WsChannel::connected, w, [w]() { w->settle(true, {}); });
    QObject::connect(socket, &WsChannel::errorOccurred, w, [w, socket](QAbstractSocket::SocketError error) {
        w->settle(false, socket->errorString(), error == QAbstractSocket::SocketTimeoutError);
    });
    QObject::connect(socket, &WsChannel::disconnected, w,
                     [w]() { w->settle(false, QStringLiteral("the connection closed while opening")); });
    // Covers a socket deleted while it was still opening; without an outcome for that case the
    // wait below could last forever.
    QObject::connect(socket, &QObject::destroyed, w,
                     [w]() { w->settle(false, QStringLiteral("the connection was dropped while opening")); });
    socket->open(QUrl(wsUrl));
    // open() may fail at once, before anything waits. The signal would then already have passed,
    // so waiting for it would never end.
    if (!w->done) {
        co_await qCoro(w, &WsReadyWatch::settled);
    }
    // The channel is compared as well as the id: disconnect() clears m_wsChannel without changing
    // connectionId. An abandoned attempt leaves status and timers to whoever took over, and does
    // not touch the socket pointer, which may dangle by now.
    if (!self || connectionId != attemptId || userLoggedOut() || m_wsChannel != socket) {
        co_return CommResult{false, QStringLiteral("the connection attempt was abandoned")};
    }

    QString error;
    m_openTimedOut = w->timedOut;
    if (w->ok) {
        status = ConnectionStatus::connected;
        stopRecovery();
    } else {
        error = w->error.isEmpty() ? QStringLiteral("unknown error") : w->error;
        Log::e(QStringLiteral("WebSkt ") + description() + QStringLiteral(" exception1 for connect ") +
               error);
        // The member is cleared and the watch unhooked before abort(), so signals raised by
        // aborting reach neither. Deletion is left to the event loop, since socket code may still
        // be on the call stack.
        status = ConnectionStatus::disconnected;
        m_wsChannel = nullptr;
        socket->disconnect(w);
        socket->abort();
        socket->deleteLater();
    }

    // Old subscriptions are removed before new ones are added. After a failed attempt m_wsChannel
    // is null and nothing is hooked up.
    dropListener();
    if (m_wsChannel) {
        listen(m_wsChannel, attemptId);
    }

    // A failed attempt follows the same retry schedule as a lost connection.
    keepConnection = true;
    if (!m_connChkTimer) {
        m_connChkTimer = std::make_unique<AppTimer>();
        m_connChkTimer->setSingleShot(true);
        QObject::connect(m_connChkTimer.get(), &AppTimer::timeout, this,
                         &KorrinClientComm::onConnectionCheck);
    }
    // Started after success and failure alike. This is what keeps the quick retries going when
    // opening fails: the check calls reconnectLater(), that calls reconnect(), and the connect()
    // inside arms the check again.
    m_connChkTimer->start(kConnectionCheckMs);
    if (!m_heartbeatTimer) {
        m_heartbeatTimer = std::make_unique<AppTimer>();
        QObject::connect(m_heartbeatTimer.get(), &AppTimer::timeout, this, &KorrinClientComm::onHeartbeat);
    }
    m_heartbeatTimer->start(kHeartbeatMs);

    if (!w->ok) {
        if (recovering()) {
            // Between the slow attempts the connection counts as lost again.
            reportStatus(ConnectionStatus::disconnected, ConnectionStatus::multipleReconnectFail,
                         QStringLiteral("recovery attempt ") + QString::number(m_recoveryAttempts) +
                             QStringLiteral(" failed: ") + error);
        }
        co_return CommResult{false, error, w->timedOut};
    }
    co_return CommResult{true, QString()};
}

QCoro::Task<CommResult> KorrinClientComm::reconnect()
{
    // The flag is set by onRecoveryTimer() right before its call and used up here, so it speaks
    // for one call. Without it a slow attempt would end the very recovery run it belongs to.
    if (!std::exchange(m_recoveryCall, false)) {
        // An outside reconnect (the connection indicator, the network monitor) starts a fresh quick run.
        stopRecovery();
    }
    QPointer<KorrinClientComm> self(this);
    const CommResult result = co_await connect();
    if (!self) {
        co_return result;
    }
    // Counts calls, not successes: a failed attempt and one that found the connection already open
    // add one too.
    if (Statistics *counters = statistics()) {
        ++counters->reconnects;
    }
    // Only a connection this call really opened is reported: the dispatcher
    // answers it with the WebSocket login.
    const bool opened = result.success && result.text.isEmpty();
    // If connect() answered "already connected or connecting", success is true but the text is not
    // empty, so opened is false and no second login is set off.
    if (opened) {
        reportStatus(ConnectionStatus::disconnected, ConnectionStatus::connected,
                     QStringLiteral("----Disconnecting from the client. WebSocket reconnect ") +
                         Statistics::infoOf(statistics()));
    }
    if (CommListener *target = listener()) {
        target->onReconnectingWebsocket();
    }
    co_return result;
}

QCoro::Task<bool> KorrinClientComm::disconnect(bool isLogOut, bool removeListen)
{
    Log::d(QStringLiteral("WebSkt ") + description() +
           QStringLiteral(" prepare to close ws ----------- isLogOut:") + boolText(isLogOut) +
           QStringLiteral(", removeListen:") + boolText(removeListen) + QStringLiteral(", closeCode:") +
           closeCodeText(closeCode()) + QStringLiteral(", ConnectionStatus:") + statusName(status));
    // Only a logout stops the timers and recovery; a plain disconnect leaves them for the next
    // attempt. removeListen matters only here, where it withdraws keepConnection so that no
    // recovery starts. The socket callbacks are dropped below in either case.
    if (isLogOut) {
        if (removeListen) {
            keepConnection = false;
        }
        m_connChkTimer.reset();
        m_heartbeatTimer.reset();
        m_countdownTimer.reset();
        m_foregroundTimer.reset();
        stopRecovery();
    }
    // Has to precede close(): otherwise the disconnected signal of a deliberate close would reach
    // onDone() and be treated as a lost connection.
    dropListener();
    bool result = false;
    if (WsChannel *socket = m_wsChannel) {
        status = ConnectionStatus::disconnecting;
        // Cleared before the wait, so code running meanwhile sees no channel and cannot send on
        // the closing one.
        m_wsChannel = nullptr;
        socket->close();
        socket->deleteLater();
        QPointer<KorrinClientComm> self(this);
        // A fixed pause, not a wait for the socket's signal. The status stays at disconnecting
        // throughout, which keeps a new connect() from starting.
        co_await AppClock::delay(kCloseWaitMs, this);
        if (!self) {
            co_return true;
        }
        status = ConnectionStatus::disconnected;
        result = true;
    }
    // Reported even if no channel was held. A disconnect that is not a logout is reported as
    // multipleReconnectFail, also when connect() makes it; connect() then follows with its own
    // "connecting" report.
    reportStatus(ConnectionStatus::disconnected,
                 isLogOut ? ConnectionStatus::disconnected : ConnectionStatus::multipleReconnectFail,
                 QStringLiteral("connection is closed by disconnect(closeCode,") +
                     closeCodeText(closeCode()) + QLatin1Char(')'));
    co_return result;
}

void KorrinClientComm::listen(WsChannel *socket, const QString &listenerId)
{
    // A frame left half inflated belonged to the channel before.
    if (m_inflater) {
        m_inflater->cancel();
    }
    // The id is copied into each callback below, which passes it on for comparison with
    // connectionId. A late signal from an earlier channel is thus recognised and ignored.
    m_listenerId = listenerId;
    m_listened = socket;
    socket->setMessageSink([this, listenerId, socket](QByteArrayView message, bool binary) {
        onFrame(listenerId, message, binary, socket->receivedMs());
    });
    m_wsSubscription << QObject::connect(socket, &WsChannel::errorOccurred, this,
                                         [this, listenerId, socket](QAbstractSocket::SocketError) {
                                             onError(listenerId, socket->errorString());
                                         });
    m_wsSubscription << QObject::connect(socket, &WsChannel::disconnected, this,
                                         [this, listenerId]() { onDone(listenerId); });
}

// Can be called repeatedly: with nothing hooked up it changes nothing. The empty sink stops
// frames, the loop stops the error and close signals.
void KorrinClientComm::dropListener()
{
    if (m_listened) {
        m_listened->setMessageSink({});
    }
    m_listened = nullptr;
    for (const QMetaObject::Connection &connection : std::as_const(m_wsSubscription)) {
        QObject::disconnect(connection);
    }
    m_wsSubscription.clear();
}

// ---- inbound -------------------------------------------------------------------

std::optional<QByteArray> KorrinClientComm::decodeFrame(QByteArrayView frame, bool binary, bool supportsGZip,
                                                        QString *error, GzipInflater *inflater)
{
    // Text frames are copied without a check. For binary ones the result is valid UTF-8, or
    // nullopt with the error text if inflating failed.
    if (!binary) {
        return frame.toByteArray();
    }
    QByteArray bytes;
    if (supportsGZip && GzipInflater::isGzip(frame)) {
        // Stands in when the caller passes no inflater; it is declared outside the inner block so
        // that it lives until the inflating is done.
        std::optional<GzipInflater> own;
        if (!inflater) {
            inflater = &own.emplace();
        }
        std::optional<QByteArray> inflated = inflater->inflate(frame, kMaxInflatedFrame, error);
        if (!inflated) {
            return std::nullopt;
        }
        bytes = std::move(*inflated);
    } else {
        bytes = frame.toByteArray();
    }
    // Only invalid bytes pay for the round trip through QString, which puts replacement characters
    // in place of the bad sequences.
    if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) {
        bytes = QString::fromUtf8(bytes).toUtf8();
    }
    return bytes;
}

// Returns early, without counting anything, when the inflation budget is spent. The channel then
// offers the same frame again, so whatever must happen once per frame has to stay behind those
// returns.
void KorrinClientComm::onFrame(const QString &listenerId, QByteArrayView frame, bool binary,
                               qint64 receivedMs)
{
    CommListener *target = listener();
    if (listenerId != connectionId || !target) {
        return;
    }
    // Compressed messages inside the frames before used up this pass's or
    // this second's inflation: this frame waits for the next.
    if (WsChannel *channel = m_listened; channel && (m_passInflated > 0 || m_secondInflated > 0)) {
        const qint64 now = AppClock::current().monotonicMSecs();
        if (inflationAllowance(channel, now) <= 0) {
            waitForBudget(channel, now);
            return;
        }
    }
    // The quick-retry count is cleared by an arriving frame, not by a successful open. A server
    // that accepts connections and drops them before sending anything therefore still uses up the
    // tries.
    reconnectCount = 0;
    QString error;
    try {
        if (!binary) {
            // The channel hands text on as valid UTF-8, in place.
            if (Statistics *counters = target->statistics()) {
                ++counters->wsReceived;
                counters->wsReceivedChars += frame.size();
            }
            target->onFrameText(frame, receivedMs);
            return;
        }
        if (supportsGZip && !m_inflater) {
            m_inflater = std::make_unique<GzipInflater>();
        }
        std::optional<QByteArray> text;
        WsChannel *channel = m_listened;
        // Gzip frames from a channel are inflated in portions under the budget. Other binary
        // frames are decoded in one go.
        if (supportsGZip && channel && GzipInflater::isGzip(frame)) {
            bool later = false;
            text = inflateInTurns(channel, frame, &error, &later);
            // Not an error: the rest of the frame is inflated when it is offered again.
            if (later) {
                return;
            }
        } else {
            text = decodeFrame(frame, binary, supportsGZip, &error, m_inflater.get());
        }
        if (!text) {
            printDbg(QStringLiteral("WebSkt ") + description() +
                     QStringLiteral(" exception for processing \"") +
                     QString::fromUtf8(frame.first(qMin<qsizetype>(frame.size(), 200))) +
                     QStringLiteral("\" \r\n") + error);
            target->onUndecodableFrame();
            return;
        }
        if (Statistics *counters = target->statistics()) {
            ++counters->wsReceived;
            // Counts the decoded size, not the bytes received: a 2,000-byte frame that inflates to
            // 10,000 bytes adds 10,000.
            counters->wsReceivedChars += text->size();
        }
        target->onDecodedFrame(std::move(*text), receivedMs);
    } catch (const std::exception &failure) {
        // Standard exceptions thrown by the listener's handlers end here too, so a message that
        // cannot be processed is logged and does not unwind into the channel's delivery code.
        printDbg(QStringLiteral("WebSkt ") + description() + QStringLiteral(" exception for processing \"") +
                 Util::logExcerpt(frame) + QStringLiteral("\" \r\n") +
                 Util::logExcerpt(QByteArrayView(failure.what())));
    }
}

// Rolls both windows forward, then returns the smaller remainder, which can be zero or negative.
// The one-second window is fixed, not sliding: begun at 5000, it still holds at 5999 and is
// replaced at 6000. A negative start means that none has begun.
qsizetype KorrinClientComm::inflationAllowance(WsChannel *channel, qint64 now)
{
    if (channel && channel->passCount() != m_inflatePass) {
        m_inflatePass = channel->passCount();
        m_passInflated = 0;
    }
    if (m_secondStartMs < 0 || now - m_secondStartMs >= 1000) {
        m_secondStartMs = now;
        m_secondInflated = 0;
    }
    return qMin(kInflatePerPass - m_passInflated, kInflatePerSecond - m_secondInflated);
}

// Expects inflationAllowance() to have run with the same now, which keeps the delay above zero.
// With a window begun at 5000 and its share spent at 5400, the frame is put off by 600 ms; if only
// the pass is used up, the delay is 0.
void KorrinClientComm::waitForBudget(WsChannel *channel, qint64 now)
{
    // This pass has had its share: the next one goes on; the second's share
    // is spent: the next second does.
    channel->deferMessage(m_secondInflated >= kInflatePerSecond ? int(m_secondStartMs + 1000 - now) : 0);
}

void KorrinClientComm::spendInflation(qsizetype bytes)
{
    // Called for its side effect: the windows must be current before the bytes are charged. The
    // charge is not capped, so it can push a budget past its limit, and onFrame() then holds back
    // the next frame.
    inflationAllowance(m_listened, AppClock::current().monotonicMSecs());
    m_passInflated += bytes;
    m_secondInflated += bytes;
    m_mostInflatedInPass = qMax(m_mostInflatedInPass, m_passInflated);
    m_mostInflatedInSecond = qMax(m_mostInflatedInSecond, m_secondInflated);
}

// Three outcomes: a value is the whole text; nullopt with later set means the frame must be
// offered again; nullopt without it means inflating failed and error says why.
std::optional<QByteArray> KorrinClientComm::inflateInTurns(WsChannel *channel, QByteArrayView frame,
                                                           QString *error, bool *later)
{
    const qint64 now = AppClock::current().monotonicMSecs();
    const qsizetype allowance = inflationAllowance(channel, now);
    if (allowance <= 0) {
        waitForBudget(channel, now);
        *later = true;
        return std::nullopt;
    }
    // Started for a new frame only. Restarting on a resumed one would throw away the part already
    // inflated.
    if (!m_inflater->inProgress()) {
        m_inflater->start(kMaxInflatedFrame);
    }
    const qsizetype before = m_inflater->lastProduced();
    const GzipInflater::Progress progress = m_inflater->resume(frame, allowance, error);
    // lastProduced() runs on across the turns of a frame, so the difference is this turn's share:
    // 300 before and 450 after charges 150. It is charged before the result is looked at, so a
    // failing frame costs budget too.
    const qsizetype spent = m_inflater->lastProduced() - before;
    m_passInflated += spent;
    m_secondInflated += spent;
    m_mostInflatedInPass = qMax(m_mostInflatedInPass, m_passInflated);
    m_mostInflatedInSecond = qMax(m_mostInflatedInSecond, m_secondInflated);
    if (progress == GzipInflater::Progress::More) {
        waitForBudget(channel, now);
        *later = true;
        return std::nullopt;
    }
    if (progress == GzipInflater::Progress::Failed) {
        return std::nullopt;
    }
    QByteArray bytes = m_inflater->take();
    if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) {
        bytes = QString::fromUtf8(bytes).toUtf8();
    }
    return bytes;
}

// Answers both probes: the next countdown tick stops its timer, and a foreground ping still
// waiting for its delay is skipped when that runs out.
void KorrinClientComm::markPongReceived()
{
    pongReceived = true;
    foregroundHeartbeatPending = false;
}

// Marks the connection as lost but schedules no retry; that is left to onDone() and the connection
// check.
void KorrinClientComm::onError(const QString &listenerId, const QString &error)
{
    if (listenerId != connectionId) {
        return;
    }
    onWebsocketDisconnected(QStringLiteral("an error occurred in onError(") +
                            QString::number(reconnectCount) + QStringLiteral(", ") +
                            closeCodeText(closeCode()) + QStringLiteral(") ---------") + error);
}

void KorrinClientComm::onDone(const QString &listenerId)
{
    if (listenerId != connectionId) {
        return;
    }
    const QString reason = m_wsChannel ? m_wsChannel->closeReason() : QString();
    onWebsocketDisconnected(QStringLiteral("connection is closed in onDone(") +
                            QString::number(reconnectCount) + QStringLiteral(", ") +
                            closeCodeText(closeCode()) + QStringLiteral(")------reason:") + reason);
    keepConnection = true;
    // No quick retry after a logout, in the background unless the listener allows it, or during
    // recovery, whose own timer sets the pace.
    if (userLoggedOut() || !(atForeground || reconnectInBackground) || recovering()) {
        return;
    }
    ++reconnectCount;
    // With a limit of 3, losses one to three are retried and the fourth gives up, provided no
    // frame arrives in between to reset the count.
    if (reconnectCount > kMaxReconnects) {
        giveUp(QStringLiteral("connect.onDone multiple reconnect fail(") + QString::number(reconnectCount) +
               QStringLiteral(", ") + closeCodeText(closeCode()) + QLatin1Char(')'));
        return;
    }
    reconnectLater(QStringLiteral(" reconnect.onDone "));
    // Asked for only at the first loss of a run, so repeated failures do not repeat the server
    // check.
    if (CommListener *target = listener(); reconnectCount <= 1 && target) {
        target->onCheckWebServer(QStringLiteral("Companion detection when WebSocket is closed(") +
                                     QString::number(reconnectCount) + QStringLiteral(", ") +
                                     closeCodeText(closeCode()) + QStringLiteral(")."),
                                 true);
    }
}

void KorrinClientComm::giveUp(const QString &reason)
{
    reportStatus(ConnectionStatus::disconnected, ConnectionStatus::multipleReconnectFail, reason);
    // A later outside reconnect starts a fresh run of tries.
    reconnectCount = 0;
    startRecovery();
}

// ---- recovery after a give-up -------------------------------------------------------

void KorrinClientComm::startRecovery()
{
    // A run already going is left alone; starting over would set the delays back to the shortest
    // step.
    if (userLoggedOut() || !keepConnection || recovering()) {
        return;
    }
    Log::d(QStringLiteral("WebSkt ") + description() +
           QStringLiteral(" gave up the quick reconnection; trying again at a slower pace"));
    m_recoveryAttempts = 0;
    scheduleRecovery();
}

void KorrinClientComm::scheduleRecovery()
{
    if (!m_recoveryTimer) {
        m_recoveryTimer = std::make_unique<AppTimer>();
        m_recoveryTimer->setSingleShot(true);
        QObject::connect(m_recoveryTimer.get(), &AppTimer::timeout, this, &KorrinClientComm::onRecoveryTimer);
    }
    // The last delay repeats. With four delays, attempts 0 to 3 use entries 0 to 3, and attempt 4
    // and later stay on entry 3.
    const size_t step = qMin(size_t(m_recoveryAttempts), kRecoveryDelaysMs.size() - 1);
    m_recoveryTimer->start(kRecoveryDelaysMs[step]);
}

void KorrinClientComm::onRecoveryTimer()
{
    if (userLoggedOut() || !keepConnection) {
        stopRecovery();
        return;
    }
    if (status == ConnectionStatus::connected) {
        stopRecovery();
        return;
    }
    // The next attempt is due whatever this one does; an opened connection stops it.
    ++m_recoveryAttempts;
    scheduleRecovery();
    // Another attempt is still opening or closing, so this turn is skipped; it has been counted,
    // and the next is already scheduled.
    if (status != ConnectionStatus::disconnected) {
        return;
    }
    Log::d(QStringLiteral("WebSkt ") + description() + QStringLiteral(" recovery attempt ") +
           QString::number(m_recoveryAttempts));
    m_recoveryCall = true;
    reconnect();
}

void KorrinClientComm::stopRecovery()
{
    // -1 marks that no run is active, whereas 0 is a run whose first attempt is still to come.
    m_recoveryAttempts = -1;
    // Stopped, not dropped: this may run inside the timer's own timeout.
    if (m_recoveryTimer) {
        m_recoveryTimer->stop();
    }
}

void KorrinClientComm::reconnectLater(const QString &logText)
{
    AppClock::singleShot(kRetryDelayMs, this, [this, logText]() {
        Log::d(QStringLiteral("WebSkt ") + description() + logText + QString::number(reconnectCount));
        // Tested when the delay is over, since the user may log out in between. If another path
        // has reconnected by then, connect() answers that it is already open.
        if (!userLoggedOut()) {
            reconnect();
        }
    });
}

void KorrinClientComm::onConnectionCheck()
{
    // While recovering, the slow attempts alone decide when to try again.
    if (isOpen() || userLoggedOut() || recovering()) {
        return;
    }
    // Shares its counter with onDone(), so failed openings and dropped connections use up the same
    // limit.
    ++reconnectCount;
    if (reconnectCount > kMaxReconnects) {
        if (m_connChkTimer) {
            m_connChkTimer->stop();
        }
        giveUp(QStringLiteral("connect.connCheck multiple reconnect fail(") +
               QString::number(reconnectCount) + QLatin1Char(')'));
        return;
    }
    reconnectLater(QStringLiteral(" reconnect._connChkTimer "));
}

void KorrinClientComm::onHeartbeat()
{
    // While recovering there is no connection to probe: the slow attempts make them.
    if (isOpen() && !recovering()) {
        sendHeartPacket(kPongCountdownLimit);
    }
}

// Sends a ping and starts a countdown for the pong; the result speaks for the sending alone. With
// a limit of 3, the third tick without a pong declares the connection lost and reconnects. A call
// during a countdown begins it anew.
CommResult KorrinClientComm::sendHeartPacket(int reconnectCountdownLimit)
{
    const CommResult result = sendPingMsg();
    if (!m_countdownTimer) {
        m_countdownTimer = std::make_unique<AppTimer>();
        QObject::connect(m_countdownTimer.get(), &AppTimer::timeout, this, [this]() {
            ++countdown;
            if (!pongReceived && countdown == m_countdownLimit) {
                // Must come before reconnect(): the socket may still look connected, and this sets
                // the disconnected status that connect() asks for.
                onWebsocketDisconnected(
                    QStringLiteral("connection set status disconnected to reconnect no pong msg back"));
                if (!userLoggedOut()) {
                    reconnect();
                }
            }
            if ((countdown >= m_countdownLimit || pongReceived) && m_countdownTimer) {
                m_countdownTimer->stop();
            }
        });
    }
    m_countdownTimer->stop();
    pongReceived = false;
    countdown = 0;
    // Kept in a member because the timer's handler is created once; a captured limit would stay
    // that of the first call.
    m_countdownLimit = reconnectCountdownLimit;
    m_countdownTimer->start(kCountdownTickMs);
    return result;
}

CommResult KorrinClientComm::sendPingMsg()
{
    return sendUtf8ToWebsocket("{\"MT\":\"ping\"}");
}

CommResult KorrinClientComm::sendAckPacket()
{
    return sendUtf8ToWebsocket("{\"MT\":\"Ack\"}");
}

// Acks due at the same millisecond share one entry: three calls at 1000 with a delay of 200 leave
// a single entry, due 1200 with count 3. A delay below 1 sends at once, past the queue.
void KorrinClientComm::sendAckPacketAfter(int delayMs)
{
    if (delayMs < 1) {
        sendAckPacket();
        return;
    }
    const qint64 due = AppClock::current().monotonicMSecs() + delayMs;
    if (!m_dueAcks.empty() && m_dueAcks.back().first == due) {
        ++m_dueAcks.back().second;
    } else {
        m_dueAcks.emplace_back(due, 1);
    }
    if (!m_ackTimer) {
        m_ackTimer = std::make_unique<AppTimer>();
        m_ackTimer->setSingleShot(true);
        QObject::connect(m_ackTimer.get(), &AppTimer::timeout, this, &KorrinClientComm::onAckTimer);
    }
    // A running timer is already set for an earlier entry; onAckTimer() arms it again for what
    // remains.
    if (!m_ackTimer->isActive()) {
        m_ackTimer->start(delayMs);
    }
}

void KorrinClientComm::onAckTimer()
{
    const qint64 now = AppClock::current().monotonicMSecs();
    while (!m_dueAcks.empty() && m_dueAcks.front().first <= now) {
        const int count = m_dueAcks.front().second;
        m_dueAcks.pop_front();
        for (int i = 0; i < count; ++i) {
            sendAckPacket();
        }
    }
    if (!m_dueAcks.empty() && m_ackTimer) {
        // The loop has removed everything due, so the difference is at least 1: an entry due at
        // 1250, seen at 1200, waits 50 ms.
        m_ackTimer->start(int(m_dueAcks.front().first - now));
    }
}

int KorrinClientComm::pendingAcks() const
{
    int count = 0;
    for (const auto &[due, acks] : m_dueAcks) {
        // Adds up acks, not entries: one entry with count 3 and one with count 1 give 4.
        count += acks;
    }
    return count;
}

bool KorrinClientComm::ackTimerRunning() const
{
    return m_ackTimer && m_ackTimer->isActive();
}

CommResult KorrinClientComm::sendToWebsocket(const QString &text)
{
    return sendUtf8ToWebsocket(text.toUtf8());
}

// Sends go through here, so the checks for logout and an open socket hold for pings, acks and
// other text alike. A failure is returned to the caller and leaves the status as it was.
CommResult KorrinClientComm::sendUtf8ToWebsocket(QByteArrayView text)
{
    if (userLoggedOut()) {
        printDbg(QStringLiteral("WebSkt ") + description() + QStringLiteral(" warning for sink.add \"") +
                 QString::fromUtf8(text) + QStringLiteral("\" \r\nThe user has already logged out."));
        return {false, QStringLiteral("Warning: This WebSkt has already logged out.")};
    }
    if (!m_wsChannel || m_wsChannel->state() != QAbstractSocket::ConnectedState) {
        return {false, QStringLiteral("not connected")};
    }
    // Fewer bytes accepted than given counts as a failed send and is not added to wsSent.
    if (m_wsChannel->sendTextMessage(text) < text.size()) {
        const QString error = m_wsChannel->errorString();
        printDbg(QStringLiteral("WebSkt ") + description() + QStringLiteral(" exception for sink.add \"") +
                 QString::fromUtf8(text) + QStringLiteral("\" \r\n ") + error);
        return {false, error};
    }
    if (Statistics *counters = statistics()) {
        ++counters->wsSent;
    }
    return {true, QString()};
}

void KorrinClientComm::onWebsocketDisconnected(const QString &reason)
{
    Log::e(QStringLiteral("WebSkt ") + description() +
           QStringLiteral(" disconnect for reason ----------- \"") + reason + QLatin1Char('"'));
    // The old status is saved and the new one set before reporting, so a listener that reads the
    // status in its handler sees disconnected. The channel is neither closed nor reopened here;
    // that is up to the caller.
    const ConnectionStatus previous = status;
    status = ConnectionStatus::disconnected;
    reportStatus(previous, ConnectionStatus::disconnected, reason);
}

// ---- focus -----------------------------------------------------------------------

void KorrinClientComm::onAppForegroundChanged(bool foreground, bool isLogin, int seconds)
{
    atForeground = foreground;
    if ((atForeground || reconnectInBackground) && isLogin && !userLoggedOut() && keepConnection) {
        // A channel that is not fully closed may still work, so it is probed with a ping;
        // otherwise it is replaced at once.
        if (m_wsChannel && !closeCode()) {
            if (!reconnectInBackground) {
                sendHeartPacket(seconds);
            } else if (!foregroundTimerRunning()) {
                // A client that also reconnects in the background gets a grace period first. With
                // seconds at 10, the ping goes out after 10,000 ms and is then allowed 10
                // countdown ticks; a pong in the meantime makes it unnecessary.
                foregroundHeartbeatPending = true;
                m_foregroundTimer = std::make_unique<AppTimer>();
                m_foregroundTimer->setSingleShot(true);
                QObject::connect(m_foregroundTimer.get(), &AppTimer::timeout, this, [this, seconds]() {
                    if (foregroundHeartbeatPending) {
                        sendHeartPacket(seconds);
                    }
                });
                m_foregroundTimer->start(seconds * 1000);
            }
        } else if (!switchingForeground) {
            // Holds off further focus changes until this reconnect has finished, whether it
            // succeeds or not.
            switchingForeground = true;
            onWebsocketDisconnected(
                QStringLiteral("connection set status disconnected to reconnect switch to ") +
                (atForeground ? QStringLiteral("foreground") : QStringLiteral("background")));
            QCoro::connect(reconnect(), this, [this]() { switchingForeground = false; });
        }
    }
    if (CommListener *target = listener()) {
        target->onCheckWebServer(
            QStringLiteral("ZD7 is entering a state where it is visible, active, and accepting user input. "
                           "(atForeground:") +
                boolText(atForeground) + QStringLiteral(", isLogin:") + boolText(isLogin) +
                QStringLiteral(", reconnectCountdownLimit:") + QString::number(seconds) + QLatin1Char(')'),
            false);
    }
}

// ---- REST ------------------------------------------------------------------------

QCoro::Task<HttpResponse> KorrinClientComm::postRestMsg(QString body, HttpHeaders headers,
                                                        HttpResponseType responseType)
{
    if (nonWebClient) {
        // Headers set by the caller win; the REST address fills in only those that are absent.
        if (!headers.contains(QStringLiteral("Origin"))) {
            headers.set(QStringLiteral("Origin"), restUrl);
        }
        if (!headers.contains(QStringLiteral("Referer"))) {
            headers.set(QStringLiteral("Referer"), restUrl);
        }
    }
    // The poster outlives this transport for the length of the call.
    std::shared_ptr<HttpUtilsMds> poster = m_httpPoster;
    // Copied because the call may outlast this object; nothing after the wait reads a member.
    const QString address = restUrl;
    HttpResponse response =
        co_await poster->post(address, m_cancelToken, std::move(headers), std::move(body), responseType);
    co_return response;
}

// Changes the addresses only. An open connection stays with the old server until the next
// connect() reads the new one.
void KorrinClientComm::switchToServer(const QString &host)
{
    restUrl = QStringLiteral("https://") + host + QStringLiteral("/rest");
    wsUrl = QStringLiteral("wss://") + host + QStringLiteral("/ws");
}

void KorrinClientComm::clear()
{
    // The token stays, cancelled: a request asked of this transport after it
    // stopped (a reply handled late, a login step resuming after the cancel)
    // ends at once instead of going out with nothing left to cancel it.
    if (!m_cancelToken->isCancelled()) {
        m_cancelToken->cancel();
    }
    // The task is not awaited, but it runs at once up to its first wait: timers, callbacks and the
    // held channel are dealt with before clear() returns.
    disconnect(true, true);
}

#include "korrin_client_comm.moc"
