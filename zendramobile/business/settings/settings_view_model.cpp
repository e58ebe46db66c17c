/*
 * Holds the settings window's working copies, compares the stored settings with the factory
 * values, and carries an Apply to the back office and then into the account settings. The
 * constructor reads the stored values once, and Apply sends a record built from the copies. When
 * the save is accepted, the callback writes what differs, clears the change flags if the window is
 * still open, and then announces the touched groups. Market-watch changes take their own path
 * through the market model. Restore refills the copies and works out the flags again without
 * sending anything.
 */
#include "business/settings/settings_view_model.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/settings_data/settings_pre_record.h"
#include "business/settings/market_view_model.h"
#include "business/settings/menu_settings_view_model.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/language_utils.h"
#include "core/storage/sp_utils.h"
#include "core/utils/number_format.h"

#include <QPointer>

namespace {

// The switch text for on. The working copies of order refresh and order confirmation fall back to
// it, so a value that was never stored shows as on.
const QString kOn = QStringLiteral("1");

QString switchText(bool on)
{
    return SettingsDataManager::switchText(on);
}

} // namespace

QString titleKey(UserSettings item)
{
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
    // The switch has no default case, so a compiler can warn when a new panel lacks a key. A value
    // outside the enumeration ends here with a null string.
    return {};
}

// ---- factory values ------------------------------------------------------------------

bool SettingsOriginValueManager::chartChange() const
{
    // A missing day count or ask-line value counts as the factory one. With no stored day count
    // the test is 2 == 2 and reports no change; a stored 5 gives 5 == 2, which is a change.
    const SettingsDataManager &desktop = m_accountSettings;
    // Only a stored "on" matches the factory's trade levels.
    const bool same = desktop.numberOfDays.value_or(numberOfDays) == numberOfDays &&
                      desktop.showTradeLevels == std::optional(showTradeLevels) &&
                      desktop.showAskPriceLine.value_or(false) == showAskPriceLine;
    return !same;
}

bool SettingsOriginValueManager::orderChange() const
{
    const SettingsDataManager &common = m_accountSettings;
    const SettingsDataManager &desktop = m_accountSettings;
    // Order refresh must be stored, and as something other than on, to match. A missing text reads
    // as on elsewhere in this model while the factory value is off, so it has to count as a
    // change. A missing confirmation text matches, because both its fallback and its factory value
    // are on.
    const bool same = common.priceIncrement.value_or(pip) == pip && common.orderRefreshText &&
                      *common.orderRefreshText != kOn && common.orderConfirmText.value_or(kOn) == kOn &&
                      desktop.showOrderEntryMessage.value_or(true) && desktop.isTradeByLots() == tradeByLot &&
                      desktop.showBSBtnOnChart.value_or(false) == showBSBtnOnChart &&
                      desktop.sound.value_or(false) == sound;
    return !same;
}

bool SettingsOriginValueManager::newsChange() const
{
    const SettingsDataManager &desktop = m_accountSettings;
    // The news switch is tested directly because its factory value is true. The toast values fall
    // back to 5 and 20, so an account that stored none of the three reports no change.
    const bool same = desktop.showNewsUpdate.value_or(true) &&
                      desktop.toastDuration.value_or(toastDuration) == toastDuration &&
                      desktop.toastTransparency.value_or(toastTransparency) == toastTransparency;
    return !same;
}

bool SettingsOriginValueManager::themeChange() const
{
    // The factory theme is dark, so a light theme is the difference. This reads the running
    // configuration, not the account's preferences.
    return !m_configs.isDark;
}

// ---- the model -----------------------------------------------------------------------

SettingsViewModel::SettingsViewModel(GlobalDataManager &global, const MarketWatchPort &marketWatch,
                                     BusinessManager *business, AppConfigs &configs,
                                     SettingsDataManager &accountSettings, const SpUtils &store,
                                     QObject *parent)
    : QObject(parent)
    , m_global(global)
    , m_business(business)
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_store(store)
{
    // Both names refer to the same object, so a value written through one is seen at once through
    // the other. The same holds wherever this pair appears below.
    const SettingsDataManager &common = accountSettings;
    const SettingsDataManager &desktop = accountSettings;
    m_values.numberOfDays = desktop.numberOfDaysOrDefault();
    m_values.showTradeLevels = desktop.showTradeLevelsOrDefault();
    m_values.showAskPriceLine = desktop.showAskPriceLineOrDefault();
    m_values.pip = common.priceIncrementOrDefault();
    m_values.orderRefresh = common.orderRefreshText.value_or(kOn) == kOn;
    m_values.showOrderEntryConfirm = common.orderConfirmText.value_or(kOn) == kOn;
    m_values.showOrderEntryMessage = desktop.showOrderEntryMessageOrDefault();
    m_values.tradeByLot = desktop.isTradeByLots();
    m_values.showBSBtnOnChart = desktop.showBSBtnOnChartOrDefault();
    m_values.sound = desktop.soundOrDefault();
    // This can be -1 when the stored language matches none. The value is kept as it is, so that an
    // Apply without a language choice does not pick one.
    m_values.languageIndex = LanguageUtils::indexOfSelectLanguage(store);
    m_values.isDarkTheme = configs.isDark;
    m_values.showNewsUpdate = desktop.showNewsUpdateOrDefault();
    m_values.toastDuration = desktop.toastDurationOrDefault();
    m_values.toastTransparency = desktop.toastTransparencyOrDefault();

    // Shared ownership lets the panels hold the market model too, through sharedMarketViewModel().
    m_marketViewModel = std::make_shared<MarketViewModel>(global, marketWatch, business);
    m_marketViewModel->onInit();
}

