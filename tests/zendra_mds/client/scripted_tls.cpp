/*
 * Runs the server half of a TLS session without a socket. Bytes given to receive() land in the
 * input BIO, pump() lets OpenSSL consume them, and whatever the server wants to send waits in the
 * output BIO until takeOutput(). Callbacks on the context find their session through the SSL
 * object's app data, so one context can serve many sessions. Once a read has failed, the session
 * stays failed and ignores further reads and writes.
 */
#include "scripted_tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

// Joins big-endian byte pairs: 13 01 13 02 gives 0x1301 and 0x1302. A last odd byte is dropped,
// and writing the test as i + 1 < length keeps a length of 0 from wrapping around.
QList<quint16> pairs(const unsigned char *data, size_t length)
{
    QList<quint16> out;
    for (size_t i = 0; i + 1 < length; i += 2) {
        out << quint16((data[i] << 8) | data[i + 1]);
    }
    return out;
}

int onClientHello(SSL *ssl, int *, void *)
{
    auto *tls = static_cast<ScriptedTls *>(SSL_get_app_data(ssl));
    tls->helloSeen = true;
    ++tls->hellos;
    const unsigned char *data = nullptr;
    // The pointer leads into the hello that OpenSSL holds during this callback, so the values are
    // copied out here.
    const size_t ciphers = SSL_client_hello_get0_ciphers(ssl, &data);
    tls->offeredCiphers = pairs(data, ciphers);
    size_t length = 0;
    tls->offeredVersions.clear();
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_versions, &data, &length) == 1 && length > 1) {
        // One length byte comes before the versions. For 04 03 04 03 03 the length is 5, min(4, 4)
        // gives four bytes, hence 0x0304 and 0x0303; the minimum keeps a too large length byte
        // inside the extension.
        tls->offeredVersions = pairs(data + 1, qMin<size_t>(data[0], length - 1));
    } else {
        tls->offeredVersions << quint16(SSL_client_hello_get0_legacy_version(ssl));
    }
    tls->offeredGroups.clear();
    if (SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_groups, &data, &length) == 1 && length > 2) {
        tls->offeredGroups = pairs(data + 2, length - 2);
    }
    return SSL_CLIENT_HELLO_SUCCESS;
}

void onInfo(const SSL *ssl, int where, int value)
{
    auto *tls = static_cast<ScriptedTls *>(SSL_get_app_data(ssl));
    if (tls && (where & SSL_CB_READ_ALERT) != 0) {
        // The value holds the alert level in its high byte and the description in the low one:
        // 0x022A is recorded as 42.
        tls->alertsReceived.append(value & 0xFF);
    }
}

} // namespace

std::shared_ptr<ssl_ctx_st> ScriptedTls::makeContext(const Settings &settings)
{
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    SSL_CTX *ctx = context.get();
    SSL_CTX_set_security_level(ctx, settings.securityLevel);
    SSL_CTX_set_min_proto_version(ctx, settings.minVersion);
    SSL_CTX_set_max_proto_version(ctx, settings.maxVersion);
    if (!settings.cipherList.isEmpty()) {
        SSL_CTX_set_cipher_list(ctx, settings.cipherList.constData());
    }
    SSL_CTX_use_certificate(ctx, settings.leaf.certificate.get());
    SSL_CTX_use_PrivateKey(ctx, settings.leaf.key.get());
    SSL_CTX_set_client_hello_cb(ctx, &onClientHello, nullptr);
    SSL_CTX_set_info_callback(ctx, &onInfo);
    // No tickets: nothing but the scripted records follows the handshake.
    SSL_CTX_set_num_tickets(ctx, 0);
    ERR_clear_error();
    return context;
}

ScriptedTls::ScriptedTls(const Settings &settings)
    : ScriptedTls(makeContext(settings))
{}

ScriptedTls::ScriptedTls(std::shared_ptr<ssl_ctx_st> context)
    : m_context(std::move(context))
{
    m_ssl = SSL_new(m_context.get());
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    // An empty input BIO reports "retry", which pump() takes as waiting for the client, not as the
    // end of the stream.
    BIO_set_mem_eof_return(m_in, -1);
    // The SSL object now owns both BIOs, so the destructor frees only m_ssl.
    SSL_set_bio(m_ssl, m_in, m_out);
    SSL_set_accept_state(m_ssl);
    SSL_set_app_data(m_ssl, this);
    ERR_clear_error();
}

ScriptedTls::~ScriptedTls()
{
    SSL_free(m_ssl);
    ERR_clear_error();
}

void ScriptedTls::receive(QByteArrayView wire)
{
    if (!wire.isEmpty()) {
        BIO_write(m_in, wire.data(), int(wire.size()));
    }
    pump();
}

void ScriptedTls::pump()
{
    if (m_failed) {
        return;
    }
    for (;;) {
        char buffer[16 * 1024];
        // Reading also drives the handshake, so this one call serves both phases. The loop goes on
        // until OpenSSL wants more bytes; a close_notify from the client ends it without counting
        // as a failure.
        const int got = SSL_read(m_ssl, buffer, sizeof buffer);
        if (got > 0) {
            m_plaintext.append(buffer, got);
            continue;
        }
        const int error = SSL_get_error(m_ssl, got);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_ZERO_RETURN) {
            m_failed = true;
        }
        break;
    }
    // SSL_get_error() also looks at the thread's error queue, so an entry left here could spoil
    // the verdict on a later call, even for another session on this thread.
    ERR_clear_error();
}

QByteArray ScriptedTls::takeOutput()
{
    QByteArray out(int(BIO_ctrl_pending(m_out)), Qt::Uninitialized);
    if (!out.isEmpty()) {
        out.resize(BIO_read(m_out, out.data(), int(out.size())));
    }
    return out;
}

QByteArray ScriptedTls::takePlaintext()
{
    return std::exchange(m_plaintext, QByteArray());
}

bool ScriptedTls::handshakeDone() const
{
    return SSL_is_init_finished(m_ssl);
}

int ScriptedTls::version() const
{
    return SSL_version(m_ssl);
}

void ScriptedTls::write(QByteArrayView plaintext)
{
    if (!plaintext.isEmpty() && !m_failed) {
        SSL_write(m_ssl, plaintext.data(), int(plaintext.size()));
        ERR_clear_error();
    }
}

void ScriptedTls::closeNotify()
{
    SSL_shutdown(m_ssl);
    ERR_clear_error();
}

bool ScriptedTls::keyUpdate()
{
    const bool asked = SSL_key_update(m_ssl, SSL_KEY_UPDATE_REQUESTED) == 1;
    // The update goes out with the next handshake step.
    SSL_do_handshake(m_ssl);
    ERR_clear_error();
    return asked;
}

bool ScriptedTls::renegotiate()
{
    const bool asked = SSL_renegotiate(m_ssl) == 1;
    SSL_do_handshake(m_ssl);
    ERR_clear_error();
    return asked;
}
