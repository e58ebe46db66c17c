#pragma once

#include "zendra_mds/communication/ws_frame_codec.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class AppTimer;
class QTcpSocket;
class TlsClient;

// A WebSocket client connection (ws or wss) over one QTcpSocket, with TLS on
// OpenSSL for wss (see TlsClient). Every read of the socket is drained in one
// pass, a piece at a time straight into the frame buffer: each whole message
// goes to the message sink as a view into that buffer, without a signal or a
// copy per message. What is sent while a pass runs (the acknowledgements of
// the messages just read) goes out in one write at its end, or every 256 KB
// read while a steady stream keeps it going; what is sent at any other time
// goes out in one write at the end of the event loop's turn, with whatever
// else the turn sends (a close goes out at once). Pings are answered (a ping
// not answered yet when the next arrives is answered by the next one's pong
// only), the close handshake is made in both directions, and a message larger
// than the limit, a masked or malformed frame, a close code the protocol does
// not allow and a text that is not UTF-8 close the connection with the
// matching close code.
//
// Bounded both ways: the opening (TCP connection, TLS handshake and the
// WebSocket's own) has one deadline, what is waiting to be sent may not grow
// beyond a limit (a server that does not read is left with close code 1008,
// policy violation), and the read buffer gives back what a large message
// made it take. The end of the TLS session (close_notify) ends the connection.
//
// Inbound, the socket keeps at most kSocketReadBuffer bytes, so a server that
// sends faster than the channel reads is held back by TCP itself instead of
// filling this process. One pass hands on at most kMaxMessagesPerPass frames
// and stops at its share of time, checked after every frame; what is left
// (in the socket, the TLS session or the frame buffer) is read on in the
// next turn of the event loop. A server that keeps the channel behind like
// that for kMaxBehindMs is left with close code 1008; so is a TLS session
// flooded with renegotiation requests or key updates.
class WsChannel : public QObject
{
    Q_OBJECT
public:
    // A whole message: valid UTF-8 for text; the view lives until the sink returns.
    using MessageSink = std::function<void(QByteArrayView message, bool binary)>;

    // The opening may take this long, all its steps together.
    static constexpr int kOpenDeadlineMs = 12000;
    // Bytes that may wait to be sent (queued and in the socket's buffer).
    static constexpr qint64 kMaxOutgoingBacklog = 4 * 1024 * 1024;
    // The read buffer keeps at most this much between messages.
    static constexpr qsizetype kKeptReadCapacity = 1024 * 1024;
    // What the socket may hold read from the connection before the channel
    // takes it: beyond it the kernel's window closes and the server waits.
    static constexpr qint64 kSocketReadBuffer = 256 * 1024;
    // Frames (messages and control frames) one pass hands on at most.
    static constexpr int kMaxMessagesPerPass = 2048;
    // A server may keep the channel behind (every pass ending at its share
    // with more to read) this long; then the connection ends with 1008.
    static constexpr int kMaxBehindMs = 20000;

    explicit WsChannel(QObject *parent = nullptr);
    ~WsChannel() override;

    void setSslConfiguration(const QSslConfiguration &config) { m_sslConfiguration = config; }
    void setMaxIncomingMessageSize(qint64 bytes) { m_maxMessage = bytes; }
    void setMaxOutgoingBacklog(qint64 bytes) { m_maxBacklog = bytes; }
    // May be replaced or cleared from inside the sink itself, which may also
    // close, abort or delete the channel.
    void setMessageSink(MessageSink sink);

    // Opens the connection: connected() once the opening handshake is done;
    // errorOccurred() and then disconnected() when it cannot be made, also
    // when it is not made within kOpenDeadlineMs (SocketTimeoutError).
    void open(const QUrl &url);
    // The same over a stream socket that is already connected (its
    // descriptor, which the channel takes over) instead of a TCP connection
    // it makes itself: the seam through which tests and fuzzing feed the
    // channel from a socket pair.
    void openOn(qintptr socketDescriptor, const QUrl &url);
    // Connecting until the handshake is done, closing from the first close frame on.
    QAbstractSocket::SocketState state() const { return m_state; }
    // The payload's length, or -1 when the connection is not open (its TLS
    // session included) or what waits to be sent would pass the limit.
    qint64 sendTextMessage(QByteArrayView utf8);
    qint64 sendBinaryMessage(QByteArrayView bytes);
    // Starts the close handshake; the TCP connection ends once the close frame is written.
    void close(int code = WsProtocol::kCloseNormal, const QString &reason = QString());
    void abort();

    // The code and reason of the close frame received, or of the one this side
    // sent when the connection failed; 1006 for a connection lost without one.
    int closeCode() const { return m_closeCode; }
    QString closeReason() const { return m_closeReason; }
    QString errorString() const;

    // Bytes written to the socket so far (tests: one write per read pass).
    qint64 writeCount() const { return m_writes; }
    // Bytes read from the connection so far, after TLS (tests: a piece has arrived).
    qint64 bytesReceived() const { return m_received; }
    // When the bytes of the message being handed on were read, in milliseconds
    // since the Unix epoch: the clock is read once per piece read, so every
    // message of a piece carries the same time. -1 before the first read.
    qint64 receivedMs() const { return m_receivedMs; }
    // Bytes waiting to be sent: queued here and in the socket's buffer.
    qint64 outgoingBacklog() const;
    // Memory the read side holds between messages (tests).
    qsizetype readCapacity() const;
    // Bytes read from the connection and not handed on yet: in the socket's
    // buffer, the frame buffer and a message held back (tests).
    qint64 bufferedIncoming() const;
    // The socket's read buffer limit (tests).
    qint64 socketReadBufferSize() const;
    // Read passes begun so far: a sink tells one pass from the next by it.
    quint64 passCount() const { return m_passes; }
    // Frames the current (or the last) pass handed on.
    int passMessages() const { return m_passMessages; }
    // The most frames one pass handed on so far (tests).
    int mostPassMessages() const { return m_mostPassMessages; }

