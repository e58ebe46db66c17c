#pragma once

#include "zendra_mds/business/symbol.h"

#include <optional>

class SettingsDataManager;
class Session;

// Decimals allowed in a lots or quantity value of a symbol.
class SymbolUtils
{
public:
    // 6 without a symbol. Otherwise the decimals of the smallest amount the
    // symbol accepts (the account's and the symbol's minimum quantity, at
    // least one quantity step), in lots or in units by the lot setting of the
    // account's preferences.
    static int calSizeMaxDecimalBySymbol(const SymbolPtr &symbol, const SettingsDataManager &accountSettings,
                                         const Session &session);
    // The same with the lot setting given (the account's setting otherwise).
    static int calSizeMaxDecimal(const Symbol &symbol, double accountMinQty, bool tradeByLots);
    // Digits after the point of the value written as a plain decimal
    // (1e-7 counts 7); 0 for whole values.
    static int decimalPlaces(double value);
};
