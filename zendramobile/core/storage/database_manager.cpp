/*
 * Keeps named boxes of records in one SQLite file, each box in its own table with a row in the
 * table "boxes" that says whether it is encrypted. initDatabase() must come first, since it sets
 * the folder name and the flag that ensureConnection() demands; after that the connection opens on
 * demand. openBox() validates the name, returns a box already open, or else checks the stored row
 * against the key or creates table and row, and remembers the result. All of this state sits in
 * one process-wide Store, and failures are reported through fail() and a false, empty or null
 * result. pfxDataBox() adds the handling of a key kept in the preferences.
 */
#include "core/storage/database_manager.h"

#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/record_store_registry.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/owner_only_files.h"
#include "core/utils/string_utils.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

const QString kConnection = QStringLiteral("zendra_record_store");
// Sealed under a box's key when the box is made. openBox() only tests that it opens again, which
// shows a wrong key before any record is read.
const QByteArray kKeyCheck = QByteArrayLiteral("zendra record box key check");

struct Store
{
    QString appNameEnUs;
    bool initialised = false;
    // Survives clear(), so adapters are registered once; resetForTest() replaces it.
    std::shared_ptr<RecordStoreRegistry> registry = std::make_shared<RecordStoreRegistry>();
    // Keyed by lower-case name. Callers share these boxes, so one can outlive its entry here,
    // which is why boxes are closed before they are taken out.
    QHash<QString, std::shared_ptr<RecordBox>> open;
    QString lastError;
};

// Built on first use. It has no lock, and Qt ties a database connection to the thread that made
// it, so these calls belong on one thread.
Store &store()
{
    static Store held;
    return held;
}

// The message stays until the next failure replaces it; a later success does not clear it, so
// lastError() means something only after a failed call.
void fail(const QString &message)
{
    store().lastError = message;
    Log::e(QStringLiteral("record store: ") + message);
}

// Box names become table names, so only a safe alphabet passes.
std::optional<QString> tableFor(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9_]{1,64}$"));
    // SQL cannot bind a table name as a parameter, so the name goes into the statement text and is
    // checked here. "Orders" and "orders" both give box_orders; "my-box" gives none.
    const QString lower = name.toLower();
    if (!allowed.match(lower).hasMatch()) {
        return std::nullopt;
    }
    // The prefix keeps boxes apart from the list table: a box called "boxes" is stored as
    // box_boxes.
    return QStringLiteral("box_") + lower;
}

