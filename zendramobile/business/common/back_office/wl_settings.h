#pragma once

#include "business/common/back_office/entity_json.h"

class AppConfigs;
class Session;

// The white-label settings block that the trading server sends in "WL_info"
// and the back office in the about record's "Settings". Every key is read and
// written as it stands; the sign-in applies the block to the run-time
// configuration (Session, AppConfigs with its chart settings' address) with
// wlInfoConfig.
struct WlSettings
{
    std::optional<QString> chartSettingsDNS;            // "ChartSettingsDNS"
    std::optional<bool> showBuyingPower;                // "ShowBuyingPower"
    std::optional<bool> showLeverageRatio;              // "ShowLeverageRatio"
    std::optional<QString> serverVersion;               // "ServerVersion": "MT4", "MT5", else own server
    std::optional<double> quoteThrottleMS;              // "QuoteThrottleMS"
    std::optional<bool> twoFAEnabled;                   // "2FAEnabled" (not applied)
    std::optional<bool> isLive;                         // "IsLive" (not applied)
    std::optional<qint64> version;                      // "version": sent back as "WL_info_ver"
    std::optional<bool> enableDemoStatus;               // "EnableDemoStatus": Live/Demo badge
    std::optional<qint64> showAcctValueInDecimalNumber; // "ShowAcctValueInDecimalNumber"
    std::optional<bool> enableL2;                       // "EnableL2": depth offered
    std::optional<bool> powerBy;                        // "PowerBy": the about views' powered-by line

    static constexpr int kMaxQuoteThrottleMs = 1000;
    static constexpr int kMinAccountValueDecimals = 2;
    static constexpr int kMaxAccountValueDecimals = 10;

    static WlSettings fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    // The values the block stands for once applied.
    // 4 for exactly "MT4", 5 for exactly "MT5", 0 (own trading server) otherwise.
    int serverVersionCode() const;
    // The number cut to an integer, made positive, at most 1000; 0 when absent.
    int quoteThrottleMs() const;
    // Held within 2 to 10; 2 when absent.
    int accountValueDecimals() const;

    // Applies the block to the run-time configuration `configs` and the
    // signed-in state `session`; without a block the defaults apply. Always answers true.
    static bool wlInfoConfig(const std::optional<WlSettings> &settings, AppConfigs &configs,
                             Session &session);
    // The configuration of a host that sent no settings, or whose about record
    // could not be fetched.
    static void useDefaultSettings(AppConfigs &configs, Session &session);

    bool operator==(const WlSettings &) const = default;
};
