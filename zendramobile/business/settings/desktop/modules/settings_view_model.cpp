/*
 * Moves preferences between the settings singletons and the working values of the settings window.
 * The constructor reads the singletons once, and the setters then touch only the working values.
 * Applying sends a record built from those values, and the singletons are written in the callback
 * of that save, where each difference is found by comparing again. The market-watch choice takes
 * its own path through the market model, ahead of the save. Restoring fills in the factory values
 * and sets each panel's flag from what is stored, so the flags tell whether an apply has work to
 * do.
 */
#include "business/settings/desktop/modules/settings_view_model.h"

#include "app/global/app_configs.h"
#include "app/messages_controller.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/settings_data/settings_data_manager_desktop.h"
#include "business/common/settings_data/settings_pre_entity_desktop.h"
#include "business/common/view_model_registry.h"
#include "business/main/global_data_manager.h"
#include "business/settings/desktop/modules/market_view_model.h"
#include "business/settings/modules/menu_settings_view_model.h"
#include "common/languages/language_utils.h"
#include "common/utils/number_format.h"

#include <QPointer>

namespace {

// Stored text of a switch that is on. The order refresh and confirm readings below compare with it
// exactly, so any other stored text reads as off.
const QString kOn = QStringLiteral("1");

QString switchText(bool on)
{
    return SettingsDataManager::switchText(on);
}

} // namespace

QString titleKey(UserSettings item)
{
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // panel without a key. The empty string after the switch serves only values outside the enum.
    switch (item) {
    case UserSettings::market:
        return QStringLiteral("market_watch_trade_title");
    case UserSettings::chart:
        return QStringLiteral("chart");
    case UserSettings::order:
        return QStringLiteral("settings_order_entry");
    case UserSettings::language:
        return QStringLiteral("settings_language");
    case UserSettings::theme:
        return QStringLiteral("settings_theme");
    case UserSettings::news:
        // Never placed in the side menu.
        return QStringLiteral("settings_notification");
    case UserSettings::security:
        return QStringLiteral("settings_security");
    case UserSettings::resetPwd:
        return QStringLiteral("reset_password");
    }
    return {};
}

// ---- factory values ------------------------------------------------------------------

bool SettingsOriginValueManager::chartChange() const
{
    // An absent day count or ask-line switch counts as the factory value, but absent trade levels
    // count as a difference. With nothing stored at all, the day count passes as 2 and the result
    // is still true.
    const SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    // Only a stored "on" matches the factory's trade levels.
    const bool same = desktop.numberOfDays.value_or(numberOfDays) == numberOfDays &&
                      desktop.showTradeLevels == std::optional(showTradeLevels) &&
                      desktop.showAskPriceLine.value_or(false) == showAskPriceLine;
    return !same;
}

bool SettingsOriginValueManager::orderChange() const
{
    const SettingsDataManager &common = SettingsDataManager::instance();
    const SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    // Order refresh is the odd one here: its factory value is off, while the constructor reads an
    // absent text as on. It therefore has to be stored, and as something other than "1", to count
    // as unchanged. The other members fall back to their factory value when absent, so a missing
    // confirm text passes as on.
    const bool same = common.priceIncrement.value_or(pip) == pip && common.orderRefreshText &&
                      *common.orderRefreshText != kOn && common.orderConfirmText.value_or(kOn) == kOn &&
                      desktop.showOrderEntryMessage.value_or(true) && desktop.tradeByLot() == tradeByLot &&
                      desktop.showBSBtnOnChart.value_or(false) == showBSBtnOnChart &&
                      desktop.sound.value_or(false) == sound;
    return !same;
}

bool SettingsOriginValueManager::newsChange() const
{
    const SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    // Absent values pass as the factory ones: nothing stored gives no change, while a stored toast
    // duration of 8 against the factory 5 gives true.
    const bool same = desktop.showNewsUpdate.value_or(true) &&
                      desktop.toastDuration.value_or(toastDuration) == toastDuration &&
                      desktop.toastTransparency.value_or(toastTransparency) == toastTransparency;
    return !same;
}

bool SettingsOriginValueManager::themeChange() const
{
    // The factory theme is dark, so the light theme is the one state that differs.
    return !AppConfigs::instance().isDark;
}

// ---- the model -----------------------------------------------------------------------

