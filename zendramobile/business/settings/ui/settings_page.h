#pragma once

#include "business/settings/settings_view_model.h"
#include "ui_kit/widgets/view_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class HttpUtils;
class BusinessManager;
class ClassicStyleShadowBorderWidget;
class EventBus;
class GlobalDataManager;
class LoadingOverlay;
class OverlayLayer;
class PFXFileViewModel;
class PositionChangeableByDraggingWidget;
class QVBoxLayout;
class SettingsBottomWidget;
class Session;
class SignInHelper;
class SpUtils;
class SettingsDataManager;
class SettingsMenuWidget;
class SettingsTopWidget;
struct MarketWatchPort;

// The settings window: a framed, draggable dialog 715 x 525 with a top bar,
// the side menu of panels beside the current panel, and the bottom bar with
// restore defaults, cancel and apply. It edits working values of its
// SettingsViewModel, which it hands to each panel it shows; closing it
// (close icon, cancel) drops what was not applied. A press beside the window
// flashes its border for 50 ms instead of closing it. Escape closes it as
// the close icon does; Enter outside a text field applies (the default button).
//
// The menu: Market Watch, Chart, Order Entry, Language, Theme, Reset
// Password, and Security last after a sign-in with a client certificate;
// Reset Password is left out for an investor login on an MT gateway.
//
//     SettingsPage::show(session.globalData, session.marketWatch, session.business,
//                        session.serverEvents, session.loadingOverlay, *session.http, *session.configs,
//                        *session.accountSettings, *session.session, *session.preferencesStore,
//                        session.certificates, context, UserSettings::order);
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kWidth = 715;
    static constexpr double kHeight = 525;
    static constexpr double kTop = 56;
    static constexpr int kFlashMs = 50;

    // The manager, the market watch's port, the holder of the trading client
    // (may be null), the trading server's events (the password change's
    // answer), the loading overlay (over the panels' requests), the
    // HTTP client of the panels' requests, the back-office logins of the
    // password change, the run's configuration, the
    // account's preferences, the signed-in state, the preferences store
    // (which keeps the stored certificates' key) and the run's certificate
    // memory are the session's; they outlive the window.
    SettingsPage(GlobalDataManager &global, const MarketWatchPort &marketWatch, BusinessManager *business,
                 EventBus &events, LoadingOverlay &overlay, HttpUtils &http, SignInHelper &backOffice,
                 AppConfigs &configs, SettingsDataManager &accountSettings, Session &session,
                 SpUtils &preferences, PFXFileViewModel &certificates,
                 UserSettings openAt = UserSettings::market, QWidget *context = nullptr,
                 QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Opens the window at a panel as a modal overlay with a transparent
    // barrier over the context's window.
    static OverlayLayer *show(GlobalDataManager &global, const MarketWatchPort &marketWatch,
                              BusinessManager *business, EventBus &events, LoadingOverlay &overlay,
                              HttpUtils &http, SignInHelper &backOffice, AppConfigs &configs,
                              SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                              PFXFileViewModel &certificates, QWidget *context, UserSettings openAt);
    // The menu list as the window opens it now under this configuration,
    // signed-in state and certificate memory (signed in with a certificate).
    static QList<UserSettings> menuFor(const AppConfigs &configs, const Session &session,
                                       const PFXFileViewModel &certificates);

    SettingsViewModel *model() const { return m_model.get(); }
    const QList<UserSettings> &menuList() const { return m_menuList; }
    QWidget *currentPanel() const { return m_panel; }
    UserSettings shownItem() const { return m_shownItem; }
    SettingsMenuWidget *menu() const { return m_menu; }
    SettingsTopWidget *topBar() const { return m_top; }
    SettingsBottomWidget *bottomBar() const { return m_bottom; }
    PositionChangeableByDraggingWidget *floatingPanel() const { return m_floating; }
    ClassicStyleShadowBorderWidget *frame() const { return m_frame; }
    bool isHighlighted() const { return m_highlighted; }

    // A press beside the window: the border flashes for 50 ms.
    void onTapOutside();
    // Closes the overlay that holds the window (or the window itself).
    void close();

    // Makes the panel view of a menu member; the overlay covers its requests,
    // which go through http (the password change's logins through
    // `backOffice`), for the signed-in state `session`; the
    // certificate panel reads the stored certificate with `preferences` from
    // `certificates`, which the password change signs with too.
    static QWidget *panelFor(UserSettings item, const std::shared_ptr<SettingsViewModel> &model,
                             EventBus &events, LoadingOverlay &overlay, HttpUtils &http,
                             SignInHelper &backOffice, Session &session, SpUtils &preferences,
                             PFXFileViewModel &certificates);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeFloating();
    void buildBody();
    void showCurrentPanel();

    QPointer<QWidget> m_context;
    EventBus &m_events;
    LoadingOverlay &m_overlay;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    Session &m_session;
    SpUtils &m_preferences;
    PFXFileViewModel &m_certificates;
    std::shared_ptr<SettingsViewModel> m_model;
    QList<UserSettings> m_menuList;
    bool m_highlighted = false;
    std::optional<double> m_start;
    bool m_closing = false;

    PositionChangeableByDraggingWidget *m_floating = nullptr;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    QWidget *m_body = nullptr;
    SettingsTopWidget *m_top = nullptr;
    SettingsMenuWidget *m_menu = nullptr;
    QWidget *m_panelArea = nullptr;
    QPointer<QWidget> m_panel;
    UserSettings m_shownItem = UserSettings::market;
    SettingsBottomWidget *m_bottom = nullptr;

private:
    ViewState m_viewState{this};
};
