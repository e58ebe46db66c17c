#pragma once

// The common parts of the screenshot programs that run the whole program
// against the simulated broker and take pictures of the screen: the broker
// and the key store, the sign-in typed into the sign-in page, the look
// (theme and language) once the main window is up, and the picture.
//
//     ScreenSession::Options look = ScreenSession::options(app.arguments());
//     SimBroker sim;
//     if (!ScreenSession::startBroker(sim)) return 1;
//     SessionContext context;
//     AppEntry::start(context, options);
//     QTimer::singleShot(1000, &app, [&] { ScreenSession::signIn(sim, QStringLiteral("10001")); });
//     QTimer::singleShot(6500, &app, [&] { ScreenSession::applyLook(context, look); });
//     QTimer::singleShot(9000, &app, [&] { ScreenSession::shoot(QStringLiteral("out.png")); });

#include "support/fake_key_backend.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "core/languages/multi_language.h"
#include "core/storage/master_key_store.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <memory>

namespace ScreenSession {

struct Options
{
    bool light = false;
    bool rightToLeft = false;
};

// "--light" and "--rtl" among the program's arguments.
inline Options options(const QStringList &arguments)
{
    return {.light = arguments.contains(QStringLiteral("--light")),
            .rightToLeft = arguments.contains(QStringLiteral("--rtl"))};
}

// The broker on an ephemeral port under the test CA, and a key store that
// holds a master key; false, with a line on stderr, when the broker cannot start.
inline bool startBroker(SimBroker &sim)
{
    TestCa::trustInDefaultConfiguration();
    if (!sim.start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        std::fprintf(stderr, "the simulated broker did not start\n");
        return false;
    }
    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 's')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
    return true;
}

inline void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

// Types the account, the demo password and the broker's host into the
// sign-in page and presses the button, as a trader does.
inline bool signIn(const SimBroker &sim, const QString &account)
{
    auto *page = qobject_cast<SignInPage *>(ZendraApp::current()->navigator()->currentPage());
    if (!page) {
        std::fprintf(stderr, "no sign-in page\n");
        return false;
    }
    type(page->nameField(), account);
    type(page->pwdField(), QStringLiteral("SimDemo#1"));
    type(page->hostField(), sim.host());
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    return true;
}

// The look once the main window is up: the sign-in applies the account's
// stored one, so it is set afterwards, through the settings as the title
// bar's switches do (the chart's page follows too). The context is the one
// the program started with: its manager and its configuration.
inline void applyLook(SessionContext &context, const Options &look)
{
    if (MenuSettingsViewModelInterface *settings =
            MenuSettingsViewModelInterface::of(context.globalData.menuSettingsViewModel())) {
        settings->chooseThemeAction(!look.light);
    } else {
        std::fprintf(stderr, "no settings controller: the theme stays\n");
    }
    if (look.rightToLeft) {
        MessagesController::changeLanguageToUse(*context.configs, *context.preferencesStore,
                                                int(MultiLanguage::arAE),
                                                MainDataManager::languageListener(context.globalData));
    }
}

// A picture of the whole screen.
inline bool shoot(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "screenshot failed: %s\n", qPrintable(path));
        return false;
    }
    std::printf("saved %s\n", qPrintable(path));
    return true;
}

} // namespace ScreenSession
