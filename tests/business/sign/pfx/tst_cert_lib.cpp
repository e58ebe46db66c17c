// The certificate library and the request signer on PKCS#12 files made by the
// test: the documented answers, signatures checked with OpenSSL against the
// certificate, tokens encrypted to the certificate, and nothing left on disk.
#include "bridge/pfx/cert_lib.h"
#include "bridge/pfx/msg_encryptor_for_windows.h"
#include "bridge/pfx/pfx_file_utils_for_windows.h"
#include "pfx_fixture.h"
#include "sim_crypto.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <memory>

using PfxFixture::KeyKind;
using PfxFixture::Padding;
using PfxFixture::Shape;

// Lets a test data table carry KeyKind as a column and QFETCH read it back.
Q_DECLARE_METATYPE(PfxFixture::KeyKind)

namespace {

// Mixed case matters: one wrong-password row differs from this only in its capitals. It is plain
// ASCII, so fromLatin1() and UTF-8 give the same text.
const QByteArray kPassword = QByteArrayLiteral("Cert-Pass#42");

// Collects file paths, not contents, so comparing two results shows files added or removed but not
// ones rewritten in place. Roots may overlap, as the set merges paths found twice.
QSet<QString> filesBelow(const QStringList &roots)
{
    QSet<QString> files;
    for (const QString &root : roots) {
        // Hidden and system files are listed too; without these flags a leftover dot file would go
        // unnoticed.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.insert(it.next());
        }
    }
    return files;
}

} // namespace

// Qt Test calls the private slots in declaration order after initTestCase(), and runs a slot once
// per row when a slot of the same name ending in _data exists. Inputs come from PfxFixture;
// results are checked against it or against SimCrypto, so signing and encryption are not judged
// only by the code that performs them. Slots share m_env and little else, and the disk check at
// the end depends on the temporary directory chosen at the start.
class TestCertLib : public QObject
{
    Q_OBJECT

