/*
 * Fills the slots of a session context that lead to the settings screens: the presenter, the
 * factory of the account-preference controller, and the callbacks that build or show the account
 * list, settings and about windows. The callbacks capture the context by reference and read its
 * members when they run, so the context has to outlive them, and a pointer they dereference must
 * be set by the time of the call, not at installation. A request for the sign-in page travels from
 * the context's notices object through a signal to showSignInPage(), which replaces the open
 * pages.
 */
#include "business/settings/ui/settings_registration.h"

#include "app/first_route_page.h"
#include "app/zendra_app.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/menu_settings_view_model_common.h"
#include "business/settings/settings_presenter.h"
#include "business/settings/ui/account_list_page.h"
#include "business/settings/ui/settings_about_widget.h"
#include "business/settings/ui/settings_page.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/shell/settings_window_hooks.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/widgets/network_image_cache.h"
#include "ui_kit/widgets/ui_utils.h"

namespace {

class DesktopSettingsPresenter final : public SettingsPresenter
{
public:
    // `network`, whose toast switch it sets (none: left alone), and
    // `appState`, whose listeners the log-out drops (none: nothing to drop),
    // outlive it.
    DesktopSettingsPresenter(NetWorkUtils *network, AppStateUtils *appState)
        : m_network(network)
        , m_appState(appState)
    {}

    void setRequestErrorToastsShown(bool shown) override
    {
        if (m_network) {
            m_network->showRequestErrors = shown;
        }
    }
    void clearSessionViews() override
    {
        // The image cache is one shared instance, so it is emptied even when there is no app state
        // to clear.
        NetworkImageCache::instance().clearMemory();
        if (m_appState) {
            m_appState->clear();
        }
    }

private:
    NetWorkUtils *m_network;
    AppStateUtils *m_appState;
};

// After log-out: the sign-in page made by `firstPage` in place of every page
// of the view's navigator (the application's when the view is gone).
void showSignInPage(const FirstRoutePage::Factory &firstPage, QWidget *context, bool userPwdChanged)
{
    SignInPageArgs args;
    args.userPwdChanged = userPwdChanged;
    // The application is looked up when the callback runs instead of being captured, so the
    // callback does nothing when there is no current application.
    args.rebuild = [] {
        if (ZendraApp *app = ZendraApp::current()) {
            app->build();
        }
    };
    RouteUtils::pushAndRemoveAllPages(context ? context : PageNavigator::appNavigator(),
                                      FirstRoutePage::make(firstPage, args));
}

} // namespace

void SettingsRegistration::install(SessionContext &context)
{
    // The presenter copies both pointers, so a later change of context.network or context.appState
    // reaches it only through another install(). The callbacks below differ in this, as they read
    // the context anew on each call.
    context.settingsPresenter = std::make_shared<DesktopSettingsPresenter>(context.network, context.appState);
    MenuSettingsNotices &notices = context.menuSettingsNotices;
    UIUtils::showNoticesOf(&notices);
    // One page per request when the same context is installed again.
    QObject::disconnect(&notices, &MenuSettingsNotices::signInPageRequested, &notices, nullptr);
    // Naming the notices object as receiver is what lets the disconnect above find this connection
    // again, since a lambda cannot be named as a slot there.
    QObject::connect(&notices, &MenuSettingsNotices::signInPageRequested, &notices,
                     [&context](QWidget *view, bool userPwdChanged) {
                         showSignInPage(context.firstPage, view, userPwdChanged);
                     });
    // This registers a maker and builds nothing yet. onInit() runs before the controller is
    // returned, so whoever receives it gets one that is already initialised.
    context.globalData.setFactory(GlobalDataManager::Item::menuSettingsViewModel, [&context] {
        auto controller = std::make_shared<MenuSettingsViewModelCommon>(context);
        controller->onInit();
        return controller;
    });
    context.titleBar.makeAccountListPage = [&context](std::function<void()> close) -> QWidget * {
        return new AccountListPage(context.marketWatch, context.business, context.serverEvents,
                                   *context.session, context.loadingOverlay, std::move(close));
    };
    context.turnOffOrderEntryMessages = [&context] {
        context.accountSettings->showOrderEntryMessage = false;
        // Kept with the account's record, so it holds after the next sign-in.
        const auto settings = std::dynamic_pointer_cast<MenuSettingsViewModel>(
            context.globalData.heldItem(GlobalDataManager::Item::menuSettingsViewModel));
        // With no controller held, one of another type, or one already cleared, the save is
        // skipped and the flag stays changed only in the account settings object.
        if (settings && !settings->isCleared()) {
            settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), {});
        }
    };
    // The page is returned without a parent or a context widget, so placing and owning it falls to
    // the caller. showOrderSettings below goes through SettingsPage::show() instead, which opens
    // the overlay itself.
    context.titleBar.makeSettingsPage = [&context] {
        return new SettingsPage(context.globalData, context.marketWatch, context.business,
                                context.serverEvents, context.loadingOverlay, *context.http,
                                *context.backOffice, *context.configs, *context.accountSettings,
                                *context.session, *context.preferencesStore, context.certificates,
                                UserSettings::market);
    };
    context.settingsWindow.showOrderSettings = [&context](QWidget *over) {
        SettingsPage::show(context.globalData, context.marketWatch, context.business, context.serverEvents,
                           context.loadingOverlay, *context.http, *context.backOffice, *context.configs,
                           *context.accountSettings, *context.session, *context.preferencesStore,
                           context.certificates, over, UserSettings::order);
    };
    context.titleBar.showAbout = [&context](QWidget *over) {
        SettingsAboutWidget::show(over, *context.http, context.network, context.app, *context.configs,
                                  *context.session, *context.preferencesStore);
    };
}
