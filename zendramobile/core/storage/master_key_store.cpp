/*
 * Finds or creates the master key and hands it to AESUtils, which does the sealing for the rest of
 * the program. load() asks the credential store first, then the key file, and creates a key only
 * if neither has a usable one. The backends and the note of where the key lives are process-wide
 * state, so canRememberSecrets() answers false until load() has finished. Replacement backends
 * must be set before load() to have an effect on it.
 */
#include "core/storage/master_key_store.h"

#include "core/storage/key_file_backend.h"
#include "core/storage/keychain_key_backend.h"
#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"

#include <QStandardPaths>

namespace {

struct Backends
{
    std::unique_ptr<MasterKeyBackend> credentialStore;
    std::unique_ptr<MasterKeyBackend> keyFile;
    bool keyInCredentialStore = false;
};

Backends &backends()
{
    static Backends held;
    return held;
}

MasterKeyBackend &credentialStore()
{
    // The default is built on first use, so a backend given to setBackends() beforehand keeps the
    // real credential store from being constructed.
    auto &held = backends().credentialStore;
    if (!held) {
        held = std::make_unique<KeychainKeyBackend>(QStringLiteral("zendra"));
    }
    return *held;
}

MasterKeyBackend &keyFile()
{
    auto &held = backends().keyFile;
    if (!held) {
        held = std::make_unique<KeyFileBackend>(MasterKeyStore::defaultKeyFilePath());
    }
    return *held;
}

// A key of the wrong length counts as no key, even though the backend reported it as found.
bool usable(const MasterKeyBackend::ReadResult &result)
{
    return result.status == MasterKeyBackend::Status::found && result.key.size() == AESUtils::kKeySize;
}

// Writes first and sets *key only once the backend has confirmed. After a failure *key is
// unchanged, so the caller can try the next backend, and no key is used that the next start could
// not find.
QCoro::Task<bool> createIn(MasterKeyBackend &backend, QByteArray *key)
{
    const QByteArray fresh = AESUtils::randomBytes(AESUtils::kKeySize);
    if (fresh.isEmpty()) {
        co_return false;
    }
    const bool written = co_await backend.write(fresh);
    if (!written) {
        co_return false;
    }
    *key = fresh;
    Log::d(QStringLiteral("A new master key was stored in the ") + backend.name() + QStringLiteral("."));
    co_return true;
}

} // namespace

QString MasterKeyStore::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/master.key");
}

void MasterKeyStore::setBackends(std::unique_ptr<MasterKeyBackend> credentialStoreBackend,
                                 std::unique_ptr<MasterKeyBackend> keyFileBackend)
{
    if (credentialStoreBackend) {
        backends().credentialStore = std::move(credentialStoreBackend);
    }
    if (keyFileBackend) {
        backends().keyFile = std::move(keyFileBackend);
    }
}

void MasterKeyStore::resetForTest()
{
    backends().credentialStore.reset();
    backends().keyFile.reset();
    backends().keyInCredentialStore = false;
    AESUtils::clearMasterKeyForTest();
}

bool MasterKeyStore::canRememberSecrets()
{
    // Both parts are needed: the flag tells where the key lives, AESUtils whether it holds one at
    // all.
    return backends().keyInCredentialStore && AESUtils::hasMasterKey();
}

QCoro::Task<bool> MasterKeyStore::load()
{
    QByteArray key;
    bool inCredentialStore = false;
    const auto fromStore = co_await credentialStore().read();
    if (usable(fromStore)) {
        key = fromStore.key;
        inCredentialStore = true;
    } else {
        if (fromStore.status == MasterKeyBackend::Status::unavailable) {
            Log::d(QStringLiteral("No credential store for the master key (") + fromStore.error +
                   QStringLiteral("), using the key file."));
        }
        // A key file made while no credential store ran stays the key, so values
        // sealed under it remain readable; once a credential store answers, the
        // key moves there and the file goes.
        const auto fromFile = co_await keyFile().read();
        if (usable(fromFile)) {
            key = fromFile.key;
            // Only a store that answered and has no entry receives the key. An unavailable one is
            // left alone, and the file remains the key's home for this run.
            if (fromStore.status == MasterKeyBackend::Status::notFound &&
                co_await credentialStore().write(key)) {
                inCredentialStore = true;
                // The file may go only after the store has confirmed the write; in the other order
                // a failed write would lose the key and all that is sealed under it.
                keyFile().erase();
                Log::d(QStringLiteral("The master key moved from the key file to the ") +
                       credentialStore().name() + QStringLiteral("."));
            }
        } else if (fromFile.status != MasterKeyBackend::Status::unavailable) {
            // Reached when the file is absent or damaged. If the store answers, the key is created
            // there, and the file is used only when that write fails; if the store is unavailable,
            // the key goes straight to the file.
            if (fromStore.status != MasterKeyBackend::Status::unavailable) {
                inCredentialStore = co_await createIn(credentialStore(), &key);
            }
            if (!inCredentialStore) {
                co_await createIn(keyFile(), &key);
            }
        } else {
            // No new key is made here: the file exists and may hold the key that earlier values
            // were sealed under.
            Log::e(QStringLiteral("The master key file cannot be read: ") + fromFile.error);
        }
    }
    backends().keyInCredentialStore = inCredentialStore;
    if (!inCredentialStore) {
        Log::d(QStringLiteral("Passwords and session tokens are not stored in this run: no credential store "
                              "holds the master key."));
    }
    // The key is still empty here if no backend supplied one, which is why the outcome is asked
    // from AESUtils afterwards.
    AESUtils::setMasterKey(key);
    if (!AESUtils::hasMasterKey()) {
        Log::e(QStringLiteral("No master key: secrets will not be remembered in this run."));
        co_return false;
    }
    co_return true;
}