// Cheap to repeat: an open connection returns at once, and one closed by clear() is opened again.
bool ensureConnection()
{
    Store &s = store();
    if (!s.initialised) {
        fail(QStringLiteral("not initialised"));
        return false;
    }
    // Adding a connection under a name in use would replace it, so an existing one is fetched
    // instead; false stops the fetch from opening it before the file name is set.
    QSqlDatabase db = QSqlDatabase::contains(kConnection)
                          ? QSqlDatabase::database(kConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    if (db.isOpen()) {
        return true;
    }
    const QString folder = DatabaseManager::databaseDir() + QStringLiteral("/db");
    if (!OwnerOnlyFiles::makeFolder(folder, DatabaseManager::databaseDir())) {
        fail(QStringLiteral("cannot create ") + folder);
        return false;
    }
    // Made owner-only before SQLite opens it; its journal takes the same rights.
    const QString file = folder + QStringLiteral("/records.sqlite");
    // A failure here is logged but does not stop the store from opening.
    if (!OwnerOnlyFiles::restrictFile(file)) {
        Log::e(QStringLiteral("The record store cannot be made owner-only: ") + file);
    }
    db.setDatabaseName(file);
    if (!db.open()) {
        fail(QStringLiteral("cannot open: ") + db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS boxes (name TEXT PRIMARY KEY, "
                                   "encrypted INTEGER NOT NULL, key_check BLOB)"))) {
        fail(QStringLiteral("cannot prepare the box list: ") + query.lastError().text());
        // Closed so that the next call tries again; left open, it would pass the isOpen() test
        // above without a box list.
        db.close();
        return false;
    }
    return true;
}

struct BoxMeta
{
    bool encrypted = false;
    QByteArray keyCheck;
};

// A failed query and a missing row both give none, which openBox() takes as a box still to be
// made. If the row does exist after all, the primary key makes the insert in createBox() fail.
std::optional<BoxMeta> readMeta(const QString &lowerName)
{
    QSqlQuery query(QSqlDatabase::database(kConnection, false));
    query.prepare(QStringLiteral("SELECT encrypted, key_check FROM boxes WHERE name = ?"));
    query.addBindValue(lowerName);
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    return BoxMeta{query.value(0).toBool(), query.value(1).toByteArray()};
}

bool createBox(const QString &lowerName, const QString &table, const std::optional<QByteArray> &cipherKey)
{
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    QByteArray keyCheck;
    if (cipherKey) {
        // The lower-case name is part of the seal, so openBox() has to pass the same bytes to open
        // it.
        auto sealed = AESUtils::seal(*cipherKey, kKeyCheck, lowerName.toUtf8());
        if (!sealed) {
            fail(QStringLiteral("cannot seal the key check of ") + lowerName);
            return false;
        }
        keyCheck = *sealed;
    }
    // SQLite can roll back a CREATE TABLE, so table and row appear together or not at all.
    if (!db.transaction()) {
        fail(QStringLiteral("cannot start a transaction: ") + db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    const bool created =
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (key TEXT PRIMARY KEY, "
                                  "type_id INTEGER NOT NULL, data BLOB NOT NULL)")
                       .arg(table)) &&
        query.prepare(QStringLiteral("INSERT INTO boxes (name, encrypted, key_check) VALUES (?, ?, ?)")) &&
        [&]() {
            // Wrapped in a lambda so that values are bound only once prepare() has succeeded
            // within the same chain of conditions.
            query.addBindValue(lowerName);
            query.addBindValue(cipherKey.has_value());
            query.addBindValue(cipherKey ? QVariant(keyCheck) : QVariant());
            return query.exec();
        }();
    if (!created || !db.commit()) {
        fail(QStringLiteral("cannot create box ") + lowerName + QStringLiteral(": ") +
             query.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

// Gives none for empty text, for characters outside the alphabet and for a wrong length, so
// pfxDataBox() treats a damaged key like a missing one.
std::optional<QByteArray> decodeBoxKey(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != AESUtils::kKeySize) {
        return std::nullopt;
    }
    return decoded.decoded;
}

} // namespace

// Makes the folder on each call and returns the path even if that failed; ensureConnection()
// notices when it makes the db folder beneath it.
QString DatabaseManager::databaseDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString parent = folderOf(store().appNameEnUs);
    OwnerOnlyFiles::makeFolder(parent, documents);
    return parent;
}

QString DatabaseManager::folderOf(const QString &appNameEnUs)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           appNameEnUs;
}

// The same account, host and suffix must keep giving the same name: a change to any of them, or to
// their order, leads to a different box and leaves the old one behind.
QString DatabaseManager::fileName(const QString &suffix, const Session &session)
{
    const UserInfo &user = session.userInfo();
    return StringUtils::generateMD5(user.account + user.wlHost + suffix);
}

QString DatabaseManager::lastError()
{
    return store().lastError;
}

bool DatabaseManager::initDatabase(const QString &appNameEnUs)
{
    Store &s = store();
    s.appNameEnUs = appNameEnUs;
    // Set before the connection is tried, because ensureConnection() refuses without it. It stays
    // set on failure, so later calls can try again.
    s.initialised = true;
    if (!ensureConnection()) {
        return false;
    }
    // Runs at every start; where the box is already gone both statements simply find nothing.
    deleteBox({retiredPfxBoxName});
    return true;
}

bool DatabaseManager::registerAdapter(std::shared_ptr<const RecordAdapterBase> adapter)
{
    // Read before the adapter is moved away, for the message below; a null adapter is reported as
    // -1.
    const int typeId = adapter ? adapter->typeId() : -1;
    if (!store().registry->add(std::move(adapter))) {
        fail(QStringLiteral("adapter for type id ") + NumberFormat::integer(typeId) +
             QStringLiteral(" refused"));
        return false;
    }
    return true;
}

// Also false when the database cannot be opened, so false alone does not prove that the box is
// gone.
bool DatabaseManager::boxExists(const QString &name)
{
    return ensureConnection() && readMeta(name.toLower()).has_value();
}

// Names that fail the check are skipped and the rest are still handled.
void DatabaseManager::deleteBox(const QStringList &names)
{
    if (!ensureConnection()) {
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    for (const QString &name : names) {
        const auto table = tableFor(name);
        if (!table) {
            continue;
        }
        const QString lower = name.toLower();
        // Closed before its table is dropped, since a caller may still hold the box.
        if (auto it = store().open.find(lower); it != store().open.end()) {
            (*it)->close();
            store().open.erase(it);
        }
        QSqlQuery query(db);
        query.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(*table));
        query.prepare(QStringLiteral("DELETE FROM boxes WHERE name = ?"));
        query.addBindValue(lower);
        if (query.exec() && query.numRowsAffected() > 0) {
            Log::d(QStringLiteral("record store: deleted box ") + lower);
        }
    }
}

std::shared_ptr<RecordBox> DatabaseManager::openBox(const QString &name,
                                                    const std::optional<QByteArray> &cipherKey)
{
    const auto table = tableFor(name);
    if (!table) {
        fail(QStringLiteral("invalid box name"));
        return nullptr;
    }
    if (cipherKey && cipherKey->size() != AESUtils::kKeySize) {
        fail(QStringLiteral("invalid cipher key for box ") + name);
        return nullptr;
    }
    const QString lower = name.toLower();
    Store &s = store();
    // Callers asking for the same name share one box. One opened with a key is not handed to a
    // caller without one, nor the reverse.
    if (auto it = s.open.constFind(lower); it != s.open.cend()) {
        if ((*it)->isEncrypted() == cipherKey.has_value()) {
            return *it;
        }
        fail(QStringLiteral("box ") + lower + QStringLiteral(" is already open with another cipher"));
        return nullptr;
    }
    if (!ensureConnection()) {
        return nullptr;
    }
    if (const auto meta = readMeta(lower)) {
        if (meta->encrypted != cipherKey.has_value()) {
            fail(QStringLiteral("box ") + lower + QStringLiteral(" was made with another cipher"));
            return nullptr;
        }
        // Tested before the box is built, so a wrong key changes nothing in the table.
        if (cipherKey && !AESUtils::open(*cipherKey, meta->keyCheck, lower.toUtf8())) {
            fail(QStringLiteral("wrong key for box ") + lower);
            return nullptr;
        }
    } else if (!createBox(lower, *table, cipherKey)) {
        return nullptr;
    }
    auto box = std::make_shared<RecordBox>(lower, *table, cipherKey, s.registry, kConnection);
    s.open.insert(lower, box);
    return box;
}

// No key is passed, so this box is stored unencrypted, one for each account and host.
std::shared_ptr<RecordBox> DatabaseManager::symbolListBox(const Session &session)
{
    return openBox(fileName(symbolListBoxSuffix, session));
}

std::shared_ptr<RecordBox> DatabaseManager::pfxDataBox(SpUtils &preferences)
{
    // An open box is returned before the key or the credential store is looked at.
    if (auto it = store().open.constFind(QString(pfxBoxName).toLower()); it != store().open.cend()) {
        return *it;
    }
    SpUtils &sp = preferences;
    const QString keyName = PreferenceKeys::databaseSecureStoragePFXKey;
    // Under a key file beside the box, a copy of the folder would open the
    // certificates: as passwords, they are kept on disk only under a
    // credential store. What an earlier run left is removed.
    if (!MasterKeyStore::canRememberSecrets()) {
        // Either remnant is enough to trigger the removal, so a run that stopped halfway is
        // finished by the next.
        if (!sp.getString(keyName).isEmpty() || boxExists(pfxBoxName)) {
            Log::e(QStringLiteral("record store: no credential store, the stored certificates and their key "
                                  "are removed"));
            // The key goes before the box: an interruption between the two leaves records without
            // their key, not the key beside its records.
            sp.remove(keyName);
            sp.sync();
            deleteBox({pfxBoxName});
        }
        return nullptr;
    }
    std::optional<QByteArray> key = decodeBoxKey(sp.getString(keyName, true));
    if (!key) {
        const QByteArray fresh = AESUtils::randomBytes(AESUtils::kKeySize);
        if (fresh.isEmpty()) {
            fail(QStringLiteral("cannot make the certificate box key"));
            return nullptr;
        }
        const QString text = QString::fromLatin1(fresh.toBase64(QByteArray::Base64UrlEncoding));
        // The read-back catches a write that reported success but cannot be recovered as the same
        // text.
        if (!sp.setString(keyName, text, true) || sp.getString(keyName, true) != text) {
            // Without the master key or the store the key would be lost at exit,
            // leaving certificates that no later start can read.
            fail(QStringLiteral("cannot keep the certificate box key"));
            return nullptr;
        }
        // The new key is stored before the old box is emptied. Were the old box left in place, its
        // key check, sealed under the lost key, would make openBox() below refuse the new one.
        sp.sync();
        key = fresh;
        // Records sealed under a lost key can never be read again; start afresh.
        if (boxExists(pfxBoxName)) {
            Log::e(QStringLiteral("record store: the certificate box key was lost, emptying the box"));
            deleteBox({pfxBoxName});
        }
    }
    return openBox(pfxBoxName, key);
}

// Boxes are closed before the connection they work on. The connection's name and the initialised
// flag remain, so the next openBox() opens the file again without another initDatabase().
void DatabaseManager::clear()
{
    Store &s = store();
    for (const auto &box : std::as_const(s.open)) {
        box->close();
    }
    s.open.clear();
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase::database(kConnection, false).close();
    }
}

// Only looks: unlike boxExists(), it does not open the database.
bool DatabaseManager::isOpen()
{
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

// The connection is closed before its name is removed, as Qt warns about removing one still in
// use. The fresh Store also drops the folder name, the flag and the adapters, so initDatabase()
// and registerAdapter() are needed again.
void DatabaseManager::resetForTest()
{
    clear();
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase::removeDatabase(kConnection);
    }
    store() = Store();
}
