#pragma once

#include "common/storage/master_key_backend.h"

#include <memory>

// Loads the per-install master key into AESUtils, making one on first start.
// The OS credential store is preferred; where none answers, an owner-only key
// file in the application's data folder holds it.
class MasterKeyStore
{
public:
    // Answers true when AESUtils holds a master key afterwards. Without one,
    // secrets are simply not stored (every encrypt answers empty).
    static QCoro::Task<bool> load();

    // Replaces the default backends (tests; a null pointer keeps the default).
    static void setBackends(std::unique_ptr<MasterKeyBackend> credentialStore,
                            std::unique_ptr<MasterKeyBackend> keyFile);
    static void resetForTest();

    static QString defaultKeyFilePath();
};
