#pragma once

#include "ui_kit/widgets/overlay_layer.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppConfigs;
class CustomWlImage;
class HoverImageWidget;
class HoverWidget;
class QLabel;
class Session;
class SpUtils;

// The header of the sign-in page: the broker's logo at the start and, at the
// end, the language selector (current language and an arrow) and, when
// showSetting, the sign-in settings icon. A click on the selector opens the
// language list under the header; picking a language closes it and then
// runs onLanguageChanged. The settings icon opens the sign-in settings on the
// signed-in state `session`, which outlives the header.
class SignHeaderWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLogoBase = 50;
    static constexpr int kArrowSize = 24;
    static constexpr int kSettingIconSize = 24;
    static constexpr int kSelectorGap = 4;
    static constexpr int kSettingGap = 24;
    static constexpr int kBoxPadding = 5;
    static constexpr int kMenuLift = 5;
    static constexpr int kMenuTopFallback = 115;
    static constexpr int kMenuEndWithSetting = 102;
    static constexpr int kMenuEndWithoutSetting = 55;

    // The logo is the edition's of `configs`, and a language chosen in its
    // menu becomes the one in force there and is remembered in `store`;
    // `configs`, the signed-in state `session` and `store` outlive the header.
    SignHeaderWidget(AppConfigs &configs, Session &session, SpUtils &store,
                     std::function<void()> onLanguageChanged, bool showSetting, QWidget *parent = nullptr);
    ~SignHeaderWidget() override;

    bool isMenuOpen() const { return m_isMenuOpen; }
    // The open language menu's layer, or nullptr.
    OverlayLayer *menuEntry() const { return m_menuEntry; }
    // The list inside the open menu, or nullptr.
    QWidget *menuList() const;
    QString arrowPath() const;

    void showLanguageMenu();
    void hideLanguageMenu();
    void openSettings();

    HoverWidget *languageSelector() const { return m_selector; }
    QLabel *languageLabel() const { return m_languageName; }
    HoverImageWidget *settingIcon() const { return m_settingIcon; }

private:
    void refresh();
    void restyle();

    AppConfigs &m_configs;
    Session &m_session;
    SpUtils &m_store;
    std::function<void()> m_onLanguageChanged;
    bool m_showSetting = false;
    bool m_isMenuOpen = false;
    QPointer<OverlayLayer> m_menuEntry;
    CustomWlImage *m_logo = nullptr;
    QWidget *m_box = nullptr;
    HoverWidget *m_selector = nullptr;
    QLabel *m_languageName = nullptr;
    CustomWlImage *m_arrow = nullptr;
    HoverImageWidget *m_settingIcon = nullptr;
};
