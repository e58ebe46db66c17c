#pragma once

#include "common/network/cancel_token.h"
#include "common/network/http_headers.h"
#include "common/network/http_request.h"
#include "common/network/http_response.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppTimer;
class HttpUtilsMds;

// The answer of the transport's operations: a success flag and a text.
struct CommResult
{
    bool success = false;
    QString text;
};

// The connection to one trading-server host: the WebSocket with its state,
// the heartbeat and its pong countdown, the connection check and the
// reconnection runs, the reaction to the window's focus, and the REST post.
// It knows no message types: every frame goes, decoded to text, to the
// dispatcher, which also hears every state change. Every timer runs on the
// injectable clock.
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
    // A compressed frame may not inflate beyond this.
    static constexpr qsizetype kMaxInflatedFrame = 32 * 1024 * 1024;

    KorrinClientComm(std::shared_ptr<HttpUtilsMds> httpPoster, QString restUrl, bool nonWebClient,
                     QString wsUrl, BasicBizHandler *korrinClientHelper, QObject *parent = nullptr);
    ~KorrinClientComm() override;

    QCoro::Task<CommResult> connect();
    QCoro::Task<CommResult> reconnect();
    QCoro::Task<bool> disconnect(bool isLogOut = true, bool removeListen = true);
    CommResult sendToWebsocket(const QString &text);
    CommResult sendHeartPacket(int reconnectCountdownLimit = kPongCountdownLimit);
    CommResult sendPingMsg();
    CommResult sendAckPacket();
    void onWebsocketDisconnected(const QString &reason);
    void onAppForegroundChanged(bool atForeground, bool isLogin, int seconds);
    // The close code of the current channel once it has been closed.
    std::optional<int> closeCode() const;
    QCoro::Task<HttpResponse> postRestMsg(QString body, HttpHeaders headers, HttpResponseType responseType);
    void switchToServer(const QString &host);
    // Cancels the outstanding posts and closes the WebSocket as a log-out.
    void clear();

    // One frame of the listener that belongs to the connection `listenerId`;
    // frames of an older connection are dropped.
    void onFrame(const QString &listenerId, const QByteArray &frame, bool binary);
    // The frame's JSON text: binary frames are gunzipped when compression was
    // agreed and they carry the gzip magic, and bad UTF-8 is replaced. None
    // when inflating fails.
    static std::optional<QByteArray> decodeFrame(const QByteArray &frame, bool binary, bool supportsGZip,
                                                 QString *error = nullptr);

    // Any inbound message counts as the answer to the last ping.
    void markPongReceived();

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

    QWebSocket *channel() const { return m_wsChannel; }
    bool isOpen() const { return int(status) > int(ConnectionStatus::multipleReconnectFail); }
    bool heartbeatRunning() const;
    bool connectionCheckRunning() const;
    bool countdownRunning() const;
    bool foregroundTimerRunning() const;

private:
    void listen(QWebSocket *socket, const QString &listenerId);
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

    std::shared_ptr<HttpUtilsMds> m_httpPoster;
    QPointer<BasicBizHandler> m_korrinClientHelper;
    QPointer<QWebSocket> m_wsChannel;
    QString m_listenerId;
    QList<QMetaObject::Connection> m_wsSubscription;
    std::unique_ptr<AppTimer> m_connChkTimer;
    std::unique_ptr<AppTimer> m_heartbeatTimer;
    std::unique_ptr<AppTimer> m_foregroundTimer;
    std::unique_ptr<AppTimer> m_countdownTimer;
    int m_countdownLimit = kPongCountdownLimit;
    CancelTokenPtr m_cancelToken;
};
