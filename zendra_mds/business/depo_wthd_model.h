#pragma once

#include <QString>

#include <optional>

class JsonObject;

// A deposit or withdrawal carried in an execution report ("Deposit" or
// "Withdrawal"). Amounts stay texts; the messages that show them format them.
struct DepoWthdModel
{
    QString amount;
    QString mt; // the envelope's "MT", set by the execution report
    QString ccy;

    // "CCY" and "TicketNumber" are required texts; none gives none.
    static std::optional<DepoWthdModel> from(const std::optional<JsonObject> &object);
};
