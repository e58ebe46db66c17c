// Renders the desktop sign-in page onto PNG files for looking at it: the
// form with the remembered-login drop-down open, the form after a refused
// sign-in, and the loading panel, in English dark and light and in Arabic;
// and the refused sign-in at the window's default size in English and Thai.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/business/sign/desktop/sign_page_screenshots [out-dir]
//
// Preferences go to a temporary folder; nothing is sent to a server.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/sign_in_page.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/network/http_utils.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/shared_views.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// A fresh start in the theme and language: preferences (opened in `store`,
// fresh for the call), white label, the version in app; returns the signed-in
// state kept in the store, which the store outlives.
std::unique_ptr<Session> prepare(AppConfigs &configs, bool dark, const MultiLanguage &language, AppUtils &app,
                                 SpUtils &store)
{
    QCoro::waitFor(store.init());
    configs.whiteLabelConfigs.initCfg();
    configs.isDark = dark;
    PackageInfo package;
    package.version = QStringLiteral("1.4.2");
    package.buildNumber = QStringLiteral("87");
    app.updatePackageInfo(package);
    store.setListString(QString(PreferenceKeys::language), {language.languageCode(), language.countryCode()});
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    auto session = std::make_unique<Session>(store);
    session->userInfo().isSaveUserInfo = false;
    return session;
}

void renderAll(AppConfigs &configs, const QString &folder, bool dark, bool arabic)
{
    AppUtils app;
    SpUtils store;
    const std::unique_ptr<Session> session =
        prepare(configs, dark, arabic ? MultiLanguage::arAE : MultiLanguage::enUS, app, store);
    const QString suffix = QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral(".png");

    BusinessEventBus events;

    BusinessManager business;
    WindowManager windows;
    LoadingOverlay overlay;
    PFXFileViewModel certificates;
    HttpUtils http(*session);
    SignInHelper backOffice;
    PageNavigator navigator;
    PageNavigator::setAppNavigator(&navigator);
    auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, configs, *session,
                                store, certificates, nullptr, nullptr, nullptr);
    navigator.push(page);
    navigator.resize(1600, 1000);
    navigator.show();
    SignInViewModel *vm = page->signViewModel();

    // Typed in, with a remembered login offered for the part typed.
    vm->setRememberPassword(true);
    vm->saveToAutofillUsers(QStringLiteral("10001"), QStringLiteral("SimDemo#1"));
    vm->saveToAutofillUsers(QStringLiteral("10002"), QStringLiteral("SimDemo#1"));
    page->nameField()->setText(QStringLiteral("100"));
    page->state().onNameChanged(QStringLiteral("100"));
    page->pwdField()->setText(QStringLiteral("SimDemo#1"));
    page->state().onPwdChanged(QStringLiteral("SimDemo#1"));
    page->hostField()->setText(QStringLiteral("demo.zendra.test"));
    page->state().onHostChanged(QStringLiteral("demo.zendra.test"));
    vm->updateAutofillUsers(QStringLiteral("100"));
    Gallery::save(&navigator, folder + QStringLiteral("/sign_page_form") + suffix);

    // Refused: the error line, red titles.
    vm->updateAutofillUsers(QString());
    vm->setErrorShown(true);
    vm->setErrorMessage({QStringLiteral("Invalid account or password."), Qt::LeftToRight});
    Q_EMIT vm->updated();
    Gallery::save(&navigator, folder + QStringLiteral("/sign_page_error") + suffix);

    // Signing in: the loading panel half way.
    vm->setErrorShown(false);
    vm->setLoadingVisible(true);
    vm->setIsLoggingIn(true);
    vm->setProgress(0.45);
    Q_EMIT vm->updated();
    QTest::qWait(1200);
    Gallery::save(&navigator, folder + QStringLiteral("/sign_page_loading") + suffix);
    vm->setIsLoggingIn(false);
    PageNavigator::setAppNavigator(nullptr);
}

// The refused sign-in at the window's default size (1280 x 800), in a
// language with tall script as well: the form must fit without scrolling.
void renderDefaultSize(AppConfigs &configs, const QString &folder, const MultiLanguage &language)
{
    AppUtils app;
    SpUtils store;
    const std::unique_ptr<Session> session = prepare(configs, false, language, app, store);

    BusinessEventBus events;

    BusinessManager business;
    WindowManager windows;
    LoadingOverlay overlay;
    PFXFileViewModel certificates;
    HttpUtils http(*session);
    SignInHelper backOffice;
    PageNavigator navigator;
    PageNavigator::setAppNavigator(&navigator);
    auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, configs, *session,
                                store, certificates, nullptr, nullptr, nullptr);
    navigator.push(page);
    navigator.resize(1280, 800);
    navigator.show();
    SignInViewModel *vm = page->signViewModel();
    page->nameField()->setText(QStringLiteral("10001"));
    page->state().onNameChanged(QStringLiteral("10001"));
    page->pwdField()->setText(QStringLiteral("wrong"));
    page->state().onPwdChanged(QStringLiteral("wrong"));
    page->hostField()->setText(QStringLiteral("localhost:18443"));
    page->state().onHostChanged(QStringLiteral("localhost:18443"));
    vm->setErrorShown(true);
    vm->setErrorMessage(
        {Message::text(QStringLiteral("bo_api_error_other"), {QStringLiteral("1001")}), std::nullopt});
    Q_EMIT vm->updated();
    Gallery::save(&navigator, folder + QStringLiteral("/sign_page_error_1280x800_") + language.shortName() +
                                  QStringLiteral(".png"));
    PageNavigator::setAppNavigator(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    bool defaultSizeDone = false;
    return Gallery::run(
        argc, argv, QStringLiteral("sign_page_screenshots"), {{true, false}, {false, false}, {true, true}},
        [&defaultSizeDone](AppConfigs &configs, const QString &folder, bool dark, bool arabic) {
            renderAll(configs, folder, dark, arabic);
            if (!defaultSizeDone) {
                defaultSizeDone = true;
                renderDefaultSize(configs, folder, MultiLanguage::enUS);
                renderDefaultSize(configs, folder, MultiLanguage::thTH);
            }
        });
}
