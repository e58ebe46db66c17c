/*
 * Drives DatabaseManager's static interface through opening boxes, storing typed records,
 * encryption and restarts. Before a test, init() sets up an isolated environment, preferences
 * under a fake master key, a Session on those preferences, and then the database with its two
 * record adapters. DatabaseManager and MasterKeyStore keep their state outside the test object, so
 * cleanup() must reset them in the reverse order before the next test. A call to restart() repeats
 * that cycle in the same environment, so records read after it have come back from disk.
 */
#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;

namespace {

// Becomes the last part of the store's folder; storeLivesInTheDocumentsFolder() expects "/Zendra
// Test" below the documents folder.
const QString kAppName = QStringLiteral("Zendra Test");

// Covers text, a 64-bit number and raw bytes in one record. The defaulted equality lets QCOMPARE
// compare whole records, also inside optionals and lists.
struct Note
{
    QString title;
    qint64 count = 0;
    QByteArray blob;
    bool operator==(const Note &) const = default;
};

struct CachedSymbol
{
    QString name;
    double contractSize = 0;
    bool operator==(const CachedSymbol &) const = default;
};

// Links Note to the messageHistory type id. That id is stored with the record, and
// recordsSurviveClosingAndReopening() reads it back as 0.
class NoteAdapter final : public RecordAdapter<Note>
{
public:
    int typeId() const override { return int(RecordTypeId::messageHistory); }
    void write(QDataStream &out, const Note &note) const override
    {
        // read() must take the fields in this same order. The stream carries no field names, so a
        // swapped pair would be decoded as the wrong types.
        out << note.title << note.count << note.blob;
    }
    Note read(QDataStream &in) const override
    {
        Note note;
        in >> note.title >> note.count >> note.blob;
        return note;
    }
};

class CachedSymbolAdapter final : public RecordAdapter<CachedSymbol>
{
public:
    // Has to differ from the id in NoteAdapter, because the stored id tells the two record types
    // apart within one box. It is stored as 4.
    int typeId() const override { return int(RecordTypeId::cacheSymbol); }
    void write(QDataStream &out, const CachedSymbol &symbol) const override
    {
        out << symbol.name << symbol.contractSize;
    }
    CachedSymbol read(QDataStream &in) const override
    {
        CachedSymbol symbol;
        in >> symbol.name >> symbol.contractSize;
        return symbol;
    }
};

// Gives the lower-case hex digest of the UTF-8 bytes, so a test can work out an expected box name
// without asking the store for it.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Builds a 32-byte key from one repeated character: key('a') and key('b') have a valid length but
// do not open each other's box.
QByteArray key(char fill)
{
    return QByteArray(32, fill);
}

} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences and the signed-in state of the current run, made in
    // init() and again by restart().
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;

    // A failed open is recorded by QVERIFY, which returns from this helper alone. When that
    // happens during init(), Qt Test skips the test function.
    static void startStore()
    {
        QVERIFY(DatabaseManager::initDatabase(kAppName));
        DatabaseManager::registerAdapter(std::make_shared<NoteAdapter>());
        DatabaseManager::registerAdapter(std::make_shared<CachedSymbolAdapter>());
    }

    // A new run of the program: preferences and the record store are opened again.
    void restart()
    {
        // Pending preferences have to reach the disk before the store is dropped. Otherwise the
        // reopened store could miss them, such as the box key compared in
        // pfxBoxKeyIsMadeOnceAndKept().
        m_store->sync();
        DatabaseManager::resetForTest();
        dropPreferences();
        openPreferences();
        startStore();
    }

    void openPreferences()
    {
        // The backends must be in place before m_store->init() runs. The same key is handed out on
        // each opening, so values sealed before a restart can still be unsealed after it.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, key('m')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        // Blocks until the coroutine has finished, so the Session below is built on a store that
        // is already open.
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
    }

    // The signed-in state goes first: it holds the store.
    void dropPreferences()
    {
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
    }

    // Changes the two fields that the symbol box name is derived from. A box opened earlier keeps
    // its old name.
    void showAccount(const QString &account, const QString &wlHost)
    {
        m_session->userInfo().account = account;
        m_session->userInfo().wlHost = wlHost;
    }

    static QString databaseFile()
    {
        return DatabaseManager::databaseDir() + QStringLiteral("/db/records.sqlite");
    }