SettingsViewModel::~SettingsViewModel()
{
    // Covers a model destroyed without an explicit clear(); after one, this call does nothing.
    clear();
}

std::shared_ptr<MenuSettingsViewModel> SettingsViewModel::menuSettingsViewModel(GlobalDataManager &global)
{
    // The result is null when the manager holds no controller or one of another type, so callers
    // must test it before use.
    return std::dynamic_pointer_cast<MenuSettingsViewModel>(global.menuSettingsViewModel());
}

bool SettingsViewModel::change() const
{
    return m_marketChanged || m_chartChanged || m_orderChanged || m_languageChanged || m_themeChanged ||
           m_newsChanged;
}

// Builds a complete record, not just the differences. Panel values come from the working copies.
// One-click trading, market depth, the expanded buy/sell button, time zone, summary header and
// price alert have no working copy, so they are taken from the settings as they stand now.
SettingsPreRecord SettingsViewModel::getCurrentSettingsPreEntity() const
{
    const SettingsDataManager &common = m_accountSettings;
    const SettingsDataManager &desktop = m_accountSettings;
    SettingsPreRecord entity;
    entity.orderRefresh = switchText(m_values.orderRefresh);
    entity.orderEntryConfirm = switchText(m_values.showOrderEntryConfirm);
    entity.priceIncrement = NumberFormat::integer(m_values.pip);
    entity.lotTrading = switchText(m_values.tradeByLot);
    entity.tradeOneClick = switchText(common.oneClickTrading());
    entity.marketDepth = NumberFormat::integer(common.marketDepthOrDefault());
    // No stored language matched one of the nine: keep the one on show.
    entity.language = LanguageUtils::languageOfIndex(m_values.languageIndex >= 0 ? m_values.languageIndex
                                                                                 : int(m_configs.language));
    entity.nightMode = switchText(m_values.isDarkTheme);
    entity.numberDays = NumberFormat::integer(m_values.numberOfDays);
    entity.showTradeLevels = switchText(m_values.showTradeLevels);
    entity.showAskPrice = switchText(m_values.showAskPriceLine);
    entity.showOrderEntryMessage = switchText(m_values.showOrderEntryMessage);
    entity.showBuySellButton = switchText(m_values.showBSBtnOnChart);
    entity.expandBuySellButton = switchText(desktop.expandBSBtnOnChartOrDefault());
    entity.sound = switchText(m_values.sound);
    entity.showNewsUpdate = switchText(m_values.showNewsUpdate);
    entity.toastDuration = NumberFormat::integer(m_values.toastDuration);
    entity.toastTransparency = NumberFormat::integer(m_values.toastTransparency);
    entity.timeZone = desktop.timeZoneOrDefault();
    entity.showSummaryHeader = switchText(desktop.showSummaryHeaderOrDefault());
    entity.priceAlert = common.priceAlertTextOrDefault();
    return entity;
}

