#include "zendra_mds/communication/tls_client.h"

#include <QHostAddress>
#include <QSet>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslEllipticCurve>
#include <QSslError>
#include <QSslKey>
#include <QTcpSocket>
#include <QUrl>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// OpenSSL's transport: the socket itself. A read that finds nothing asks
// OpenSSL to try again later (the next readyRead); writes go to the socket's
// own write buffer.
struct TlsSocketBio
{
    static int read(BIO *bio, char *into, int size)
    {
        BIO_clear_retry_flags(bio);
        auto *tls = static_cast<TlsClient *>(BIO_get_data(bio));
        // A flooded session reads nothing more; one read takes only its allowance.
        const qint64 wanted = tls->m_flooded ? 0 : qMin<qint64>(size, tls->m_readAllowance);
        const qint64 got = wanted > 0 ? tls->m_socket->read(into, wanted) : 0;
        if (got > 0) {
            tls->m_readAllowance -= got;
            return int(got);
        }
        if (got < 0) {
            tls->m_socketClosed = true;
        }
        BIO_set_retry_read(bio);
        return -1;
    }

    static int write(BIO *bio, const char *bytes, int size)
    {
        BIO_clear_retry_flags(bio);
        auto *tls = static_cast<TlsClient *>(BIO_get_data(bio));
        // A flooded session answers nothing more while it reads (OpenSSL may
        // still hold records it read ahead): the write waits, and with it the
        // rest of the read.
        if (tls->m_flooded && tls->m_inRead) {
            BIO_set_retry_write(bio);
            return -1;
        }
        if (tls->m_gathering) {
            tls->m_records.append(bytes, size);
            return size;
        }
        const qint64 put = tls->m_socket->write(bytes, size);
        return put < 0 ? -1 : int(put);
    }

    static long control(BIO *, int command, long, void *)
    {
        // Writes are handed to the socket at once: there is nothing to flush.
        return command == BIO_CTRL_FLUSH ? 1 : 0;
    }

    static int create(BIO *bio)
    {
        BIO_set_init(bio, 1);
        return 1;
    }

    static int destroy(BIO *) { return 1; }

    static BIO_METHOD *method()
    {
        static BIO_METHOD *const made = [] {
            BIO_METHOD *m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "QTcpSocket");
            BIO_meth_set_read(m, &TlsSocketBio::read);
            BIO_meth_set_write(m, &TlsSocketBio::write);
            BIO_meth_set_ctrl(m, &TlsSocketBio::control);
            BIO_meth_set_create(m, &TlsSocketBio::create);
            BIO_meth_set_destroy(m, &TlsSocketBio::destroy);
            return m;
        }();
        return made;
    }
};

// Counts the renegotiation requests and key updates the peer sends.
struct TlsMessageWatch
{
    static void seen(int written, int, int contentType, const void *bytes, size_t length, SSL *, void *arg)
    {
        if (written || contentType != SSL3_RT_HANDSHAKE || length < 1) {
            return;
        }
        auto *tls = static_cast<TlsClient *>(arg);
        const int type = *static_cast<const unsigned char *>(bytes);
        if (tls->m_state != TlsClient::State::Open ||
            (type != SSL3_MT_HELLO_REQUEST && type != SSL3_MT_KEY_UPDATE)) {
            return;
        }
        if (++tls->m_controlWithoutData > TlsClient::kMaxControlWithoutData && !tls->m_flooded) {
            tls->m_flooded = true;
            tls->m_errorString = QStringLiteral("the server sent more than ") +
                                 QString::number(TlsClient::kMaxControlWithoutData) +
                                 (type == SSL3_MT_HELLO_REQUEST ? QStringLiteral(" renegotiation requests")
                                                                : QStringLiteral(" key updates")) +
                                 QStringLiteral(" with no data between");
        }
    }
};

namespace {

// The verification error as Qt names it, so the text reads as a QSslSocket's would.
QSslError::SslError sslErrorOf(long code)
{
    switch (code) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QSslError::UnableToDecryptCertificateSignature;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return QSslError::UnableToDecodeIssuerPublicKey;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return QSslError::InvalidNotBeforeField;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return QSslError::InvalidNotAfterField;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE:
        return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QSslError::HostNameMismatch;
    default:
        return QSslError::UnspecifiedError;
    }
}

