#pragma once

#include "bridge/pfx/pfx_model.h"
#include "core/storage/record_adapter.h"

// Record layout of PFXModel, record type id 1: exactly nine values in member
// order, each in the record store's QDataStream encoding, no count and no
// field numbers. Absent texts are written as null strings.
//   1, 2  host, account
//   3, 4  password, oldPassword, each sealed under its own field name
//   5, 6  privateKey, pfxData: Base64 (standard, padded), then sealed
//   7-9   reserved1, reserved2, fileName
// "Sealed" is the storage layer's text cipher under a key derived from the
// per-install master key and the field name (AESUtils::encryptAes). An empty
// value is written empty, unsealed. A value that does not open reads empty.
// A non-empty value that cannot be sealed (no master key) fails the write
// rather than storing it in the clear or dropping it silently.
class PFXModelAdapter final : public RecordAdapter<PFXModel>
{
public:
    // Field names the sealing keys derive from; records sealed under other
    // names read with empty protected fields.
    static constexpr QLatin1String kPasswordField{"PFXModel.password"};
    static constexpr QLatin1String kOldPasswordField{"PFXModel.oldPassword"};
    static constexpr QLatin1String kPrivateKeyField{"PFXModel.privateKey"};
    static constexpr QLatin1String kPfxDataField{"PFXModel.pfxData"};

    // Registers the adapter with the record store; called once at start-up
    // after the store is opened (and by tests after each reset).
    static bool registerWithStore();

    int typeId() const override { return int(RecordTypeId::pfx); }
    void write(QDataStream &out, const PFXModel &model) const override;
    PFXModel read(QDataStream &in) const override;
};
