// The certificate store and the run's certificate cache on a real record store
// and preferences in a private folder: the record layout, the keys, the sealed
// fields, and what a restart keeps (the certificate) and forgets (its password).
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "bridge/pfx/pfx_model_dao.h"
#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "pfx_fixture.h"
#include "support/fake_key_backend.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <memory>

using PfxFixture::KeyKind;
using Status = MasterKeyBackend::Status;

namespace {

// Each simulated run opens the database under this same name, so a restart finds what the run
// before it left.
const QString kAppName = QStringLiteral("Zendra Test");
const QString kHost = QStringLiteral("wl.example.com");
const QString kAccount = QStringLiteral("70001");
const QString kPassword = QStringLiteral("Cert-Pass#42");

// Made once and kept, so what is stored and what is later compared are the same bytes. A
// function-local static also puts the work off until the first test asks for it.
QByteArray pfxBytes()
{
    static const QByteArray pfx = PfxFixture::make(KeyKind::rsa, kPassword.toUtf8()).pfx;
    return pfx;
}

// Comes from a separate make call, so it relies on the fixture giving the same key pair as in
// pfxBytes. The signature check and the token decryption below fail if the two ever differ.
QByteArray certificatePem()
{
    static const QByteArray pem = PfxFixture::make(KeyKind::rsa, kPassword.toUtf8()).certificatePem;
    return pem;
}

// Sets host, account, certificate and file name, and leaves the remaining fields at their
// defaults. The host is optional because a record without one is a case of its own in recordKeys.
PFXModel model(std::optional<QString> host, std::optional<QString> account, QByteArray pfx = pfxBytes())
{
    PFXModel m;
    m.host = std::move(host);
    m.account = std::move(account);
    m.pfxData = std::move(pfx);
    m.fileName = QStringLiteral("client.pfx");
    return m;
}

// An unopened box and an empty one both give an empty list, so this tells which records exist, not
// whether the box does.
QStringList storedKeys(SpUtils &store)
{
    auto box = DatabaseManager::pfxDataBox(store);
    return box ? box->keys() : QStringList();
}

} // namespace

// Qt Test calls init and cleanup around each test row, so each row starts with a private folder, a
// new store and an empty certificate memory. A restart inside a test replaces the objects in
// memory and keeps the folder, so whatever survives it must have come from disk.
class TestPfxStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store of the program's run under way, one per run.
    std::unique_ptr<SpUtils> m_store;
    // The certificate memory of the run under way, one per run.
    std::unique_ptr<PFXFileViewModel> m_certificates = std::make_unique<PFXFileViewModel>();

    SpUtils &store() { return *m_store; }

    // Opens the store of a run under the master key the backends set give.
    void openStore()
    {
        m_store = std::make_unique<SpUtils>();
        // Waits for the asynchronous initialisation to finish, because the callers go on to use
        // the store at once.
        QCoro::waitFor(m_store->init());
    }

    // The backends are set before the store opens, as it opens under the key they give. That key
    // is the same 32 bytes each time, so records sealed before a restart can be read after it. A
    // QVERIFY that fails in here leaves this helper only: the test is marked as failed, but its
    // caller carries on.
    void openPreferences()
    {
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        openStore();
        QVERIFY(DatabaseManager::initDatabase(kAppName));
        QVERIFY(PFXModelAdapter::registerWithStore());
    }

    // Ends a run from the top down. Preferences are synced while the store still exists, the
    // certificate memory is replaced so that no password carries over, and the database is reset
    // before the store and the key store go.
    void closeEverything()
    {
        m_store->sync();
        m_certificates = std::make_unique<PFXFileViewModel>();
        DatabaseManager::resetForTest();
        m_store.reset();
        MasterKeyStore::resetForTest();
    }

    // A new run of the program on the same disk.
    void restart()
    {
        closeEverything();
        openPreferences();
    }

    // A run where no credential store answers: the master key comes from the key file.
    void restartWithoutCredentialStore()
    {
        closeEverything();
        // The roles are swapped against openPreferences: the first backend is unavailable and the
        // second one answers. The key differs too, 'f' bytes instead of 'm' bytes.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        openStore();
        QVERIFY(DatabaseManager::initDatabase(kAppName));
        QVERIFY(PFXModelAdapter::registerWithStore());
        // Confirms that the run really is in the mode where secrets may not be kept, so the checks
        // that follow test what they claim to.
        QVERIFY(!MasterKeyStore::canRememberSecrets());
    }

