#pragma once

#include "business/common/settings_data/settings_pre_record.h"

#include <QObject>
#include <QString>

#include <memory>

class AppConfigs;
class EventBus;
class BusinessManager;
class GlobalDataManager;
class MarketViewModel;
class MenuSettingsViewModel;
class SettingsDataManager;
class SpUtils;
struct MarketWatchPort;

// The panels of the settings window, in side-menu order.
enum class UserSettings { market, chart, order, language, theme, news, security, resetPwd };

// The text key of a panel's side-menu item.
QString titleKey(UserSettings item);

// The factory values that "restore defaults" puts into the working values,
// and whether what the settings now hold differs from them, panel by panel.
class SettingsOriginValueManager
{
public:
    // The account's preferences and the run's configuration outlive it.
    SettingsOriginValueManager(const SettingsDataManager &accountSettings, const AppConfigs &configs)
        : m_accountSettings(accountSettings)
        , m_configs(configs)
    {}

    static constexpr int numberOfDays = 2;
    static constexpr bool showTradeLevels = true;
    static constexpr bool showAskPriceLine = false;
    static constexpr int pip = 1;
    static constexpr bool orderRefresh = false;
    static constexpr bool showOrderEntryConfirm = true;
    static constexpr bool showOrderEntryMessage = true;
    static constexpr bool tradeByLot = false;
    static constexpr bool showBSBtnOnChart = false;
    static constexpr bool sound = false;
    static constexpr int languageIndex = 0;
    static constexpr bool isDarkTheme = true;
    static constexpr bool showNewsUpdate = true;
    static constexpr int toastDuration = 5;
    static constexpr int toastTransparency = 20;

    // Compare the account's preferences and the configuration, not working values.
    bool chartChange() const;
    bool orderChange() const;
    bool newsChange() const;
    bool themeChange() const;

private:
    const SettingsDataManager &m_accountSettings;
    const AppConfigs &m_configs;
};

// The model behind the settings window: working copies of the preferences
// that the panels edit, one change flag per panel, and the window's two
// actions. Apply saves the whole record to the back office and, only once it
// is accepted, writes each changed value into the settings (also when the
// window closed meanwhile), switches language and theme, announces every
// change on the settings bus and tells the window (saved()). Restore
// defaults puts the factory values into the working values and saves nothing.
// It owns the market-watch panel's MarketViewModel while the window is open.
//
//     SettingsViewModel model(global, port, business, configs, settings);  // reads them once
//     model.setSound(true);                  // the order-entry panel ...
//     model.setOrderChanged(true);           // ... marks its panel
//     if (model.change()) model.applyAction();
class SettingsViewModel : public QObject
{
    Q_OBJECT
public:
    // The manager (it holds the account's settings controller and the main
    // chart), the market watch's port, the holder of the trading client (may
    // be null), the run's configuration, the account's preferences and the
    // preferences store (which holds the chosen language) are the session's;
    // they outlive the view model.
    SettingsViewModel(GlobalDataManager &global, const MarketWatchPort &marketWatch,
                      BusinessManager *business, AppConfigs &configs, SettingsDataManager &accountSettings,
                      const SpUtils &store, QObject *parent = nullptr);
    ~SettingsViewModel() override;

    // ---- working values ------------------------------------------------------
    int numberOfDays() const { return m_values.numberOfDays; }
    void setNumberOfDays(int value) { assign(m_values.numberOfDays, value); }
    bool showTradeLevels() const { return m_values.showTradeLevels; }
    void setShowTradeLevels(bool on) { assign(m_values.showTradeLevels, on); }
    bool showAskPriceLine() const { return m_values.showAskPriceLine; }
    void setShowAskPriceLine(bool on) { assign(m_values.showAskPriceLine, on); }
    int pip() const { return m_values.pip; }
    void setPip(int value) { assign(m_values.pip, value); }
    bool orderRefresh() const { return m_values.orderRefresh; }
    void setOrderRefresh(bool on) { assign(m_values.orderRefresh, on); }
    bool showOrderEntryConfirm() const { return m_values.showOrderEntryConfirm; }
    void setShowOrderEntryConfirm(bool on) { assign(m_values.showOrderEntryConfirm, on); }
    bool showOrderEntryMessage() const { return m_values.showOrderEntryMessage; }
    void setShowOrderEntryMessage(bool on) { assign(m_values.showOrderEntryMessage, on); }
    bool tradeByLot() const { return m_values.tradeByLot; }
    void setTradeByLot(bool on) { assign(m_values.tradeByLot, on); }
    bool showBSBtnOnChart() const { return m_values.showBSBtnOnChart; }
    void setShowBSBtnOnChart(bool on) { assign(m_values.showBSBtnOnChart, on); }
    bool sound() const { return m_values.sound; }
    void setSound(bool on) { assign(m_values.sound, on); }
    // The position among the nine interface languages; -1 when the stored
    // language matched none when the window opened.
    int languageIndex() const { return m_values.languageIndex; }
    void setLanguageIndex(int index) { assign(m_values.languageIndex, index); }
    bool isDarkTheme() const { return m_values.isDarkTheme; }
    void setIsDarkTheme(bool on) { assign(m_values.isDarkTheme, on); }
    bool showNewsUpdate() const { return m_values.showNewsUpdate; }
    void setShowNewsUpdate(bool on) { assign(m_values.showNewsUpdate, on); }
    int toastDuration() const { return m_values.toastDuration; }
    void setToastDuration(int seconds) { assign(m_values.toastDuration, seconds); }
    int toastTransparency() const { return m_values.toastTransparency; }
    void setToastTransparency(int percent) { assign(m_values.toastTransparency, percent); }

