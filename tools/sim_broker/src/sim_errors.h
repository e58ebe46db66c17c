#pragma once

#include <QString>

// Refusals of the simulated trading server, named by what went wrong; each
// dialect writes them with its own code table.
enum class SimError {
    None,
    BrokenMessage,
    WrongValue,
    InvalidToken,
    InvalidLoginPassword,
    Permission,
    TradingDisabled,
    InvalidTradeCommand,
    InvalidSymbol,
    InvalidPrice,
    InvalidVolume,
    NotEnoughMargin,
    OrderNotFound,
    Rejected,
    UnsupportedMessage,
    SignatureRequired,
    CertificateMissing,
    SignatureInvalid,
};

class SimErrors
{
public:
    // The "code" of the native "ErrInfo" and the "EC" of the gateway's.
    static int code(SimError error, bool mt);
    static QString text(SimError error, bool mt);
};