private Q_SLOTS:
    void init()
    {
        // The private folder has to exist before the store and the database open, so that they
        // land in it.
        m_env = std::make_unique<IsolatedTestEnvironment>();
        openPreferences();
    }

    void cleanup()
    {
        // Closes the store and the database while their folder is still there.
        closeEverything();
        m_env.reset();
    }

    void roundTripKeepsTheNineFieldsWithEmptySecretSlots()
    {
        PFXModel written = model(kHost, kAccount);
        // Whoever fills the secret slots, they are stored empty.
        written.password = kPassword;
        written.oldPassword = QStringLiteral("old-pass");
        written.privateKey = QByteArray("private key bytes");
        written.reserved1 = QStringLiteral("r1");
        QVERIFY(QCoro::waitFor(m_certificates->dao().insertOne(store(), written)));

        // Without this the record could be answered from an open box; after it, the fields have to
        // come back through the serialised form.
        restart();
        const std::optional<PFXModel> read =
            QCoro::waitFor(m_certificates->dao().findOne(store(), kAccount, kHost));
        QVERIFY(read);
        QCOMPARE(read->host, std::optional<QString>(kHost));
        QCOMPARE(read->account, std::optional<QString>(kAccount));
        QCOMPARE(read->password, QString());
        QCOMPARE(read->oldPassword, QString());
        // Accepts an absent key as well as an empty one; what counts is that no key bytes come
        // back.
        QCOMPARE(read->privateKey.value_or(QByteArray()), QByteArray());
        QCOMPARE(read->pfxData, pfxBytes());
        QCOMPARE(read->reserved1, std::optional<QString>(QStringLiteral("r1")));
        // This field was never set, and it must come back as absent, not as an empty text. The
        // filled reserved1 above shows the other case.
        QCOMPARE(read->reserved2, std::nullopt);
        QCOMPARE(read->fileName, std::optional<QString>(QStringLiteral("client.pfx")));
    }

    // Under a key file beside the record store a copy of the folder would open
    // the certificate: without a credential store it is kept for the run only,
    // and what a run with one left on disk is removed with its key.
    void withoutCredentialStoreKeptForTheRunOnly()
    {
        QVERIFY(QCoro::waitFor(m_certificates->dao().insertOne(store(), model(kHost, kAccount))));
        // Makes sure there is a box on disk to remove; otherwise the checks after the restart
        // would pass without proving anything.
        QVERIFY(DatabaseManager::boxExists(DatabaseManager::pfxBoxName));

        restartWithoutCredentialStore();
        QCOMPARE(QCoro::waitFor(m_certificates->dao().findOne(store(), kAccount, kHost)), std::nullopt);
        QVERIFY(!DatabaseManager::boxExists(DatabaseManager::pfxBoxName));
        // The box's own key goes together with the box. An empty string is what the preference
        // reads as once it is gone.
        QCOMPARE(store().getString(PreferenceKeys::databaseSecureStoragePFXKey), QString());

        // Saving still reports success in this mode, and the record can be found during the run,
        // yet neither the box nor its key appears on disk.
        QVERIFY(QCoro::waitFor(m_certificates->dao().insertOne(store(), model(kHost, kAccount))));
        QCOMPARE(QCoro::waitFor(m_certificates->dao().findOne(store(), kAccount, kHost))->pfxData,
                 pfxBytes());
        QVERIFY(!DatabaseManager::boxExists(DatabaseManager::pfxBoxName));
        QCOMPARE(store().getString(PreferenceKeys::databaseSecureStoragePFXKey), QString());

        // A second restart shows that the record just saved lived in memory alone.
        restartWithoutCredentialStore();
        QCOMPARE(QCoro::waitFor(m_certificates->dao().findOne(store(), kAccount, kHost)), std::nullopt);
    }

    // The key is the host, an underscore and the account: "h" and "a" give "h_a". An absent host
    // leaves its part empty and gives "_a", with the underscore kept.
    void recordKeys_data()
    {
        QTest::addColumn<std::optional<QString>>("host");
        QTest::addColumn<QString>("key");
        QTest::addRow("host and account") << std::optional<QString>(QStringLiteral("h")) << "h_a";
        QTest::addRow("absent host") << std::optional<QString>() << "_a";
    }

    void recordKeys()
    {
        QFETCH(std::optional<QString>, host);
        QFETCH(QString, key);
        QVERIFY(QCoro::waitFor(m_certificates->dao().insertOne(store(), model(host, QStringLiteral("a")))));
        QCOMPARE(storedKeys(store()), QStringList{key});
        // A record saved without a host is looked up with an empty one, because both lead to the
        // same key.
        QVERIFY(QCoro::waitFor(
            m_certificates->dao().findOne(store(), QStringLiteral("a"), host.value_or(QString()))));
        // The next two lookups change one half of the pair at a time, first the host and then the
        // account. Each must miss, so neither half is enough on its own.
        QCOMPARE(
            QCoro::waitFor(m_certificates->dao().findOne(store(), QStringLiteral("a"), QStringLiteral("h2"))),
            std::nullopt);
        QCOMPARE(QCoro::waitFor(
                     m_certificates->dao().findOne(store(), QStringLiteral("b"), host.value_or(QString()))),
                 std::nullopt);
    }

    void importingAgainReplacesTheRecord()
    {
        QVERIFY(QCoro::waitFor(
            m_certificates->dao().insertOne(store(), model(kHost, kAccount, QByteArray("first")))));
        QVERIFY(QCoro::waitFor(
            m_certificates->dao().insertOne(store(), model(kHost, kAccount, QByteArray("second")))));
        // Both imports share the key built from host and account, so the second overwrites the
        // first and one record is left.
        QCOMPARE(storedKeys(store()).size(), 1);
        QCOMPARE(QCoro::waitFor(m_certificates->dao().findOne(store(), kAccount, kHost))->pfxData,
                 QByteArray("second"));
        QCoro::waitFor(m_certificates->dao().deleteOne(store(), kAccount, kHost));
        QCOMPARE(storedKeys(store()), QStringList());
    }

    // Drives the adapter directly on a byte array, without a box, so the layout and the sealing
    // can be seen value by value. The order matters: the record is written under the run's key,
    // read under a different one, and then the key is cleared.
    void secretFieldsAreSealedUnderTheMasterKey()
    {
        PFXModelAdapter adapter;
        PFXModel written = model(kHost, kAccount);
        QByteArray record;
        {
            QDataStream out(&record, QIODevice::WriteOnly);
            adapter.write(out, written);
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        QDataStream in(record);
        // The record is nine strings in a fixed order, read back here by position: 0 is the host,
        // 5 the certificate and 8 the file name. Moving a field in the adapter changes what
        // existing records on disk mean.
        QString values[9];
        for (QString &v : values) {
            in >> v;
        }
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd()); // nine values, nothing else
        QCOMPARE(values[0], kHost);
        QCOMPARE(values[2], QString()); // empty slots stay empty, unsealed
        QCOMPARE(values[4], QString());
        // The prefix marks a sealed value. The host and the file name are stored as they are,
        // which is why they compare directly.
        QVERIFY(values[5].startsWith(QLatin1String("ZE1:")));
        QVERIFY(!record.contains(pfxBytes().toBase64()));
        QCOMPARE(values[8], QStringLiteral("client.pfx"));

        // Under another install's master key the certificate reads as empty.
        AESUtils::setMasterKey(QByteArray(32, 'x'));
        QDataStream again(record);
        const PFXModel read = adapter.read(again);
        // The host is not sealed and still reads, so a wrong key costs the certificate and not the
        // whole record. The field comes back empty instead of passing on undecryptable bytes.
        QCOMPARE(read.host, std::optional<QString>(kHost));
        QCOMPARE(read.pfxData, QByteArray());

        // Without a master key the certificate is not written at all.
        AESUtils::clearMasterKeyForTest();
        QByteArray refused;
        QDataStream out(&refused, QIODevice::WriteOnly);
        adapter.write(out, written);
        // The failure is reported through the stream's status, so a caller has to check it after
        // writing.
        QCOMPARE(out.status(), QDataStream::WriteFailed);
    }

    void afterARestartNoSignerUntilThePasswordIsEnteredAgain()
    {
        QVERIFY(QCoro::waitFor(m_certificates->saveCertificate(
            store(), kAccount, kHost, QStringLiteral("client.pfx"), pfxBytes(), kPassword)));
        // Saving fills the certificate memory as well as the disk, password included, so a signer
        // is available at once.
        QVERIFY(!m_certificates->isEmpty(kAccount, kHost));
        QVERIFY(m_certificates->createEncryptor(kAccount, kHost));

        restart();
        QVERIFY(m_certificates->isEmpty(kAccount, kHost));
        QVERIFY(!m_certificates->createEncryptor(kAccount, kHost));
        // This lookup does more than answer: it brings the record from disk into memory, which is
        // why hasPfxData holds on the next line.
        QVERIFY(QCoro::waitFor(m_certificates->hasCache(store(), kAccount, kHost)));
        QVERIFY(m_certificates->hasPfxData(kAccount, kHost));
        QCOMPARE(m_certificates->getPFXFilePwd(kAccount, kHost), QString());
        // A certificate without its password still counts as empty. hasPfxData looks at the
        // certificate alone, so the two can disagree, as they do here.
        QVERIFY(m_certificates->isEmpty(kAccount, kHost));
        QVERIFY(!m_certificates->createEncryptor(kAccount, kHost));
        QVERIFY(!QCoro::waitFor(m_certificates->verifyPassword(kAccount, kHost)));

        // A wrong password is accepted when it is set and turned down when it is verified, so a
        // caller has to verify before relying on it.
        m_certificates->setPFXFilePwd(QStringLiteral("wrong"), kAccount, kHost);
        QVERIFY(!QCoro::waitFor(m_certificates->verifyPassword(kAccount, kHost)));

        m_certificates->setPFXFilePwd(kPassword, kAccount, kHost);
        QVERIFY(QCoro::waitFor(m_certificates->verifyPassword(kAccount, kHost)));
        const auto signer = m_certificates->createEncryptor(kAccount, kHost);
        QVERIFY(signer);
        // The signer identifies itself by the account, and this is the value a signed request
        // names as its sender.
        QCOMPARE(signer->signerId(), kAccount);
        const MsgSignResult result = QCoro::waitFor(signer->sign(QStringLiteral("{\"MT\":\"Login\"}")));
        QVERIFY(result.success);
        // Checks the signature against the public certificate, outside the class that made it.
        QVERIFY(PfxFixture::verify("{\"MT\":\"Login\"}", result.signature, certificatePem()));

        // Another host, same account: nothing is found.
        QVERIFY(!QCoro::waitFor(m_certificates->hasCache(store(), kAccount, QStringLiteral("wl.other.com"))));
    }

    void neitherPasswordNorCertificateIsOnDiskInTheClear()
    {
        QVERIFY(QCoro::waitFor(m_certificates->saveCertificate(
            store(), kAccount, kHost, QStringLiteral("client.pfx"), pfxBytes(), kPassword)));
        // Preferences may still be waiting in memory; the scan below reads files, so they are
        // written out first.
        store().sync();
        // Looks for the password as UTF-8 and as the UTF-16 that QString holds, 12 characters
        // making 24 bytes, and for the certificate as raw bytes and as Base64. The certificate is
        // sampled by 64-byte pieces from inside it, long enough not to match by chance.
        const QList<QByteArray> secrets = {
            kPassword.toUtf8(),
            QByteArray(reinterpret_cast<const char *>(kPassword.utf16()), kPassword.size() * 2),
            pfxBytes().mid(pfxBytes().size() / 2, 64), pfxBytes().toBase64().mid(100, 64)};
        int files = 0;
        // Hidden files and subfolders are included, because a plain listing would pass over them.
        QDirIterator it(m_env->root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!path.endsWith(QLatin1String(".pfx"), Qt::CaseInsensitive), qPrintable(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            for (const QByteArray &secret : secrets) {
                QVERIFY2(!content.contains(secret), qPrintable(path));
            }
            ++files;
        }
        // Guards against a scan that found no files and so passed without looking at anything.
        QVERIFY(files > 0);
    }

    void clearScopes()
    {
        const QString other = QStringLiteral("wl.other.com");
        // Three pairs around the one to be cleared: the pair itself, another account on the same
        // host, and the same account on another host. Clearing by one half of the key would take a
        // neighbour with it.
        for (const auto &[account, host] :
             {std::pair{kAccount, kHost}, std::pair{QStringLiteral("70002"), kHost},
              std::pair{kAccount, other}}) {
            m_certificates->setPFXData(pfxBytes(), account, host);
            m_certificates->setPFXFilePwd(kPassword, account, host);
        }
        // Takes the host first, unlike the calls around it, which take the account first. Both are
        // strings, so swapped arguments would compile and miss the pair.
        m_certificates->clear(kHost, kAccount);
        QVERIFY(m_certificates->isEmpty(kAccount, kHost));
        QVERIFY(!m_certificates->hasPfxData(kAccount, kHost));
        QVERIFY(!m_certificates->isEmpty(QStringLiteral("70002"), kHost));
        QVERIFY(!m_certificates->isEmpty(kAccount, other));

        // Without arguments the whole memory is dropped, passwords included.
        m_certificates->clear();
        QVERIFY(m_certificates->isEmpty(QStringLiteral("70002"), kHost));
        QVERIFY(m_certificates->isEmpty(kAccount, other));
        QCOMPARE(m_certificates->getPFXFilePwd(kAccount, other), QString());
    }

    void clearFromDiskDeletesOnlyThatPair()
    {
        QVERIFY(QCoro::waitFor(m_certificates->dao().insertOne(store(), model(kHost, kAccount))));
        QVERIFY(
            QCoro::waitFor(m_certificates->dao().insertOne(store(), model(kHost, QStringLiteral("70002")))));
        QCoro::waitFor(m_certificates->clearFromDisk(store(), kAccount, kHost));
        // The lookup has to miss in memory as well as on disk. The other account on the same host
        // must still be found.
        QVERIFY(!QCoro::waitFor(m_certificates->hasCache(store(), kAccount, kHost)));
        QVERIFY(QCoro::waitFor(m_certificates->hasCache(store(), QStringLiteral("70002"), kHost)));
    }

    // The middle row encrypts an empty text, which still makes a non-empty token. Decrypting it
    // gives no value, so a caller never receives an empty session token as if it were a real one.
    void decryptedTokens_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("token") << QByteArray("session-token-1") << true
                               << std::optional<QString>(QStringLiteral("session-token-1"));
        QTest::addRow("decrypts to the empty text gives none")
            << QByteArray() << true << std::optional<QString>();
        QTest::addRow("no certificate held gives none")
            << QByteArray("session-token-1") << false << std::optional<QString>();
    }

    void decryptedTokens()
    {
        QFETCH(QByteArray, plain);
        QFETCH(bool, cached);
        QFETCH(std::optional<QString>, expected);
        // The uncached row relies on init and cleanup having left the certificate memory empty.
        if (cached) {
            m_certificates->setPFXData(pfxBytes(), kAccount, kHost);
            m_certificates->setPFXFilePwd(kPassword, kAccount, kHost);
        }
        // Encrypts to the public certificate with OAEP and SHA-256, so the private key from the
        // held PFX is needed to read it.
        const QString token = PfxFixture::encryptTo(certificatePem(), plain, PfxFixture::Padding::oaepSha256);
        QVERIFY(!token.isEmpty());
        QCOMPARE(QCoro::waitFor(m_certificates->decrypt(token, kAccount, kHost)), expected);
    }

    void signInFields()
    {
        // These fields stand apart from the certificate memory: they can be set without any
        // certificate being held for the pair.
        m_certificates->setCurrentSignIn(kAccount, kHost);
        m_certificates->setLoggedInWithCertificate(true);
        QCOMPARE(m_certificates->currentAccount(), kAccount);
        QCOMPARE(m_certificates->currentHost(), kHost);
        QVERIFY(m_certificates->loggedInWithCertificate());
        // A new run starts signed in without one.
        m_certificates = std::make_unique<PFXFileViewModel>();
        QVERIFY(!m_certificates->loggedInWithCertificate());
    }
};

// No GUI is needed, but QCoro::waitFor needs the application's event loop.
QTEST_GUILESS_MAIN(TestPfxStore)
#include "tst_pfx_store.moc"