    // ---- change flags (set by the panels on every edit) -----------------------
    bool marketChanged() const { return m_marketChanged; }
    void setMarketChanged(bool on) { assign(m_marketChanged, on); }
    bool chartChanged() const { return m_chartChanged; }
    void setChartChanged(bool on) { assign(m_chartChanged, on); }
    bool orderChanged() const { return m_orderChanged; }
    void setOrderChanged(bool on) { assign(m_orderChanged, on); }
    bool languageChanged() const { return m_languageChanged; }
    void setLanguageChanged(bool on) { assign(m_languageChanged, on); }
    bool themeChanged() const { return m_themeChanged; }
    void setThemeChanged(bool on) { assign(m_themeChanged, on); }
    bool newsChanged() const { return m_newsChanged; }
    void setNewsChanged(bool on) { assign(m_newsChanged, on); }
    bool change() const;

    UserSettings currentItem() const { return m_currentItem; }
    void switchToItem(UserSettings item) { assign(m_currentItem, item); }

    MarketViewModel *marketViewModel() const { return m_marketViewModel.get(); }
    // The holder of the trading client, for the panels that ask it.
    BusinessManager *business() const { return m_business; }
    // The run's configuration, for the panels that read it.
    const AppConfigs &configs() const { return m_configs; }
    // The market view model for the panels that share it; nullptr once cleared.
    std::shared_ptr<MarketViewModel> sharedMarketViewModel() const
    {
        return m_cleared ? nullptr : m_marketViewModel;
    }

    // Saves the record of the working values; once the back office accepts
    // it, writes and announces what changed.
    void applyAction();
    // The record of the working values; the keys no panel edits carry what
    // the settings hold.
    SettingsPreRecord getCurrentSettingsPreEntity() const;
    void restoreAction();
    // The window closes: the market-watch model ends and leaves the lookup.
    void clear();

Q_SIGNALS:
    void changed();
    // The back office took an Apply and the settings hold it.
    void saved();

private:
    template<class T>
    void assign(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            Q_EMIT changed();
        }
    }
    static std::shared_ptr<MenuSettingsViewModel> menuSettingsViewModel(GlobalDataManager &global);

    // The working values as one record: an Apply answered after the window
    // closed still writes them into the settings.
    struct Values
    {
        int numberOfDays = 2;
        bool showTradeLevels = false;
        bool showAskPriceLine = false;
        int pip = 1;
        bool orderRefresh = true;
        bool showOrderEntryConfirm = true;
        bool showOrderEntryMessage = true;
        bool tradeByLot = false;
        bool showBSBtnOnChart = false;
        bool sound = false;
        int languageIndex = 0;
        bool isDarkTheme = true;
        bool showNewsUpdate = true;
        int toastDuration = 5;
        int toastTransparency = 20;
    };
    // Which panels' groups changed, for their announcements.
    struct Groups
    {
        bool chart = false;
        bool order = false;
        bool news = false;
    };
    // Writes each saved value that differs from the settings and announces it
    // (a new language is remembered in the preferences store).
    static Groups writeSaved(const Values &values, GlobalDataManager &global, AppConfigs &configs,
                             SettingsDataManager &accountSettings, SpUtils &store);
    // Announces the changed groups on the preferences' bus.
    static void announce(EventBus &bus, Groups groups);
    void clearChangeFlags();

    Values m_values;

    bool m_marketChanged = false;
    bool m_chartChanged = false;
    bool m_orderChanged = false;
    bool m_languageChanged = false;
    bool m_themeChanged = false;
    bool m_newsChanged = false;
    UserSettings m_currentItem = UserSettings::market;

    GlobalDataManager &m_global;
    BusinessManager *m_business = nullptr;
    AppConfigs &m_configs;
    SettingsDataManager &m_accountSettings;
    const SpUtils &m_store;
    std::shared_ptr<MarketViewModel> m_marketViewModel;
    bool m_cleared = false;
};