    // Called by the sink, inside it: the message it was given is not taken
    // now. The pass ends, and the same message is handed on again first,
    // after `delayMs` on the application's clock (0: the next turn of the
    // event loop). Nothing after it is handed on meanwhile.
    void deferMessage(int delayMs = 0);

Q_SIGNALS:
    void connected();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);
    // A pong frame arrived (tests).
    void pongReceived(const QByteArray &payload);

private:
    // Resets the per-connection state; false (reported later) for an address that is not ws or wss.
    bool prepare(const QUrl &url);
    void onSocketError(QAbstractSocket::SocketError error);
    void onOpenDeadline();
    // The server does not read what is sent: the connection ends (1008) without waiting for it.
    void failBacklog();
    // The peer ended the TLS session: the connection ends with it.
    void onSessionEnded();
    void onSocketReady();
    void onReadyRead();
    // Reads on in the next turn of the event loop (a pass stopped at its share).
    void readLater();
    void onSocketDisconnected();
    // Reads what the buffer holds; false when this object was destroyed meanwhile.
    // Stops early (m_passStopped) once the pass has used its share.
    bool process();
    // Hands one message to the sink; false when this object was destroyed meanwhile.
    bool handOn(QByteArrayView payload, bool binary, bool held);
    // Counts a frame of the pass; true when the pass has used its share.
    bool passSpent();
    // The pass ended at its share with more to read: read on, and end a
    // connection that has been behind for too long.
    void behind();
    // Ends the connection for a server that sends more than is read (1008),
    // without waiting for it to read the close frame.
    void failFlood(const QString &reason);
    void failConnection(int code, const QString &reason);
    void appendControl(WsProtocol::Opcode opcode, QByteArrayView payload);
    qint64 queue(WsProtocol::Opcode opcode, QByteArrayView payload);
    void flush();
    // Flushes at the end of this turn of the event loop (once, however much is sent meanwhile).
    void flushLater();
    // The TCP connection is made: the TLS handshake, or the WebSocket's, begins.
    void onSocketConnected();
    // Moves the TLS handshake on; false when it failed (reported, and this object may be gone).
    bool advanceTls();
    // What the socket (through TLS for wss) holds, into `into`: the count, 0 for nothing now, -1 at the end.
    qint64 readSome(char *into, qint64 max);
    quint32 nextMask();
    void writeToSocket(QByteArrayView bytes);
    // Reports a TLS failure and ends the connection.
    void failTls();
    // Ends the session (TLS close_notify first) and the TCP connection after what was written.
    void endTransport();

    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<TlsClient> m_tls;
    bool m_secure = false;
    QSslConfiguration m_sslConfiguration;
    qint64 m_maxMessage = 16 * 1024 * 1024;
    qint64 m_maxBacklog = kMaxOutgoingBacklog;
    AppTimer *m_openTimer = nullptr;
    // Shared, so a sink replaced while it runs lives until it returns.
    std::shared_ptr<const MessageSink> m_sink;
    QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
    QUrl m_url;
    QByteArray m_key;
    WsProtocol::FrameReader m_reader{m_maxMessage};
    QByteArray m_in;
    qsizetype m_inPos = 0;
    // m_in may hold whole frames a stopped pass did not hand on.
    bool m_framesPending = false;
    // A message the sink deferred, handed on again first; due on the monotonic clock.
    QByteArray m_held;
    bool m_heldBinary = false;
    bool m_holding = false;
    qint64 m_heldDueMs = 0;
    // Set by deferMessage() while the sink runs: the delay asked for.
    int m_deferDelayMs = -1;
    // The current pass: when its share of time ends, frames handed on, whether it stopped at its share.
    std::chrono::steady_clock::time_point m_passEnds;
    int m_passMessages = 0;
    int m_mostPassMessages = 0;
    bool m_passStopped = false;
    quint64 m_passes = 0;
    // Since when (monotonic ms) every pass has ended behind; -1 when caught up.
    qint64 m_behindSinceMs = -1;
    // This side ended the connection for a reason of its own (1008): nothing overwrites it.
    bool m_failedOnPurpose = false;
    QByteArray m_out;
    // The pong owed for the last ping, sent with the next write.
    QByteArray m_pong;
    bool m_pongDue = false;
    bool m_reading = false;
    bool m_readAgain = false;
    // A pass stopped at its share and the next turn reads on.
    bool m_readQueued = false;
    // The socket is gone: what it still holds is read in one pass.
    bool m_readToEnd = false;
    bool m_flushScheduled = false;
    bool m_closeSent = false;
    int m_closeCode = 0;
    QString m_closeReason;
    QString m_error;
    qint64 m_writes = 0;
    qint64 m_received = 0;
    qint64 m_receivedMs = -1;
    QRandomGenerator m_masks;
    // Masking keys drawn from m_masks a batch at a time; m_nextMask is the
    // next unused one (the batch's size: none left).
    std::array<quint32, 64> m_maskBatch{};
    size_t m_nextMask = 64;
};
