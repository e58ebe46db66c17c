#pragma once

#include <QString>

#include <optional>

// One commission rate of the commission-rates dialog: an account-wide rate
// (its symbol text is the calculation mode's label) or a per-symbol rate.
struct AccountRateSymbolModel
{
    QString symbol;
    // Fee per unit and base amount in USD, already grouped ("3", "100,000").
    QString perUnitFee;
    QString baseUsdAmount;
    // The index of the symbol's security class as text ("3" for FOR).
    std::optional<QString> assettype;
    // The numeric code of the sub-class as text (the codes the trading
    // server uses: CFD 1 to 5, Crypto 10 to 14, Futures 20 to 24).
    std::optional<QString> subType;
    // The calculation mode's label ("By Value", "By Lot", "By Share").
    std::optional<QString> mode;
    // Shown only when set.
    std::optional<QString> minCommission;
    std::optional<bool> useDealtCcy;
    // FX rows: whether the symbol is a metal.
    std::optional<bool> isMetals;
    bool isExpanded = false;

    // "3/100,000".
    QString perUnitValue() const { return perUnitFee + QLatin1Char('/') + baseUsdAmount; }
    // The class and sub-class as one label: "FX", "Metals", "CFD Indices",
    // "Crypto Spot", "Stock", "na".
    QString assetTypeName() const;
};