// A configuration that was never given its own CA list also trusts the
// system's store, which QSslSocket loads on demand. Setting the list (even to
// itself) ends that, and the flag takes part in the comparison.
bool trustsSystemStore(const QSslConfiguration &config)
{
    QSslConfiguration probe = config;
    probe.setCaCertificates(probe.caCertificates());
    return !(probe == config);
}

// The protocol range of the configuration, never below TLS 1.2: false when it
// names no version this client offers.
bool versionRange(QSsl::SslProtocol protocol, int *lowest, int *highest)
{
    switch (protocol) {
    case QSsl::TlsV1_2:
        *lowest = *highest = TLS1_2_VERSION;
        return true;
    case QSsl::TlsV1_2OrLater:
    case QSsl::SecureProtocols:
    case QSsl::AnyProtocol:
        *lowest = TLS1_2_VERSION;
        *highest = TLS1_3_VERSION;
        return true;
    case QSsl::TlsV1_3:
    case QSsl::TlsV1_3OrLater:
        *lowest = *highest = TLS1_3_VERSION;
        return true;
    default:
        return false;
    }
}

// The TLS 1.2 suites the policy allows: ECDHE key exchange with an AEAD
// cipher. Every TLS 1.3 suite below is an AEAD, its key exchange an ECDHE
// group of kGroups.
constexpr char kTls12Policy[] = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!PSK";
constexpr char kTls13Policy[] = "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";
constexpr char kGroups[] = "X25519:P-256:P-384";
// Level 2: keys of 112 bits of strength and more, no MD5 or SHA-1 signatures.
constexpr int kMinSecurityLevel = 2;

// The TLS 1.2 suite names kTls12Policy allows, as OpenSSL names them.
const QSet<QByteArray> &tls12Allowed()
{
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> allowed;
        SSL_CTX *probe = SSL_CTX_new(TLS_client_method());
        if (probe && SSL_CTX_set_cipher_list(probe, kTls12Policy) == 1) {
            const STACK_OF(SSL_CIPHER) *ciphers = SSL_CTX_get_ciphers(probe);
            for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
                const SSL_CIPHER *cipher = sk_SSL_CIPHER_value(ciphers, i);
                if (qstrcmp(SSL_CIPHER_get_version(cipher), "TLSv1.3") != 0) {
                    allowed.insert(QByteArray(SSL_CIPHER_get_name(cipher)));
                }
            }
        }
        SSL_CTX_free(probe);
        ERR_clear_error();
        return allowed;
    }();
    return names;
}

// The options a QSslConfiguration may clear that would ask for something this
// client never does (empty fragments, compression, legacy renegotiation, a
// session kept for later). Session tickets and server name indication are
// honoured either way; session sharing and the server's cipher preference do
// not concern a client that keeps no sessions.
constexpr std::array kRequiredOptions{
    std::pair{QSsl::SslOptionDisableEmptyFragments, "empty fragments"},
    std::pair{QSsl::SslOptionDisableCompression, "compression"},
    std::pair{QSsl::SslOptionDisableLegacyRenegotiation, "legacy renegotiation"},
    std::pair{QSsl::SslOptionDisableSessionPersistence, "session persistence"},
};

// Refusals of the security level, which QSslError has no words for (it would say "Unknown error").
QString policyRefusal(long code)
{
    switch (code) {
    case X509_V_ERR_EE_KEY_TOO_SMALL:
        return QStringLiteral("The host's certificate has a key too weak to be trusted");
    case X509_V_ERR_CA_KEY_TOO_SMALL:
        return QStringLiteral("A certificate of the host's chain has a key too weak to be trusted");
    case X509_V_ERR_CA_MD_TOO_WEAK:
        return QStringLiteral("A certificate of the host's chain is signed with a digest too weak to be "
                              "trusted (MD5 or SHA-1)");
    default:
        return QString();
    }
}

