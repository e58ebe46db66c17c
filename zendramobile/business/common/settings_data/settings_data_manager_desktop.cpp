/*
 * Keeps one desktop preference object, created on first use, and passes the switches it shares on
 * to SettingsDataManager. Those are not copied here, so both classes read the same stored value.
 */
#include "business/common/settings_data/settings_data_manager_desktop.h"

#include "business/common/settings_data/settings_data_manager.h"

namespace {

SettingsDataManagerDesktop *g_instance = nullptr;

} // namespace

SettingsDataManagerDesktop &SettingsDataManagerDesktop::instance()
{
    if (!g_instance) {
        g_instance = new SettingsDataManagerDesktop;
    }
    return *g_instance;
}

void SettingsDataManagerDesktop::resetForTest()
{
    // References obtained from instance() earlier are invalid after this; the null pointer makes
    // the next call build a new object.
    delete g_instance;
    g_instance = nullptr;
}

void SettingsDataManagerDesktop::resetForLogout()
{
    *this = SettingsDataManagerDesktop();
    SettingsDataManager::instance().resetForLogout();
}

bool SettingsDataManagerDesktop::tradeByLot() const
{
    // This reads the permission-checked switch, so it can stay false right after
    // setTradeByLot(true) when the account lacks lot trading.
    return SettingsDataManager::instance().isTradeByLots();
}

void SettingsDataManagerDesktop::setTradeByLot(bool byLot)
{
    SettingsDataManager::instance().setTradeByLot(byLot);
}

void SettingsDataManagerDesktop::setShowOrderEntryConfirm(bool on)
{
    SettingsDataManager::instance().orderConfirmText = SettingsDataManager::switchText(on);
}

void SettingsDataManagerDesktop::setOrderRefresh(bool on)
{
    SettingsDataManager::instance().orderRefreshText = SettingsDataManager::switchText(on);
}

void SettingsDataManagerDesktop::setPip(int pips)
{
    SettingsDataManager::instance().priceIncrement = pips;
}
