#pragma once

#include "core/network/cancel_token.h"
#include "core/network/http_headers.h"
#include "core/network/http_request.h"
#include "core/network/http_response.h"
#include "zendra_mds/communication/comm_listener.h"
#include "zendra_mds/communication/connection_status.h"
#include "zendra_mds/communication/ws_channel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>

class AppTimer;
class Statistics;
class GzipInflater;
class HttpUtilsMds;

// The answer of the transport's operations: a success flag and a text.
struct CommResult
{
    bool success = false;
    QString text;
    // The WebSocket did not open within its deadline.
    bool timedOut = false;
};

// The connection to one trading-server host: the WebSocket with its state,
// the heartbeat and its pong countdown, the connection check, the
// reconnection runs and the slower attempts after a give-up, the reaction to
// the window's focus, the acknowledgements due later, and the REST post. It
// knows no message types: every frame goes, decoded to text, to its listener
// (the dispatcher), which also hears every state change. Every timer runs on
// the injectable clock.
class KorrinClientComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectionCheckMs = 5000;
    static constexpr int kRetryDelayMs = 2000;
    static constexpr int kMaxReconnects = 5;
    static constexpr int kHeartbeatMs = 30000;
    static constexpr int kCountdownTickMs = 1000;
    static constexpr int kPongCountdownLimit = 10;
    static constexpr int kCloseWaitMs = 500;
    // After a give-up the transport keeps trying while the user is signed in,
    // at this slower pace; the last delay repeats.
    static constexpr std::array<int, 4> kRecoveryDelaysMs{5000, 10000, 20000, 30000};
    // A compressed frame may not inflate beyond this.
    static constexpr qsizetype kMaxInflatedFrame = 32 * 1024 * 1024;
    // Compressed frames are inflated a slice at a time: at most this much in
    // one read pass of the WebSocket, and this much in one second; a frame
    // not done by then is inflated on in a later turn of the event loop, and
    // the frames after it wait (in the socket's bounded buffer) meanwhile.
    static constexpr qsizetype kInflatePerPass = 1024 * 1024;
    static constexpr qsizetype kInflatePerSecond = 64 * 1024 * 1024;
    // The WebSocket refuses (closes with "too much data") a message larger than this.
    static constexpr qint64 kMaxIncomingMessage = 16 * 1024 * 1024;

    KorrinClientComm(std::shared_ptr<HttpUtilsMds> httpPoster, QString restUrl, bool nonWebClient,
                     QString wsUrl, CommListener *listener, QObject *parent = nullptr);
    ~KorrinClientComm() override;

    // The poster of the REST calls; none when the client was made without one.
    HttpUtilsMds *httpPoster() const { return m_httpPoster.get(); }

    QCoro::Task<CommResult> connect();
    QCoro::Task<CommResult> reconnect();
    QCoro::Task<bool> disconnect(bool isLogOut = true, bool removeListen = true);
    CommResult sendToWebsocket(const QString &text);
    // The same for a text already in UTF-8.
    CommResult sendUtf8ToWebsocket(QByteArrayView text);
    CommResult sendHeartPacket(int reconnectCountdownLimit = kPongCountdownLimit);
    CommResult sendPingMsg();
    CommResult sendAckPacket();
    // Sends {"MT":"Ack"} after delayMs (at once below 1). One timer serves
    // every acknowledgement of the connection: due ones go out together.
    void sendAckPacketAfter(int delayMs);
    int pendingAcks() const;
    bool ackTimerRunning() const;
    void onWebsocketDisconnected(const QString &reason);
    void onAppForegroundChanged(bool atForeground, bool isLogin, int seconds);
    // The close code of the current channel once it has been closed.
    std::optional<int> closeCode() const;
    QCoro::Task<HttpResponse> postRestMsg(QString body, HttpHeaders headers, HttpResponseType responseType);
    void switchToServer(const QString &host);
    // Cancels the outstanding posts and closes the WebSocket as a log-out.
    void clear();

    // One frame of the listener that belongs to the connection `listenerId`;
    // frames of an older connection are dropped. receivedMs: when its bytes
    // were read, -1 for now.
    void onFrame(const QString &listenerId, QByteArrayView frame, bool binary, qint64 receivedMs = -1);
    // The frame's JSON text: binary frames are gunzipped when compression was
    // agreed and they carry the gzip magic, and bad UTF-8 is replaced. None
    // when inflating fails.
    // `inflater` is the connection's reused zlib stream (a fresh one without it).
    static std::optional<QByteArray> decodeFrame(QByteArrayView frame, bool binary, bool supportsGZip,
                                                 QString *error = nullptr, GzipInflater *inflater = nullptr);

    // Any inbound message counts as the answer to the last ping.
    void markPongReceived();

    // Inflation done for the frame being handed on by its reader (compressed
    // messages inside it): it counts towards the budgets, so the frames after
    // it wait for the next pass or second when it used them up.
    void spendInflation(qsizetype bytes);
    // The most bytes inflated in one read pass, and in one second, so far (tests).
    qsizetype mostInflatedInPass() const { return m_mostInflatedInPass; }
    qsizetype mostInflatedInSecond() const { return m_mostInflatedInSecond; }

    QString description() const;

    // ---- state ----------------------------------------------------------------
    QString connectionId;
    QString restUrl;
    QString wsUrl;
    ConnectionStatus status = ConnectionStatus::disconnected;
    bool atForeground = true;
    bool keepConnection = false;
    bool reconnectInBackground = false;
    bool switchingForeground = false;
    int reconnectCount = 0;
    bool pongReceived = true;
    bool foregroundHeartbeatPending = false;
    int countdown = 0;
    bool supportsGZip = false;
    bool nonWebClient = true;

    WsChannel *channel() const { return m_wsChannel; }
    // The last connect() ended because the WebSocket did not open within its deadline.
    bool openTimedOut() const { return m_openTimedOut; }
    bool isOpen() const { return int(status) > int(ConnectionStatus::multipleReconnectFail); }
    bool heartbeatRunning() const;
    bool connectionCheckRunning() const;
    bool countdownRunning() const;
    bool foregroundTimerRunning() const;
    // A give-up happened and the slow attempts run until a connection or a log-out.
    bool recovering() const { return m_recoveryAttempts >= 0; }
    int recoveryAttempts() const { return qMax(0, m_recoveryAttempts); }
    bool recoveryTimerRunning() const;