// The errors OpenSSL has queued, in one line.
QString openSslReasons()
{
    QStringList reasons;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof(text));
        reasons << QString::fromLatin1(text);
    }
    if (reasons.isEmpty()) {
        reasons << QStringLiteral("the connection broke");
    }
    return reasons.join(QStringLiteral(", "));
}

// The context of a configuration: the policy and the trust applied, or why
// the configuration is refused.
struct Context
{
    SSL_CTX *ssl = nullptr;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QString text;
};

Context makeContext(const QSslConfiguration &config)
{
    Context made;
    const auto refuse = [&made](const QString &what) {
        made.error = QAbstractSocket::SslInvalidUserDataError;
        made.text = QStringLiteral("The configuration asks for ") + what +
                    QStringLiteral(", which this connection does not offer");
        return made;
    };
    const auto broken = [&made](const QString &prefix) {
        made.error = QAbstractSocket::SslInternalError;
        made.text = prefix + openSslReasons();
        return made;
    };
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!context) {
        return broken(QStringLiteral("Error creating SSL context: "));
    }
    SSL_CTX *ctx = context.get();

    int lowest = 0;
    int highest = 0;
    if (!versionRange(config.protocol(), &lowest, &highest)) {
        return refuse(QStringLiteral("a TLS version below 1.2"));
    }
    for (const auto &[option, name] : kRequiredOptions) {
        if (!config.testSslOption(option)) {
            return refuse(QString::fromLatin1(name));
        }
    }
    if (!config.localCertificate().isNull() || !config.localCertificateChain().isEmpty() ||
        !config.privateKey().isNull()) {
        return refuse(QStringLiteral("a client certificate"));
    }

    // The configuration's suites within the policy, in its order; its own
    // default list holds every suite the policy allows.
    QByteArray tls12;
    QByteArray tls13;
    const QList<QSslCipher> ciphers = config.ciphers();
    if (ciphers.isEmpty()) {
        tls12 = kTls12Policy;
        tls13 = kTls13Policy;
    }
    const QList<QByteArray> tls13Allowed = QByteArray(kTls13Policy).split(':');
    for (const QSslCipher &cipher : ciphers) {
        const QByteArray name = cipher.name().toLatin1();
        QByteArray *list = tls12Allowed().contains(name) ? &tls12
                           : tls13Allowed.contains(name) ? &tls13
                                                         : nullptr;
        if (list) {
            if (!list->isEmpty()) {
                *list += ':';
            }
            *list += name;
        }
    }
    // A version without a suite is not offered.
    if (tls12.isEmpty()) {
        lowest = qMax(lowest, TLS1_3_VERSION);
    }
    if (tls13.isEmpty()) {
        highest = qMin(highest, TLS1_2_VERSION);
    }
    if (lowest > highest) {
        return refuse(QStringLiteral("only cipher suites outside ECDHE with AEAD"));
    }
    SSL_CTX_set_min_proto_version(ctx, lowest);
    SSL_CTX_set_max_proto_version(ctx, highest);
    if ((!tls12.isEmpty() && SSL_CTX_set_cipher_list(ctx, tls12.constData()) != 1) ||
        SSL_CTX_set_ciphersuites(ctx, tls13.constData()) != 1) {
        return broken(QStringLiteral("Invalid or empty cipher list: "));
    }

    const QList<QSslEllipticCurve> curves = config.ellipticCurves();
    if (curves.isEmpty()) {
        SSL_CTX_set1_groups_list(ctx, kGroups);
    } else {
        std::vector<int> groups;
        QStringList names;
        for (const QSslEllipticCurve &curve : curves) {
            groups.push_back(OBJ_sn2nid(curve.shortName().toLatin1().constData()));
            names << curve.shortName();
        }
        if (std::count(groups.begin(), groups.end(), NID_undef) > 0 ||
            SSL_CTX_set1_groups(ctx, groups.data(), int(groups.size())) != 1) {
            ERR_clear_error();
            return refuse(QStringLiteral("the curves ") + names.join(QStringLiteral(", ")));
        }
    }

    SSL_CTX_set_security_level(ctx, qMax(kMinSecurityLevel, SSL_CTX_get_security_level(ctx)));
    uint64_t options = SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION;
    if (config.testSslOption(QSsl::SslOptionDisableSessionTickets)) {
        options |= SSL_OP_NO_TICKET;
    }
    SSL_CTX_set_options(ctx, options);

    // The peer is always verified; a failed check ends the handshake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    if (config.peerVerifyDepth() > 0) {
        SSL_CTX_set_verify_depth(ctx, config.peerVerifyDepth());
    }
    X509_STORE *store = SSL_CTX_get_cert_store(ctx);
    for (const QSslCertificate &authority : config.caCertificates()) {
        const QByteArray der = authority.toDer();
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        if (X509 *certificate = d2i_X509(nullptr, &bytes, long(der.size()))) {
            X509_STORE_add_cert(store, certificate);
            X509_free(certificate);
        }
    }
    if (trustsSystemStore(config)) {
        SSL_CTX_set_default_verify_paths(ctx);
    }
    ERR_clear_error();
    made.ssl = context.release();
    return made;
}

