#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The back office's settings of one symbol for one account (the "data" of
// "/v1/options/symbolSetting2"): decimals, lot size, trade limits, margin
// rates, swap terms, the weekly swap schedule and the weekly trading hours.
//
// Every member may be missing or null (its field is then empty). Members of
// whole numbers and of fractions both take any JSON number, so "5", "5.0"
// and "5e0" all read as 5; only a value that is not a number (or not a text
// where a text belongs) makes the whole answer unusable.
class SymbolSettingModel
{
public:
    // The settings' own record of the symbol (not the trading server's).
    struct Symbol
    {
        std::optional<QString> account;
        std::optional<QString> symbol;
        std::optional<qint64> numberOfDecimal;
        std::optional<qint64> pipDecimal;
        std::optional<qint64> lotSize;
        std::optional<double> maxTradeQuantity;
        std::optional<double> minTradeQuantity;
        std::optional<double> positionLimit;
        // Per cent.
        std::optional<double> initialMargin;
        std::optional<double> maintenanceMargin;
        std::optional<double> liquidationMargin;
        // Holding "interest" (any case): the swaps are rates in per cent;
        // otherwise amounts in swapCostValueCcy.
        std::optional<QString> swapMode;
        std::optional<double> swapLong;
        std::optional<double> swapShort;
        std::optional<QString> swapCostValueCcy;

        static std::optional<Symbol> fromJson(const QVariantMap &json, QString *error = nullptr);
        bool swapIsInterest() const;
    };

    struct SwapSchedule
    {
        std::optional<QString> symbol;
        // 0 Sunday .. 6 Saturday.
        std::optional<qint64> day;
        std::optional<qint64> factor;

        static std::optional<SwapSchedule> fromJson(const QVariantMap &json, QString *error = nullptr);
    };

    Symbol symbol;
    QList<SwapSchedule> swapSchedule;
    // Kept as they came: "Day", "DEST" and "0" to "23" ("mm:ss-mm:ss" each).
    QList<QVariantMap> tradeSchedule;

    // None when any member has the wrong type; `error` then says which.
    static std::optional<SymbolSettingModel> fromJson(const QVariant &data, QString *error = nullptr);
    // The three members back, "Symbol" in the order of its fields.
    QByteArray toJson() const;

    // The initial margin rate the order panels show: 0 while unknown.
    double initialMarginOrZero() const { return symbol.initialMargin.value_or(0); }

    // Empties the swap schedule, each trade-schedule entry, then that list.
    void clear();
};
