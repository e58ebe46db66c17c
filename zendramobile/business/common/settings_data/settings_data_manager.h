#pragma once

#include <QString>

#include <optional>

// The shared account preferences of the signed-in account (order refresh and
// confirmation, price increment, lot trading, one-click trading, market depth,
// price alerts), held for the whole run. Every field is unset until the
// fetched record is applied. Readers ask at each use; nothing here caches the
// server mode or the account's permissions.
class SettingsDataManager
{
public:
    static SettingsDataManager &instance();
    // Tests only: a fresh instance with every field unset.
    static void resetForTest();

    // Every field unset again, so the next account starts from its own record
    // (and never saves this account's preferences or price alerts as its own).
    void resetForLogout();

    // The four switches stay texts as they travel in the record.
    std::optional<QString> orderRefreshText; // "order_refresh"
    std::optional<QString> orderConfirmText; // "order_entry_confirm"
    std::optional<QString> lotTradingText;   // "lot_trading"
    std::optional<QString> oneClickText;     // "trade_one_click"
    std::optional<int> priceIncrement;       // "price_increment", pips
    std::optional<int> marketDepth;          // "market_depth"
    std::optional<QString> priceAlertText;   // "price_alert", the encoded alert list

    // Amounts in lots: always on an MT4/MT5 gateway, never in position mode,
    // else the "lot_trading" choice (unset counts as on).
    bool tradeByLot() const;
    void setTradeByLot(bool byLot);
    // The one lots-or-quantity switch of every view: quantity where the
    // account has no lot-trading permission, else tradeByLot() (lots on an
    // MT4/MT5 gateway, quantity in position mode, else the choice).
    bool isTradeByLots() const;
    // Confirm orders and closing, cancelling, merging: on unless the text is set
    // to something other than "1".
    bool isOrderConfirm() const;
    // The stored text is off only when it is "0"; unset, the account's stored
    // one-click switch.
    bool oneClickTrading() const;
    // Also hands the flag to Session, which stores the per-account switch only
    // when it changes.
    void setOneClickTrading(bool on);

    // The values readers take while a field is unset.
    int priceIncrementOrDefault() const { return priceIncrement.value_or(1); }
    int marketDepthOrDefault() const { return marketDepth.value_or(3); }
    QString priceAlertTextOrDefault() const { return priceAlertText.value_or(QString()); }

    // Whether the trading server leaves no choice: lots on an MT4/MT5 gateway,
    // quantity in position mode; nullopt where the trader's choice counts.
    static std::optional<bool> serverDecidesLots();
    // "1" or "0", as switches travel in the record.
    static QString switchText(bool on);

private:
    SettingsDataManager() = default;
};
