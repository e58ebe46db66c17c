/*
 * Resolves the lot, confirmation and one-click switches from the stored texts, the server
 * configuration and the signed-in session. The lot choice passes through layers: isTradeByLots()
 * checks the account's permission, then tradeByLot() lets serverDecidesLots() overrule the stored
 * text.
 */
#include "business/common/settings_data/settings_data_manager.h"

#include "app/global/app_configs.h"
#include "core/storage/session.h"

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

} // namespace

void SettingsDataManager::resetForLogout()
{
    // The assignment below brings a new bus along, so the old one is set aside first and put back
    // to keep its listeners attached.
    std::unique_ptr<EventBus> changes = std::move(m_changes);
    *this = SettingsDataManager(*m_configs, *m_session);
    m_changes = std::move(changes);
}

std::optional<bool> SettingsDataManager::serverDecidesLots() const
{
    // The server version goes first: with a version above 0, even the execution mode "position"
    // gives lots.
    if (m_configs->serverVersion > 0) {
        return true;
    }
    if (m_session->executionMode() == QLatin1String("position")) {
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
    if (!m_session->userInfo().enableLotTrading) {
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
    // Looser than isOrderConfirm(): a stored "2" counts as on here but as off there.
    if (oneClickText) {
        return *oneClickText != kOff;
    }
    return m_session->userInfo().showTradeInBigChart;
}

void SettingsDataManager::setOneClickTrading(bool on)
{
    oneClickText = switchText(on);
    m_session->setIsOneClickTradingInBigChart(on);
}
