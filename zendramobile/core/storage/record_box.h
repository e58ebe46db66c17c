#pragma once

#include "core/storage/record_adapter.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class RecordStoreRegistry;

// One named box of the record store: typed records under text keys, in the
// order they were first put. A box with a cipher key seals every record
// (AES-256-GCM, bound to the box and the key). After close() (log-out, account
// switch) every operation fails softly; ask DatabaseManager for the box again.
class RecordBox
{
public:
    RecordBox(QString name, QString table, std::optional<QByteArray> cipherKey,
              std::shared_ptr<const RecordStoreRegistry> registry, QString connectionName);
    ~RecordBox();

    QString name() const { return m_name; }
    bool isOpen() const { return m_open; }
    bool isEncrypted() const { return m_cipherKey.has_value(); }
    void close();

    template<class T>
    bool put(const QString &key, const T &record)
    {
        return putErased(key, typeid(T), &record);
    }

    template<class T>
    bool putAll(const QList<std::pair<QString, T>> &records)
    {
        return transaction([&]() { return putEach(records); });
    }
    // Empties the box and puts the records, all or nothing.
    template<class T>
    bool replaceAll(const QList<std::pair<QString, T>> &records)
    {
        return transaction([&]() { return clear() && putEach(records); });
    }

    // Absent when the key has no record, the record is of another type or
    // cannot be read (damaged, wrong key).
    template<class T>
    std::optional<T> get(const QString &key) const
    {
        auto erased = getErased(key, typeid(T));
        if (!erased) {
            return std::nullopt;
        }
        return *std::static_pointer_cast<T>(erased);
    }

    // The readable records of type T, in box order.
    template<class T>
    QList<T> values() const
    {
        QList<T> result;
        for (const auto &erased : valuesErased(typeid(T))) {
            result.append(*std::static_pointer_cast<T>(erased));
        }
        return result;
    }

    std::optional<int> typeIdOf(const QString &key) const;
    QStringList keys() const;
    int length() const;
    bool containsKey(const QString &key) const;
    bool remove(const QString &key);
    bool clear();

private:
    template<class T>
    bool putEach(const QList<std::pair<QString, T>> &records)
    {
        // One prepared statement for the whole batch: preparing it per
        // record costs as much as the write itself.
        QSqlQuery statement = prepareUpsert();
        for (const auto &[key, record] : records) {
            if (!putErased(key, typeid(T), &record, statement)) {
                return false;
            }
        }
        return true;
    }
    bool putErased(const QString &key, const std::type_info &type, const void *record);
    bool putErased(const QString &key, const std::type_info &type, const void *record, QSqlQuery &statement);
    QSqlQuery prepareUpsert() const;
    std::shared_ptr<void> getErased(const QString &key, const std::type_info &type) const;
    QList<std::shared_ptr<void>> valuesErased(const std::type_info &type) const;
    std::shared_ptr<void> decode(const QString &key, int typeId, const QByteArray &data,
                                 const std::type_info &type) const;
    bool transaction(const std::function<bool()> &work);
    QByteArray associatedData(const QString &key) const;

    QString m_name;
    QString m_table;
    std::optional<QByteArray> m_cipherKey;
    std::shared_ptr<const RecordStoreRegistry> m_registry;
    QString m_connectionName;
    bool m_open = true;
};
