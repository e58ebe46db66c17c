#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

struct evp_pkey_st;
struct x509_st;
struct evp_md_st;

// Certificate authorities and certificates made in memory for one test, each
// with the flaws the test asks for (no alternative names, a weak key, a weak
// signature digest), so a scripted server can present exactly those.
namespace ThrowAwayPki {

using Key = std::shared_ptr<evp_pkey_st>;
using Certificate = std::shared_ptr<x509_st>;

enum class KeyKind { ec256, rsa1024, rsa2048 };

Key makeKey(KeyKind kind);
// The key in PEM and a certificate as Qt sees them (for a client's own certificate).
QByteArray keyPem(const Key &key);
QSslCertificate toQt(const Certificate &certificate);

struct LeafRequest
{
    QString commonName = QStringLiteral("localhost");
    // Subject alternative names; none at all when both are empty.
    QStringList dnsNames{QStringLiteral("localhost")};
    QStringList ipAddresses{QStringLiteral("127.0.0.1")};
    KeyKind key = KeyKind::ec256;
    // The digest the authority signs with: EVP_sha256() when none.
    const evp_md_st *digest = nullptr;
};

struct Leaf
{
    Certificate certificate;
    Key key;
};

class Authority
{
public:
    explicit Authority(KeyKind kind = KeyKind::ec256);

    Leaf issue(const LeafRequest &wanted) const;
    Certificate certificate() const { return m_certificate; }
    // The authority as Qt sees it, to trust in a client's configuration.
    QSslCertificate qtCertificate() const { return toQt(m_certificate); }

private:
    Key m_key;
    Certificate m_certificate;
};

} // namespace ThrowAwayPki
