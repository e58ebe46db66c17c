#pragma once

#include "core/utils/string_utils.h"

#include <QLatin1String>
#include <QString>
#include <QUrl>

// Every preference key of the program. Global keys are plain names; per-account
// keys append UserInfo::distinguish(); per-host keys are the MD5 text of a
// prefix joined to the host (perHost); the execution mode of a trading server
// is stored under the server address itself. "E" marks values stored encrypted.
struct PreferenceKeys
{
    // Global.
    static constexpr QLatin1String loginIsSaveUserInfo{"LOGIN_IS_SAVE_USERINFO"};   // B, default true
    static constexpr QLatin1String loginHostUrl{"LOGIN_HOST_URL"};                  // T, E
    static constexpr QLatin1String loginHostType{"LOGIN_HOST_TYPE"};                // B, default false
    static constexpr QLatin1String loginField1{"LOGIN_FIELD1"};                     // T, E: shown account
    static constexpr QLatin1String loginDefaultField1{"LOGIN_DEFAULT_FIELD1"};      // T, E: signed-in account
    static constexpr QLatin1String loginField2{"LOGIN_FIELD2"};                     // T, E: password
    static constexpr QLatin1String loginDisplayHostType{"LOGIN_DISPLAY_HOST_TYPE"}; // T, E: white-label host
    static constexpr QLatin1String stringAppSaveLogs{"STRING_APP_SAVE_LOGS"};       // B, default false
    static constexpr QLatin1String theme{"theme"};                                  // B, default true (dark)
    static constexpr QLatin1String language{"language"};                            // L, absent
    static constexpr QLatin1String databaseSecureStoragePFXKey{"databaseSecureStoragePFXKey"}; // T, E
    static constexpr QLatin1String globalDevMode{"GLOBAL_DEV_MODE"};   // B, default false
    static constexpr QLatin1String loginField3{"LOGIN_FIELD3"};        // L, E item by item
    static constexpr QLatin1String loginHostNames{"LOGIN_HOST_NAMES"}; // L, absent
    static constexpr QLatin1String chartInterval{"CHART_INTERVAL"};    // T, the main chart's, absent

    // Per account: + UserInfo::distinguish().
    static constexpr QLatin1String showTradeInBigChart{"SHOW_TRADE_IN_BIG_CHART"}; // B, default true
    static constexpr QLatin1String viewOnlyMyAccounts{"VIEW_ONLY_MY_ACCOUNTS"};    // B, default false
    static constexpr QLatin1String enableTrading{"ENABLE_TRADING"};                // B, default true
    static constexpr QLatin1String enableLotTrading{"ENABLE_LOT_TRADING"};         // B, default true
    static constexpr QLatin1String loginAccessToken{"LOGIN_ACCESS_TOKEN"};         // T, E
    static constexpr QLatin1String loginBoAccessToken{"LOGIN_BO_ACCESS_TOKEN"};    // T, E
    // The certificate password is never stored; the name is kept so that nothing
    // else takes it.
    static constexpr QLatin1String stringPfxPassword{"STRING_PFX_PASSWORD"};
    static constexpr QLatin1String chartIndexInSymbols{"CHART_INDEX_IN_SYMBOLS"};  // I, default -1
    static constexpr QLatin1String userIndicatorConfigs{"USER_INDICATOR_CONFIGS"}; // T

    // Per host: perHost(prefix, host).
    static constexpr QLatin1String loginLowestHostType{
        "LOGIN_LOWEST_HOST_TYPE"};                                            // T, E, per white-label host
    static constexpr QLatin1String loginWlRawInfo{"LOGIN_WL_RAW_INFO"};       // T
    static constexpr QLatin1String loginIsOldProcess{"LOGIN_IS_OLD_PROCESS"}; // B, default false

    static QString perHost(QLatin1String prefix, const QString &host)
    {
        return StringUtils::generateMD5(prefix + host);
    }

    // Keys built from pieces.
    static QString chartPanelSymbols(const QString &hostUrl) // L, per host
    {
        return QLatin1String("CHART_PANEL_SYMBOLS") + hostUrl;
    }
    // The login enters as its MD5 text: a fixed length, so no login and host
    // pair can run into another's key ("1" + "0.x" against "10" + ".x").
    static QString tradeStorageJson(const QString &account, const QString &wlHost) // T, per account
    {
        return QLatin1String("tradeStorageJson") + StringUtils::generateMD5(account) + wlHost +
               QLatin1String("v2.0");
    }
    // The key the list was kept under by the terminals before, login in
    // plain text: read where the key above has nothing, never written.
    static QString tradeStorageJsonPlain(const QString &account, const QString &wlHost) // T, per account
    {
        return QLatin1String("tradeStorageJson") + account + wlHost + QLatin1String("v2.0");
    }
    static QString priceAlertCounter(const QString &wlHost, const QString &account) // T, per account
    {
        return QLatin1String("kStoragePriceAlertCounterKey") + wlHost + account;
    }
    static QString aboutStorageJson(const QString &languageItemsJoined) // T, per language
    {
        return QLatin1String("tradeStorageJson") + languageItemsJoined;
    }
    // The login enters percent-encoded: a plain login keeps its documented
    // key, and no "/" or "\\" in it can open a settings group of its own.
    static QString tradeCacheSymbol(const QString &account) // L, per account
    {
        return QLatin1String("tradeCacheSymbol") + QString::fromLatin1(QUrl::toPercentEncoding(account));
    }
};
