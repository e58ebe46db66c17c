// Not a test: starts the simulated broker and the program as main() does,
// signs in by typing into the sign-in page, lets a few quotes arrive and
// saves a picture of the whole screen, to look at the main window:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/main/desktop/main_window/main_window_screenshot out.png [account] [--rtl]
//       [--light]
//
// Preferences, records and logs go to a temporary folder.
#include "support/fake_key_backend.h"

#include "app/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "business/main/desktop/data/main_chart_hooks.h"
#include "business/sign/desktop/sign_common_input_field.h"
#include "business/sign/desktop/sign_in_page_desktop.h"
#include "business/sign/desktop/sign_primary_button.h"
#include "common/languages/multi_language.h"
#include "common/storage/master_key_store.h"
#include "common/storage/preference_keys.h"
#include "common/storage/sp_utils.h"
#include "common/utils/desktop/page_navigator.h"
#include "common/utils/desktop/window_manager.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

} // namespace

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString output = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_main_window.png");
    const QString account = arguments.size() > 2 && !arguments.at(2).startsWith(QLatin1String("--"))
                                ? arguments.at(2)
                                : QStringLiteral("10001");
    const bool rightToLeft = arguments.contains(QStringLiteral("--rtl"));
    const bool light = arguments.contains(QStringLiteral("--light"));

    TestCa::trustInDefaultConfiguration();
    SimBroker sim;
    if (!sim.start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        std::fprintf(stderr, "the simulated broker did not start\n");
        return 1;
    }
    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 's')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));

    StartupOptions options;
    options.onStep = [&](StartupStep step) {
        if (step == StartupStep::preferences) {
            SpUtils::instance().setListString(PreferenceKeys::chartPanelSymbols(sim.host()),
                                              {QStringLiteral("EUR/USD"), QStringLiteral("XAU/USD")});
            SpUtils::instance().setBool(PreferenceKeys::theme, !light);
        }
        if (step != StartupStep::ready) {
            return;
        }
        if (rightToLeft) {
            MessagesController::changeLanguageToUse(MultiLanguage::arAE);
        }
    };
    AppEntry::start(options);

    int exitCode = 0;
    QTimer::singleShot(1000, &app, [&] {
        auto *page = qobject_cast<SignInPageDesktop *>(ZendraApp::current()->navigator()->currentPage());
        if (!page) {
            std::fprintf(stderr, "no sign-in page\n");
            return;
        }
        type(page->nameField(), account);
        type(page->pwdField(), QStringLiteral("SimDemo#1"));
        type(page->hostField(), sim.host());
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    });
    QTimer::singleShot(6000, &app, [&] {
        if (const auto &interest = MainChartHooks::instance().addChartInterest) {
            interest(QStringLiteral("EUR/USD"));
        }
    });
    QTimer::singleShot(9000, &app, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
        if (shot.isNull() || !shot.save(output)) {
            std::fprintf(stderr, "screenshot failed: %s\n", qPrintable(output));
            exitCode = 1;
        } else {
            std::printf("saved %s\n", qPrintable(output));
        }
        WindowManager::instance().close();
    });
    const int loopCode = app.exec();
    AppEntry::shutDown();
    return exitCode != 0 ? exitCode : loopCode;
}