private:
    CommListener *listener() const;
    Statistics *statistics() const;
    void onAckTimer();
    void listen(WsChannel *socket, const QString &listenerId);
    void dropListener();
    void onError(const QString &listenerId, const QString &error);
    void onDone(const QString &listenerId);
    void onConnectionCheck();
    void onHeartbeat();
    void giveUp(const QString &reason);
    bool userLoggedOut() const;
    void reportStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason);
    void printDbg(const QString &text);
    void reconnectLater(const QString &logText);
    void startRecovery();
    void scheduleRecovery();
    void onRecoveryTimer();
    void stopRecovery();
    // Inflates a gzip frame of the listened channel within the budgets; none
    // while it is not done yet (the channel hands it on again later).
    std::optional<QByteArray> inflateInTurns(WsChannel *channel, QByteArrayView frame, QString *error,
                                             bool *later);
    // What may still be inflated in this pass and this second (starting a
    // new pass's or second's budget when one began).
    qsizetype inflationAllowance(WsChannel *channel, qint64 now);
    // Has the channel hand the frame on again once there is budget for it.
    void waitForBudget(WsChannel *channel, qint64 now);

    std::shared_ptr<HttpUtilsMds> m_httpPoster;
    CommListener *m_listener = nullptr;
    QPointer<QObject> m_listenerGuard;
    bool m_listenerGuarded = false;
    QPointer<WsChannel> m_wsChannel;
    // The channel whose messages come to onFrame().
    QPointer<WsChannel> m_listened;
    QString m_listenerId;
    QList<QMetaObject::Connection> m_wsSubscription;
    std::unique_ptr<AppTimer> m_connChkTimer;
    std::unique_ptr<AppTimer> m_heartbeatTimer;
    std::unique_ptr<AppTimer> m_foregroundTimer;
    std::unique_ptr<AppTimer> m_countdownTimer;
    std::unique_ptr<AppTimer> m_recoveryTimer;
    // Acknowledgements not yet sent: (due time on the monotonic clock, count), in due order.
    std::unique_ptr<AppTimer> m_ackTimer;
    std::deque<std::pair<qint64, int>> m_dueAcks;
    int m_recoveryAttempts = -1;
    // Set while the recovery timer calls reconnect(): any other reconnect starts a fresh quick run.
    bool m_recoveryCall = false;
    int m_countdownLimit = kPongCountdownLimit;
    bool m_openTimedOut = false;
    CancelTokenPtr m_cancelToken;
    std::unique_ptr<GzipInflater> m_inflater;
    // The inflation budgets: the pass they were last spent in, and the second.
    quint64 m_inflatePass = 0;
    qsizetype m_passInflated = 0;
    qint64 m_secondStartMs = -1;
    qsizetype m_secondInflated = 0;
    qsizetype m_mostInflatedInPass = 0;
    qsizetype m_mostInflatedInSecond = 0;
};
