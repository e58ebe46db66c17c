#pragma once

#include <QString>

// Thousands grouping of the account values as the account views show them.
class AssetAccountValueFormat
{
public:
    // A number text with its integer part grouped by ",": "1234.5" gives
    // "1,234.5", "-1234" gives "-1,234", "-0.00" gives "0.00", "Infinity"
    // gives "0". Integer parts of up to three digits, and texts that are not
    // numbers, come back unchanged.
    static QString formatValue(const QString &text);
};
