/*
 * Tests a persistent key-value store, SpUtils, through full cycles of writing, reading back,
 * closing and opening again from disk. Each test gets its own isolated environment, a fake
 * credential store holding a fixed master key, and a store that is constructed but not yet open.
 * Tests open it through openStore(), and those that check persistence go through reopen() or
 * rebuild the store by hand. Beyond round trips, they cover fallback answers, a store that cannot
 * open, file permissions, and what encrypted values look like on disk or after damage.
 */
#include "core/storage/master_key_store.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;

class TestSpUtils : public QObject
{
    Q_OBJECT

    std::unique_ptr<IsolatedTestEnvironment> m_env;

    // setBackends takes ownership of the fakes, so each call makes new ones. The key bytes are the
    // same every time, which lets a value encrypted before a reopen be decrypted after it.
    static void useTestCredentialStore()
    {
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
    }

    // The store under test, made in init(); a reopen makes a new one on the
    // same folder.
    std::unique_ptr<SpUtils> m_store;

    // Blocks until the init() coroutine has finished, but does not check that it succeeded, so
    // tests of a failing open can use it too and ask isOpen() themselves. The reference is valid
    // only until m_store is reset or replaced.
    SpUtils &openStore()
    {
        QCoro::waitFor(m_store->init());
        return *m_store;
    }

    // Closes the store and opens it again from disk, as a restart would.
    SpUtils &reopen()
    {
        m_store->sync();
        // The old store must be gone before the new one is made, so that two stores never work on
        // the same file. References from an earlier openStore() dangle from here on.
        m_store.reset();
        AESUtils::clearMasterKeyForTest();
        useTestCredentialStore();
        m_store = std::make_unique<SpUtils>();
        return openStore();
    }

