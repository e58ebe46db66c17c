/*
 * Keeps the application's settings in one QSettings INI file and hands them out as text, booleans,
 * integers and lists. A null m_store stands for "not open", and the methods that use the store
 * test it first. Keys go through storageKey() on the way in and keyFromStorage() on the way back,
 * so callers deal only in their own names. The setters end in write(), which reports QSettings'
 * status; text may pass through AESUtils before it gets there.
 */
#include "core/storage/sp_utils.h"

#include "core/storage/master_key_store.h"
#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/owner_only_files.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcorosignal.h>

SpUtils::SpUtils() = default;

SpUtils::~SpUtils()
{
    if (m_store) {
        m_store->sync();
    }
}

QString SpUtils::filePath() const
{
    return m_store ? m_store->fileName() : QString();
}

QCoro::Task<> SpUtils::init()
{
    // Set after a failed opening as well, so a later call returns at once and does not try again.
    if (m_initDone) {
        co_return;
    }
    // A second caller arriving while the first is suspended waits for its signal instead of
    // opening the file twice.
    if (m_initRunning) {
        co_await qCoro(this, &SpUtils::initFinished);
        co_return;
    }
    // Has to be set before the first co_await below, because other callers can enter while the key
    // is loading.
    m_initRunning = true;

    if (!AESUtils::hasMasterKey()) {
        co_await MasterKeyStore::load();
    }

    // The remembered logins and hosts are the owner's alone: the folder 0700,
    // the file 0600 (kept when the file is written again).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = folder + QStringLiteral("/preferences.ini");
    QString error;
    if (folder.isEmpty() || !OwnerOnlyFiles::makeFolder(folder, QStandardPaths::writableLocation(
                                                                    QStandardPaths::GenericDataLocation))) {
        error = QStringLiteral("no writable data folder");
    } else {
        if (!OwnerOnlyFiles::restrictFile(file)) {
            Log::e(QStringLiteral("The preferences cannot be made owner-only: ") + file);
        }
        // Held in a local until its status is checked, so a file that cannot be read or parsed
        // never becomes m_store.
        auto store = std::make_unique<QSettings>(file, QSettings::IniFormat);
        if (store->status() != QSettings::NoError) {
            error = store->status() == QSettings::FormatError ? QStringLiteral("the file cannot be parsed")
                                                              : QStringLiteral("the file cannot be read");
        } else {
            m_store = std::move(store);
        }
    }
    if (!m_store) {
        Log::e(
            QStringLiteral("The preferences of the application could not be loaded or parsed from disk: ") +
            error);
    }

    // Both flags and m_store are final before the signal, since the waiting callers resume from it
    // and use the store.
    m_initRunning = false;
    m_initDone = true;
    Q_EMIT initFinished();
}

// QSettings treats "/" and "\" as group separators and folds "//"; keys such as
// server addresses must come back exactly, so those characters are escaped.
QString SpUtils::storageKey(const QString &key)
{
    // The percent sign must be escaped first, or the "%" of the later escapes would be escaped
    // again. "a/b%c" becomes "a%2Fb%25c".
    QString escaped = key;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%25"));
    escaped.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    escaped.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return escaped;
}

// Every "%" of a stored key starts one of the escapes above.
QString SpUtils::keyFromStorage(const QString &stored)
{
    // Decoding is a single pass, so a key that itself held "%2F" is stored as "%252F" and comes
    // back as "%2F", not as "/".
    return QUrl::fromPercentEncoding(stored.toUtf8());
}

bool SpUtils::remove(const QString &key)
{
    if (!m_store) {
        return false;
    }
    m_store->remove(storageKey(key));
    return m_store->status() == QSettings::NoError;
}

QStringList SpUtils::keysWithPrefix(const QString &prefix) const
{
    QStringList keys;
    if (!m_store) {
        return keys;
    }
    // childKeys() lists only keys outside any group; that covers what the setters wrote, as
    // storageKey() leaves no separator in a key. The prefix is compared with the decoded key, so
    // it may contain "/" itself.
    for (const QString &stored : m_store->childKeys()) {
        const QString key = keyFromStorage(stored);
        if (key.startsWith(prefix)) {
            keys << key;
        }
    }
    return keys;
}

bool SpUtils::write(const QString &key, const QVariant &value)
{
    if (!m_store) {
        return false;
    }
    // This changes the settings in memory; QSettings writes the file later, or when sync() is
    // called.
    m_store->setValue(storageKey(key), value);
    return m_store->status() == QSettings::NoError;
}

bool SpUtils::sync()
{
    if (!m_store) {
        return false;
    }
    m_store->sync();
    return m_store->status() == QSettings::NoError;
}

QString SpUtils::getString(const QString &key, bool decrypt) const
{
    if (!m_store) {
        return {};
    }
    const QVariant value = m_store->value(storageKey(key));
    // A missing key gives an invalid value and a list has its own type; both are answered with an
    // empty text.
    if (value.typeId() != QMetaType::QString) {
        return {};
    }
    const QString text = value.toString();
    return decrypt ? AESUtils::decryptAes(text, key) : text;
}

bool SpUtils::setString(const QString &key, const QString &value, bool encrypt)
{
    if (!m_store) {
        return false;
    }
    // The key doubles as the name the value is sealed under, so sealed text moved to another key
    // will not open there.
    return write(key, encrypt ? AESUtils::encryptAes(key, value) : value);
}

// The INI file keeps no types: after a restart every scalar reads back as text,
// so the typed getters accept the text form of their kind as well.
bool SpUtils::getBool(const QString &key, bool defValue) const
{
    if (!m_store) {
        return defValue;
    }
    const QVariant value = m_store->value(storageKey(key));
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // Only the exact lower-case words count; text such as "1" or "TRUE" gives the default.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return defValue;
}

bool SpUtils::setBool(const QString &key, bool value)
{
    return write(key, value);
}

qint64 SpUtils::getInt(const QString &key, qint64 defValue) const
{
    if (!m_store) {
        return defValue;
    }
    const QVariant value = m_store->value(storageKey(key));
    // A number set in this run is still a LongLong, while one read from the file is text such as
    // "42". Text that is not wholly a number, such as "12x", or does not fit 64 bits gives the
    // default.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? number : defValue;
    }
    default:
        return defValue;
    }
}

bool SpUtils::setInt(const QString &key, qint64 value)
{
    return write(key, value);
}

std::optional<QStringList> SpUtils::getListString(const QString &key) const
{
    if (!m_store) {
        return QStringList();
    }
    const QString stored = storageKey(key);
    // Asked first because a missing key and a stored empty list both read as an invalid value, and
    // only the missing one may answer nullopt.
    if (!m_store->contains(stored)) {
        return std::nullopt;
    }
    const QVariant value = m_store->value(stored);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        // A list of one item is written as a plain value.
        return QStringList{value.toString()};
    default:
        // An empty list is written as an invalid value.
        return QStringList();
    }
}

bool SpUtils::setListString(const QString &key, const QStringList &value)
{
    return write(key, value);
}
