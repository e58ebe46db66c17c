// Not a test: starts the simulated broker and the program as main() does,
// signs in, trades a little and saves pictures of the whole screen with the
// book panel's Order, Ticket, Position (with its summary strip) and Message
// tabs and the operation panels over them:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/books/book_panels_screenshot out_prefix [--rtl] [--light] [--position]
//
// Ticket execution mode (account 10002) by default; --position signs in to
// the position-mode account 10001 and also shows a position's close panel.
// Preferences, records and logs go to a temporary folder.
#include "support/fake_key_backend.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "books_sim_steps.h"
#include "business/books/order_operate_panel_tabs.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/order_page_model.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/ticket_page_model.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/desktop_book_action_hooks.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "core/storage/master_key_store.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// Sends real key events to the field, so its own input handling runs as for a user. Selecting all
// and pressing Backspace first removes any text already there, which would otherwise be mixed with
// the new one.
void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

// Window id 0 grabs the whole screen, so panels in windows of their own are in the picture too.
// Gives false when there is no screen, the grab is empty or the file can't be written.
bool shoot(const QString &path)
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

// Searches the top-level windows anew on each call, so no pointer is kept across steps; null when
// no window holds the panel, for example if sign-in did not succeed.
BookPanelMainView *panel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = top->findChild<BookPanelMainView *>()) {
            return found;
        }
    }
    return nullptr;
}

// Looks the tab up by its type, since its index depends on which tabs the panel has. Gives the
// page, or null when the panel or the tab is missing.
QWidget *showTab(BookPanelTitleType type)
{
    BookPanelMainView *books = panel();
    const int index = books ? int(books->titleTypes().indexOf(type)) : -1;
    if (index < 0) {
        std::fprintf(stderr, "no such tab\n");
        return nullptr;
    }
    books->selectTab(index);
    return books->page(index);
}

// The panel the context's book hooks opened last.
BookOperatePanelFrame *lastPanel(const SessionContext &context)
{
    // The cast gives null when the context holds no hooks or hooks of another kind, so callers
    // have to check the result.
    auto *hooks = dynamic_cast<DesktopBookActionHooks *>(context.bookActions.get());
    return hooks ? hooks->lastPanel() : nullptr;
}

void closeLastPanel(const SessionContext &context)
{
    if (BookOperatePanelFrame *frame = lastPanel(context)) {
        frame->closePanel();
    }
}

} // namespace

