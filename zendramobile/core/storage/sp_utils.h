#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QSettings;

// The preferences store: an INI file in the application's data folder, read
// and written by key with typed getters. Opened once at start-up by init();
// until then, or when it cannot be opened, getters answer their defaults and
// setters do nothing and answer false at once.
//
// Values asked to be encrypted are sealed by AESUtils under the key's name
// (see AESUtils for the format); the master key is loaded by init().
class SpUtils : public QObject
{
    Q_OBJECT
public:
    // A store not yet opened: init() opens it. Its changes are written to
    // disk when it goes.
    SpUtils();
    ~SpUtils() override;
    SpUtils(const SpUtils &) = delete;
    SpUtils &operator=(const SpUtils &) = delete;

    // Loads the master key and opens the store; concurrent calls share one run.
    QCoro::Task<> init();
    bool isOpen() const { return m_store != nullptr; }
    QString filePath() const;

    QString getString(const QString &key, bool decrypt = false) const;
    // Setters answer true once the store holds the value.
    bool setString(const QString &key, const QString &value, bool encrypt = false);

    bool getBool(const QString &key, bool defValue = false) const;
    bool setBool(const QString &key, bool value);

    qint64 getInt(const QString &key, qint64 defValue = 0) const;
    bool setInt(const QString &key, qint64 value);

    // Absent when the key has no entry (an empty list when there is no store).
    std::optional<QStringList> getListString(const QString &key) const;
    bool setListString(const QString &key, const QStringList &value);

    // Deletes the entry; answers true when none is left.
    bool remove(const QString &key);
    // The keys that begin with the prefix (as given to the setters).
    QStringList keysWithPrefix(const QString &prefix) const;

    // Writes pending changes to disk now (the store also does it by itself).
    bool sync();

Q_SIGNALS:
    void initFinished();

private:
    static QString storageKey(const QString &key);
    static QString keyFromStorage(const QString &stored);
    bool write(const QString &key, const QVariant &value);

    std::unique_ptr<QSettings> m_store;
    bool m_initRunning = false;
    bool m_initDone = false;
};
