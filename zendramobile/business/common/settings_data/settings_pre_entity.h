#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// The account preferences shared by the terminal family, as the back office
// keeps them: one flat JSON object whose every value is a text ("1"/"0" for
// switches, decimal digits for numbers). An unset field is absent in memory
// and written as null. The desktop terminal exchanges SettingsPreRecord;
// this base keeps its own reader and writer of its 9 keys.
class SettingsPreEntity
{
public:
    using Field = std::optional<QString>;
    using Members = QList<std::pair<QString, Field>>;

    Field orderRefresh;      // "order_refresh"
    Field orderEntryConfirm; // "order_entry_confirm"
    Field priceIncrement;    // "price_increment", pips
    Field lotTrading;        // "lot_trading"
    Field tradeOneClick;     // "trade_one_click"
    Field marketDepth;       // "market_depth"
    Field language;          // "language", e.g. "en_US"
    Field nightMode;         // "night_mode", "1" dark
    Field priceAlert;        // "price_alert", the encoded alert list; always written last

    // Reads its keys from a JSON object: absent or null stays unset, a text is
    // taken as it is, any other value in its text form (2 -> "2", true ->
    // "true"). Other members are dropped. Never fails.
    static SettingsPreEntity fromJson(const QVariantMap &json);

    // Every key in writing order, unset ones as nullopt.
    Members members() const;
    // The JSON object text, members in writing order, unset ones as null.
    QByteArray toJson() const;

    bool operator==(const SettingsPreEntity &) const = default;
};
