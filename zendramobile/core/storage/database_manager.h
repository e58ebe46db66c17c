#pragma once

#include "core/storage/record_adapter.h"
#include "core/storage/record_box.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Session;
class SpUtils;

// The local record store: named boxes of typed records in one SQLite file under
// <documents>/<appNameEnUs>/db, one table per box. Boxes open lazily and are
// closed together by clear() (log-out, account switch). Every call runs on the
// UI thread; failures are logged and answered as null boxes or false.
class DatabaseManager
{
public:
    static constexpr QLatin1String pfxBoxName{"pfxDataBox02"};
    static constexpr QLatin1String retiredPfxBoxName{"pfxDataBox01"};
    static constexpr QLatin1String symbolListBoxSuffix{"symbolListBox_v3"};

    // Opens the store and removes the retired certificate box.
    static bool initDatabase(const QString &appNameEnUs);
    // Adapters of the record types; each type id and record type once, before
    // the store opens or after.
    static bool registerAdapter(std::shared_ptr<const RecordAdapterBase> adapter);

    // Deletes the named boxes from disk, in order; a missing box is no error.
    static void deleteBox(const QStringList &names);
    // The symbol cache of the signed-in login of `session` at its white-label host.
    static std::shared_ptr<RecordBox> symbolListBox(const Session &session);
    // The encrypted certificate box; its key is made once per installation and
    // kept in `preferences`, sealed under the master key. None where no
    // credential store holds the master key: the box and its key that an
    // earlier run left are then removed.
    static std::shared_ptr<RecordBox> pfxDataBox(SpUtils &preferences);
    // Opens (or answers the open) box; with a cipher key the box is sealed under
    // it and refuses to open under any other key.
    static std::shared_ptr<RecordBox> openBox(const QString &name,
                                              const std::optional<QByteArray> &cipherKey = std::nullopt);
    // Closes every open box and the store's file.
    static void clear();
    // Whether the store's file is open (it opens with the first box).
    static bool isOpen();

    static bool boxExists(const QString &name);
    static QString databaseDir();
    // The program's folder in the documents folder, which holds the record
    // store (db/) and the logs (logs/), for the given English app name.
    static QString folderOf(const QString &appNameEnUs);
    // The box name of the signed-in login of `session` at its white-label host.
    static QString fileName(const QString &suffix, const Session &session);
    static QString lastError();

    // Tests only: closes the store, forgets adapters and the folder.
    static void resetForTest();
};
