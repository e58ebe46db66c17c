#pragma once

#include <QString>

#include <optional>

// What Session needs to know of an account-information record. The record
// itself belongs to the trading-server client (a layer above this one), which
// implements these four members; Session holds it through this interface and
// callers above cast it back to their own type.
class SessionAccountInfo
{
public:
    virtual ~SessionAccountInfo() = default;

    virtual QString accountLogin() const = 0;
    // The account setting "viewonly"; absent when the server did not say.
    virtual std::optional<bool> viewOnlySetting() const = 0;
    // The account setting's minimum quantity on order entry.
    virtual double minQtySetting() const = 0;
    // Drops the bulky parts of the record (the log-out reset).
    virtual void clear() = 0;
};
