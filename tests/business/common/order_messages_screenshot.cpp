// Not a test: starts the simulated broker and the program as main() does,
// signs in, then sends order requests through the order-request slot and
// saves pictures of the whole screen while the request overlay is up, after
// the order-result and deposit messages arrived, and at the time-out toast:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/common/order_messages_screenshot out_prefix [--rtl] [--light]
//
// Writes out_prefix + "_overlay.png", "_messages.png" and "_timeout.png".
// Preferences, records and logs go to a temporary folder.
#include "support/screen_session.h"

#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "startup/app_entry.h"
#include "support/test_env.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "zendra_ams/zendra_ams.h"

#include <QTimer>

#include <cstdio>

namespace {

bool shoot(const SessionContext &context, const QString &path)
{
    // What the picture should show, to compare with it.
    const ToastHost *toasts = ToastHost::current();
    std::printf("request pending %d, overlay %d, toasts [%s]\n", context.orderRequests.orderRequestPending(),
                context.loadingOverlay.isShowing(),
                toasts ? qPrintable(toasts->texts().join(QLatin1Char('|'))) : "");
    return ScreenSession::shoot(path);
}

// A buy limit of 1,000 EUR/USD well below the market, so it rests.
void placeRestingOrder(OrderRequestSlot &requests, const Session &session)
{
    ZendraAMS *ams = requests.business() ? requests.business()->ams() : nullptr;
    if (!ams) {
        std::fprintf(stderr, "no account management\n");
        return;
    }
    const QString account = session.userInfo().account;
    const SymbolPtr symbol = ams->findSymbolByName(QStringLiteral("EUR/USD"));
    QCoro::connect(requests.send([ams, account, symbol] {
        return ams->placeOrder(
            {.acct = account,
             .type = OrderType::limit,
             .side = OrderSide::buy,
             .symbol = symbol,
             .quantity = Decimal::fromUnits(1000, 0),
             .tif = TimeInForce::GTC,
             .execInst = ExecInst::PartialFill,
             .limitPrice = Decimal::fromDouble(symbol->bid * 0.98, symbol->dec).value_or(Decimal())});
    }),
                   requests.business(), [](const std::optional<OrderRequestResult> &) {});
}

} // namespace

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString prefix = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_orders");
    const ScreenSession::Options look = ScreenSession::options(arguments);

    SimBroker sim;
    if (!ScreenSession::startBroker(sim)) {
        return 1;
    }

    StartupOptions options;
    // The session's managers are reached here: the program hands its own context.
    WindowManager windows;
    SessionContext context;
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    QTimer::singleShot(1000, &app, [&] { ScreenSession::signIn(sim, QStringLiteral("10001")); });
    QTimer::singleShot(6500, &app, [&] { ScreenSession::applyLook(context, look); });
    // The server takes 2 s to answer: the overlay stays up meanwhile.
    QTimer::singleShot(7000, &app, [&] {
        context.accountSettings->sound = true;
        sim.faults().delay(QStringLiteral("rest"), QStringLiteral("OrdReq"), 2000, 1);
        placeRestingOrder(context.orderRequests, *context.session);
    });
    QTimer::singleShot(8000, &app,
                       [&] { exitCode |= shoot(context, prefix + QStringLiteral("_overlay.png")) ? 0 : 1; });
    QTimer::singleShot(10000, &app, [&] { sim.deposit(QStringLiteral("10001"), 1234.5); });
    QTimer::singleShot(11000, &app,
                       [&] { exitCode |= shoot(context, prefix + QStringLiteral("_messages.png")) ? 0 : 1; });
    // No answer for 8 s: the time-out toast after 5 s.
    QTimer::singleShot(11500, &app, [&] {
        sim.faults().delay(QStringLiteral("rest"), QStringLiteral("OrdReq"), 8000, 1);
        placeRestingOrder(context.orderRequests, *context.session);
    });
    QTimer::singleShot(18000, &app, [&] {
        exitCode |= shoot(context, prefix + QStringLiteral("_timeout.png")) ? 0 : 1;
        windows.close();
    });
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    return exitCode != 0 ? exitCode : loopCode;
}
