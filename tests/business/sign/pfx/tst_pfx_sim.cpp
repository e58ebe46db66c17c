// Signed requests against the simulated broker over TLS, made by the
// certificate signer of a sign-in: the trading server's "SignedReq" envelope
// (login with a token encrypted to the certificate, orders) and the back
// office's signed login. Tampered requests are refused. Until the
// trading-server client exists, requests are posted with a plain
// QNetworkAccessManager.
#include "bridge/pfx/pfx_file_view_model.h"
#include "pfx_fixture.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "support/threads_named.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using PfxFixture::KeyKind;

// Lets QTest::addColumn and QFETCH carry the enum through a QVariant in the data-driven tests
// below.
Q_DECLARE_METATYPE(PfxFixture::KeyKind)

namespace {

// Mixed case matters here: the trading login hashes the upper-case form, while the signed envelope
// and the back office login carry this text as it stands.
const QString kSimPassword = QStringLiteral("SimDemo#1");
const QByteArray kCertPassword = QByteArrayLiteral("Cert-Pass#42");

// A signature covers exact characters, so the text that is signed must be the text that is sent.
// Compact output has no optional whitespace, and QJsonObject keeps its keys sorted, so equal
// objects give equal texts.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The account fills both "user" and "acct", and the session token sits beside the order, not
// inside it. With the same account and token, two calls differ in the quantity alone, which is
// what the tampering check below relies on.
QString orderText(const QString &account, const QString &token, const QString &qty)
{
    const QJsonObject order{{QStringLiteral("user"), account},  {QStringLiteral("acct"), account},
                            {QStringLiteral("sym"), "EUR/USD"}, {QStringLiteral("secType"), "FOR"},
                            {QStringLiteral("side"), "1"},      {QStringLiteral("qty"), qty},
                            {QStringLiteral("type"), "1"},      {QStringLiteral("tif"), "3"},
                            {QStringLiteral("px"), "0.0"},      {QStringLiteral("px2"), "0.0"},
                            {QStringLiteral("stopPx"), "0.0"},  {QStringLiteral("sl"), "0.0"},
                            {QStringLiteral("tp"), "0.0"},      {QStringLiteral("slpg"), "0.0"},
                            {QStringLiteral("execInst"), "G"},  {QStringLiteral("orgClOrdId"), ""},
                            {QStringLiteral("orgOrdTag"), ""},  {QStringLiteral("tktNo"), ""},
                            {QStringLiteral("tktType"), "0"}};
    return text(QJsonObject{
        {QStringLiteral("MT"), "OrdReq"}, {QStringLiteral("Tok"), token}, {QStringLiteral("OrdReq"), order}});
}

} // namespace