SettingsViewModel::SettingsViewModel(QObject *parent)
    : QObject(parent)
{
    const SettingsDataManager &common = SettingsDataManager::instance();
    const SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    // The same fallbacks for absent values are used again in applySaved(). If the two readings
    // drifted apart, a value nobody edited would be seen as changed and written.
    m_numberOfDays = desktop.numberOfDaysOrDefault();
    m_showTradeLevels = desktop.showTradeLevelsOrDefault();
    m_showAskPriceLine = desktop.showAskPriceLineOrDefault();
    m_pip = common.priceIncrementOrDefault();
    m_orderRefresh = common.orderRefreshText.value_or(kOn) == kOn;
    m_showOrderEntryConfirm = common.orderConfirmText.value_or(kOn) == kOn;
    m_showOrderEntryMessage = desktop.showOrderEntryMessageOrDefault();
    m_tradeByLot = desktop.tradeByLot();
    m_showBSBtnOnChart = desktop.showBSBtnOnChartOrDefault();
    m_sound = desktop.soundOrDefault();
    m_languageIndex = LanguageUtils::indexOfSelectLanguage();
    m_isDarkTheme = AppConfigs::instance().isDark;
    m_showNewsUpdate = desktop.showNewsUpdateOrDefault();
    m_toastDuration = desktop.toastDurationOrDefault();
    m_toastTransparency = desktop.toastTransparencyOrDefault();

    m_marketViewModel = std::make_shared<MarketViewModel>();
    // Registered so that it can be found through the registry; clear() takes the entry out again,
    // so the two calls belong together.
    ViewModelRegistry::instance().put(m_marketViewModel);
    m_marketViewModel->onInit();
}

SettingsViewModel::~SettingsViewModel()
{
    // Covers a model destroyed without an explicit clear(); after an earlier clear() this does
    // nothing.
    clear();
}

std::shared_ptr<MenuSettingsViewModel> SettingsViewModel::menuSettingsViewModel() const
{
    // Null when no menu model is held or when it is of another type, so callers have to test the
    // result.
    return std::dynamic_pointer_cast<MenuSettingsViewModel>(
        GlobalDataManager::instance().menuSettingsViewModel());
}

bool SettingsViewModel::change() const
{
    return m_marketChanged || m_chartChanged || m_orderChanged || m_languageChanged || m_themeChanged ||
           m_newsChanged;
}

SettingsPreEntityDesktop SettingsViewModel::getCurrentSettingsPreEntity() const
{
    const SettingsDataManager &common = SettingsDataManager::instance();
    const SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    SettingsPreEntityDesktop entity;
    // The record is complete rather than a list of differences, and it is built from the working
    // values because the settings still hold the old ones while the save is under way.
    entity.orderRefresh = switchText(m_orderRefresh);
    entity.orderEntryConfirm = switchText(m_showOrderEntryConfirm);
    entity.priceIncrement = NumberFormat::integer(m_pip);
    entity.lotTrading = switchText(m_tradeByLot);
    entity.tradeOneClick = switchText(common.oneClickTrading());
    entity.marketDepth = NumberFormat::integer(common.marketDepthOrDefault());
    // No stored language matched one of the nine: keep the one on show.
    entity.language = LanguageUtils::languageOfIndex(
        m_languageIndex >= 0 ? m_languageIndex : int(AppConfigs::instance().language));
    entity.nightMode = switchText(m_isDarkTheme);
    entity.numberDays = NumberFormat::integer(m_numberOfDays);
    entity.showTradeLevels = switchText(m_showTradeLevels);
    entity.showAskPrice = switchText(m_showAskPriceLine);
    entity.showOrderEntryMessage = switchText(m_showOrderEntryMessage);
    entity.showBuySellButton = switchText(m_showBSBtnOnChart);
    entity.expandBuySellButton = switchText(desktop.expandBSBtnOnChartOrDefault());
    entity.sound = switchText(m_sound);
    entity.showNewsUpdate = switchText(m_showNewsUpdate);
    entity.toastDuration = NumberFormat::integer(m_toastDuration);
    entity.toastTransparency = NumberFormat::integer(m_toastTransparency);
    entity.timeZone = desktop.timeZoneOrDefault();
    entity.showSummaryHeader = switchText(desktop.showSummaryHeaderOrDefault());
    entity.priceAlert = common.priceAlertTextOrDefault();
    return entity;
}

