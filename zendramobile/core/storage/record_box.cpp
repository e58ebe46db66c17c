/*
 * Keeps typed records as rows of key, type id and bytes in one SQLite table. A put finds the
 * adapter by C++ type, serialises the record, seals the bytes if the box has a cipher key and
 * upserts the row; a read goes the opposite way through decode(), finding the adapter by the
 * stored type id. The calls share a named database connection and the open flag: after close(),
 * reads answer empty and writes answer false. Records pass through as untyped pointers, so the
 * type_info given along is what guards their type.
 */
#include "core/storage/record_box.h"

#include "core/storage/record_store_registry.h"
#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The byte layout of Qt types depends on the stream version. Writer and reader must use the same
// one, and another value could make records already on disk unreadable.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

} // namespace

RecordBox::RecordBox(QString name, QString table, std::optional<QByteArray> cipherKey,
                     std::shared_ptr<const RecordStoreRegistry> registry, QString connectionName)
    : m_name(std::move(name))
    , m_table(std::move(table))
    , m_cipherKey(std::move(cipherKey))
    , m_registry(std::move(registry))
    , m_connectionName(std::move(connectionName))
{}

RecordBox::~RecordBox()
{
    close();
}

// May run twice, once by a caller and again from the destructor. The box cannot be reopened
// afterwards with this object's key, which now consists of zeros.
void RecordBox::close()
{
    m_open = false;
    if (m_cipherKey) {
        m_cipherKey->fill('\0');
    }
}

// The zero byte keeps the two parts apart: box "ab" with key "c" differs from box "a" with key
// "bc". Sealed records stop opening if the box name, the key or this layout changes.
QByteArray RecordBox::associatedData(const QString &key) const
{
    // Binds a sealed record to its box and key, so records cannot be swapped.
    return m_name.toUtf8() + '\0' + key.toUtf8();
}

// Prepares a statement for this one record; to write many, prepare once with prepareUpsert() and
// pass the query to the other overload.
bool RecordBox::putErased(const QString &key, const std::type_info &type, const void *record)
{
    if (!m_open) {
        Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(" is closed"));
        return false;
    }
    QSqlQuery statement = prepareUpsert();
    return putErased(key, type, record, statement);
}

QSqlQuery RecordBox::prepareUpsert() const
{
    // The false argument keeps Qt from opening the connection as a side effect if it is closed.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // The update keeps the existing row and its rowid, so an overwritten record stays at its place
    // in keys() and valuesErased(); a REPLACE would move it to the end. A table name cannot be
    // bound as a parameter, hence the text substitution.
    query.prepare(
        QStringLiteral("INSERT INTO \"%1\" (key, type_id, data) VALUES (?, ?, ?) "
                       "ON CONFLICT(key) DO UPDATE SET type_id = excluded.type_id, data = excluded.data")
            .arg(m_table));
    return query;
}

bool RecordBox::putErased(const QString &key, const std::type_info &type, const void *record,
                          QSqlQuery &query)
{
    // Tested here too, because the query may have been prepared while the box was still open.
    if (!m_open) {
        Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(" is closed"));
        return false;
    }
    const RecordAdapterBase *adapter = m_registry->byType(type);
    if (!adapter) {
        Log::e(QStringLiteral("no record adapter registered for a record put into ") + m_name);
        return false;
    }
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        adapter->writeErased(out, record);
        // An adapter that fails midway leaves partial bytes; returning here keeps an earlier
        // record under this key intact.
        if (out.status() != QDataStream::Ok) {
            Log::e(QStringLiteral("record of type ") + NumberFormat::integer(adapter->typeId()) +
                   QStringLiteral(" could not be written"));
            return false;
        }
    }
    if (m_cipherKey) {
        auto sealed = AESUtils::seal(*m_cipherKey, data, associatedData(key));
        // The plain bytes are overwritten before the result is looked at, so this happens on
        // failure as well, and a failed seal never falls back to storing plain data.
        data.fill('\0');
        if (!sealed) {
            return false;
        }
        data = *sealed;
    }
    query.bindValue(0, key);
    // The type id is stored beside the data and not sealed, so typeIdOf() and decode() can use it
    // without the cipher key.
    query.bindValue(1, adapter->typeId());
    query.bindValue(2, data);
    if (!query.exec()) {
        Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(" put failed: ") +
               query.lastError().text());
        return false;
    }
    return true;
}

