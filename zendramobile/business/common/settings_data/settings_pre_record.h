#pragma once

#include "business/common/settings_data/settings_pre_entity.h"

class AppConfigs;
class Session;

// The account preference record the desktop terminal reads, builds and saves:
// the 9 shared keys plus 12 desktop keys, written in the order the back office
// has always received them (shared keys, desktop keys, "price_alert" last).
class SettingsPreRecord : public SettingsPreEntity
{
public:
    Field numberDays;            // "number_days"
    Field showTradeLevels;       // "show_trade_level"
    Field showAskPrice;          // "show_ask_price"
    Field showOrderEntryMessage; // "show_order_entry_message"
    Field showBuySellButton;     // "show_buy_sell_button"
    Field expandBuySellButton;   // "expand_buy_sell_button"
    Field sound;                 // "sound"
    Field showNewsUpdate;        // "show_news_update"
    Field toastDuration;         // "toast_duration", seconds
    Field toastTransparency;     // "toast_transparency", per cent
    Field timeZone;              // "timeZone", short zone name
    Field showSummaryHeader;     // "showSummaryHeader"

    // As SettingsPreEntity::fromJson, over all 21 keys.
    static SettingsPreRecord fromJson(const QVariantMap &json);

    // The record a new account starts from. Reads the account's one-click
    // switch of `session` and the white-label default language of `configs`
    // when called; "price_alert" stays unset.
    static SettingsPreRecord getDefaultEntity(const AppConfigs &configs, const Session &session);

    // Registers both record types with JsonConvert under "SettingsPreEntity"
    // and "SettingsPreRecord"; called once at start-up.
    static void registerJsonConverters();

    Members members() const;
    QByteArray toJson() const;

    bool operator==(const SettingsPreRecord &) const = default;
};