private Q_SLOTS:
    void init()
    {
        // The environment comes first, so that the preferences and the database are opened inside
        // it.
        m_env = std::make_unique<IsolatedTestEnvironment>();
        openPreferences();
        startStore();
    }

    void cleanup()
    {
        DatabaseManager::resetForTest();
        dropPreferences();
        // Dropped last, after everything opened inside it has been closed.
        m_env.reset();
    }

    void storeLivesInTheDocumentsFolder()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(DatabaseManager::databaseDir(), documents + QStringLiteral("/Zendra Test"));
        // Opens a box first, so the file and its folders are checked after the store has been
        // used.
        QVERIFY(DatabaseManager::symbolListBox(*m_session));
        QVERIFY(QFile::exists(databaseFile()));
        // The store and the program's folders are the owner's only.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &path :
             {databaseFile(), QFileInfo(databaseFile()).path(), DatabaseManager::databaseDir()}) {
            // Masking with the group and other bits must leave nothing: 0600 on the file or 0700
            // on a folder gives zero, while 0644 would leave ReadGroup and ReadOther.
            QVERIFY2((QFile::permissions(path) & others) == QFileDevice::Permissions(), qPrintable(path));
        }
    }

    void symbolBoxPerLoginAndHost_data()
    {
        QTest::addColumn<QString>("otherAccount");
        QTest::addColumn<QString>("otherHost");
        QTest::addRow("another login, same host")
            << QStringLiteral("2002") << QStringLiteral("wl.example.com");
        QTest::addRow("same login, another host") << QStringLiteral("1001") << QStringLiteral("wl.other.com");
    }

    void symbolBoxPerLoginAndHost()
    {
        QFETCH(QString, otherAccount);
        QFETCH(QString, otherHost);

        showAccount(QStringLiteral("1001"), QStringLiteral("wl.example.com"));
        auto first = DatabaseManager::symbolListBox(*m_session);
        QVERIFY(first);
        // The name is the digest of login, host and suffix joined without separators. Changing any
        // part, the suffix included, leads to a different box, and records under the old name are
        // no longer found.
        QCOMPARE(first->name(), md5(QStringLiteral("1001wl.example.comsymbolListBox_v3")));
        QVERIFY(first->put(QStringLiteral("EURUSD"), CachedSymbol{QStringLiteral("EURUSD"), 100000}));

        // This closes the open boxes but keeps their records, unlike clear() on a box, which
        // deletes its records. The last check of this test relies on that.
        DatabaseManager::clear(); // account switch
        showAccount(otherAccount, otherHost);
        auto second = DatabaseManager::symbolListBox(*m_session);
        QVERIFY(second);
        // The first box is closed by now, but it still knows its name.
        QVERIFY(second->name() != first->name());
        QCOMPARE(second->length(), 0);

        DatabaseManager::clear();
        showAccount(QStringLiteral("1001"), QStringLiteral("wl.example.com"));
        QCOMPARE(DatabaseManager::symbolListBox(*m_session)->get<CachedSymbol>(QStringLiteral("EURUSD")),
                 std::optional<CachedSymbol>(CachedSymbol{QStringLiteral("EURUSD"), 100000}));
    }

    void recordsSurviveClosingAndReopening()
    {
        auto box = DatabaseManager::openBox(QStringLiteral("books"));
        QVERIFY(box);
        // The length is given because the bytes begin with a zero; without it the array would be
        // built as a C string and end up empty.
        const Note first{QStringLiteral("first"), 1, QByteArray("\x00\x01\xff", 3)};
        // Covers non-ASCII text, a negative number and an empty blob.
        const Note second{QStringLiteral("zweite ü"), -7, {}};
        QVERIFY(box->put(QStringLiteral("b"), first));
        QVERIFY(box->put(QStringLiteral("a"), second));
        QVERIFY(box->put(QStringLiteral("s"), CachedSymbol{QStringLiteral("XAUUSD"), 100}));
        // Replaces the first record under its existing key, which must not move it: the key order
        // checked after the restart still starts with "b".
        QVERIFY(box->put(QStringLiteral("b"), Note{QStringLiteral("first, replaced"), 2, {}}));

        DatabaseManager::clear();
        // A box handle may outlive the closing of its box. Reads through it then find nothing and
        // writes return false.
        QVERIFY(!box->isOpen());
        QCOMPARE(box->get<Note>(QStringLiteral("a")), std::nullopt);
        QVERIFY(!box->put(QStringLiteral("c"), first));

        restart();
        auto again = DatabaseManager::openBox(QStringLiteral("BOOKS")); // names are lower-cased
        QVERIFY(again);
        // Keys come back in the order they were first inserted, not sorted, and the replaced "b"
        // keeps its first place.
        QCOMPARE(again->keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("s")}));
        // These numbers are on disk, so renumbering RecordTypeId would break the link between
        // existing records and their adapters.
        QCOMPARE(again->typeIdOf(QStringLiteral("b")), std::optional<int>(0));
        QCOMPARE(again->typeIdOf(QStringLiteral("s")), std::optional<int>(4));
        // Picks records by type: of the three stored, the two notes are returned and the symbol is
        // left out.
        QCOMPARE(again->values<Note>(),
                 (QList<Note>{Note{QStringLiteral("first, replaced"), 2, {}}, second}));
        QCOMPARE(again->values<CachedSymbol>().size(), 1);
        // A record read as another type is not there for that type.
        QCOMPARE(again->get<CachedSymbol>(QStringLiteral("a")), std::nullopt);
        QVERIFY(again->remove(QStringLiteral("a")));
        QVERIFY(!again->containsKey(QStringLiteral("a")));
        QVERIFY(again->clear());
        QCOMPARE(again->length(), 0);
    }

    // Both records given in one call must be present afterwards. What happens to a failing batch
    // is covered by replaceAllIsAllOrNothing().
    void putAllIsOneTransaction()
    {
        auto box = DatabaseManager::symbolListBox(*m_session);
        QVERIFY(box->putAll<CachedSymbol>({{QStringLiteral("A"), {QStringLiteral("A"), 1}},
                                           {QStringLiteral("B"), {QStringLiteral("B"), 2}}}));
        QCOMPARE(box->length(), 2);
    }

    // A batch writes through one statement: each record keeps its own key and
    // values, a key already there is replaced, and sealed records stay bound to their keys.
    void putAllWritesEachRecord_data()
    {
        QTest::addColumn<bool>("sealed");
        QTest::addRow("plain") << false;
        QTest::addRow("sealed") << true;
    }
    void putAllWritesEachRecord()
    {
        QFETCH(bool, sealed);
        auto box = sealed ? DatabaseManager::openBox(QStringLiteral("vault"), key('a'))
                          : DatabaseManager::symbolListBox(*m_session);
        QVERIFY(box);
        // Sits under the key that the second batch entry uses, so the batch has to replace it. The
        // length afterwards is 50, not 51.
        QVERIFY(box->put(QStringLiteral("B"), CachedSymbol{QStringLiteral("old"), 9}));
        QList<std::pair<QString, CachedSymbol>> batch;
        for (int i = 0; i < 50; ++i) {
            // Gives distinct names: 0 is "A0", 25 is "Z0", 26 is "A1" and 49 is "X1".
            const QString name = QString(QChar(u'A' + i % 26)) + QString::number(i / 26);
            // Entry 1 is stored under "B" although its record is named "B0", so a mix-up between
            // key and content would show when it is read back.
            batch.append({i == 1 ? QStringLiteral("B") : name, CachedSymbol{name, double(i)}});
        }
        QVERIFY(box->putAll(batch));
        QCOMPARE(box->length(), 50);
        for (const auto &[name, record] : std::as_const(batch)) {
            const std::optional<CachedSymbol> read = box->get<CachedSymbol>(name);
            QVERIFY2(read, qPrintable(name));
            QCOMPARE(read->name, record.name);
            QCOMPARE(read->contractSize, record.contractSize);
        }
    }

    // Emptying and filling is one step: a batch that fails leaves the old records.
    void replaceAllIsAllOrNothing()
    {
        // Has no adapter, so a batch of this type cannot be encoded and replaceAll() has to fail.
        struct Unregistered
        {
            int value = 0;
        };
        auto box = DatabaseManager::symbolListBox(*m_session);
        QVERIFY(box->putAll<CachedSymbol>({{QStringLiteral("A"), {QStringLiteral("A"), 1}},
                                           {QStringLiteral("B"), {QStringLiteral("B"), 2}}}));
        QVERIFY(!box->replaceAll<Unregistered>({{QStringLiteral("C"), {3}}}));
        // The failed call must not have emptied the box: both old records remain, in their old
        // order.
        QCOMPARE(box->keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

        QVERIFY(box->replaceAll<CachedSymbol>({{QStringLiteral("C"), {QStringLiteral("C"), 3}}}));
        QCOMPARE(box->keys(), QStringList{QStringLiteral("C")});
        QCOMPARE(box->get<CachedSymbol>(QStringLiteral("C"))->contractSize, 3.0);
    }

    void encryptedBoxNeedsItsKey()
    {
        auto box = DatabaseManager::openBox(QStringLiteral("vault"), key('a'));
        QVERIFY(box);
        QVERIFY(box->put(QStringLiteral("host_1001"), Note{QStringLiteral("certificate-bytes-here"), 1, {}}));
        // Closes the box so that the calls below open it from the database again instead of
        // meeting the one already open.
        DatabaseManager::clear();

        // Another key, no key and a key of five bytes are all refused with a null box. The
        // attempts must not harm the records, which the right key reads afterwards.
        QVERIFY(!DatabaseManager::openBox(QStringLiteral("vault"), key('b')));
        QVERIFY(!DatabaseManager::openBox(QStringLiteral("vault")));
        QVERIFY(!DatabaseManager::openBox(QStringLiteral("vault"), QByteArray("short")));
        auto right = DatabaseManager::openBox(QStringLiteral("vault"), key('a'));
        QVERIFY(right);
        QCOMPARE(right->get<Note>(QStringLiteral("host_1001"))->title,
                 QStringLiteral("certificate-bytes-here"));

        DatabaseManager::clear();
        QFile file(databaseFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(QStringLiteral("certificate-bytes-here").toUtf8()));
    }

    void sealedRecordsCannotBeSwapped()
    {
        auto box = DatabaseManager::openBox(QStringLiteral("vault"), key('a'));
        QVERIFY(box->put(QStringLiteral("one"), Note{QStringLiteral("one"), 1, {}}));
        QVERIFY(box->put(QStringLiteral("two"), Note{QStringLiteral("two"), 2, {}}));
        DatabaseManager::clear();
        {
            // Someone with the file moves a sealed record under another key.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(databaseFile());
            QVERIFY(raw.open());
            QSqlQuery query(raw);
            // Record keys are stored as plain text and can be matched in SQL, while the data is
            // sealed together with its key. The bytes of "one" therefore do not open under "two".
            QVERIFY(query.exec(QStringLiteral("UPDATE box_vault SET data = (SELECT data FROM box_vault WHERE "
                                              "key = 'one') WHERE key = 'two'")));
            raw.close();
        }
        // The connection may be removed once no QSqlDatabase or QSqlQuery refers to it, which is
        // why the block above ends first.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        auto again = DatabaseManager::openBox(QStringLiteral("vault"), key('a'));
        QCOMPARE(again->get<Note>(QStringLiteral("two")), std::nullopt);
        // The moved record is skipped and "one" is still readable, so one damaged entry does not
        // spoil the whole list.
        QCOMPARE(again->values<Note>().size(), 1);
    }

    void pfxBoxKeyIsMadeOnceAndKept()
    {
        // No key exists before the first pfxDataBox() call; that call makes one and stores it in
        // the preferences.
        QCOMPARE(m_store->getString(PreferenceKeys::databaseSecureStoragePFXKey), QString());
        auto box = DatabaseManager::pfxDataBox(*m_store);
        QVERIFY(box);
        QVERIFY(box->isEncrypted());
        QCOMPARE(box->name(), QStringLiteral("pfxdatabox02"));
        const QString storedKey = m_store->getString(PreferenceKeys::databaseSecureStoragePFXKey);
        // Read without asking for decryption, so this is the sealed text as stored.
        QVERIFY(storedKey.startsWith(QStringLiteral("ZE1:")));
        QVERIFY(box->put(QStringLiteral("host_1001"), Note{QStringLiteral("pfx"), 3, {}}));

        // While the box is open, a second call returns the same object.
        QCOMPARE(DatabaseManager::pfxDataBox(*m_store), box);
        restart();
        auto again = DatabaseManager::pfxDataBox(*m_store);
        QVERIFY(again);
        // An unchanged stored value shows that the second run reused the key; a new one would have
        // made the earlier record unreadable.
        QCOMPARE(m_store->getString(PreferenceKeys::databaseSecureStoragePFXKey), storedKey);
        QCOMPARE(again->get<Note>(QStringLiteral("host_1001"))->title, QStringLiteral("pfx"));
    }

    // A missing key leads to a new key and an empty, usable box, whereas openBox() with a wrong
    // key returns null. The old records cannot be read without the key they were sealed with.
    void lostPfxKeyStartsAnEmptyBox()
    {
        QVERIFY(DatabaseManager::pfxDataBox(*m_store)->put(QStringLiteral("k"),
                                                           Note{QStringLiteral("old"), 1, {}}));
        DatabaseManager::clear();
        m_store->setString(PreferenceKeys::databaseSecureStoragePFXKey, QString());
        auto box = DatabaseManager::pfxDataBox(*m_store);
        QVERIFY(box);
        QCOMPARE(box->length(), 0);
        QVERIFY(box->put(QStringLiteral("k"), Note{QStringLiteral("new"), 2, {}}));
    }

    void pfxBoxNeedsAPlaceForItsKey()
    {
        // Without the master key the box key could not be kept past this run.
        DatabaseManager::clear();
        MasterKeyStore::resetForTest();
        QVERIFY(!DatabaseManager::pfxDataBox(*m_store));
    }

    void retiredCertificateBoxIsDeletedAtStart()
    {
        auto old = DatabaseManager::openBox(DatabaseManager::retiredPfxBoxName);
        QVERIFY(old->put(QStringLiteral("x"), Note{QStringLiteral("old"), 1, {}}));
        QVERIFY(DatabaseManager::boxExists(QStringLiteral("pfxDataBox01")));
        // Opening the database during the restart deletes the retired box. The second restart
        // below checks that start-up also works when there is nothing left to delete.
        restart();
        QVERIFY(!DatabaseManager::boxExists(QStringLiteral("pfxDataBox01")));
        restart();
        QVERIFY(!DatabaseManager::boxExists(QStringLiteral("pfxDataBox01")));
    }

    // A box name becomes part of a table name, as box_vault shows, so quotes, paths, an empty name
    // and one of 65 characters are refused. A record key is plain data, and the same kind of text
    // is stored and found unchanged.
    void hostileNamesAndKeys()
    {
        for (const QString &name : {QStringLiteral("a\"; DROP TABLE boxes; --"), QStringLiteral("../escape"),
                                    QString(), QString(65, QLatin1Char('a'))}) {
            QVERIFY2(!DatabaseManager::openBox(name), qPrintable(name));
        }
        auto box = DatabaseManager::openBox(QStringLiteral("plain"));
        const QString hostileKey = QStringLiteral("x'); DROP TABLE boxes; --");
        QVERIFY(box->put(hostileKey, Note{QStringLiteral("kept"), 1, {}}));
        QCOMPARE(box->get<Note>(hostileKey)->title, QStringLiteral("kept"));
        QVERIFY(DatabaseManager::boxExists(QStringLiteral("plain")));
    }

    void damagedRecordIsSkipped()
    {
        auto box = DatabaseManager::openBox(QStringLiteral("plain"));
        QVERIFY(box->put(QStringLiteral("good"), Note{QStringLiteral("good"), 1, {}}));
        QVERIFY(box->put(QStringLiteral("bad"), Note{QStringLiteral("bad"), 1, {}}));
        {
            // Uses the store's own connection by name, so the records change underneath a box that
            // stays open.
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("zendra_record_store")));
            // Two bytes cannot hold a Note: even an empty one takes 4 + 8 + 4 = 16 bytes in a
            // QDataStream.
            QVERIFY(query.exec(QStringLiteral("UPDATE box_plain SET data = x'0000' WHERE key = 'bad'")));
            // No adapter is registered for type 99, so this record cannot be decoded as anything.
            QVERIFY(query.exec(
                QStringLiteral("INSERT INTO box_plain (key, type_id, data) VALUES ('alien', 99, x'00')")));
        }
        QCOMPARE(box->get<Note>(QStringLiteral("bad")), std::nullopt);
        QCOMPARE(box->get<Note>(QStringLiteral("alien")), std::nullopt);
        QCOMPARE(box->values<Note>(), (QList<Note>{Note{QStringLiteral("good"), 1, {}}}));
    }

    void adaptersAreRegisteredOnce()
    {
        struct Unregistered
        {
            int x = 0;
        };
        auto box = DatabaseManager::openBox(QStringLiteral("plain"));
        QVERIFY(!box->put(QStringLiteral("u"), Unregistered{}));
        // startStore() has already registered an adapter for this type id, so a second one is
        // refused, as is a null adapter.
        QVERIFY(!DatabaseManager::registerAdapter(std::make_shared<NoteAdapter>()));
        QVERIFY(!DatabaseManager::registerAdapter(nullptr));
    }

    // Logging out through the Session closes the boxes that are open in DatabaseManager. Asking
    // for the box again afterwards gives an open one, without a restart.
    void sessionLogoutClosesBoxes()
    {
        auto box = DatabaseManager::symbolListBox(*m_session);
        QVERIFY(box->isOpen());
        m_session->clearUserInfo();
        QVERIFY(!box->isOpen());
        QVERIFY(DatabaseManager::symbolListBox(*m_session)->isOpen());
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include after it is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_database_manager.moc"