// Sets up the environment, the broker and the keys, starts the program, and then only queues
// steps; they run inside app.exec(). The steps capture the locals of main by reference, which
// works because main stays in exec() until they are done.
int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The first argument is taken as the prefix whatever it looks like, so the options have to
    // come after it.
    const QString prefix = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_book_panels");
    const bool rightToLeft = arguments.contains(QStringLiteral("--rtl"));
    const bool light = arguments.contains(QStringLiteral("--light"));
    const bool positionMode = arguments.contains(QStringLiteral("--position"));
    const QString account = positionMode ? BooksSimSteps::kPositionAccount : BooksSimSteps::kTicketAccount;

    // Has to come before the first connection, or the program would refuse the certificate the
    // simulated broker presents.
    TestCa::trustInDefaultConfiguration();
    SimBroker sim;
    if (!sim.start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        std::fprintf(stderr, "the simulated broker did not start\n");
        return 1;
    }
    // Set before the program starts, so that it finds a fixed 32-byte key in the first backend and
    // does not depend on a key store of the machine.
    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 's')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));

    StartupOptions options;
    // The session's managers are reached here: the program hands its own context.
    WindowManager windows;
    SessionContext context;
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    int at = 1000;
    // Delays add up: the first step runs at 1000 ms, the next at 1000 + 5500 = 6500 ms, the third
    // at 9500 ms. The timers are all started up front, so a step does not wait for the one before
    // it to succeed, and each must cope with what is missing.
    const auto then = [&](int delay, std::function<void()> step) {
        at += delay;
        QTimer::singleShot(at, &app, std::move(step));
    };
    then(0, [&] {
        auto *page = qobject_cast<SignInPage *>(ZendraApp::current()->navigator()->currentPage());
        if (!page) {
            std::fprintf(stderr, "no sign-in page\n");
            return;
        }
        type(page->nameField(), account);
        type(page->pwdField(), QStringLiteral("SimDemo#1"));
        type(page->hostField(), sim.host());
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    });
    // The long delay leaves time for signing in and loading, since the trades below need the
    // session and its symbols.
    then(5500, [&] {
        if (MenuSettingsViewModelInterface *settings =
                MenuSettingsViewModelInterface::of(context.globalData.menuSettingsViewModel())) {
            settings->chooseThemeAction(!light);
        }
        if (rightToLeft) {
            MessagesController::changeLanguageToUse(*context.configs, *context.preferencesStore,
                                                    int(MultiLanguage::arAE),
                                                    MainDataManager::languageListener(context.globalData));
        }
        using namespace BooksSimSteps;
        // Prices come before the orders, so that market orders have something to fill against.
        sim.setPrice(kEur, 1.0850, 1.0852);
        sim.setPrice(kGbp, 1.2650, 1.2652);
        // Three buys of one symbol give it several tickets in ticket mode, which the position step
        // needs to find a row to expand.
        for (int i = 0; i < 3; ++i) {
            market(*context.symbols, context.orderRequests, *context.configs, *context.session, account,
                   OrderSide::buy, kEur, 1000);
        }
        market(*context.symbols, context.orderRequests, *context.configs, *context.session, account,
               OrderSide::sell, kGbp, 2000);
        // Both limits lie away from the market, a buy at 1.06 under 1.0850 and a sell at 1.28 over
        // 1.2650, so they stay open and fill the Order tab.
        placeLimit(*context.symbols, context.orderRequests, *context.configs, *context.session, account,
                   OrderSide::buy, kEur, 1000, 1.06);
        placeLimit(*context.symbols, context.orderRequests, *context.configs, *context.session, account,
                   OrderSide::sell, kGbp, 5000, 1.28);
        // The first symbol rises by 0.0020 and the second falls by 0.0040, both in favour of the
        // trades above, so profits show in the pictures.
        sim.setPrice(kEur, 1.0870, 1.0872);
        sim.setPrice(kGbp, 1.2610, 1.2612);
    });
    then(3000, [&] { showTab(BookPanelTitleType::order); });
    // A failed picture sets the code to 1 and later successes can't clear it; the remaining
    // pictures are still taken.
    then(1500, [&] { exitCode |= shoot(prefix + QStringLiteral("_orders.png")) ? 0 : 1; });
    then(500, [&] {
        auto orders = std::dynamic_pointer_cast<OrderPageDataManager>(context.globalData.orderManager());
        if (orders && !orders->viewModel()->orders().isEmpty()) {
            const Order &order = orders->viewModel()->orders().constFirst();
            context.bookActions->openOrderPanel(panel(), order, OrderOperatePanelTabs::startIndex(order));
        }
    });
    then(1500, [&] { exitCode |= shoot(prefix + QStringLiteral("_order_panel.png")) ? 0 : 1; });
    then(300, [&] {
        // Null when the step before found no order to open a panel for; the tab is then left
        // alone.
        if (auto *orderPanel = qobject_cast<OrderOperatePanelWidget *>(lastPanel(context))) {
            orderPanel->selectTab(0);
        }
    });
    then(1200, [&] {
        exitCode |= shoot(prefix + QStringLiteral("_order_panel_market.png")) ? 0 : 1;
        closeLastPanel(context);
    });
    // Decided while the steps are queued, so in position mode these four add no delay and all
    // later steps run 5000 ms sooner.
    if (!positionMode) {
        then(500, [&] { showTab(BookPanelTitleType::ticket); });
        then(1500, [&] {
            exitCode |= shoot(prefix + QStringLiteral("_tickets.png")) ? 0 : 1;
            auto tickets =
                std::dynamic_pointer_cast<TicketPageDataManager>(context.globalData.ticketManager());
            if (tickets && !tickets->viewModel()->tickets().isEmpty()) {
                context.bookActions->openTicketPanel(panel(), *tickets->viewModel()->tickets().constFirst(),
                                                     0);
            }
        });
        then(1500, [&] {
            exitCode |= shoot(prefix + QStringLiteral("_ticket_modify.png")) ? 0 : 1;
            // The panel opened on tab 0, the modify tab; tab 1 is the one for closing.
            if (BookOperatePanelFrame *frame = lastPanel(context)) {
                frame->selectTab(1);
            }
        });
        then(1500, [&] {
            exitCode |= shoot(prefix + QStringLiteral("_ticket_close.png")) ? 0 : 1;
            closeLastPanel(context);
        });
    }
    // The tab is shown in both modes, but only ticket mode expands a row: the first with more than
    // one ticket, so the picture shows the tickets under their position.
    then(500, [&] {
        auto *positions = qobject_cast<PositionPageView *>(showTab(BookPanelTitleType::position));
        auto manager =
            std::dynamic_pointer_cast<PositionPageDataManager>(context.globalData.positionManager());
        if (positions && manager && !positionMode) {
            const auto &rows = manager->positionModel()->rows();
            for (int row = 0; row < rows.size(); ++row) {
                if (rows.at(row).tickets.size() > 1) {
                    positions->tapRow(row);
                    break;
                }
            }
        }
    });
    then(1500, [&] { exitCode |= shoot(prefix + QStringLiteral("_positions.png")) ? 0 : 1; });
    // The close panel for a whole position is opened only in position mode, on the first position
    // if there is one.
    if (positionMode) {
        then(300, [&] {
            auto manager =
                std::dynamic_pointer_cast<PositionPageDataManager>(context.globalData.positionManager());
            if (manager && !manager->positionModel()->positions().isEmpty()) {
                context.bookActions->openPositionPanel(panel(),
                                                       manager->positionModel()->positions().constFirst());
            }
        });
        then(1500, [&] {
            exitCode |= shoot(prefix + QStringLiteral("_position_close.png")) ? 0 : 1;
            closeLastPanel(context);
        });
    }
    then(500, [&] { showTab(BookPanelTitleType::message); });
    then(2500, [&] {
        exitCode |= shoot(prefix + QStringLiteral("_messages.png")) ? 0 : 1;
        // Closes the windows as the last step; shutDown() below runs only after app.exec() has
        // returned.
        windows.close();
    });
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    // A failed picture takes precedence over the event loop's own code, so a script calling this
    // sees it.
    return exitCode != 0 ? exitCode : loopCode;
}
