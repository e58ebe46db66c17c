/*
 * Makes a self-signed authority in memory and lets it issue server certificates with fresh keys.
 * Both start from the same bare certificate with name, serial number, validity and public key;
 * issuer and extensions are added next, and the signature comes last because it covers everything
 * before it. Two helpers turn the OpenSSL objects into the forms Qt takes.
 */
#include "throw_away_pki.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>

namespace ThrowAwayPki {

namespace {

long nextSerial()
{
    // Atomic, so serial numbers stay distinct within the process even across threads; the first
    // one given out is 1001.
    static std::atomic<long> serial{1000};
    return ++serial;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    if (X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData())) {
        // X509_add_ext() stores a copy, so the extension made here still has to be freed.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

Certificate makeCertificate(const QString &commonName, EVP_PKEY *subjectKey)
{
    Certificate certificate(X509_new(), X509_free);
    // The field counts from zero: 2 means X.509 version 3, the one that may carry extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), nextSerial());
    // Valid from one hour ago until one day from now, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), subjectKey);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    return certificate;
}

} // namespace

Key makeKey(KeyKind kind)
{
    switch (kind) {
    case KeyKind::rsa1024:
        return Key(EVP_RSA_gen(1024), EVP_PKEY_free);
    case KeyKind::rsa2048:
        return Key(EVP_RSA_gen(2048), EVP_PKEY_free);
    case KeyKind::ec256:
        break;
    }
    return Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

Authority::Authority(KeyKind kind)
    : m_key(makeKey(kind))
    , m_certificate(makeCertificate(QStringLiteral("Throw-away test authority"), m_key.get()))
{
    X509 *self = m_certificate.get();
    X509_set_issuer_name(self, X509_get_subject_name(self));
    addExtension(self, self, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(self, self, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be there before issue() runs: the "keyid" extension of a leaf is copied from this
    // identifier.
    addExtension(self, self, NID_subject_key_identifier, "hash");
    X509_sign(self, m_key.get(), EVP_sha256());
}

Leaf Authority::issue(const LeafRequest &wanted) const
{
    Leaf leaf;
    leaf.key = makeKey(wanted.key);
    leaf.certificate = makeCertificate(wanted.commonName, leaf.key.get());
    X509 *certificate = leaf.certificate.get();
    X509_set_issuer_name(certificate, X509_get_subject_name(m_certificate.get()));
    addExtension(certificate, m_certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, m_certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate, m_certificate.get(), NID_authority_key_identifier, "keyid");
    QStringList names;
    for (const QString &dns : wanted.dnsNames) {
        names << QStringLiteral("DNS:") + dns;
    }
    for (const QString &ip : wanted.ipAddresses) {
        names << QStringLiteral("IP:") + ip;
    }
    if (!names.isEmpty()) {
        addExtension(certificate, m_certificate.get(), NID_subject_alt_name,
                     names.join(QLatin1Char(',')).toUtf8());
    }
    X509_sign(certificate, m_key.get(), wanted.digest ? wanted.digest : EVP_sha256());
    return leaf;
}

QByteArray keyPem(const Key &key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own memory, so the bytes are copied before BIO_free().
    const QByteArray pem(data, int(length));
    BIO_free(bio);
    return pem;
}

QSslCertificate toQt(const Certificate &certificate)
{
    unsigned char *der = nullptr;
    // Given a null pointer, i2d_X509() allocates the buffer itself, which is why OPENSSL_free()
    // follows once the bytes are copied.
    const int length = i2d_X509(certificate.get(), &der);
    const QByteArray bytes(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return QSslCertificate(bytes, QSsl::Der);
}

} // namespace ThrowAwayPki