void SettingsViewModel::applyAction()
{
    // A price increment below 1 (a 0 typed into the stepper while it still
    // has the focus) would make the order entry step by nothing: apply 1.
    if (m_pip < 1) {
        setPip(1);
    }
    // The symbol choice is not part of the record below. It is applied first, and its flag falls
    // and its event fires when the market model calls back, whatever becomes of the save.
    if (m_marketChanged && m_marketViewModel) {
        m_marketViewModel->updateSymbolData([this] {
            setMarketChanged(false);
            settingsChangedEventBus().fire(SettingsEvent::settingsMarketWatchChanged);
        });
    }
    const std::shared_ptr<MenuSettingsViewModel> settings = menuSettingsViewModel();
    // Without the menu model there is no way to save: the working values and the flags of the
    // other panels stay as they are, so a later apply can still send them.
    if (!settings) {
        return;
    }
    // The answer can arrive after the window has gone. The guarded pointer covers a destroyed
    // model, and m_cleared covers one that is closed but still alive; in both cases the local
    // settings stay unwritten.
    const QPointer<SettingsViewModel> self(this);
    settings->setAccountPreference(getCurrentSettingsPreEntity(), [self] {
        if (self && !self->m_cleared) {
            self->applySaved();
        }
    });
}

void SettingsViewModel::applySaved()
{
    // Runs only from the save callback. Each value is compared with the settings, written and
    // announced, then the panel flags fall, and the group events come last.
    SettingsDataManager &common = SettingsDataManager::instance();
    SettingsDataManagerDesktop &desktop = SettingsDataManagerDesktop::instance();
    EventBus &bus = settingsChangedEventBus();
    bool chart = false;
    bool order = false;
    bool news = false;
    // Writes before firing, so a listener that reads the setting on the event finds the new value.
    // The group flag is passed by reference and only ever raised, so one differing member is
    // enough to announce its group.
    const auto row = [&bus](bool differs, UserSettingsChange member, bool &group, auto write) {
        if (differs) {
            write();
            bus.fire(member);
            group = true;
        }
    };
    row(m_numberOfDays != desktop.numberOfDaysOrDefault(), UserSettingsChange::numberOfDays, chart,
        [&] { desktop.numberOfDays = m_numberOfDays; });
    row(m_showTradeLevels != desktop.showTradeLevelsOrDefault(), UserSettingsChange::showTradeLevels, chart,
        [&] { desktop.showTradeLevels = m_showTradeLevels; });
    row(m_showAskPriceLine != desktop.showAskPriceLineOrDefault(), UserSettingsChange::showAskPriceLine,
        chart, [&] { desktop.showAskPriceLine = m_showAskPriceLine; });
    // Pip, order refresh, order confirm and lot trading are compared through getters or texts and
    // written through setters of the desktop settings, whereas most other members are assigned
    // directly.
    row(m_pip != common.priceIncrementOrDefault(), UserSettingsChange::pip, order,
        [&] { desktop.setPip(m_pip); });
    row(m_orderRefresh != (common.orderRefreshText.value_or(kOn) == kOn), UserSettingsChange::orderRefresh,
        order, [&] { desktop.setOrderRefresh(m_orderRefresh); });
    row(m_showOrderEntryConfirm != (common.orderConfirmText.value_or(kOn) == kOn),
        UserSettingsChange::showOrderEntryConfirm, order,
        [&] { desktop.setShowOrderEntryConfirm(m_showOrderEntryConfirm); });
    row(m_showOrderEntryMessage != desktop.showOrderEntryMessageOrDefault(),
        UserSettingsChange::showOrderEntryMessage, order,
        [&] { desktop.showOrderEntryMessage = m_showOrderEntryMessage; });
    row(m_tradeByLot != desktop.tradeByLot(), UserSettingsChange::tradeByLot, order,
        [&] { desktop.setTradeByLot(m_tradeByLot); });
    // Written out instead of using row() because this button concerns two groups, the chart and
    // the order entry, and row() can raise only one flag.
    if (m_showBSBtnOnChart != desktop.showBSBtnOnChartOrDefault()) {
        desktop.showBSBtnOnChart = m_showBSBtnOnChart;
        bus.fire(UserSettingsChange::showBSBtnOnChart);
        chart = true;
        order = true;
    }
    row(m_sound != desktop.soundOrDefault(), UserSettingsChange::sound, order,
        [&] { desktop.sound = m_sound; });
    // When the stored language matched none, both sides are -1 as long as nobody picks one, so no
    // switch happens. Language and theme have no group event of their own and raise the chart's.
    row(m_languageIndex != LanguageUtils::indexOfSelectLanguage(), UserSettingsChange::language, chart,
        [&] { MessagesController::changeLanguageToUse(m_languageIndex, false); });
    // The working value becomes the theme through the menu model, not by a write to AppConfigs
    // here.
    row(m_isDarkTheme != AppConfigs::instance().isDark, UserSettingsChange::theme, chart, [&] {
        if (const std::shared_ptr<MenuSettingsViewModel> settings = menuSettingsViewModel()) {
            settings->chooseThemeAction(m_isDarkTheme, false);
        }
    });
    row(m_showNewsUpdate != desktop.showNewsUpdateOrDefault(), UserSettingsChange::showNewsUpdate, news,
        [&] { desktop.showNewsUpdate = m_showNewsUpdate; });
    row(m_toastDuration != desktop.toastDurationOrDefault(), UserSettingsChange::toastDuration, news,
        [&] { desktop.toastDuration = m_toastDuration; });
    row(m_toastTransparency != desktop.toastTransparencyOrDefault(), UserSettingsChange::toastTransparency,
        news, [&] { desktop.toastTransparency = m_toastTransparency; });

    // The flags fall before the group events below, so a listener of those that asks change() gets
    // false.
    setMarketChanged(false);
    setChartChanged(false);
    setOrderChanged(false);
    setLanguageChanged(false);
    setThemeChanged(false);
    setNewsChanged(false);

    // Sent once per group after all values are written. Changing the day count and the ask line
    // fires two member events but a single chart event, and its listeners see both new values.
    if (chart) {
        bus.fire(SettingsEvent::settingsChartValueChanged);
    }
    if (order) {
        bus.fire(SettingsEvent::settingsOrderEntryValueChanged);
    }
    if (news) {
        bus.fire(SettingsEvent::settingsNewsValueChanged);
    }
}

