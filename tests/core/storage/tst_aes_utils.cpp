/*
 * Checks the sealing of texts and files, and where the master key comes from and is kept between
 * starts. The master key is state shared by the whole process: init sets a known one before each
 * test run, and slots that need another key, or none, replace it themselves. The key source tests
 * pair a fake credential store with a real key file in an isolated folder, then seal a value and
 * find out which key opens it. MasterKeyStore::load is a coroutine, so the tests block on it with
 * QCoro::waitFor before they look at the result.
 */
#include "core/storage/key_file_backend.h"
#include "core/storage/master_key_store.h"
#include "core/utils/aes_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QFile>
#include <QtTest>

using Status = MasterKeyBackend::Status;

namespace {

// Masked against a file's permissions, this must leave nothing. The User bits are left out, since
// Qt reports the current user's own access through them.
constexpr QFileDevice::Permissions kNotOwner = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

QByteArray testKey(char fill)
{
    return QByteArray(AESUtils::kKeySize, fill);
}

// Flips one bit inside the sealed bytes of a stored text.
QString tamper(const QString &cipherText, int offsetFromEnd)
{
    // The prefix is not part of the base64 text, so it comes off before decoding and goes back on
    // afterwards. The result is still well formed, and only the integrity check can refuse it.
    const QString prefix = QStringLiteral("ZE1:");
    QByteArray raw = QByteArray::fromBase64(cipherText.mid(prefix.size()).toLatin1());
    // Offset 1 is the last byte; 0 would index past the end. An offset must therefore lie between
    // 1 and the raw size.
    raw[raw.size() - offsetFromEnd] = char(raw[raw.size() - offsetFromEnd] ^ 0x01);
    return prefix + QString::fromLatin1(raw.toBase64());
}

} // namespace

class TestAesUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AESUtils::setMasterKey(testKey('k')); }
    void cleanup() { MasterKeyStore::resetForTest(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addRow("ascii") << QStringLiteral("s3cret-Passw0rd");
        QTest::addRow("one character") << QStringLiteral("x");
        QTest::addRow("multi-byte utf-8") << QStringLiteral("€ 日本 ½ \U0001F600");
        // 5000 bytes are 312 AES blocks of 16 and a rest of 8, so the last block is a partial one.
        QTest::addRow("longer than blocks") << QString(5000, QLatin1Char('a'));
        QTest::addRow("json text") << QStringLiteral("{\"LOGIN_FIELD1\":\"9001\",\"LOGIN_FIELD2\":\"pw\"}");
    }

    void roundTrip()
    {
        QFETCH(QString, plain);
        // The name comes first when sealing but second when opening. Both are strings, so the
        // compiler does not notice a swap.
        const QString sealed = AESUtils::encryptAes(QStringLiteral("LOGIN_FIELD2"), plain);
        QVERIFY(sealed.startsWith(QStringLiteral("ZE1:")));
        // A text as short as "x" can turn up in base64 by chance, so only longer ones are searched
        // for.
        if (plain.size() >= 4) {
            QVERIFY(!sealed.contains(plain));
        }
        QCOMPARE(AESUtils::decryptAes(sealed, QStringLiteral("LOGIN_FIELD2")), plain);
    }

    // Empty text is stored as empty, without prefix or tag. A reader therefore cannot tell an
    // empty value from one that failed to open, as both answer an empty string.
    void emptyTextStaysEmpty()
    {
        QCOMPARE(AESUtils::encryptAes(QStringLiteral("k"), QString()), QString());
        QCOMPARE(AESUtils::decryptAes(QString(), QStringLiteral("k")), QString());
    }

    // Equal texts under the same key and name must differ once stored, or the stored values would
    // show which ones are the same.
    void freshNoncePerValue()
    {
        const QString a = AESUtils::encryptAes(QStringLiteral("k"), QStringLiteral("same"));
        const QString b = AESUtils::encryptAes(QStringLiteral("k"), QStringLiteral("same"));
        QVERIFY(a != b);
        QCOMPARE(AESUtils::decryptAes(a, QStringLiteral("k")), QStringLiteral("same"));
        QCOMPARE(AESUtils::decryptAes(b, QStringLiteral("k")), QStringLiteral("same"));
    }

    void unreadableValuesAnswerEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<QByteArray>("readMasterKey");
        const QString name = QStringLiteral("LOGIN_ACCESS_TOKEN");
        // Qt Test calls a _data slot before init runs for its rows, so the key has to be set here
        // for the sample to be sealed under a known one.
        AESUtils::setMasterKey(testKey('k'));
        const QString good = AESUtils::encryptAes(name, QStringLiteral("token-value"));
        // The plain text has 11 bytes. With a 16-byte tag at the end, offsets 17 to 27 are cipher
        // text, so 20 hits the cipher text and 1 hits the tag.
        QTest::addRow("tampered cipher text") << tamper(good, 20) << name << testKey('k');
        QTest::addRow("tampered tag") << tamper(good, 1) << name << testKey('k');
        QTest::addRow("read under another name")
            << good << QStringLiteral("LOGIN_BO_ACCESS_TOKEN") << testKey('k');
        QTest::addRow("another install's master key") << good << name << testKey('z');
        QTest::addRow("no master key") << good << name << QByteArray();
        // Text without the prefix is refused, not handed back as it stands.
        QTest::addRow("stored in the clear") << QStringLiteral("token-value") << name << testKey('k');
        QTest::addRow("not base64") << QStringLiteral("ZE1:@@@@") << name << testKey('k');
        // Twelve characters are the 4 of the prefix and 8 of base64, which decode to just 6 bytes.
        QTest::addRow("truncated") << good.left(12) << name << testKey('k');
    }

    void unreadableValuesAnswerEmpty()
    {
        QFETCH(QString, stored);
        QFETCH(QString, readName);
        QFETCH(QByteArray, readMasterKey);
        AESUtils::setMasterKey(readMasterKey);
        QCOMPARE(AESUtils::decryptAes(stored, readName), QString());
    }

    // A password copy held alone is zeroed in place; one shared with another
    // holder is only let go, the other keeps its text.
    void wipeZeroesOnlyAnUnsharedCopy()
    {
        QString alone = QStringLiteral("Pass-Word-123");
        // A QStringLiteral points at static data. Detaching gives the string a heap buffer of its
        // own, which can be overwritten.
        alone.detach();
        const qsizetype size = alone.size();
        // The pointer and size are taken before the wipe, which empties the string. Reading
        // through the pointer later is valid only while the string still owns that buffer, so that
        // is compared before the loop.
        const QChar *buffer = alone.constData();
        AESUtils::wipeSecret(alone);
        QVERIFY(alone.isEmpty());
        QCOMPARE(alone.constData(), buffer); // the same buffer, still owned
        for (qsizetype i = 0; i < size; ++i) {
            QCOMPARE(buffer[i], QChar(0));
        }

        // fromLatin1 allocates, so the two strings share one counted heap buffer; zeroing it
        // through one would destroy the text of the other.
        const QString kept = QString::fromLatin1("Pass-Word-456");
        QString shared = kept;
        AESUtils::wipeSecret(shared);
        QVERIFY(shared.isEmpty());
        QCOMPARE(kept, QStringLiteral("Pass-Word-456"));

        // Static literal data may lie in read-only memory, where writing zeros would crash.
        QString literal = QStringLiteral("read-only data");
        AESUtils::wipeSecret(literal);
        QVERIFY(literal.isEmpty());
    }

    void noMasterKeyStoresNothing()
    {
        // Undoes the key set by init. Without a key, sealing must answer nothing and not fall back
        // to clear text.
        AESUtils::clearMasterKeyForTest();
        QCOMPARE(AESUtils::encryptAes(QStringLiteral("k"), QStringLiteral("secret")), QString());
        QVERIFY(!AESUtils::encryptFile(QByteArray("bytes"), QStringLiteral("k")));
    }

    void fileRoundTripAndTamper()
    {
        QByteArray certificate(4096, Qt::Uninitialized);
        for (int i = 0; i < certificate.size(); ++i) {
            // The cast keeps the low byte: i = 37 gives 259, stored as 3. The pattern runs through
            // all 256 byte values, zero included, so handling the data as text would show.
            certificate[i] = char(i * 7);
        }
        const auto sealed = AESUtils::encryptFile(certificate, QStringLiteral("cert"));
        QVERIFY(sealed);
        QVERIFY(!sealed->contains(certificate.mid(100, 32)));
        QCOMPARE(AESUtils::decryptFile(*sealed, QStringLiteral("cert")),
                 std::optional<QByteArray>(certificate));

        QVERIFY(!AESUtils::decryptFile(*sealed, QStringLiteral("other")));
        QByteArray damaged = *sealed;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
        QVERIFY(!AESUtils::decryptFile(damaged, QStringLiteral("cert")));
        // Bytes that were never sealed are refused too.
        QVERIFY(!AESUtils::decryptFile(certificate, QStringLiteral("cert")));
    }

    void sealIsBoundToAssociatedData()
    {
        const QByteArray key = testKey('b');
        // The explicit length keeps the zero byte and what follows it. Read as C strings, "box\0a"
        // and "box\0b" would both be "box", and the wrong one would open the record.
        const auto sealed = AESUtils::seal(key, QByteArray("record"), QByteArray("box\0a", 5));
        QVERIFY(sealed);
        QCOMPARE(AESUtils::open(key, *sealed, QByteArray("box\0a", 5)), std::optional<QByteArray>("record"));
        QVERIFY(!AESUtils::open(key, *sealed, QByteArray("box\0b", 5)));
        QVERIFY(!AESUtils::open(testKey('c'), *sealed, QByteArray("box\0a", 5)));
    }

    // Where the master key comes from, by what the credential store answers and
    // whether a key file exists already.
    void masterKeySource_data()
    {
        QTest::addColumn<int>("storeStatus");
        QTest::addColumn<bool>("storeWritable");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("expectedSource");
        QTest::addColumn<bool>("expectStoreWrite");
        QTest::addColumn<bool>("expectFileAfter");
        // Passwords and tokens may be stored only under a key in the credential store.
        QTest::addColumn<bool>("remembersSecrets");

        QTest::addRow("credential store holds the key")
            << int(Status::found) << true << false << QStringLiteral("store") << false << false << true;
        QTest::addRow("first start with a credential store")
            << int(Status::notFound) << true << false << QStringLiteral("new") << true << false << true;
        // A refused write still counts as a write, hence true in that column. The new key then
        // goes to the file, and secrets may not be remembered.
        QTest::addRow("credential store refuses the write")
            << int(Status::notFound) << false << false << QStringLiteral("new") << true << true << false;
        // With the service unavailable no write is even tried, so the writable flag has no effect
        // in this row.
        QTest::addRow("no credential service, first start")
            << int(Status::unavailable) << true << false << QStringLiteral("new") << false << true << false;
        QTest::addRow("no credential service, key file kept")
            << int(Status::unavailable) << true << true << QStringLiteral("file") << false << true << false;
        // The file's key moves into the store, so nothing in the folder opens the values.
        QTest::addRow("key file from a run without the service moves to the store")
            << int(Status::notFound) << true << true << QStringLiteral("file") << true << false << true;
        QTest::addRow("key file stays when the store refuses it")
            << int(Status::notFound) << false << true << QStringLiteral("file") << true << true << false;
    }

    void masterKeySource()
    {
        QFETCH(int, storeStatus);
        QFETCH(bool, storeWritable);
        QFETCH(bool, fileExists);
        QFETCH(QString, expectedSource);
        QFETCH(bool, expectStoreWrite);
        QFETCH(bool, expectFileAfter);
        QFETCH(bool, remembersSecrets);

        IsolatedTestEnvironment env;
        // Drops the key from init, so that hasMasterKey below proves that load supplied one.
        AESUtils::clearMasterKeyForTest();
        const QString keyPath = env.root() + QStringLiteral("/data/master.key");
        const QByteArray storeKey = testKey('s');
        const QByteArray fileKey = testKey('f');
        if (fileExists) {
            QVERIFY(KeyFileBackend(keyPath).writeNow(fileKey));
        }
        // MasterKeyStore takes ownership in setBackends. The raw pointer is kept only to read the
        // write count, and must not be deleted here or used once the backends are replaced.
        auto *store = new FakeKeyBackend(
            Status(storeStatus), storeStatus == int(Status::found) ? storeKey : QByteArray(), storeWritable);
        MasterKeyStore::setBackends(std::unique_ptr<MasterKeyBackend>(store),
                                    std::make_unique<KeyFileBackend>(keyPath));

        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        QVERIFY(AESUtils::hasMasterKey());
        // Sealed under the key that load chose, before opensWith overwrites it.
        const QString sealed = AESUtils::encryptAes(QStringLiteral("n"), QStringLiteral("v"));

        QCOMPARE(store->writes > 0, expectStoreWrite);
        QCOMPARE(QFile::exists(keyPath), expectFileAfter);
        QCOMPARE(MasterKeyStore::canRememberSecrets(), remembersSecrets);
        // The chosen key is recognised by trying candidates on the sealed value. Each call
        // replaces the process-wide master key, so the key from load is gone afterwards.
        const auto opensWith = [&](const QByteArray &key) {
            AESUtils::setMasterKey(key);
            return AESUtils::decryptAes(sealed, QStringLiteral("n")) == QStringLiteral("v");
        };
        if (expectedSource == QLatin1String("store")) {
            QVERIFY(opensWith(storeKey));
        } else if (expectedSource == QLatin1String("file")) {
            QVERIFY(opensWith(fileKey));
        } else {
            // A newly made key matches neither of the prepared ones.
            QVERIFY(!opensWith(storeKey) && !opensWith(fileKey));
        }

        // A second start finds the same key again.
        AESUtils::clearMasterKeyForTest();
        // The backends are still the same, so the key must come from where the first load left it.
        // When the store refused the write, that is the file; where no file is expected, it is the
        // store.
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        QCOMPARE(AESUtils::decryptAes(sealed, QStringLiteral("n")), QStringLiteral("v"));
    }

    void keyFileIsOwnerOnly()
    {
        IsolatedTestEnvironment env;
        // Nothing in this slot creates the sub folder, so writeNow has to do it.
        const QString path = env.root() + QStringLiteral("/data/sub/master.key");
        KeyFileBackend backend(path);
        QCOMPARE(backend.readNow().status, Status::notFound);
        QVERIFY(backend.writeNow(testKey('q')));
        QCOMPARE(QFile::permissions(path) & kNotOwner, QFileDevice::Permissions());

        // Opens the file to others after it was written. The next read must still return the key,
        // and must also take the extra permission away again.
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const auto read = backend.readNow();
        QCOMPARE(read.status, Status::found);
        QCOMPARE(read.key, testKey('q'));
        QCOMPARE(QFile::permissions(path) & kNotOwner, QFileDevice::Permissions());
    }

    void damagedKeyFileIsReplaced()
    {
        IsolatedTestEnvironment env;
        const QString path = env.root() + QStringLiteral("/data/master.key");
        QVERIFY(QDir().mkpath(env.root() + QStringLiteral("/data")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes are not a full key. The file is closed before load, so the bytes are on disk
        // and no open handle hinders a replacement.
        file.write("short");
        file.close();

        AESUtils::clearMasterKeyForTest();
        // An unavailable store leaves the key file as the only place for a key.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<KeyFileBackend>(path));
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        // A fresh backend reads from disk, so this shows that the replacement was written and not
        // just held in memory.
        QCOMPARE(KeyFileBackend(path).readNow().status, Status::found);
    }
};

// Creates a QCoreApplication without a GUI, which the event loop inside QCoro::waitFor needs.
QTEST_GUILESS_MAIN(TestAesUtils)
#include "tst_aes_utils.moc"
