#pragma once

#include "business/main/ui/title_bar_menu_layer.h"
#include "business/main/ui/user_setting_widget.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/view_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppConfigs;
class EventBus;
class GlobalDataManager;
class GlobalDataManagerItem;
class MainDataManager;
class QHBoxLayout;
class Session;
class SettingsDataManager;
class TitleBarViewModel;
class WindowManager;
struct TitleBarHooks;

// The 40-pixel bar across the top of the main window. From the start edge:
// the white-label logo, the account strip, the Live/Demo badge, the current
// account's name (opens the account switcher), the place-order button and
// its menu, the trading lock, the settings button and its menu (language,
// theme, settings window, about view, log-out), and the window buttons.
// Hovering the place-order or the settings button opens its menu; hover
// zones over the buttons move between the menus. Its view model reads the
// flags and the session's ends; the bar shows its notices and logs out when
// it asks.
class TopTitleBarWidget : public QWidget
{
    Q_OBJECT
public:
    // Bits of hoverFlags.
    static constexpr int hoverSettings = 1;
    static constexpr int hoverPlaceOrder = 16;
    static constexpr int hoverLock = 256;
    static constexpr int showLanguageMenu = 4096;
    static constexpr int showThemeMenu = 65536;

    static constexpr int kHeight = 40;
    static constexpr double kButtonWidth = 32;
    static constexpr double kIconSize = 24;
    static constexpr double kLockIconSize = 26;
    static constexpr double kDropdownSize = 25;
    static constexpr double kGap = 8;
    static constexpr double kLogoGap = 10;
    // The content row ends this far from the end edge; the window buttons fill the end.
    static constexpr double kContentEnd = 150;
    static constexpr double kAccountsTextExtra = 28;
    // Where the menus float, from the window's top and end edges.
    static constexpr double kMenuTop = 40;
    static constexpr double kSettingsMenuEnd = 149;
    static constexpr double kLanguageMenuEnd = 252;
    static constexpr double kThemeMenuTop = 80;
    static constexpr double kThemeMenuEnd = 254;
    static constexpr double kPlaceOrderMenuEnd = 229;
    static constexpr double kAccountsEnd = 279;

    // The settings menu's rows.
    static inline const QString kLanguageRow = QStringLiteral("settings_language");
    static inline const QString kThemeRow = QStringLiteral("settings_theme");
    static inline const QString kSettingsRow = QStringLiteral("menu_settings");
    static inline const QString kAboutRow = QStringLiteral("menu_about");
    static inline const QString kLogoutRow = QStringLiteral("settings_logout");
    static inline const QString kDarkRow = QStringLiteral("settings_dark");
    static inline const QString kLightRow = QStringLiteral("settings_light");
    static inline const QString kAdvanceOrderRow = QStringLiteral("advance_order");

    // mainDataManager: the main window's chart manager, whose symbol is the
    // default of the place-order entry (may be null).
    // The hooks, the manager, the run's configuration, the account's
    // preferences, the signed-in state and the trading server's bus (the
    // session ends, the account values the live badge follows) are the
    // session's; they outlive the bar, as does `windows`, whose main window
    // the window buttons act on.
    TopTitleBarWidget(const TitleBarHooks &hooks, GlobalDataManager &global, WindowManager &windows,
                      const AppConfigs &configs, const SettingsDataManager &accountSettings, Session &session,
                      EventBus &events, std::shared_ptr<MainDataManager> mainDataManager,
                      QWidget *parent = nullptr);
    ~TopTitleBarWidget() override;

    int hoverFlags() const { return m_hoverFlags; }
    double accountsTextWidth() const { return m_accountsTextWidth; }
    QString accountName() const;

