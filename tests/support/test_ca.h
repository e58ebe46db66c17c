#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A throw-away certificate authority made in memory for one test process,
// with a server certificate for "localhost" and 127.0.0.1 signed by it.
// Tests that talk HTTPS or WSS to a local server trust this CA through the
// default QSslConfiguration, so certificate verification stays on everywhere.
class TestCa
{
public:
    // Made on first use (key generation takes a few milliseconds) and kept
    // for the rest of the process so every server of a test shares one CA.
    static const TestCa &instance();

    QSslCertificate caCertificate() const { return m_caCertificate; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    QSslKey serverKey() const { return m_serverKey; }

    // Where a server certificate names its hosts: in its subject alternative
    // names (the common name and localhost, 127.0.0.1, ::1), or in its common
    // name only.
    enum class Names { alternative, commonNameOnly };
    enum class KeyKind { ec, rsa };

    // Issues another leaf certificate with its own key; `serverAuth` selects
    // the server or the client extended key usage.
    struct Issued
    {
        QSslCertificate certificate;
        QSslKey key;
        QByteArray keyPem;
    };
    Issued issue(const QString &commonName, bool serverAuth, Names names = Names::alternative,
                 KeyKind keyKind = KeyKind::ec) const;

    // Adds the CA to the default QSslConfiguration's CA list (once); every
    // QNetworkAccessManager and QWebSocket made afterwards trusts it.
    static void trustInDefaultConfiguration();

private:
    TestCa();

    QSslCertificate m_caCertificate;
    QByteArray m_caKeyPem;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};
