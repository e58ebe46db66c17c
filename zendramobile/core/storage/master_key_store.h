#pragma once

#include "core/storage/master_key_backend.h"

#include <memory>

// Loads the per-install master key into AESUtils, making one on first start.
// The OS credential store is preferred; where none answers, an owner-only key
// file in the application's data folder holds it. A key in a file can be read
// by anyone who copies that folder, so under it nothing that signs a trader
// in (password, tokens) is stored: canRememberSecrets() tells which it is.
class MasterKeyStore
{
public:
    // Answers true when AESUtils holds a master key afterwards. Without one,
    // secrets are simply not stored (every encrypt answers empty).
    static QCoro::Task<bool> load();

    // True when the master key lives in the OS credential store, so sign-in
    // secrets may be stored under it.
    static bool canRememberSecrets();

    // Replaces the default backends (tests; a null pointer keeps the default).
    static void setBackends(std::unique_ptr<MasterKeyBackend> credentialStore,
                            std::unique_ptr<MasterKeyBackend> keyFile);
    static void resetForTest();

    static QString defaultKeyFilePath();
};