void SettingsViewModel::applyAction()
{
    // A price increment below 1 (a 0 typed into the stepper while it still
    // has the focus) would make the order entry step by nothing: apply 1.
    if (m_values.pip < 1) {
        // Goes through the setter so that changed() is emitted and the views can show the
        // corrected number. It must come before the snapshot below, or the old value would be
        // sent.
        setPip(1);
    }
    // Runs ahead of the controller check, so market-watch edits are handed to their own model even
    // when the record cannot be saved. In this path the flag drops and the event fires only when
    // that model calls back.
    if (m_marketChanged && m_marketViewModel) {
        m_marketViewModel->updateSymbolData([this] {
            setMarketChanged(false);
            m_accountSettings.changes().fire(SettingsEvent::settingsMarketWatchChanged);
        });
    }
    const std::shared_ptr<MenuSettingsViewModel> settings = menuSettingsViewModel(m_global);
    // Without a controller nothing is sent: the other change flags stay set and saved() is not
    // emitted.
    if (!settings) {
        return;
    }
    const QPointer<SettingsViewModel> self(this);
    // The values and the record are taken at the same moment, so what is written later matches
    // what was sent. If 5 days are applied and the trader picks 7 before the answer comes, 5 is
    // still what gets written.
    const Values values = m_values;
    const SettingsPreRecord record = getCurrentSettingsPreEntity();
    // Every value the window shows is the trader's, also one that puts back
    // what a save still on its way changes.
    SettingsPreRecord shownUnset = record;
    // Clears the 15 fields the window shows and leaves the six copied from the settings filled in.
    // A new panel value must be added to this list as well as to the record.
    for (SettingsPreEntity::Field *shown :
         {&shownUnset.orderRefresh, &shownUnset.orderEntryConfirm, &shownUnset.priceIncrement,
          &shownUnset.lotTrading, &shownUnset.language, &shownUnset.nightMode, &shownUnset.numberDays,
          &shownUnset.showTradeLevels, &shownUnset.showAskPrice, &shownUnset.showOrderEntryMessage,
          &shownUnset.showBuySellButton, &shownUnset.sound, &shownUnset.showNewsUpdate,
          &shownUnset.toastDuration, &shownUnset.toastTransparency}) {
        shown->reset();
    }
    // The callback captures the session's objects by pointer instead of going through this model,
    // because the window may close before the answer arrives. The model itself is reached only
    // through self.
    settings->setAccountPreference(
        record,
        [self, values, global = &m_global, configs = &m_configs, accountSettings = &m_accountSettings,
         store = &settings->preferencesStore()] {
            // The back office keeps the record now: the settings take it too,
            // also when the window was closed while the save waited.
            const Groups groups = writeSaved(values, *global, *configs, *accountSettings, *store);
            // A cleared model counts as closed even if the object still exists.
            const bool open = self && !self->m_cleared;
            if (open) {
                // The flags drop before the group events, so a listener that asks change() during
                // them already gets false. saved() comes last, once the values are written and
                // announced.
                self->clearChangeFlags();
            }
            announce(accountSettings->changes(), groups);
            if (open) {
                Q_EMIT self->saved();
            }
        },
        nullptr, {}, shownUnset);
}

// Static, so that it can run after the view model is gone; everything it needs is passed in. It
// compares against the settings at the time of the answer, not at the time of the Apply.
SettingsViewModel::Groups SettingsViewModel::writeSaved(const Values &values, GlobalDataManager &global,
                                                        AppConfigs &configs,
                                                        SettingsDataManager &accountSettings, SpUtils &store)
{
    SettingsDataManager &common = accountSettings;
    SettingsDataManager &desktop = accountSettings;
    EventBus &bus = accountSettings.changes();
    Groups groups;
    // The difference is worked out before the write, as an argument of the call. The write comes
    // before the event, so a listener that reads the setting in response finds the new value.
    // Equal values cause neither a write nor an event.
    const auto row = [&bus](bool differs, UserSettingsChange member, bool &group, auto write) {
        if (differs) {
            write();
            bus.fire(member);
            group = true;
        }
    };
    row(values.numberOfDays != desktop.numberOfDaysOrDefault(), UserSettingsChange::numberOfDays,
        groups.chart, [&] { desktop.numberOfDays = values.numberOfDays; });
    row(values.showTradeLevels != desktop.showTradeLevelsOrDefault(), UserSettingsChange::showTradeLevels,
        groups.chart, [&] { desktop.showTradeLevels = values.showTradeLevels; });
    row(values.showAskPriceLine != desktop.showAskPriceLineOrDefault(), UserSettingsChange::showAskPriceLine,
        groups.chart, [&] { desktop.showAskPriceLine = values.showAskPriceLine; });
    row(values.pip != common.priceIncrementOrDefault(), UserSettingsChange::pip, groups.order,
        [&] { desktop.setPip(values.pip); });
    row(values.orderRefresh != (common.orderRefreshText.value_or(kOn) == kOn),
        UserSettingsChange::orderRefresh, groups.order,
        [&] { desktop.setOrderRefresh(values.orderRefresh); });
    row(values.showOrderEntryConfirm != (common.orderConfirmText.value_or(kOn) == kOn),
        UserSettingsChange::showOrderEntryConfirm, groups.order,
        [&] { desktop.setShowOrderEntryConfirm(values.showOrderEntryConfirm); });
    row(values.showOrderEntryMessage != desktop.showOrderEntryMessageOrDefault(),
        UserSettingsChange::showOrderEntryMessage, groups.order,
        [&] { desktop.showOrderEntryMessage = values.showOrderEntryMessage; });
    row(values.tradeByLot != desktop.isTradeByLots(), UserSettingsChange::tradeByLot, groups.order,
        [&] { desktop.setTradeByLot(values.tradeByLot); });
    // Written out instead of using row, because this switch belongs to two groups and row marks
    // only one.
    if (values.showBSBtnOnChart != desktop.showBSBtnOnChartOrDefault()) {
        desktop.showBSBtnOnChart = values.showBSBtnOnChart;
        bus.fire(UserSettingsChange::showBSBtnOnChart);
        groups.chart = true;
        groups.order = true;
    }
    row(values.sound != desktop.soundOrDefault(), UserSettingsChange::sound, groups.order,
        [&] { desktop.sound = values.sound; });
    // Compared with the store, not the running configuration. If no stored language matched and
    // none was chosen, both sides are -1 and the language stays untouched. A new language is
    // announced with the chart group.
    row(values.languageIndex != LanguageUtils::indexOfSelectLanguage(store), UserSettingsChange::language,
        groups.chart, [&] { MessagesController::changeLanguageToUse(configs, store, values.languageIndex); });
    // The theme is switched through the settings controller and not written here. Like the
    // language, it counts towards the chart group.
    row(values.isDarkTheme != configs.isDark, UserSettingsChange::theme, groups.chart, [&] {
        if (const std::shared_ptr<MenuSettingsViewModel> settings = menuSettingsViewModel(global)) {
            settings->chooseThemeAction(values.isDarkTheme, false);
        }
    });
    row(values.showNewsUpdate != desktop.showNewsUpdateOrDefault(), UserSettingsChange::showNewsUpdate,
        groups.news, [&] { desktop.showNewsUpdate = values.showNewsUpdate; });
    row(values.toastDuration != desktop.toastDurationOrDefault(), UserSettingsChange::toastDuration,
        groups.news, [&] { desktop.toastDuration = values.toastDuration; });
    row(values.toastTransparency != desktop.toastTransparencyOrDefault(),
        UserSettingsChange::toastTransparency, groups.news,
        [&] { desktop.toastTransparency = values.toastTransparency; });
    // The groups let the caller send one summary event per group. A new day count and a new
    // ask-line value fire two single events here but one chart event in announce().
    return groups;
}