    std::unique_ptr<IsolatedTestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // On Unix QDir::tempPath() follows this variable, so temporary files land below the
        // isolated root, where the last test looks for leftovers. Setting it does not create the
        // directory, hence the mkpath() after it.
        qputenv("TMPDIR", (m_env->root() + QStringLiteral("/tmp")).toUtf8());
        QDir().mkpath(m_env->root() + QStringLiteral("/tmp"));
    }

    // The answers expected here are "0" for a password that opens a file holding both key and
    // certificate, "1" for a password that does not fit, and "2" for a file that cannot be used
    // whatever the password.
    void verifyPassword_data()
    {
        QTest::addColumn<QByteArray>("pfx");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("answer");

        const auto full = [](KeyKind kind, const QByteArray &password) {
            return PfxFixture::make(kind, password).pfx;
        };
        const QByteArray rsa = full(KeyKind::rsa, kPassword);
        const QByteArray ec = full(KeyKind::ec, kPassword);
        QTest::addRow("RSA, right password") << rsa << QString::fromLatin1(kPassword) << "0";
        QTest::addRow("RSA, wrong password") << rsa << "cert-pass#42"
                                             << "1";
        QTest::addRow("RSA, empty password given") << rsa << ""
                                                   << "1";
        QTest::addRow("EC, right password") << ec << QString::fromLatin1(kPassword) << "0";
        QTest::addRow("EC, wrong password") << ec << "nope"
                                            << "1";
        // The file is protected with the UTF-8 bytes while the call receives a QString, so this
        // row passes only if the conversion matches. Latin-1 could not represent the Chinese
        // characters.
        QTest::addRow("non-ASCII password as UTF-8")
            << full(KeyKind::ec, QStringLiteral("Zertifikat-ÄÖÜ-密码").toUtf8())
            << QStringLiteral("Zertifikat-ÄÖÜ-密码") << "0";
        QTest::addRow("file protected by the empty password") << full(KeyKind::rsa, {}) << ""
                                                              << "0";
        QTest::addRow("file protected by the empty password, other given") << full(KeyKind::rsa, {}) << "x"
                                                                           << "1";
        const QByteArray legacy = PfxFixture::make(KeyKind::rsa, kPassword, Shape::legacy).pfx;
        QTest::addRow("older tools' RC2 file, right password")
            << legacy << QString::fromLatin1(kPassword) << "0";
        QTest::addRow("older tools' RC2 file, wrong password") << legacy << "wrong"
                                                               << "1";
        // The password is right in this row and the next, yet the answer is "2": opening the file
        // is not enough when either half of the identity is absent.
        QTest::addRow("certificate without key")
            << PfxFixture::make(KeyKind::rsa, kPassword, Shape::withoutKey).pfx
            << QString::fromLatin1(kPassword) << "2";
        QTest::addRow("key without certificate")
            << PfxFixture::make(KeyKind::ec, kPassword, Shape::withoutCert).pfx
            << QString::fromLatin1(kPassword) << "2";
        QTest::addRow("not a PKCS#12 file")
            << QByteArray("-----BEGIN CERTIFICATE-----\nxyz\n") << QString::fromLatin1(kPassword) << "2";
        // Half of the file is gone, so its outer structure announces more bytes than are present.
        // The right password is given to show that damage is not reported as a wrong password.
        QTest::addRow("truncated file") << rsa.left(rsa.size() / 2) << QString::fromLatin1(kPassword) << "2";
        QTest::addRow("empty file") << QByteArray() << QString::fromLatin1(kPassword) << "2";
    }

    // Runs every row through both the direct call and the coroutine wrapper, which must agree.
    // Note that they take password and file data in opposite order. waitFor() blocks until the
    // coroutine has finished.
    void verifyPassword()
    {
        QFETCH(QByteArray, pfx);
        QFETCH(QString, password);
        QFETCH(QString, answer);
        QCOMPARE(CertLib::verifyPassword(pfx, password), answer);
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::verifyPasswordWithData(password, pfx)), answer);
    }

    void verifyPasswordOfAChosenFile()
    {
        // The upper-case extension shows that such a file name is accepted as well.
        const QString path = m_env->root() + QStringLiteral("/chosen.PFX");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PfxFixture::make(KeyKind::ec, kPassword).pfx);
        file.close();
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::verifyPassword(path, QString::fromLatin1(kPassword))),
                 QStringLiteral("0"));
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::verifyPassword(path, QStringLiteral("x"))),
                 QStringLiteral("1"));
        // A failed call is neither "0", "1" nor "2".
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::verifyPassword(path + QStringLiteral(".gone"),
                                                                       QString::fromLatin1(kPassword))),
                 QString());
        // Opening for writing truncates the file, so the valid content is replaced by data one
        // byte over the limit. Content like this would otherwise earn a "2" as not being PKCS#12;
        // the empty answer shows that the size stopped it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(PFXFileUtilsForWindows::kMaxPfxFileSize + 1, 'x'));
        file.close();
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::verifyPassword(path, QString::fromLatin1(kPassword))),
                 QString());
    }

    void signatureVerifiesAgainstTheCertificate_data()
    {
        QTest::addColumn<KeyKind>("kind");
        QTest::addColumn<QString>("message");
        // Characters outside ASCII make the encoding count: the signature is later checked over
        // the UTF-8 bytes of this text.
        const QString order = QStringLiteral(
            R"({"MT":"OrdReq","Tok":"abc","OrdReq":{"sym":"EUR/USD","qty":"10000.0","note":"größer → 売り"}})");
        QTest::addRow("RSA, request text") << KeyKind::rsa << order;
        QTest::addRow("EC, request text") << KeyKind::ec << order;
        QTest::addRow("RSA, empty text") << KeyKind::rsa << QString();
        QTest::addRow("RSA, legacy file") << KeyKind::rsa << QStringLiteral("legacy");
    }

    void signatureVerifiesAgainstTheCertificate()
    {
        QFETCH(KeyKind, kind);
        QFETCH(QString, message);
        // The message text doubles as the switch for the file shape, so the row with the text
        // "legacy" is signed with the RC2 and 3DES file. Changing that text would silently turn it
        // into an ordinary row.
        const Shape shape = message == QLatin1String("legacy") ? Shape::legacy : Shape::full;
        const PfxFixture::Made made = PfxFixture::make(kind, kPassword, shape);
        // ECDSA signatures normally differ from run to run, so the result is verified with the
        // public key instead of being compared with a stored value.
        const QString signature = CertLib::signWithPfx(message, made.pfx, QString::fromLatin1(kPassword));
        QVERIFY(!signature.isEmpty());
        QVERIFY(PfxFixture::verify(message.toUtf8(), signature, made.certificatePem));
        // The simulated broker reads the same form.
        QVERIFY(SimCrypto::verifySignature(message.toUtf8(), signature.toLatin1(), made.certificatePem));
        // The signature covers the exact bytes: one character more and it fails.
        QVERIFY(!PfxFixture::verify(message.toUtf8() + ' ', signature, made.certificatePem));
    }

    void signingFailsWithoutAUsableCertificate_data()
    {
        QTest::addColumn<QByteArray>("pfx");
        QTest::addColumn<QString>("password");
        QTest::addRow("wrong password") << PfxFixture::make(KeyKind::rsa, kPassword).pfx << "wrong";
        QTest::addRow("certificate without key")
            << PfxFixture::make(KeyKind::rsa, kPassword, Shape::withoutKey).pfx
            << QString::fromLatin1(kPassword);
        QTest::addRow("garbage") << QByteArray(300, '\x30') << QString::fromLatin1(kPassword);
    }

    // The direct call must explain itself through the error argument. The wrapper is called
    // without one, so there an empty signature is the only sign of failure.
    void signingFailsWithoutAUsableCertificate()
    {
        QFETCH(QByteArray, pfx);
        QFETCH(QString, password);
        QString error;
        QCOMPARE(CertLib::signWithPfx(QStringLiteral("text"), pfx, password, &error), QString());
        QVERIFY(!error.isEmpty());
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::signWithData(QStringLiteral("text"), password, pfx)),
                 QString());
    }

    // Encrypts with the certificate alone and expects the private key in the file to restore the
    // text. The 48-character token fits well within the 190 bytes that OAEP with SHA-256 allows
    // for this key.
    void tokenEncryptedToTheCertificateDecrypts()
    {
        const PfxFixture::Made made = PfxFixture::make(KeyKind::rsa, kPassword);
        const QString token = QStringLiteral("7f3a9c0d1e2b4a5968778695a4b3c2d1e0f1a2b3c4d5e6f7");
        const QString encrypted =
            PfxFixture::encryptTo(made.certificatePem, token.toUtf8(), Padding::oaepSha256);
        QCOMPARE(CertLib::decrypt(encrypted, made.pfx, QString::fromLatin1(kPassword)), token);
        // The simulated broker encrypts the same way.
        const QString fromSim = SimCrypto::encryptToCertificate(token.toUtf8(), made.certificatePem);
        QCOMPARE(QCoro::waitFor(PFXFileUtilsForWindows::decryptWithData(
                     fromSim, QString::fromLatin1(kPassword), made.pfx)),
                 token);
        // Accents and Chinese characters show that the decrypted bytes are read back as UTF-8.
        const QString unicode = QStringLiteral("jeton-été-令牌");
        QCOMPARE(CertLib::decrypt(
                     PfxFixture::encryptTo(made.certificatePem, unicode.toUtf8(), Padding::oaepSha256),
                     made.pfx, QString::fromLatin1(kPassword)),
                 unicode);
    }

    void decryptionFailures_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QByteArray>("pfx");
        QTest::addColumn<QString>("password");

        const PfxFixture::Made rsa = PfxFixture::make(KeyKind::rsa, kPassword);
        const PfxFixture::Made ec = PfxFixture::make(KeyKind::ec, kPassword);
        const QString pass = QString::fromLatin1(kPassword);
        // One valid cipher text is shared by several rows, so each of those fails for the single
        // thing it changes: the password, the key type, the tail or the missing file.
        const QString token = PfxFixture::encryptTo(rsa.certificatePem, "token", Padding::oaepSha256);
        QTest::addRow("wrong password") << token << rsa.pfx << "wrong";
        QTest::addRow("PKCS#1 v1.5 padding is not accepted")
            << PfxFixture::encryptTo(rsa.certificatePem, "token", Padding::pkcs1) << rsa.pfx << pass;
        QTest::addRow("EC certificate cannot decrypt") << token << ec.pfx << pass;
        QTest::addRow("not Base64") << QStringLiteral("%%%not base64%%%") << rsa.pfx << pass;
        QTest::addRow("empty data") << QString() << rsa.pfx << pass;
        // The new tail is well-formed Base64, so the text still decodes and the failure has to
        // come from the decryption, unlike the "not Base64" row.
        QTest::addRow("damaged cipher text")
            << token.left(token.size() - 8) + QStringLiteral("AAAAAAA=") << rsa.pfx << pass;
        // These bytes cannot occur in UTF-8. Decryption itself succeeds, so the row covers the
        // conversion to text; the explicit length keeps exactly three bytes.
        QTest::addRow("decrypts to bytes that are not UTF-8")
            << PfxFixture::encryptTo(rsa.certificatePem, QByteArray("\xff\xfe\xfd", 3), Padding::oaepSha256)
            << rsa.pfx << pass;
        QTest::addRow("no certificate") << token << QByteArray() << pass;
    }

    // Requires an empty result together with some error text, but does not fix the wording, so
    // messages may change without breaking this test.
    void decryptionFailures()
    {
        QFETCH(QString, data);
        QFETCH(QByteArray, pfx);
        QFETCH(QString, password);
        QString error;
        QCOMPARE(CertLib::decrypt(data, pfx, password, &error), QString());
        QVERIFY(!error.isEmpty());
    }

    // Covers the three outcomes of sign(): no file, a file that cannot be opened, and success. The
    // failure messages are compared literally, so rewording them breaks this test.
    void signerAnswers()
    {
        const PfxFixture::Made made = PfxFixture::make(KeyKind::ec, kPassword);
        const QString raw = QStringLiteral(R"({"MT":"Login","UserInfo":{"login":"70001"}})");

        MsgEncryptorForWindows empty(QStringLiteral("70001"), QByteArray(), QString::fromLatin1(kPassword));
        // The second round shows that a failed attempt does not change what the same signer
        // answers next.
        for (int i = 0; i < 2; ++i) {
            const MsgSignResult r = QCoro::waitFor(empty.sign(raw));
            QVERIFY(!r.success);
            QCOMPARE(r.message, QStringLiteral("pfx file is empty"));
            QCOMPARE(r.signature, QString());
        }

        MsgEncryptorForWindows wrong(QStringLiteral("70001"), made.pfx, QStringLiteral("wrong"));
        const MsgSignResult failed = QCoro::waitFor(wrong.sign(raw));
        QVERIFY(!failed.success);
        QCOMPARE(failed.message, QStringLiteral("Signature failed"));
        QCOMPARE(failed.signature, QString());

        // Held through the base class pointer, so signerId() and sign() are exercised through the
        // MsgEncryptor interface.
        std::shared_ptr<MsgEncryptor> signer = std::make_shared<MsgEncryptorForWindows>(
            QStringLiteral("70001"), made.pfx, QString::fromLatin1(kPassword));
        QCOMPARE(signer->signerId(), QStringLiteral("70001"));
        const MsgSignResult signed_ = QCoro::waitFor(signer->sign(raw));
        QVERIFY(signed_.success);
        QCOMPARE(signed_.message, QString());
        QVERIFY(PfxFixture::verify(raw.toUtf8(), signed_.signature, made.certificatePem));
    }

    // Runs last: every call above worked in memory only.
    void zz_noFileIsLeftOnDisk()
    {
        const QStringList roots = {m_env->root(), QDir::tempPath()};
        // Taken after the earlier tests, so files they left, such as chosen.PFX, are part of the
        // baseline and only what the calls below leave behind can make a difference.
        const QSet<QString> before = filesBelow(roots);
        const PfxFixture::Made made = PfxFixture::make(KeyKind::rsa, kPassword);
        const QString pass = QString::fromLatin1(kPassword);
        // The answers are ignored from here on, since other tests check them; these calls matter
        // only for what they might write.
        CertLib::verifyPassword(made.pfx, pass);
        QCoro::waitFor(PFXFileUtilsForWindows::verifyPasswordWithData(pass, made.pfx));
        QCoro::waitFor(PFXFileUtilsForWindows::signWithData(QStringLiteral("m"), pass, made.pfx));
        QCoro::waitFor(PFXFileUtilsForWindows::decryptWithData(
            PfxFixture::encryptTo(made.certificatePem, "t", Padding::oaepSha256), pass, made.pfx));
        // The temporary signer lives until the end of the full statement, and waitFor() returns
        // only when the coroutine is done, so the signer outlasts its own sign() call.
        QCoro::waitFor(MsgEncryptorForWindows(QStringLiteral("1"), made.pfx, pass).sign(QStringLiteral("m")));
        QCOMPARE(filesBelow(roots), before);
        // Confirms that the redirection from initTestCase() took effect. Otherwise the second root
        // would be the system's shared directory, where other programs also create and delete
        // files.
        QVERIFY(QDir::tempPath().startsWith(m_env->root()));
    }
};

// Provides a QCoreApplication without a GUI, which gives waitFor() an event loop and needs no
// display.
QTEST_GUILESS_MAIN(TestCertLib)
#include "tst_cert_lib.moc"
