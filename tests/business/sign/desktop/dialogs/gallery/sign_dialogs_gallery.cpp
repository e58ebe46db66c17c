// Renders the certificate password dialog, the second-factor code page and
// the forgot-password page onto PNG files, in the dark and the light theme
// and in English and Arabic, for looking at them:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/sign/desktop/dialogs/gallery/sign_dialogs_gallery [out-dir]
//
// Preferences and caches go to a temporary folder.

#include "app/global/app_configs.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/sign/forgot_password_view_model.h"
#include "business/sign/ui/forgot_password_page.h"
#include "business/sign/ui/security/custom_code_input_widget.h"
#include "business/sign/ui/security/security_tfa_code_page.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/shared_views.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

void renderAll(AppConfigs &configs, const QString &folder, bool dark, bool arabic, LoadingOverlay &overlay)
{
    configs.isDark = dark;
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    const QString suffix = QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral(".png");

    WindowManager windows;
    // A preferences store that is never opened (it answers only defaults) and
    // the signed-in state kept in it, outliving the pages shown with them.
    SpUtils store;
    Session session(store);
    // The pages only show themselves here: nothing goes out through it.
    HttpUtils http(session);
    auto navigator = std::make_unique<PageNavigator>();
    auto *page = new QLabel(QStringLiteral("sign-in page"));
    page->setAlignment(Qt::AlignCenter);
    navigator->push(page);
    navigator->resize(1280, 800);
    PageNavigator::setAppNavigator(navigator.get());
    navigator->show();
    Gallery::settle();

    CertificateCheckDialog *dialog = CertificateCheckDialog::open(
        page,
        {.confirmText = Message::text(QStringLiteral("certificate_password_input_OK")), .autoClose = false});
    QTest::keyClicks(dialog->passwordField()->lineEdit(), QStringLiteral("secret"));
    Gallery::save(navigator.get(), folder + QStringLiteral("/certificate_dialog") + suffix);
    dialog->setShowPassword(true);
    Gallery::save(navigator.get(), folder + QStringLiteral("/certificate_dialog_shown") + suffix);
    dialog->dismiss();
    Gallery::settle();

    auto *codePage = new SecurityTFACodePage(
        overlay, http, session, [](bool) {}, QStringLiteral("10001"), QStringLiteral("demo.example.com"));
    navigator->push(codePage);
    Gallery::settle();
    QTest::keyClicks(codePage->codeInput()->focusProxy(), QStringLiteral("4821"));
    Gallery::save(navigator.get(), folder + QStringLiteral("/two_factor_page") + suffix);
    navigator->pop();
    Gallery::settle();

    session.userInfo().wlHost = QStringLiteral("demo.example.com");
    auto *forgot = new ForgetPasswordPage(
        windows, http, configs, session, store,
        SignIn{QStringLiteral("10001"), QString(), QStringLiteral("demo.example.com"), std::nullopt},
        nullptr);
    navigator->push(forgot);
    Gallery::save(navigator.get(), folder + QStringLiteral("/forgot_password") + suffix);
    forgot->viewModel()->setErrorMessage(
        {QStringLiteral("The login is not registered for a self-service reset."), Qt::LeftToRight});
    Gallery::save(navigator.get(), folder + QStringLiteral("/forgot_password_error") + suffix);
    navigator->pop();
    Gallery::settle();
    PageNavigator::setAppNavigator(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    return Gallery::run(argc, argv, QStringLiteral("sign_dialogs_gallery"), Gallery::allLooks(),
                        Gallery::OverlayRender(renderAll));
}
