#pragma once

// The settings window's tests: the application against the simulated broker
// (back office signed in, the preference record counted as applied so saves
// go out at once), a navigator with one page that the window opens over, the
// shared views (alerts, toasts) and the record store.

#include "app/global/app_configs.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/menu_settings_view_model_common.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_page.h"
#include "business/settings/ui/settings_registration.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "support/app/sim_app_fixture.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/shared_views.h"

#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>

namespace SettingsWindowTest {

inline const QString kAccount = QStringLiteral("10001");

class Fixture
{
public:
    Fixture()
        : app(std::make_unique<SimAppFixture>(context.quotes, context.serverEvents, context.connectionStatus,
                                              context.app, configs))
    {
        context.business = &app->business();
        context.http = &app->http();
        context.backOffice = &backOffice;
        context.session = &app->session();
        context.preferencesStore = &app->store();
        context.configs = &configs;
        context.accountSettings = &accountSettings.emplace(*context.configs, *context.session);
    }

    // Starts the broker and signs in to its back office; with `trading`, to
    // its trading server too.
    bool start(bool trading = false)
    {
        if (!app->start()) {
            return false;
        }
        if (!DatabaseManager::initDatabase(QStringLiteral("Zendra Test")) ||
            !PFXModelAdapter::registerWithStore()) {
            return false;
        }
        AppFonts::registerApplicationFonts();
        SettingsRegistration::install(context);
        if (trading && !app->signIn(kAccount)) {
            return false;
        }
        UserInfo &user = app->user();
        user.hostUrl = app->sim().host();
        user.wlHost = app->sim().host();
        user.defaultAccount = kAccount;
        user.account = kAccount;
        app->session().isNewLoginProcess = true;
        const SignInBOResult result = QCoro::waitFor(backOffice.signInToBO(
            app->http(), kAccount, nullptr, app->sim().host(), SimAppFixture::kPassword));
        if (!result.value) {
            return false;
        }
        user.boToken = result.token();
        const auto settings = std::dynamic_pointer_cast<MenuSettingsViewModelCommon>(
            context.globalData.menuSettingsViewModel());
        if (!settings) {
            return false;
        }
        settings->setAccountPreForEach(settings->getCurrentSettingsPreEntity());

        SharedViews::install(context.loadingOverlay, app->http().hooks(), configs);
        navigator = std::make_unique<PageNavigator>();
        page = new QLabel(QStringLiteral("main page"));
        navigator->push(page);
        PageNavigator::setAppNavigator(navigator.get());
        navigator->addOverlay(new ToastHost);
        navigator->resize(1400, 900);
        navigator->show();
        return true;
    }

    // The signed-in user of the fixture's own state.
    UserInfo &user() const { return app->user(); }

    ~Fixture()
    {
        SharedViews::uninstall(app->http().hooks());
        PageNavigator::setAppNavigator(nullptr);
        navigator.reset();
        app.reset();
    }

    // The window as its openers show it: a modal overlay over the page.
    SettingsPage *open(UserSettings at = UserSettings::market)
    {
        OverlayLayer *layer = SettingsPage::show(
            context.globalData, context.marketWatch, context.business, context.serverEvents,
            context.loadingOverlay, *context.http, backOffice, *context.configs, *context.accountSettings,
            *context.session, *context.preferencesStore, context.certificates, page, at);
        if (!layer) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        return qobject_cast<SettingsPage *>(layer->content());
    }

    static QString alertText()
    {
        MovableAlertBox *box = DialogUtil::lastShownAlert();
        return box ? box->messageLabel()->text() : QString();
    }

    // Declared first, so it outlives what the application made with it.
    // The run's configuration the window and the client read, handed to
    // the window through the context.
    AppConfigs configs;
    // The back-office logins, handed to the window through the context.
    SignInHelper backOffice;
    SessionContext context;
    // The signed-in account's preferences, handed to the window through the context.
    std::optional<SettingsDataManager> accountSettings;
    std::unique_ptr<SimAppFixture> app;
    std::unique_ptr<PageNavigator> navigator;
    QWidget *page = nullptr;
};

} // namespace SettingsWindowTest
