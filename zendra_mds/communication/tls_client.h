#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

#include <limits>

class QTcpSocket;
struct ssl_st;
struct ssl_ctx_st;

// The client side of TLS over a connected QTcpSocket, on OpenSSL. OpenSSL
// reads the socket itself and decrypts straight into the caller's buffer, and
// writes its records straight into the socket: no buffer of its own between
// the socket and the reader.
//
// The peer is always verified: its chain against the configuration's CA
// certificates (and the system's store where the configuration loads it on
// demand, as the default configuration does) and its certificate against the
// host name or address, named in its subject alternative names (never only in
// its common name).
//
// The policy holds whatever the configuration or the system's OpenSSL
// settings say: TLS 1.2 or later, key exchange by ECDHE and AEAD ciphers only
// (TLS 1.3 suites are all both), OpenSSL's security level 2 or higher (no
// weak keys, no MD5 or SHA-1 signatures), and no renegotiation. Within it the
// configuration's protocol versions, ciphers, curves, verification depth and
// the options for session tickets and server name indication are applied as a
// QSslSocket applies them; a configuration that asks for anything else (other
// options, a client certificate, a curve TLS cannot use, only ciphers or
// versions outside the policy) is refused before anything is sent.
class TlsClient
{
public:
    enum class State { Idle, Handshaking, Open, Closed, Failed };

    explicit TlsClient(QTcpSocket *socket);
    ~TlsClient();
    TlsClient(const TlsClient &) = delete;
    TlsClient &operator=(const TlsClient &) = delete;

    // Applies `config` and sends the first handshake message to `host`, whose
    // certificate must name it. False (Failed, with the error) when the
    // settings cannot be applied.
    bool begin(const QString &host, const QSslConfiguration &config);
    // Goes on with the handshake on what the socket holds: Open once done,
    // Failed with the error when the peer is refused or the handshake breaks.
    State handshake();
    State state() const { return m_state; }

    // Decrypted bytes into `into`: their count, 0 when nothing more can be read
    // now, -1 when the peer ended the session or the connection failed
    // (state() tells which). One read takes at most kReadAllowance bytes of
    // records from the socket: 0 with bytes left in the socket means records
    // without data (alerts, handshake messages) used it up.
    qint64 read(char *into, qint64 max);
    // The peer sent more than kMaxControlWithoutData renegotiation requests
    // (TLS 1.2) or key updates (TLS 1.3) with no data between: nothing more is
    // read, and errorString() says why. Each of them makes OpenSSL answer on
    // its own (an alert, new keys), which a server could use to fill the
    // socket's write buffer.
    bool flooded() const { return m_flooded; }

    static constexpr qint64 kReadAllowance = 64 * 1024;
    static constexpr int kMaxControlWithoutData = 8;
    // Encrypts all of `bytes` onto the socket; false when the session failed
    // or has ended (nothing is written then).
    bool write(const char *bytes, qint64 size);
    // Sends the end of the session (close_notify), also in answer to the peer's.
    void shutdown();

    // The socket error to report and its text, as QSslSocket words them.
    QAbstractSocket::SocketError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // The socket itself reported that the connection ended while OpenSSL read it.
    bool socketClosed() const { return m_socketClosed; }
    // The peer ended the session (close_notify): nothing more comes from it.
    bool peerClosed() const;

private:
    void fail(QAbstractSocket::SocketError error, const QString &text);
    void failFromOpenSsl(const QString &prefix);
    void failHandshake();

    QTcpSocket *m_socket;
    ssl_ctx_st *m_context = nullptr;
    ssl_st *m_ssl = nullptr;
    State m_state = State::Idle;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    QString m_errorString;
    bool m_socketClosed = false;
    bool m_shutdownSent = false;
    // What the socket may still give OpenSSL during this read.
    qint64 m_readAllowance = std::numeric_limits<qint64>::max();
    int m_controlWithoutData = 0;
    bool m_flooded = false;
    bool m_inRead = false;
    // While write() runs, the records OpenSSL makes are gathered here and
    // handed to the socket in one piece: one system call for all of them.
    bool m_gathering = false;
    QByteArray m_records;

    friend struct TlsSocketBio;
    friend struct TlsMessageWatch;
};
