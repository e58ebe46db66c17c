/*
 * Looks up the number and the wording of a refusal in two tables, the mt flag picking one. Both
 * switches name every SimError and have no default, so a new value needs a case in each, and a
 * compiler that warns about unhandled enum values points at the gap. SimDialect::errInfo puts the
 * two results into one record.
 */
#include "sim_errors.h"

// Codes cannot be turned back into errors: several errors share one, and the same number differs
// by table, as 109003 is an invalid trade command on MT and an invalid price on the native server.
int SimErrors::code(SimError error, bool mt)
{
    switch (error) {
    case SimError::None:
        return 0;
    case SimError::BrokenMessage:
        return 6;
    case SimError::WrongValue:
        return mt ? 6 : 7; // the gateway's 7 asks the client to log in again
    case SimError::InvalidToken:
        // Here the gateway's 7 is wanted, since a bad token calls for a new login.
        return mt ? 7 : 17;
    case SimError::InvalidLoginPassword:
        return mt ? 109001 : 16;
    case SimError::Permission:
        return 8;
    case SimError::TradingDisabled:
        return mt ? 120002 : 8;
    case SimError::InvalidTradeCommand:
        // From here to InvalidVolume the MT codes lie two above the native ones; 109001 on MT is
        // the wrong login or password.
        return mt ? 109003 : 109001;
    case SimError::InvalidSymbol:
        return mt ? 109004 : 109002;
    case SimError::InvalidPrice:
        return mt ? 109005 : 109003;
    case SimError::InvalidVolume:
        return mt ? 109006 : 109004;
    case SimError::NotEnoughMargin:
        return 114002;
    case SimError::OrderNotFound:
        // The native code is that of Rejected, so only the text names the missing order.
        return mt ? 10035 : 118003;
    case SimError::Rejected:
        return 118003;
    case SimError::UnsupportedMessage:
        return 5;
    case SimError::SignatureRequired:
        return 120;
    case SimError::CertificateMissing:
        return 121;
    case SimError::SignatureInvalid:
        return 124;
    }
    // Reached only by a value outside the enum; no case above answers 1.
    return 1;
}

QString SimErrors::text(SimError error, bool mt)
{
    switch (error) {
    case SimError::None:
        return mt ? QStringLiteral("Success.") : QStringLiteral("everything is OK");
    case SimError::BrokenMessage:
        return mt ? QStringLiteral("Message is broken.") : QStringLiteral("broken message");
    case SimError::WrongValue:
        // On MT both code and text equal those of BrokenMessage, so only an added detail tells the
        // two apart.
        return mt ? QStringLiteral("Message is broken.") : QStringLiteral("wrong value in the message");
    case SimError::InvalidToken:
        // The gateway has no token code; its "wrong value" text makes the client log in again.
        return mt ? QStringLiteral("Message has wrong value or missing something. Invalid session token.")
                  : QStringLiteral("invalid session token");
    case SimError::InvalidLoginPassword:
        return mt ? QStringLiteral("Invalid login or password (case sensitive).")
                  : QStringLiteral("invalid password");
    case SimError::Permission:
        return mt ? QStringLiteral("Permission violation.") : QStringLiteral("permission violation");
    case SimError::TradingDisabled:
        return mt ? QStringLiteral("Trade is disabled, read only.") : QStringLiteral("trading is disabled");
    case SimError::InvalidTradeCommand:
        return QStringLiteral("Invalid trade command.");
    case SimError::InvalidSymbol:
        return QStringLiteral("Invalid symbol.");
    case SimError::InvalidPrice:
        return QStringLiteral("Invalid price.");
    case SimError::InvalidVolume:
        return QStringLiteral("Invalid volume.");
    case SimError::NotEnoughMargin:
        return QStringLiteral("Not enough margin.");
    case SimError::OrderNotFound:
        return mt ? QStringLiteral("Invalid order.") : QStringLiteral("Rejected. Order not found.");
    case SimError::Rejected:
        return QStringLiteral("Rejected.");
    case SimError::UnsupportedMessage:
        return mt ? QStringLiteral("Unsupported message type.") : QStringLiteral("unsupported message");
    case SimError::SignatureRequired:
        return QStringLiteral("Signature is required");
    case SimError::CertificateMissing:
        return QStringLiteral("Certificate is missing");
    case SimError::SignatureInvalid:
        return QStringLiteral("Signature is invalid");
    }
    return QStringLiteral("unknown error");
}