void SettingsViewModel::restoreAction()
{
    // The market model restores its own choice first, because its flag is then computed from the
    // restored state.
    if (m_marketViewModel) {
        m_marketViewModel->restoreAction();
        setMarketChanged(m_marketViewModel->marketChange());
    }
    // Its checks read the stored settings, not the working values set here. With a stored toast
    // duration of 8, the working value becomes 5 and the news flag rises, so an apply has
    // something to write. With 5 already stored, an edit to 9 is simply undone and the flag falls,
    // provided the other news values match too.
    const SettingsOriginValueManager origin;
    setNumberOfDays(SettingsOriginValueManager::numberOfDays);
    setShowTradeLevels(SettingsOriginValueManager::showTradeLevels);
    setShowAskPriceLine(SettingsOriginValueManager::showAskPriceLine);
    setChartChanged(origin.chartChange());
    setPip(SettingsOriginValueManager::pip);
    setOrderRefresh(SettingsOriginValueManager::orderRefresh);
    setShowOrderEntryConfirm(SettingsOriginValueManager::showOrderEntryConfirm);
    setShowOrderEntryMessage(SettingsOriginValueManager::showOrderEntryMessage);
    setTradeByLot(SettingsOriginValueManager::tradeByLot);
    setShowBSBtnOnChart(SettingsOriginValueManager::showBSBtnOnChart);
    setSound(SettingsOriginValueManager::sound);
    setOrderChanged(origin.orderChange());
    setLanguageIndex(SettingsOriginValueManager::languageIndex);
    // Follows the same rule as the other panels: a stored index of 3 against the factory 0 raises
    // the flag, while a stored 0 lowers it even if another language had been picked in the window.
    setLanguageChanged(LanguageUtils::indexOfSelectLanguage() != SettingsOriginValueManager::languageIndex);
    setIsDarkTheme(SettingsOriginValueManager::isDarkTheme);
    setThemeChanged(origin.themeChange());
    setShowNewsUpdate(SettingsOriginValueManager::showNewsUpdate);
    setToastDuration(SettingsOriginValueManager::toastDuration);
    setToastTransparency(SettingsOriginValueManager::toastTransparency);
    setNewsChanged(origin.newsChange());
}

void SettingsViewModel::clear()
{
    // Reached both from an explicit call and from the destructor, so a second run has to end here.
    if (m_cleared) {
        return;
    }
    // Also read by the pending save callback, which then leaves the settings alone.
    m_cleared = true;
    if (m_marketViewModel) {
        m_marketViewModel->clear();
        // The registry entry goes, but this model keeps its shared pointer, so marketViewModel()
        // still returns a live object until the destructor has finished.
        ViewModelRegistry::instance().removeInstance(QString(), m_marketViewModel.get());
    }
}