// The contexts of the few configurations of a run, each made once: making
// one (loading the trust, the system's bundle above all) costs more than all
// the rest of opening a connection but the handshake, and every
// reconnection would spend it again on the UI thread. A connection holds a
// reference of its own.
const Context &contextFor(const QSslConfiguration &config)
{
    struct Made
    {
        QSslConfiguration config;
        Context context;
    };
    static struct Cache
    {
        std::vector<Made> made;
        ~Cache()
        {
            for (const Made &entry : made) {
                SSL_CTX_free(entry.context.ssl);
            }
        }
    } cache;
    constexpr size_t kKept = 8;
    for (const Made &entry : cache.made) {
        if (entry.config == config) {
            return entry.context;
        }
    }
    if (cache.made.size() == kKept) {
        SSL_CTX_free(cache.made.front().context.ssl);
        cache.made.erase(cache.made.begin());
    }
    cache.made.push_back({config, makeContext(config)});
    return cache.made.back().context;
}

} // namespace

TlsClient::TlsClient(QTcpSocket *socket)
    : m_socket(socket)
{}

TlsClient::~TlsClient()
{
    SSL_free(m_ssl);
    SSL_CTX_free(m_context);
}

void TlsClient::fail(QAbstractSocket::SocketError error, const QString &text)
{
    m_state = State::Failed;
    m_error = error;
    m_errorString = text;
}

void TlsClient::failFromOpenSsl(const QString &prefix)
{
    QStringList reasons;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof(text));
        reasons << QString::fromLatin1(text);
    }
    if (reasons.isEmpty()) {
        reasons << QStringLiteral("the connection broke");
    }
    fail(m_state == State::Handshaking ? QAbstractSocket::SslHandshakeFailedError
                                       : QAbstractSocket::SslInternalError,
         prefix + reasons.join(QStringLiteral(", ")));
}

void TlsClient::failHandshake()
{
    const long verified = SSL_get_verify_result(m_ssl);
    if (verified == X509_V_OK) {
        failFromOpenSsl(QStringLiteral("Error during SSL handshake: "));
        return;
    }
    ERR_clear_error();
    QSslCertificate certificate;
    if (X509 *peer = SSL_get0_peer_certificate(m_ssl)) {
        unsigned char *der = nullptr;
        const int length = i2d_X509(peer, &der);
        if (length > 0) {
            certificate = QSslCertificate(QByteArray(reinterpret_cast<const char *>(der), length), QSsl::Der);
        }
        OPENSSL_free(der);
    }
    const QString refusal = policyRefusal(verified);
    fail(QAbstractSocket::SslHandshakeFailedError,
         refusal.isEmpty() ? QSslError(sslErrorOf(verified), certificate).errorString() : refusal);
}