    // Always kHeight high, whatever its content would ask for (the account
    // strip's scroll area asks room for bars it never shows): the area around
    // the bar takes these, and a taller one showed a band of the window's
    // ground above and below the bar.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QWidget *logo() const { return m_logo; }
    QWidget *accountStrip() const { return m_accountStrip; }
    QWidget *badge() const { return m_badge; }
    QWidget *accountNameButton() const { return m_accountNameButton; }
    QWidget *placeOrderButton() const { return m_placeOrderButton; }
    QWidget *lockButton() const { return m_lockButton; }
    QWidget *settingsButton() const { return m_settingsButton; }
    QWidget *windowButtons() const { return m_windowButtons; }

    // The lock's icon and its tint now.
    QString lockIconPath() const;
    std::optional<QColor> lockTint() const;
    QString placeOrderIconPath() const;
    QString settingsIconPath() const;

    OverlayLayer *accountsOverlay() const { return m_accountsOverlay; }
    OverlayLayer *placeOrderOverlay() const { return m_placeOrderOverlay; }
    OverlayLayer *settingsOverlay() const { return m_settingsOverlay; }
    // The open menus' views (null while closed).
    TitleBarMenuLayer *settingsLayer() const { return m_settingsLayer; }
    TitleBarMenuLayer *placeOrderLayer() const { return m_placeOrderLayer; }
    UserSettingWidget *settingsMenu() const { return m_settingsMenu; }
    UserSettingWidget *languageMenu() const { return m_languageMenu; }
    UserSettingWidget *themeMenu() const { return m_themeMenu; }
    UserSettingWidget *placeOrderMenu() const { return m_placeOrderMenu; }

    // The menus.
    void openAccounts();
    void hideAccounts();
    void togglePlaceOrder();
    void hidePlaceOrder();
    void openSettings();
    void hideSettings();
    void hideSubHovers(bool reserveLanguage = false, bool reserveTheme = false);
    QList<SettingWidgetData> languageDataList();
    QList<SettingWidgetData> themeDataList();

    // The lock: pointer in and out, and a click.
    void lockHovered(bool inside);
    void lockClicked();
    // The place-order menu's "advance_order" row.
    void advanceOrderClicked();

    TitleBarViewModel *viewModel() const { return m_viewModel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void onBuild();

private:
    void buildContent(WindowManager &windows);
    // Reads the flags and the account name again and updates the views.
    void rebuild();
    void rebuildAccountStrip();
    void rebuildSubMenus();
    void setHoverBit(int bit, bool on);
    void logout(bool userPwdChanged);
    void openModal(QWidget *content, const QString &name);

    const TitleBarHooks &m_hooks;
    const AppConfigs &m_configs;
    Session &m_session;
    // The trading server's bus, which the live badge listens to.
    EventBus &m_events;
    // The account preferences' bus, where a chosen language is announced.
    EventBus &m_settingsChanges;
    std::shared_ptr<MainDataManager> m_mainDataManager;
    std::shared_ptr<GlobalDataManagerItem> m_menuSettings;
    TitleBarViewModel *m_viewModel = nullptr;
    int m_hoverFlags = 0;
    double m_accountsTextWidth = 0;
    bool m_stripIsMt = false;
    bool m_stripShown = false;

    QHBoxLayout *m_contentRow = nullptr;
    QWidget *m_logo = nullptr;
    QWidget *m_stripSlot = nullptr;
    QWidget *m_accountStrip = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_accountNameButton = nullptr;
    QWidget *m_placeOrderButton = nullptr;
    QWidget *m_lockButton = nullptr;
    QWidget *m_settingsButton = nullptr;
    QWidget *m_windowButtons = nullptr;

    QPointer<OverlayLayer> m_accountsOverlay;
    QPointer<OverlayLayer> m_placeOrderOverlay;
    QPointer<OverlayLayer> m_settingsOverlay;
    QPointer<TitleBarMenuLayer> m_settingsLayer;
    QPointer<TitleBarMenuLayer> m_placeOrderLayer;
    QPointer<UserSettingWidget> m_settingsMenu;
    QPointer<UserSettingWidget> m_languageMenu;
    QPointer<UserSettingWidget> m_themeMenu;
    QPointer<UserSettingWidget> m_placeOrderMenu;

private:
    ViewState m_viewState{this};
};