    // Reads what is on disk, not what the store holds in memory, so call sync() first. A file that
    // cannot be opened gives an empty array, which a caller checking that something is absent has
    // to rule out.
    QByteArray rawFile() const
    {
        QFile file(m_store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so rows share no
    // stored values. The environment and the key backends are in place before the store is
    // constructed.
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        useTestCredentialStore();
        m_store = std::make_unique<SpUtils>();
    }

    // The store goes first, while its folder and key backends still exist; the environment goes
    // last.
    void cleanup()
    {
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("encrypt");
        QTest::addRow("plain") << QStringLiteral("USER_INDICATOR_CONFIGS") << QStringLiteral("{\"a\":[1,2]}")
                               << false;
        QTest::addRow("encrypted") << QStringLiteral("LOGIN_FIELD2") << QStringLiteral("pa ss, \"w\"=rd")
                                   << true;
        // Slashes and backslashes matter because QSettings treats them as group separators in
        // keys.
        QTest::addRow("server address as key")
            << QStringLiteral("wss://trade.example.com//WEBTRADER\\x") << QStringLiteral("ticket") << false;
        // If percent signs were not escaped themselves, this key could be mistaken for the encoded
        // form of "a/b".
        QTest::addRow("percent in key")
            << QStringLiteral("a%2Fb") << QStringLiteral("kept apart from a/b") << false;
        // An unquoted comma separates list items in a QSettings INI file, so this text could come
        // back as a list.
        QTest::addRow("value with commas") << QStringLiteral("k") << QStringLiteral("a, b, c") << false;
        // QSettings marks its own encoded variants with a leading @, and "@Invalid()" is how it
        // writes an invalid one. The text must come back as plain text.
        QTest::addRow("value starting with @")
            << QStringLiteral("k") << QStringLiteral("@Invalid()") << false;
        QTest::addRow("empty encrypted value") << QStringLiteral("LOGIN_ACCESS_TOKEN") << QString() << true;
    }

    void textRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, encrypt);
        QVERIFY(openStore().setString(key, value, encrypt));
        QCOMPARE(m_store->getString(key, encrypt), value);
        QCOMPARE(reopen().getString(key, encrypt), value);
        // Reading without decryption shows the stored form, and the prefix proves that the value
        // was really encrypted. The empty value is left out of this check. After reopen(), m_store
        // is the new store, so this looks at what came from disk.
        if (encrypt && !value.isEmpty()) {
            QVERIFY(m_store->getString(key, false).startsWith(QStringLiteral("ZE1:")));
        }
    }

    void otherKindsRoundTrip()
    {
        SpUtils &sp = openStore();
        QVERIFY(sp.setBool(QStringLiteral("theme"), false));
        QVERIFY(sp.setBool(QStringLiteral("GLOBAL_DEV_MODE"), true));
        QVERIFY(sp.setInt(QStringLiteral("CHART_INDEX_IN_SYMBOLS"), -1));
        // This is 2^53 + 1, which a double cannot hold: a detour through floating point would
        // return 9007199254740992.
        QVERIFY(sp.setInt(QStringLiteral("big"), 9'007'199'254'740'993LL));
        QVERIFY(sp.setListString(QStringLiteral("language"), {QStringLiteral("zh"), QStringLiteral("CN")}));
        QVERIFY(sp.setListString(QStringLiteral("one"), {QStringLiteral("only, one")}));
        QVERIFY(sp.setListString(QStringLiteral("none"), {}));
        // Each item is awkward in an INI list: a comma, quotes, a leading @, and an empty item at
        // the end that must not be dropped.
        QVERIFY(sp.setListString(QStringLiteral("odd"), {QStringLiteral("a,b"), QStringLiteral("\"q\""),
                                                         QStringLiteral("@x"), QString()}));

        // The same checks run on the live store and on the reopened one. The fallback for "theme"
        // is the opposite of the stored value, so a lost entry cannot pass.
        const auto check = [](SpUtils *store) {
            QCOMPARE(store->getBool(QStringLiteral("theme"), true), false);
            QCOMPARE(store->getBool(QStringLiteral("GLOBAL_DEV_MODE")), true);
            QCOMPARE(store->getInt(QStringLiteral("CHART_INDEX_IN_SYMBOLS")), qint64(-1));
            QCOMPARE(store->getInt(QStringLiteral("big")), qint64(9'007'199'254'740'993LL));
            QCOMPARE(store->getListString(QStringLiteral("language")),
                     std::optional<QStringList>(QStringList{QStringLiteral("zh"), QStringLiteral("CN")}));
            QCOMPARE(store->getListString(QStringLiteral("one")),
                     std::optional<QStringList>(QStringList{QStringLiteral("only, one")}));
            QCOMPARE(store->getListString(QStringLiteral("none")), std::optional<QStringList>(QStringList()));
            QCOMPARE(store->getListString(QStringLiteral("odd")),
                     std::optional<QStringList>(QStringList{QStringLiteral("a,b"), QStringLiteral("\"q\""),
                                                            QStringLiteral("@x"), QString()}));
        };
        check(&sp);
        // A failing QCOMPARE returns only from the lambda, so the test has to stop itself here.
        if (QTest::currentTestFailed()) {
            return;
        }
        check(&reopen());
    }

    void absentKeysAnswerDefaults()
    {
        SpUtils &sp = openStore();
        QCOMPARE(sp.getString(QStringLiteral("missing"), true), QString());
        QCOMPARE(sp.getBool(QStringLiteral("missing"), true), true);
        QCOMPARE(sp.getInt(QStringLiteral("missing"), 7), qint64(7));
        // A missing list is nullopt, which keeps it apart from a stored empty list.
        QCOMPARE(sp.getListString(QStringLiteral("missing")), std::nullopt);
    }

    // A value of another kind counts as no value: "yes" read as a number gives the fallback 3, and
    // a list read as text gives an empty string.
    void wrongKindAnswersDefault()
    {
        SpUtils &sp = openStore();
        sp.setString(QStringLiteral("text"), QStringLiteral("yes"));
        sp.setListString(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
        const auto check = [](SpUtils *store) {
            QCOMPARE(store->getBool(QStringLiteral("text"), true), true);
            QCOMPARE(store->getInt(QStringLiteral("text"), 3), qint64(3));
            QCOMPARE(store->getString(QStringLiteral("list")), QString());
        };
        check(&sp);
        check(&reopen());
    }

    void withoutStore()
    {
        // Never opened: defaults, and setters finish at once with false.
        SpUtils &sp = *m_store;
        QVERIFY(!sp.isOpen());
        QVERIFY(!sp.setString(QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(!sp.setBool(QStringLiteral("b"), true));
        QVERIFY(!sp.setInt(QStringLiteral("i"), 1));
        QVERIFY(!sp.setListString(QStringLiteral("l"), {QStringLiteral("x")}));
        QCOMPARE(sp.getString(QStringLiteral("k")), QString());
        QCOMPARE(sp.getBool(QStringLiteral("b"), true), true);
        QCOMPARE(sp.getInt(QStringLiteral("i"), 5), qint64(5));
        // Unlike an absent key in an open store, a store that was never opened answers with an
        // empty list, not nullopt.
        QCOMPARE(sp.getListString(QStringLiteral("l")), std::optional<QStringList>(QStringList()));
    }

    void storeThatCannotOpen()
    {
        // The data folder's place is taken by a file: init logs and runs on without a store.
        const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QDir(dataRoot).removeRecursively();
        QDir().mkpath(QFileInfo(dataRoot).path());
        QFile blocker(dataRoot);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        SpUtils &sp = openStore();
        QVERIFY(!sp.isOpen());
        QVERIFY(!sp.setBool(QStringLiteral("b"), true));
        // The fallback is the opposite of the value just refused, so a write that lingered in
        // memory would show.
        QCOMPARE(sp.getBool(QStringLiteral("b"), false), false);
        QFile::remove(dataRoot);
    }

    // The remembered logins and hosts are the owner's alone, also when an
    // earlier version left the folder and the file open to others.
    void preferencesAreOwnerOnly_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("first start") << false;
        QTest::newRow("left open by an earlier version") << true;
    }

    void preferencesAreOwnerOnly()
    {
        QFETCH(bool, leftOpen);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString file = folder + QStringLiteral("/preferences.ini");
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (leftOpen) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // QSettings reads keys of the [General] section without a group prefix, so this one is
            // found as plain "kept".
            old.write("[General]\nkept=1\n");
            old.close();
            // Qt permissions use one hex digit each for owner, user, group and other. 0x7755 lets
            // group and others list and enter the folder; 0x6644 below lets them read the file.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
            QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6644)));
            // Makes sure the file really starts out readable by others, or the later checks would
            // prove nothing.
            QVERIFY(QFileInfo(file).permissions() & QFileDevice::ReadOther);
        }
        SpUtils &sp = openStore();
        QVERIFY(sp.setString(QStringLiteral("LOGIN_HOST_NAMES"), QStringLiteral("broker.example")));
        QVERIFY(sp.sync());
        QCOMPARE(sp.filePath(), file);
        QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
        QVERIFY(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        // Tightening the permissions must not cost the content that was already there.
        QCOMPARE(sp.getString(QStringLiteral("kept")), leftOpen ? QStringLiteral("1") : QString());
    }

    void concurrentInitSharesOneRun()
    {
        SpUtils &sp = *m_store;
        // Both calls are made before either is waited for, so the second need not find the store
        // open. Both tasks must finish.
        auto first = sp.init();
        auto second = sp.init();
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QVERIFY(sp.isOpen());
    }

    void rawFileHoldsNoSecret()
    {
        SpUtils &sp = openStore();
        const QString password = QStringLiteral("Very-Secret-Pa55");
        const QString token = QStringLiteral("eyJhbGciOi.token.value");
        sp.setString(QStringLiteral("LOGIN_FIELD2"), password, true);
        sp.setString(QStringLiteral("LOGIN_ACCESS_TOKEN_x"), token, true);
        QVERIFY(sp.sync());
        const QByteArray raw = rawFile();
        // Key names stay readable. This also proves that the file was read, since an empty array
        // would pass the checks below.
        QVERIFY(raw.contains("LOGIN_FIELD2"));
        for (const QString &secret : {password, token}) {
            QVERIFY(!raw.contains(secret.toUtf8()));
            // Base64 is checked as well, so a secret that was merely encoded would be caught.
            QVERIFY(!raw.contains(secret.toUtf8().toBase64()));
        }
    }

    void tamperedFileValueAnswersEmpty()
    {
        SpUtils &sp = openStore();
        sp.setString(QStringLiteral("LOGIN_FIELD2"), QStringLiteral("password-1"), true);
        sp.sync();
        // Read without decryption, this is the stored text itself, which can then be found in the
        // file byte for byte.
        const QString sealed = sp.getString(QStringLiteral("LOGIN_FIELD2"));
        QByteArray raw = rawFile();
        const QByteArray sealedBytes = sealed.toLatin1();
        QVERIFY(raw.contains(sealedBytes));
        QByteArray damaged = sealedBytes;
        const qsizetype at = damaged.size() - 6;
        // Always changes the character and keeps the length: 'A' becomes 'B', anything else
        // becomes 'A'.
        damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
        raw.replace(sealedBytes, damaged);
        {
            const QString path = sp.filePath();
            // The store is closed before the file is rewritten, so it cannot write its own copy
            // over the damage. The path is taken first because it comes from the store.
            m_store.reset();
            QFile file(path);
            const QDateTime written = QFileInfo(path).lastModified();
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(raw);
            // Buffered bytes must reach the file before its time is set, or a later write would
            // move the time again.
            QVERIFY(file.flush());
            // Same size, and likely the same clock tick: QSettings would keep its
            // cached copy of the file unless the modification time moves.
            QVERIFY(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        }
        // Same steps as reopen(), written out because the file has to change between closing and
        // opening.
        AESUtils::clearMasterKeyForTest();
        useTestCredentialStore();
        m_store = std::make_unique<SpUtils>();
        QCOMPARE(openStore().getString(QStringLiteral("LOGIN_FIELD2"), true), QString());
    }
};

// Provides a QCoreApplication without a GUI, giving QCoro::waitFor an event loop to run on.
QTEST_GUILESS_MAIN(TestSpUtils)
#include "tst_sp_utils.moc"