// Answers null for each kind of failure. The type is compared before anything is decrypted, so
// records of other types in a mixed box are passed over cheaply.
std::shared_ptr<void> RecordBox::decode(const QString &key, int typeId, const QByteArray &stored,
                                        const std::type_info &type) const
{
    const RecordAdapterBase *adapter = m_registry->byId(typeId);
    if (!adapter) {
        Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(": no adapter for type id ") +
               NumberFormat::integer(typeId));
        return nullptr;
    }
    // Not logged, since a box may hold several types. Without this test the untyped pointer could
    // be taken for a record of the wrong class.
    if (adapter->recordType() != type) {
        return nullptr;
    }
    QByteArray data = stored;
    if (m_cipherKey) {
        auto plain = AESUtils::open(*m_cipherKey, stored, associatedData(key));
        if (!plain) {
            Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(": a record does not decrypt"));
            return nullptr;
        }
        data = *plain;
    }
    QDataStream in(data);
    in.setVersion(kStreamVersion);
    auto record = adapter->readErased(in);
    // An adapter returns a record even from a short stream, with default values in the missing
    // members; only the status tells, so it is checked after the read.
    if (in.status() != QDataStream::Ok) {
        Log::e(QStringLiteral("record box ") + m_name + QStringLiteral(": a record of type id ") +
               NumberFormat::integer(typeId) + QStringLiteral(" is damaged"));
        return nullptr;
    }
    return record;
}

// Null stands for a closed box, a missing key, a failed query and an undecodable record alike;
// typeIdOf() shows whether the row exists.
std::shared_ptr<void> RecordBox::getErased(const QString &key, const std::type_info &type) const
{
    if (!m_open) {
        return nullptr;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT type_id, data FROM \"%1\" WHERE key = ?").arg(m_table));
    query.addBindValue(key);
    if (!query.exec() || !query.next()) {
        return nullptr;
    }
    return decode(key, query.value(0).toInt(), query.value(1).toByteArray(), type);
}

// Leaves out records that do not decode or have another type, so the list can be shorter than
// length(): three rows with one damaged give two values.
QList<std::shared_ptr<void>> RecordBox::valuesErased(const std::type_info &type) const
{
    QList<std::shared_ptr<void>> result;
    if (!m_open) {
        return result;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Rows are visited once, so Qt need not cache those already passed.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, type_id, data FROM \"%1\" ORDER BY rowid").arg(m_table))) {
        return result;
    }
    while (query.next()) {
        if (auto record = decode(query.value(0).toString(), query.value(1).toInt(),
                                 query.value(2).toByteArray(), type)) {
            result.append(std::move(record));
        }
    }
    return result;
}

// Reads only the type column, so it also answers for a record that does not decrypt or has no
// adapter.
std::optional<int> RecordBox::typeIdOf(const QString &key) const
{
    if (!m_open) {
        return std::nullopt;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT type_id FROM \"%1\" WHERE key = ?").arg(m_table));
    query.addBindValue(key);
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    return query.value(0).toInt();
}

QStringList RecordBox::keys() const
{
    QStringList result;
    if (!m_open) {
        return result;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT key FROM \"%1\" ORDER BY rowid").arg(m_table))) {
        while (query.next()) {
            result.append(query.value(0).toString());
        }
    }
    return result;
}

int RecordBox::length() const
{
    if (!m_open) {
        return 0;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(m_table)) || !query.next()) {
        return 0;
    }
    return query.value(0).toInt();
}

// True means that a row exists, not that getErased() can decode it.
bool RecordBox::containsKey(const QString &key) const
{
    return typeIdOf(key).has_value();
}

// Answers whether the statement ran; removing a key that is not there is also true.
bool RecordBox::remove(const QString &key)
{
    if (!m_open) {
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE key = ?").arg(m_table));
    query.addBindValue(key);
    return query.exec();
}

// Empties the table but leaves it in place, so the box stays open and usable.
bool RecordBox::clear()
{
    if (!m_open) {
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    return query.exec(QStringLiteral("DELETE FROM \"%1\"").arg(m_table));
}

// Runs the work so that its writes are kept together or not at all; the work reports failure by
// returning false.
bool RecordBox::transaction(const std::function<bool()> &work)
{
    if (!m_open) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction()) {
        // SQLite refuses to begin a transaction inside another. A nested call therefore runs its
        // work directly, and its writes are kept or dropped with the outer transaction.
        return work();
    }
    // The commit is tried only if the work succeeded; a failed commit is rolled back like failed
    // work, which leaves the connection free for the next transaction.
    if (work() && db.commit()) {
        return true;
    }
    db.rollback();
    return false;
}
