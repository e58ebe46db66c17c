#pragma once

#include <QString>

#include <optional>

class JsonObject;

// A dividend carried in an execution report ("DIVIDEND"). Amounts stay texts.
struct DividendModel
{
    QString amount;
    QString amount2;
    QString exchangeRate;
    QString type;
    QString ticketNumber;
    QString ccy;
    QString ccy2;
    QString side;          // from "base"
    QString amountPerUnit; // from "base"
    QString qty;           // from "base"
    QString symbol;        // from "base"

    // Required texts: "Type", "TicketNumber", "CCY", "CCY2" and, in "base",
    // "AmountPerUnit", "Qty", "Symbol"; none gives none.
    static std::optional<DividendModel> from(const std::optional<JsonObject> &object);
};