void SettingsViewModel::clearChangeFlags()
{
    setMarketChanged(false);
    setChartChanged(false);
    setOrderChanged(false);
    setLanguageChanged(false);
    setThemeChanged(false);
    setNewsChanged(false);
}

// Static for the same reason as writeSaved(): the groups are announced even when the window has
// closed.
void SettingsViewModel::announce(EventBus &bus, Groups groups)
{
    if (groups.chart) {
        bus.fire(SettingsEvent::settingsChartValueChanged);
    }
    if (groups.order) {
        bus.fire(SettingsEvent::settingsOrderEntryValueChanged);
    }
    if (groups.news) {
        bus.fire(SettingsEvent::settingsNewsValueChanged);
    }
}

// Puts factory values into the working copies, then sets each flag by whether the stored settings
// differ from the factory, that is, whether an Apply would have something to write. With 2 days
// stored and an unsaved 5 on show, the copy returns to 2 and the day count no longer marks the
// chart panel; with 5 stored, the flag is set.
void SettingsViewModel::restoreAction()
{
    if (m_marketViewModel) {
        m_marketViewModel->restoreAction();
        // Asked only after the market model has restored itself, so the flag reflects its new
        // state.
        setMarketChanged(m_marketViewModel->marketChange());
    }
    // Holds references, not copies, so its answers depend on the stored settings and are not
    // affected by the setters below.
    const SettingsOriginValueManager origin(m_accountSettings, m_configs);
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
    // The language is compared here because it lives in the preferences store, which the
    // factory-value class does not hold.
    setLanguageChanged(LanguageUtils::indexOfSelectLanguage(m_store) !=
                       SettingsOriginValueManager::languageIndex);
    setIsDarkTheme(SettingsOriginValueManager::isDarkTheme);
    setThemeChanged(origin.themeChange());
    setShowNewsUpdate(SettingsOriginValueManager::showNewsUpdate);
    setToastDuration(SettingsOriginValueManager::toastDuration);
    setToastTransparency(SettingsOriginValueManager::toastTransparency);
    setNewsChanged(origin.newsChange());
}

void SettingsViewModel::clear()
{
    if (m_cleared) {
        return;
    }
    // Set before the market model is cleared, so from here on sharedMarketViewModel() returns null
    // and a late save answer treats the window as closed. The pointer itself is kept until
    // destruction.
    m_cleared = true;
    if (m_marketViewModel) {
        m_marketViewModel->clear();
    }
}
