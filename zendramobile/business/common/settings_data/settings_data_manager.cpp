#include "business/common/settings_data/settings_data_manager.h"

#include "app/global/app_configs.h"
#include "core/storage/session.h"

namespace {

SettingsDataManager *g_instance = nullptr;

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

} // namespace

SettingsDataManager &SettingsDataManager::instance()
{
    if (!g_instance) {
        g_instance = new SettingsDataManager;
    }
    return *g_instance;
}

void SettingsDataManager::resetForTest()
{
    // In place: the features hold the one instance they were handed.
    instance() = SettingsDataManager();
}

void SettingsDataManager::resetForLogout()
{
    *this = SettingsDataManager();
}

std::optional<bool> SettingsDataManager::serverDecidesLots()
{
    if (AppConfigs::instance().serverVersion > 0) {
        return true;
    }
    if (Session::instance().executionMode() == QLatin1String("position")) {
        return false;
    }
    return std::nullopt;
}

QString SettingsDataManager::switchText(bool on)
{
    return on ? kOn : kOff;
}

bool SettingsDataManager::tradeByLot() const
{
    if (const std::optional<bool> decided = serverDecidesLots()) {
        return *decided;
    }
    return lotTradingText.value_or(kOn) == kOn;
}

void SettingsDataManager::setTradeByLot(bool byLot)
{
    lotTradingText = switchText(byLot);
}

bool SettingsDataManager::isTradeByLots() const
{
    if (!Session::instance().userInfo().enableLotTrading) {
        return false;
    }
    return tradeByLot();
}

bool SettingsDataManager::isOrderConfirm() const
{
    return orderConfirmText.value_or(kOn) == kOn;
}

bool SettingsDataManager::oneClickTrading() const
{
    if (oneClickText) {
        return *oneClickText != kOff;
    }
    return Session::instance().userInfo().showTradeInBigChart;
}

void SettingsDataManager::setOneClickTrading(bool on)
{
    oneClickText = switchText(on);
    Session::instance().setIsOneClickTradingInBigChart(on);
}