bool TlsClient::begin(const QString &host, const QSslConfiguration &config)
{
    ERR_clear_error();
    const Context &context = contextFor(config);
    if (!context.ssl) {
        fail(context.error, context.text);
        return false;
    }
    SSL_CTX_up_ref(context.ssl);
    m_context = context.ssl;

    m_ssl = SSL_new(m_context);
    BIO *bio = m_ssl ? BIO_new(TlsSocketBio::method()) : nullptr;
    if (!bio) {
        failFromOpenSsl(QStringLiteral("Error creating SSL session: "));
        return false;
    }
    BIO_set_data(bio, this);
    SSL_set_bio(m_ssl, bio, bio);
    SSL_set_msg_callback(m_ssl, &TlsMessageWatch::seen);
    SSL_set_msg_callback_arg(m_ssl, this);
    // Whole records, and whatever follows them, are read in one call.
    SSL_set_read_ahead(m_ssl, 1);

    const QHostAddress address(host);
    if (!address.isNull()) {
        const QByteArray text = address.toString().toLatin1();
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), text.constData());
    } else {
        const QByteArray name = QUrl::toAce(host);
        const bool sendName = !config.testSslOption(QSsl::SslOptionDisableServerNameIndication);
        if (name.isEmpty() || (sendName && SSL_set_tlsext_host_name(m_ssl, name.constData()) != 1) ||
            SSL_set1_host(m_ssl, name.constData()) != 1) {
            fail(QAbstractSocket::SslInvalidUserDataError,
                 QStringLiteral("The host name cannot be verified: ") + host);
            return false;
        }
        // The name must stand in the certificate's alternative names: a
        // certificate without them is not matched on its common name.
        SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    }
    SSL_set_connect_state(m_ssl);
    m_state = State::Handshaking;
    return handshake() != State::Failed;
}

TlsClient::State TlsClient::handshake()
{
    if (m_state != State::Handshaking) {
        return m_state;
    }
    ERR_clear_error();
    const int done = SSL_do_handshake(m_ssl);
    if (done == 1) {
        if (SSL_get_verify_result(m_ssl) != X509_V_OK || !SSL_get0_peer_certificate(m_ssl)) {
            failHandshake();
            return m_state;
        }
        m_state = State::Open;
        return m_state;
    }
    const int error = SSL_get_error(m_ssl, done);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        return m_state;
    }
    failHandshake();
    return m_state;
}

qint64 TlsClient::read(char *into, qint64 max)
{
    if (m_state != State::Open) {
        return -1;
    }
    if (m_flooded) {
        return 0;
    }
    ERR_clear_error();
    size_t got = 0;
    m_readAllowance = kReadAllowance;
    m_inRead = true;
    const int done = SSL_read_ex(m_ssl, into, size_t(max), &got);
    m_inRead = false;
    m_readAllowance = std::numeric_limits<qint64>::max();
    if (done == 1) {
        m_controlWithoutData = 0;
        return qint64(got);
    }
    if (m_flooded) {
        return 0;
    }
    switch (SSL_get_error(m_ssl, done)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return 0;
    case SSL_ERROR_ZERO_RETURN:
        m_state = State::Closed;
        return -1;
    default:
        failFromOpenSsl(QStringLiteral("Error while reading: "));
        return -1;
    }
}

bool TlsClient::write(const char *bytes, qint64 size)
{
    m_gathering = true;
    while (m_state == State::Open && size > 0) {
        ERR_clear_error();
        size_t put = 0;
        if (SSL_write_ex(m_ssl, bytes, size_t(size), &put) != 1) {
            m_gathering = false;
            m_records.resize(0);
            failFromOpenSsl(QStringLiteral("Unable to write data: "));
            return false;
        }
        bytes += put;
        size -= qint64(put);
    }
    m_gathering = false;
    if (!m_records.isEmpty()) {
        const qint64 put = m_socket->write(m_records.constData(), m_records.size());
        m_records.resize(0);
        if (put < 0) {
            fail(m_socket->error(), m_socket->errorString());
            return false;
        }
    }
    return m_state == State::Open;
}

void TlsClient::shutdown()
{
    if ((m_state == State::Open || m_state == State::Closed) && !m_shutdownSent) {
        m_shutdownSent = true;
        ERR_clear_error();
        SSL_shutdown(m_ssl);
        ERR_clear_error();
        m_state = State::Closed;
    }
}

bool TlsClient::peerClosed() const
{
    return m_ssl && (SSL_get_shutdown(m_ssl) & SSL_RECEIVED_SHUTDOWN);
}
