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
    // In place: the features it was handed to keep a live object.
    if (g_instance) {
        *g_instance = SettingsDataManager();
    }
}

void SettingsDataManager::resetForLogout()
{
    AppConfigs *const configs = m_configs;
    Session *const session = m_session;
    *this = SettingsDataManager();
    m_configs = configs;
    m_session = session;
}

AppConfigs &SettingsDataManager::configs() const
{
    return m_configs ? *m_configs : AppConfigs::instance();
}

Session &SettingsDataManager::session() const
{
    return m_session ? *m_session : Session::instance();
}

std::optional<bool> SettingsDataManager::serverDecidesLots() const
{
    if (configs().serverVersion > 0) {
        return true;
    }
    if (session().executionMode() == QLatin1String("position")) {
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
    if (!session().userInfo().enableLotTrading) {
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
    return session().userInfo().showTradeInBigChart;
}

void SettingsDataManager::setOneClickTrading(bool on)
{
    oneClickText = switchText(on);
    session().setIsOneClickTradingInBigChart(on);
}
