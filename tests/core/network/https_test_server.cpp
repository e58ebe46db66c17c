/*
 * Runs a TLS server on loopback inside the test's own event loop. A new connection goes to
 * serve(), which gathers bytes until a whole request is there, records it and passes it to
 * answer(). That asks the handler for a Reply and writes it at once, byte by byte or in chunks, or
 * leaves the client without one. Socket signals and timers drive these steps, so the test must
 * keep its event loop turning. Beside it stand a TCP server that accepts and stays silent, and a
 * maker of self-signed certificates.
 */
#include "https_test_server.h"

#include "support/test_ca.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpsTestServer::HttpsTestServer(QObject *parent)
    : HttpsTestServer(TestCa::instance().serverCertificate(), TestCa::instance().serverKey(), parent)
{}

HttpsTestServer::HttpsTestServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : HttpsTestServer(certificate, key, TlsSettings(), parent)
{}

// The two shorter constructors end here. The tls callback runs after the certificate, key and
// verify mode are set, so it can override them, and before listen(), so the first connection
// already meets its settings.
HttpsTestServer::HttpsTestServer(const QSslCertificate &certificate, const QSslKey &key,
                                 const TlsSettings &tls, QObject *parent)
    : QObject(parent)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (tls) {
        tls(config);
    }
    m_server.setSslConfiguration(config);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this]() {
        while (m_server.hasPendingConnections()) {
            if (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
                serve(socket);
            }
        }
    });
    // No port is given, so the system picks a free one; tests read it through port() or url().
    m_server.listen(QHostAddress::LocalHost);
}

QString HttpsTestServer::url(const QString &path, const QString &host) const
{
    return QStringLiteral("https://") + host + QLatin1Char(':') + QString::number(port()) + path;
}

// The buffer is shared with the readyRead handler because a request may arrive in several reads.
// While the request is incomplete the handler returns and parses again from the start on the next
// read.
void HttpsTestServer::serve(QSslSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::encrypted, this, [this]() { ++m_handshakes; });
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer]() {
        const QByteArray bytes = socket->readAll();
        m_received += bytes;
        buffer->append(bytes);
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        // value() yields an empty array for a missing part, so a malformed request line gives
        // empty fields instead of an out-of-range access.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        request.path = target.path();
        request.query = QUrlQuery(target);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                const QByteArray name = line.left(colon).trimmed().toLower();
                // Names are stored in lower case, so lookups must use lower case too; a repeated
                // header keeps its last value.
                request.headers.insert(name, line.mid(colon + 1).trimmed());
                if (name == "content-length") {
                    length = line.mid(colon + 1).trimmed().toLongLong();
                }
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd at 120 and a Content-Length of 10,
        // the request is whole at 134 bytes. Without a Content-Length the body counts as empty.
        if (buffer->size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        answer(socket, request);
    });
}

void HttpsTestServer::answer(QSslSocket *socket, const Request &request)
{
    // The request is already in m_requests here, so held and dropped requests are counted as well.
    // With no handler set the answer is an empty JSON object.
    const Reply reply = m_handler ? m_handler(request) : Reply::json("{}");
    if (reply.hold) {
        return;
    }
    if (reply.drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n";
    if (reply.trickleMs > 0) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        socket->write(head);
        socket->flush();
        // The timer is the socket's child, so it goes with the socket when the client leaves
        // early.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body = reply.body]() {
            // Closing takes one tick more than the body has bytes: a 3-byte body goes out on ticks
            // 1 to 3 and the connection closes on tick 4.
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
            socket->flush();
            ++m_trickled;
        });
        timer->start(reply.trickleMs);
        return;
    }
    if (reply.chunks.isEmpty()) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        socket->write(head + reply.body);
        // disconnectFromHost() lets the pending bytes go out before it closes, unlike the abort()
        // used for a drop.
        socket->disconnectFromHost();
        return;
    }
    head += "Transfer-Encoding: chunked\r\n\r\n";
    socket->write(head);
    socket->flush();
    // One chunk per event-loop turn, so the client meets them apart.
    auto remaining = std::make_shared<QList<QByteArray>>(reply.chunks);
    // The step holds itself weakly: only the turn waiting to run it keeps it.
    auto next = std::make_shared<std::function<void()>>();
    *next = [socket, remaining, self = std::weak_ptr(next)]() {
        if (remaining->isEmpty()) {
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray chunk = remaining->takeFirst();
        // The chunk size is written in hexadecimal: 26 bytes are announced as "1a". An empty entry
        // in chunks would read as the closing zero chunk, so entries must hold data.
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        socket->flush();
        if (const std::shared_ptr<std::function<void()>> step = self.lock()) {
            QTimer::singleShot(0, socket, [step] { (*step)(); });
        }
    };
    // Once answer() returns, this timer's copy of next is the only strong reference. The socket as
    // context cancels the step if the socket is deleted first.
    QTimer::singleShot(0, socket, [next] { (*next)(); });
}

SilentServer::SilentServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            // The socket now belongs to this object and is neither read nor closed, so the
            // client's connection stays open.
            socket->setParent(this);
        }
    });
    m_server.listen(QHostAddress::LocalHost);
}

UntrustedCertificate UntrustedCertificate::make()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, which the extension below needs.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242);
    // The start lies an hour in the past and the end a day ahead, so small clock differences don't
    // matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"),
                               -1, -1, 0);
    // Issuer and subject are the same name and the key signs its own certificate, which makes it
    // self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION *san =
            X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
    }
    // Signing comes last because the signature covers the fields and the extension set above.
    X509_sign(cert, key, EVP_sha256());

    const auto pem = [](auto writer) {
        BIO *bio = BIO_new(BIO_s_mem());
        writer(bio);
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // BIO_get_mem_data points into the BIO's own memory, so the bytes are copied before
        // BIO_free.
        QByteArray bytes(data, length);
        BIO_free(bio);
        return bytes;
    };
    UntrustedCertificate result;
    result.certificate = QSslCertificate(pem([cert](BIO *bio) { PEM_write_bio_X509(bio, cert); }), QSsl::Pem);
    result.key = QSslKey(
        pem([key](BIO *bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Ec, QSsl::Pem);
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
}
