#pragma once

#include "business/common/settings_data/settings_pre_entity_desktop.h"

#include <QObject>
#include <QString>

#include <memory>

class MarketViewModel;
class MenuSettingsViewModel;

// The panels of the settings window, in side-menu order.
enum class UserSettings { market, chart, order, language, theme, news, security, resetPwd };

// The text key of a panel's side-menu item.
QString titleKey(UserSettings item);

// The factory values that "restore defaults" puts into the working values,
// and whether what the settings now hold differs from them, panel by panel.
class SettingsOriginValueManager
{
public:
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

    // Compare the settings singletons and AppConfigs, not working values.
    bool chartChange() const;
    bool orderChange() const;
    bool newsChange() const;
    bool themeChange() const;
};

// The model behind the settings window: working copies of the preferences
// that the panels edit, one change flag per panel, and the window's two
// actions. Apply saves the whole record to the back office and, only once it
// is accepted, writes each changed value into the settings, switches language
// and theme, and announces every change on the settings bus. Restore
// defaults puts the factory values into the working values and saves nothing.
// It owns the market-watch panel's MarketViewModel while the window is open.
//
//     SettingsViewModel model;               // reads the settings once
//     model.setSound(true);                  // the order-entry panel ...
//     model.setOrderChanged(true);           // ... marks its panel
//     if (model.change()) model.applyAction();
class SettingsViewModel : public QObject
{
    Q_OBJECT
public:
    explicit SettingsViewModel(QObject *parent = nullptr);
    ~SettingsViewModel() override;

    // ---- working values ------------------------------------------------------
    int numberOfDays() const { return m_numberOfDays; }
    void setNumberOfDays(int value) { assign(m_numberOfDays, value); }
    bool showTradeLevels() const { return m_showTradeLevels; }
    void setShowTradeLevels(bool on) { assign(m_showTradeLevels, on); }
    bool showAskPriceLine() const { return m_showAskPriceLine; }
    void setShowAskPriceLine(bool on) { assign(m_showAskPriceLine, on); }
    int pip() const { return m_pip; }
    void setPip(int value) { assign(m_pip, value); }
    bool orderRefresh() const { return m_orderRefresh; }
    void setOrderRefresh(bool on) { assign(m_orderRefresh, on); }
    bool showOrderEntryConfirm() const { return m_showOrderEntryConfirm; }
    void setShowOrderEntryConfirm(bool on) { assign(m_showOrderEntryConfirm, on); }
    bool showOrderEntryMessage() const { return m_showOrderEntryMessage; }
    void setShowOrderEntryMessage(bool on) { assign(m_showOrderEntryMessage, on); }
    bool tradeByLot() const { return m_tradeByLot; }
    void setTradeByLot(bool on) { assign(m_tradeByLot, on); }
    bool showBSBtnOnChart() const { return m_showBSBtnOnChart; }
    void setShowBSBtnOnChart(bool on) { assign(m_showBSBtnOnChart, on); }
    bool sound() const { return m_sound; }
    void setSound(bool on) { assign(m_sound, on); }
    // The position among the nine interface languages; -1 when the stored
    // language matched none when the window opened.
    int languageIndex() const { return m_languageIndex; }
    void setLanguageIndex(int index) { assign(m_languageIndex, index); }
    bool isDarkTheme() const { return m_isDarkTheme; }
    void setIsDarkTheme(bool on) { assign(m_isDarkTheme, on); }
    bool showNewsUpdate() const { return m_showNewsUpdate; }
    void setShowNewsUpdate(bool on) { assign(m_showNewsUpdate, on); }
    int toastDuration() const { return m_toastDuration; }
    void setToastDuration(int seconds) { assign(m_toastDuration, seconds); }
    int toastTransparency() const { return m_toastTransparency; }
    void setToastTransparency(int percent) { assign(m_toastTransparency, percent); }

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

    // Saves the record of the working values; once the back office accepts
    // it, writes and announces what changed.
    void applyAction();
    // The record of the working values; the keys no panel edits carry what
    // the settings hold.
    SettingsPreEntityDesktop getCurrentSettingsPreEntity() const;
    void restoreAction();
    // The window closes: the market-watch model ends and leaves the lookup.
    void clear();

Q_SIGNALS:
    void changed();

private:
    template<class T>
    void assign(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            Q_EMIT changed();
        }
    }
    void applySaved();
    std::shared_ptr<MenuSettingsViewModel> menuSettingsViewModel() const;

    int m_numberOfDays = 2;
    bool m_showTradeLevels = false;
    bool m_showAskPriceLine = false;
    int m_pip = 1;
    bool m_orderRefresh = true;
    bool m_showOrderEntryConfirm = true;
    bool m_showOrderEntryMessage = true;
    bool m_tradeByLot = false;
    bool m_showBSBtnOnChart = false;
    bool m_sound = false;
    int m_languageIndex = 0;
    bool m_isDarkTheme = true;
    bool m_showNewsUpdate = true;
    int m_toastDuration = 5;
    int m_toastTransparency = 20;

    bool m_marketChanged = false;
    bool m_chartChanged = false;
    bool m_orderChanged = false;
    bool m_languageChanged = false;
    bool m_themeChanged = false;
    bool m_newsChanged = false;
    UserSettings m_currentItem = UserSettings::market;

    std::shared_ptr<MarketViewModel> m_marketViewModel;
    bool m_cleared = false;
};