// One broker and one network manager serve the whole run. Account 70001 holds an RSA certificate
// and gets its token encrypted, 70002 holds an EC certificate and gets it plain; both must sign.
// The data rows repeat these pairings, so a change in initTestCase has to be made there too.
class TestPfxSim : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimBroker> m_sim;
    // Held by pointer so that cleanupTestCase can destroy it, and wait for its thread, before the
    // program ends.
    std::unique_ptr<QNetworkAccessManager> m_nam = std::make_unique<QNetworkAccessManager>();

    // Turns the asynchronous request into a blocking call that runs the event loop for up to ten
    // seconds. A timeout, or an answer that is not a JSON object, gives an empty object.
    QJsonObject post(const QString &path, const QString &body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("https://") + m_sim->host() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = m_nam->post(request, body.toUtf8());
        // The spy is attached before control returns to the event loop, so the finished signal
        // cannot be missed.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!done.wait(10000)) {
            return {};
        }
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // Signs one text and sends another. An honest request passes the same text twice; passing a
    // different sentRaw imitates a change made after signing. If signing fails, nothing is posted
    // and the result is empty.
    QJsonObject postSigned(const std::shared_ptr<MsgEncryptor> &signer, const QString &raw,
                           const QString &sentRaw, const QString &password = {})
    {
        const MsgSignResult signature = QCoro::waitFor(signer->sign(raw));
        if (!signature.success) {
            return {};
        }
        // The request travels as a string value, not as a nested object, so the outer JSON
        // encoding gives back exactly the characters that were signed.
        QJsonObject envelope{{QStringLiteral("MT"), "SignedReq"},
                             {QStringLiteral("signerId"), signer->signerId()},
                             {QStringLiteral("rawReq"), sentRaw},
                             {QStringLiteral("signature"), signature.signature}};
        // The login alone passes a password. It then stands in the envelope as typed, next to the
        // hash inside the raw request.
        if (!password.isEmpty()) {
            envelope.insert(QStringLiteral("password"), password);
        }
        return post(QStringLiteral("/WEBTRADER/rest"), text(envelope));
    }

    // Gives 0 when there is no ErrInfo, -1 when ErrInfo has no numeric code, and the code
    // otherwise. An empty answer therefore also reads as 0, which is why the callers that expect
    // success look at "Tok" or "MT" as well.
    static int errorCode(const QJsonObject &reply)
    {
        return reply.contains(QLatin1String("ErrInfo"))
                   ? reply.value(QLatin1String("ErrInfo")).toObject().value(QLatin1String("code")).toInt(-1)
                   : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before the first request: a QNetworkRequest without a TLS configuration of its
        // own uses the default one, and the broker's certificate would otherwise be rejected.
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        for (const auto &[login, kind, encrypt] :
             {std::tuple{"70001", KeyKind::rsa, true}, std::tuple{"70002", KeyKind::ec, false}}) {
            SimAccount account;
            account.login = QString::fromLatin1(login);
            account.password = kSimPassword;
            // The broker gets just the public certificate. The tests call make again for the PFX,
            // so both calls must yield the same key pair for a given kind and password, or no
            // signature would verify.
            account.certificatePem = PfxFixture::make(kind, kCertPassword).certificatePem;
            account.requireSignature = true;
            account.encryptToken = encrypt;
            m_sim->addAccount(account);
        }
        // A failure here makes Qt Test skip the test functions instead of letting each one time
        // out.
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
    }

    void cleanupTestCase()
    {
        m_sim.reset();
        // The client's connection thread ends with it; the program must not
        // end before that thread's exit handlers have run.
        m_nam.reset();
        QVERIFY(threadsNamedAfterWaiting(QStringLiteral("QNetworkAccess")).isEmpty());
    }

    void signedTradingRequests_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<KeyKind>("kind");
        QTest::addColumn<bool>("encryptedToken");
        QTest::addRow("RSA certificate, token encrypted to it") << "70001" << KeyKind::rsa << true;
        QTest::addRow("EC certificate") << "70002" << KeyKind::ec << false;
    }

    // Walks one sign-in in order: unlock the certificate, log in, recover the token, place an
    // order. Each step feeds the next, since the order text needs the token in its decrypted form.
    void signedTradingRequests()
    {
        QFETCH(QString, account);
        QFETCH(KeyKind, kind);
        QFETCH(bool, encryptedToken);
        // The same host text is the URL authority in post and half of the key under which the
        // certificate is held.
        const QString host = m_sim->host();
        PFXFileViewModel certificates;
        certificates.setPFXData(PfxFixture::make(kind, kCertPassword).pfx, account, host);
        QVERIFY(!certificates.createEncryptor(account, host)); // no password yet
        certificates.setPFXFilePwd(QString::fromLatin1(kCertPassword), account, host);
        QVERIFY(QCoro::waitFor(certificates.verifyPassword(account, host)));
        const std::shared_ptr<MsgEncryptor> signer = certificates.createEncryptor(account, host);
        QVERIFY(signer);

        // The login: the password as Base64 of the SHA-256 of its upper-case form.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(kSimPassword.toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
        // Built once and posted twice, first bare and then signed, so the missing signature is the
        // one reason for the first refusal.
        const QString login =
            text(QJsonObject{{QStringLiteral("MT"), "Login"},
                             {QStringLiteral("UserInfo"), QJsonObject{{QStringLiteral("login"), account},
                                                                      {QStringLiteral("password"), hash},
                                                                      {QStringLiteral("clientType"), 9}}},
                             {QStringLiteral("WL_info_ver"), 0}});
        const QJsonObject unsignedLogin = post(QStringLiteral("/WEBTRADER/rest"), login);
        QCOMPARE(errorCode(unsignedLogin), 120); // signature required

        const QJsonObject reply = postSigned(signer, login, login, kSimPassword);
        QCOMPARE(errorCode(reply), 0);
        QString token = reply.value(QLatin1String("Tok")).toString();
        QVERIFY(!token.isEmpty());
        // Compares two booleans, so it checks both ways: 70001 must be marked as encrypted and
        // 70002 must not.
        QCOMPARE(reply.value(QLatin1String("encryption")).toString() == QLatin1String("certificate"),
                 encryptedToken);
        if (encryptedToken) {
            const std::optional<QString> plain = QCoro::waitFor(certificates.decrypt(token, account, host));
            QVERIFY(plain);
            // Shows that the reply really carried ciphertext and not the token itself.
            QVERIFY(*plain != token);
            token = *plain;
        }

        // A signed order is accepted: the signature holds and the (decrypted) token opens the session.
        const QString order = orderText(account, token, QStringLiteral("10000.0"));
        const QJsonObject placed = postSigned(signer, order, order);
        QVERIFY2(errorCode(placed) == 0, qPrintable(text(placed)));
        QCOMPARE(placed.value(QLatin1String("MT")).toString(), QStringLiteral("OrdReq"));

        // The same signature over a request changed afterwards is refused.
        const QString tampered = orderText(account, token, QStringLiteral("90000.0"));
        // The signature covers quantity 10000.0 while the body says 90000.0. The token is still
        // the valid one, so the refusal comes from the signature check.
        const QJsonObject refused = postSigned(signer, order, tampered);
        QCOMPARE(errorCode(refused), 124);
        QCOMPARE(refused.value(QLatin1String("ErrInfo")).toObject().value(QLatin1String("desc")).toString(),
                 QStringLiteral("Signature is invalid"));

        // An unsigned order is refused for an account that requires signatures.
        QCOMPARE(errorCode(post(QStringLiteral("/WEBTRADER/rest"), order)), 120);
    }

    void signedBackOfficeLogin_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<KeyKind>("kind");
        QTest::addRow("RSA") << "70001" << KeyKind::rsa;
        QTest::addRow("EC") << "70002" << KeyKind::ec;
    }

    void signedBackOfficeLogin()
    {
        QFETCH(QString, account);
        QFETCH(KeyKind, kind);
        PFXFileViewModel certificates;
        certificates.setPFXData(PfxFixture::make(kind, kCertPassword).pfx, account, m_sim->host());
        certificates.setPFXFilePwd(QString::fromLatin1(kCertPassword), account, m_sim->host());
        // No verifyPassword call comes first: holding the PFX data and a password is enough for a
        // signer to be created.
        const auto signer = certificates.createEncryptor(account, m_sim->host());
        QVERIFY(signer);

        // Called again for the accepted request, it yields the same characters that were signed,
        // so the signature still fits.
        auto inner = [&](const QString &password) {
            return text(QJsonObject{{QStringLiteral("uid"), account}, {QStringLiteral("pwd"), password}});
        };
        const MsgSignResult signature = QCoro::waitFor(signer->sign(inner(kSimPassword)));
        QVERIFY(signature.success);

        const QJsonObject accepted =
            post(QStringLiteral("/BOAPI/loginsigned"),
                 text(QJsonObject{{QStringLiteral("login"), inner(kSimPassword)},
                                  {QStringLiteral("Signature"), signature.signature}}));
        // The default of -1 keeps a missing code, as in an empty answer after a timeout, from
        // passing as 0.
        QCOMPARE(accepted.value(QLatin1String("code")).toInt(-1), 0);
        QVERIFY(!accepted.value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("token"))
                     .toString()
                     .isEmpty());

        // Reuses the signature made over the "SimDemo#1" text, so it no longer matches the login
        // text sent with it.
        const QJsonObject refused =
            post(QStringLiteral("/BOAPI/loginsigned"),
                 text(QJsonObject{{QStringLiteral("login"), inner(QStringLiteral("SimDemo#2"))},
                                  {QStringLiteral("Signature"), signature.signature}}));
        QCOMPARE(refused.value(QLatin1String("code")).toInt(-1), 401);
    }
};

// Runs under a QCoreApplication: the network calls and QCoro::waitFor need an event loop but no
// display.
QTEST_GUILESS_MAIN(TestPfxSim)
#include "tst_pfx_sim.moc"
