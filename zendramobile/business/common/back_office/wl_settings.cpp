/*
 * Reads a settings block from JSON, writes it back, and turns its optional values into the plain
 * numbers and flags that the running configuration uses. One field table drives both directions,
 * so reading and writing agree on the key names. wlInfoConfig applies a block: it takes values
 * through the conversion methods, which add limits and defaults, and hands over to
 * useDefaultSettings when there is no block.
 */
#include "business/common/back_office/wl_settings.h"

#include "app/global/app_configs.h"
#include "business/common/back_office/af_url.h"
#include "core/storage/session.h"

#include <algorithm>
#include <cmath>

namespace {

using E = WlSettings;
// A member without a row here is neither read nor written. The strings are the JSON keys, whose
// spelling can differ from the member's, as with "2FAEnabled" and twoFAEnabled.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::chartSettingsDNS>("ChartSettingsDNS"),
    EntityJson::field<&E::showBuyingPower>("ShowBuyingPower"),
    EntityJson::field<&E::showLeverageRatio>("ShowLeverageRatio"),
    EntityJson::field<&E::serverVersion>("ServerVersion"),
    EntityJson::field<&E::quoteThrottleMS>("QuoteThrottleMS"),
    EntityJson::field<&E::twoFAEnabled>("2FAEnabled"),
    EntityJson::field<&E::isLive>("IsLive"),
    EntityJson::field<&E::version>("version"),
    EntityJson::field<&E::enableDemoStatus>("EnableDemoStatus"),
    EntityJson::field<&E::showAcctValueInDecimalNumber>("ShowAcctValueInDecimalNumber"),
    EntityJson::field<&E::enableL2>("EnableL2"),
    EntityJson::field<&E::powerBy>("PowerBy"),
};

} // namespace

WlSettings WlSettings::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void WlSettings::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}

int WlSettings::serverVersionCode() const
{
    if (serverVersion == QLatin1String("MT4")) {
        return 4;
    }
    if (serverVersion == QLatin1String("MT5")) {
        return 5;
    }
    return 0;
}

int WlSettings::quoteThrottleMs() const
{
    if (!quoteThrottleMS) {
        return 0;
    }
    // The sign and the fraction are dropped, so -250.7 gives 250. The limit is tested on the
    // double, so 1e12 yields 1000 without a cast to an int that could not hold it.
    const double throttle = std::trunc(std::abs(*quoteThrottleMS));
    return throttle > kMaxQuoteThrottleMs ? kMaxQuoteThrottleMs : int(throttle);
}

int WlSettings::accountValueDecimals() const
{
    const qint64 decimals = showAcctValueInDecimalNumber.value_or(kMinAccountValueDecimals);
    // The clamp runs in 64 bits before the narrowing, so a huge number cannot wrap into the range:
    // 0 gives 2, 12 gives 10.
    return int(std::clamp<qint64>(decimals, kMinAccountValueDecimals, kMaxAccountValueDecimals));
}

bool WlSettings::wlInfoConfig(const std::optional<WlSettings> &settings, AppConfigs &configs,
                              Session &session)
{
    if (!settings) {
        useDefaultSettings(configs, session);
        return true;
    }
    // Without a new address the chart settings stay where the last sign-in put them.
    if (settings->chartSettingsDNS && !settings->chartSettingsDNS->isEmpty()) {
        AFUrl::setChartStorageApi(configs, *settings->chartSettingsDNS);
    }
    // From here on an absent key gets the value that useDefaultSettings sets, so the two methods
    // have to change together.
    session.showBuyingPower = settings->showBuyingPower.value_or(true);
    session.showLeverageRatio = settings->showLeverageRatio.value_or(true);
    configs.serverVersion = settings->serverVersionCode();
    configs.quoteThrottleMs = settings->quoteThrottleMs();
    configs.enableDemoStatus = settings->enableDemoStatus.value_or(false);
    session.acctValueDecimals = settings->accountValueDecimals();
    configs.enableL2 = settings->enableL2.value_or(true);
    return true;
}

void WlSettings::useDefaultSettings(AppConfigs &configs, Session &session)
{
    // The chart address is reset here, whereas a block that merely lacks an address leaves it
    // alone.
    AFUrl::resetChartStorageApi(configs);
    session.showBuyingPower = true;
    session.showLeverageRatio = true;
    session.acctValueDecimals = kMinAccountValueDecimals;
    configs.serverVersion = 0;
    configs.quoteThrottleMs = 0;
    configs.enableDemoStatus = false;
    configs.enableL2 = true;
}
