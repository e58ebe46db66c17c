/*
 * Builds an in-memory certificate authority with OpenSSL and hands its certificates and keys to Qt
 * as PEM. The constructor makes a self-signed CA, then calls issue() for the localhost server
 * certificate. Each issue() call reads the CA back from its stored PEM, makes a new key, and signs
 * a leaf with it. The helpers throw through check(), so a failed step ends the construction or the
 * issue instead of returning a half-made certificate.
 */
#include "support/test_ca.h"

#include <QSslConfiguration>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

// The free function is a template argument, so these pointers store no deleter and release their
// OpenSSL object when check() throws.
template<typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char *what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

PKeyPtr makeKey(TestCa::KeyKind kind = TestCa::KeyKind::ec)
{
    // EVP_PKEY_Q_keygen takes the RSA size as a variadic size_t, so the cast is needed: a plain
    // int would be read with the wrong type.
    PKeyPtr key(kind == TestCa::KeyKind::rsa ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                             : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key generation failed");
    return key;
}

// The value is OpenSSL's configuration syntax. "hash" is computed from the key of `cert` and
// "keyid" is taken from `issuer`, so the public key must be set before this is called.
// X509_add_ext stores a copy, which is why the extension is freed here.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension failed");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509Ptr makeCertificate(EVP_PKEY *key, const QString &commonName, X509 *issuer, EVP_PKEY *issuerKey)
{
    X509Ptr cert(X509_new());
    check(cert != nullptr, "X509_new failed");
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);

    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "RAND_bytes failed");
    serial[0] &= 0x7F; // keep the serial positive
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);

    // An hour of slack on both sides keeps a skewed test clock from failing the handshake.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key);

    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("Zendra Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    // Without an issuer the certificate signs itself. Its subject must be complete by now, because
    // the same name is copied in as the issuer's.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    // The CA gets its key identifier here too; "keyid:always" on a leaf later copies it from the
    // CA and fails if it is absent.
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer == nullptr) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        // An RSA key may also carry the key exchange itself (the static RSA suites).
        addExtension(cert.get(), signer, NID_key_usage,
                     EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? "critical,digitalSignature,keyEncipherment"
                                                               : "critical,digitalSignature,keyAgreement");
    }
    // X509_sign returns the signature's length, or 0 on failure, hence the comparison with zero.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign failed");
    return cert;
}

QByteArray certificatePem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    // The memory belongs to the BIO, so the bytes are copied out before it is freed on return.
    return QByteArray(data, int(len));
}

QByteArray keyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(len));
}

PKeyPtr readKey(const QByteArray &pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    PKeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "reading the CA key failed");
    return key;
}

X509Ptr readCertificate(const QByteArray &pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "reading the CA certificate failed");
    return cert;
}

} // namespace

TestCa::TestCa()
{
    PKeyPtr caKey = makeKey();
    X509Ptr ca = makeCertificate(caKey.get(), QStringLiteral("Zendra Test CA"), nullptr, nullptr);
    m_caCertificate = QSslCertificate(certificatePem(ca.get()), QSsl::Pem);
    m_caKeyPem = keyPem(caKey.get());

    // issue() reads the CA certificate and key members, so both must be set before this call.
    const Issued server = issue(QStringLiteral("localhost"), true);
    m_serverCertificate = server.certificate;
    m_serverKey = server.key;
}

const TestCa &TestCa::instance()
{
    static const TestCa ca;
    return ca;
}

TestCa::Issued TestCa::issue(const QString &commonName, bool serverAuth, Names names, KeyKind keyKind) const
{
    PKeyPtr caKey = readKey(m_caKeyPem);
    X509Ptr ca = readCertificate(m_caCertificate.toPem());
    PKeyPtr key = makeKey(keyKind);
    X509Ptr cert = makeCertificate(key.get(), commonName, ca.get(), caKey.get());
    if (serverAuth) {
        addExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        if (names == Names::alternative) {
            const QByteArray san = "DNS:" + commonName.toUtf8() + ",DNS:localhost,IP:127.0.0.1,IP:::1";
            addExtension(cert.get(), ca.get(), NID_subject_alt_name, san.constData());
        }
    } else {
        addExtension(cert.get(), ca.get(), NID_ext_key_usage, "clientAuth");
    }
    // Extensions added after signing need a new signature.
    check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "X509_sign failed");

    Issued issued;
    issued.certificate = QSslCertificate(certificatePem(cert.get()), QSsl::Pem);
    issued.keyPem = keyPem(key.get());
    // QSslKey has to be told the algorithm, and it must match what makeKey() generated for the
    // same kind.
    issued.key = QSslKey(issued.keyPem, keyKind == KeyKind::rsa ? QSsl::Rsa : QSsl::Ec, QSsl::Pem);
    return issued;
}

void TestCa::trustInDefaultConfiguration()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = config.caCertificates();
    // Appending keeps the CAs already configured; the `done` flag keeps a second call from adding
    // this one again.
    cas.append(instance().caCertificate());
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
}
