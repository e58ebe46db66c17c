// The order path's latency: the whole terminal (main window, books, chart)
// signed in to the simulated broker in-process, a market order of 10,000
// EUR/USD confirmed by a click on the confirmation's OK button, and the time
// from that click to
//   - the broker receiving the request, and the broker's own handling of it
//     (parse, fill, answer and pushes written), reported apart;
//   - the fill's trade message in the terminal's message list;
//   - the book's row: the position row appearing or going (buys and sells
//     alternate) or, on a ticket account, the new ticket's row;
//   - the end of the request (the overlay down, the next order possible).
// A 1 ms timer looks at the terminal's state, so each figure is within about
// a millisecond of the event.
//
// With --idle SECONDS it then watches the signed-in terminal doing nothing for
// that long (--quotes-stopped: the broker sends no quotes at all): the UI
// thread's and the process's CPU, the window flushes, and with --census the
// timers that fired and the widgets that painted. The broker runs in this
// process, so its quote timer is among the timers.
//
//     bench_order_latency [--orders N] [--account 10001|10002|50001]
//                         [--idle SECONDS [--quotes-stopped] [--census]] [--verbose]
//
// Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb measures
// what a window costs on an X server).
#include "app/global.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/position_rows.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/place_orders/place_orders_command.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/fake_key_backend.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_probe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kEur = u"EUR/USD"_s;
constexpr int kWaitMs = 15'000;

bool g_verbose = false;

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (g_verbose || type >= QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PageNavigator *navigator()
{
    return ZendraApp::current() ? ZendraApp::current()->navigator() : nullptr;
}

MainIndexPage *mainPage()
{
    return navigator() ? qobject_cast<MainIndexPage *>(navigator()->currentPage()) : nullptr;
}

void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

bool signIn(const SimBroker &sim, const BusinessManager &business, const Session &session,
            const QString &account)
{
    auto *page = navigator() ? qobject_cast<SignInPage *>(navigator()->currentPage()) : nullptr;
    if (!page) {
        std::fprintf(stderr, "no sign-in page\n");
        return false;
    }
    QWidget *window = navigator()->window();
    window->resize(1600, 1000);
    QApplication::setActiveWindow(window);
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
    type(page->nameField(), account);
    type(page->pwdField(), u"SimDemo#1"_s);
    type(page->hostField(), sim.host());
    if (!QTest::qWaitFor([page] { return page->signInButton()->isEnabled(); }, 5000)) {
        std::fprintf(stderr, "the sign-in button stays disabled\n");
        return false;
    }
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    return QTest::qWaitFor(
        [&business, &session] {
            return mainPage() && session.mainPageReady && business.canExecuteCommands();
        },
        20'000);
}

// The rows of the book the orders land in, on its tab.
template<class Page>
Page *showBook(BookPanelTitleType type)
{
    BookPanelMainView *panel = mainPage()->findChild<BookPanelMainView *>();
    const int index = panel ? int(panel->titleTypes().indexOf(type)) : -1;
    if (index < 0) {
        return nullptr;
    }
    panel->tabBar()->tapTab(index);
    QWidget *page = panel->page(index);
    return page->findChild<Page *>() ? page->findChild<Page *>() : qobject_cast<Page *>(page);
}

// When each awaited event was first seen, in nanoseconds after the click.
struct Sample
{
    std::optional<qint64> received;
    std::optional<qint64> brokerNs;
    std::optional<qint64> message;
    std::optional<qint64> row;
    std::optional<qint64> requestEnd;
};

// Runs the event loop (not QTest's polling wait, which sleeps between
// rounds) for the given time.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Stats
{
    double median = 0;
    double p90 = 0;
    double max = 0;
    int count = 0;
};

Stats stats(QList<qint64> values)
{
    Stats s;
    s.count = int(values.size());
    if (values.isEmpty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    s.median = ms(values.at(values.size() / 2));
    s.p90 = ms(values.at(std::min<qsizetype>(values.size() - 1, (values.size() * 9) / 10)));
    s.max = ms(values.last());
    return s;
}

// Counts the flushes of top-level windows (each one an update request).
class FlushCounter final : public QObject
{
public:
    qint64 flushes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            ++flushes;
        }
        return false;
    }
};

void report(const char *name, const QList<Sample> &samples, std::optional<qint64> Sample::*field)
{
    QList<qint64> values;
    for (const Sample &sample : samples) {
        if (sample.*field) {
            values << *(sample.*field);
        }
    }
    const Stats s = stats(values);
    std::printf("  %-44s median %7.1f ms   p90 %7.1f ms   max %7.1f ms   (%d of %d)\n", name, s.median, s.p90,
                s.max, s.count, int(samples.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --no-sandbox --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    int orders = 10;
    int idleSeconds = 0;
    bool quotesStopped = false;
    bool census = false;
    QString account = u"10001"_s;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--orders" && i + 1 < argc) {
            orders = std::max(0, QByteArray(argv[++i]).toInt());
        } else if (arg == "--idle" && i + 1 < argc) {
            idleSeconds = std::max(1, QByteArray(argv[++i]).toInt());
        } else if (arg == "--quotes-stopped") {
            quotesStopped = true;
        } else if (arg == "--census") {
            census = true;
        } else if (arg == "--account" && i + 1 < argc) {
            account = QString::fromLatin1(argv[++i]);
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else {
            std::fprintf(stderr, "usage: bench_order_latency [--orders N] [--account LOGIN] [--idle SECONDS "
                                 "[--quotes-stopped] [--census]] [--verbose]\n");
            return 2;
        }
    }
    qInstallMessageHandler(quietHandler);
    ProbedApplication<ZendraApplication> app(argc, argv);

    TestCa::trustInDefaultConfiguration();
    SimBroker sim;
    if (!sim.scenario().account(account)) {
        std::fprintf(stderr, "the simulated broker has no account %s\n", qPrintable(account));
        return 2;
    }
    const bool ticketMode = sim.scenario().account(account)->ticketMode();
    const QJsonObject list{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEur}}}},
                           {"fav_symbol_list", QJsonArray{kEur}}};
    sim.symbolLists().setSymbolList(account, list);
    sim.scenario().account(account)->profile.insert(u"symbolListJson"_s, list);
    sim.setPrice(kEur, 1.08500, 1.08520);
    if (!sim.start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        std::fprintf(stderr, "the simulated broker does not start\n");
        return 1;
    }
    // The broker's handling of each order request, on its own clock.
    qint64 brokerStart = 0;
    qint64 brokerEnd = 0;
    QObject::connect(&sim, &SimBroker::restHandled, [&](const QByteArray &body, qint64 start, qint64 end) {
        if (body.contains("\"OrdReq\"")) {
            brokerStart = start;
            brokerEnd = end;
        }
    });

    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'o')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
    // The terminal's services, read here as start-up hands them to the features;
    // kept to the exit, as the program keeps its own.
    static SessionContext context;
    OrderRequestSlot &requests = context.orderRequests;
    AppEntry::start(context);
    if (!QTest::qWaitFor([] { return navigator() != nullptr; }, 10'000) ||
        !signIn(sim, *context.business, *context.session, account)) {
        std::fprintf(stderr, "the sign-in did not complete\n");
        AppEntry::shutDown();
        return 1;
    }
    const SymbolMap &symbols = *context.symbols;
    if (!QTest::qWaitFor([&symbols] { return symbols.value(kEur) && symbols.value(kEur)->ask() > 0; },
                         kWaitMs)) {
        std::fprintf(stderr, "no price for %s\n", qPrintable(kEur));
        AppEntry::shutDown();
        return 1;
    }
    PositionPageView *positions =
        ticketMode ? nullptr : showBook<PositionPageView>(BookPanelTitleType::position);
    TicketPageView *tickets = ticketMode ? showBook<TicketPageView>(BookPanelTitleType::ticket) : nullptr;
    if (!positions && !tickets) {
        std::fprintf(stderr, "no book page for the orders\n");
        AppEntry::shutDown();
        return 1;
    }
    // What the book shows of the holdings: the tickets' count, or the
    // position rows' amounts (a flat position keeps its row).
    const auto rows = [&]() -> QString {
        if (!positions) {
            return QString::number(tickets->table()->model()->rowCount());
        }
        QString shown;
        for (PositionItemWidget *row : positions->rowViews()) {
            const BookRow *cells = row->rowView()->cells();
            for (const DataCellTypeObj &cell : cells ? *cells : BookRow()) {
                if (cell.type == BookTableTitleType::side || cell.type == BookTableTitleType::position ||
                    cell.type == BookTableTitleType::quantity || cell.type == BookTableTitleType::qty ||
                    cell.type == BookTableTitleType::size || cell.type == BookTableTitleType::lots) {
                    shown += cell.text + QLatin1Char('|');
                }
            }
            shown += QLatin1Char('\n');
        }
        return shown;
    };
    const auto messages = [&] {
        // The run's store, as the books' registration keeps it in the context.
        const auto *store = dynamic_cast<TradeMessageManager *>(context.tradeMessages.get());
        return store ? int(store->getMessages(account).size()) : 0;
    };

    std::printf("order latency: account %s (%s), %d market orders of 10,000 %s, platform %s\n",
                qPrintable(account), ticketMode ? "tickets" : "positions", orders, qPrintable(kEur),
                qPrintable(QGuiApplication::platformName()));
    QList<Sample> samples;
    PlaceOrdersCommand command(requests, *context.accountSettings, *context.session,
                               context.placeOrdersPresenter);
    for (int i = 0; i < orders; ++i) {
        // Settled: no request pending, the trading lock open, the page quiet.
        (void)QTest::qWaitFor(
            [&requests] { return !requests.orderRequestPending() && Global::delayButtonReady(); }, kWaitMs);
        runFor(300);
        PlaceOrderArgs args;
        args.symbol = kEur;
        args.side = ticketMode || i % 2 == 0 ? OrderSide::buy : OrderSide::sell;
        args.qty = Decimal::fromUnits(10'000, 0);
        args.needDiaLog = true;
        command.placeOrderBy(args);
        MovableAlertBox *box = nullptr;
        if (!QTest::qWaitFor(
                [&box] {
                    box = DialogUtil::lastShownAlert();
                    return box && box->isOpen();
                },
                kWaitMs)) {
            std::fprintf(stderr, "order %d: no confirmation\n", i + 1);
            break;
        }
        runFor(100);
        const QString rowsBefore = rows();
        const int messagesBefore = messages();
        brokerStart = brokerEnd = 0;
        Sample sample;
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        look.setInterval(1);
        const qint64 click = nowNs();
        const auto since = [click] {
            return nowNs() - click;
        };
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!sample.message && messages() > messagesBefore) {
                sample.message = since();
            }
            if (!sample.row && rows() != rowsBefore) {
                sample.row = since();
            }
            if (!sample.requestEnd && !requests.orderRequestPending()) {
                sample.requestEnd = since();
            }
        });
        QEventLoop loop;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (sample.message && sample.row && sample.requestEnd) {
                loop.quit();
            }
        });
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        look.start();
        QTest::mouseClick(box->confirmButton(), Qt::LeftButton, {}, box->confirmButton()->rect().center());
        loop.exec();
        look.stop();
        if (brokerStart != 0) {
            sample.received = brokerStart - click;
            sample.brokerNs = brokerEnd - brokerStart;
        }
        if (g_verbose) {
            std::printf("  order %d: received %.1f, broker %.1f, message %.1f, row %.1f, end %.1f ms\n",
                        i + 1, ms(sample.received.value_or(-1)), ms(sample.brokerNs.value_or(-1)),
                        ms(sample.message.value_or(-1)), ms(sample.row.value_or(-1)),
                        ms(sample.requestEnd.value_or(-1)));
        }
        samples << sample;
    }
    if (orders > 0) {
        std::printf("from the click on OK:\n");
        report("to the broker receiving the request", samples, &Sample::received);
        report("the broker's own handling (apart)", samples, &Sample::brokerNs);
        report("to the fill's trade message", samples, &Sample::message);
        report(ticketMode ? "to the ticket's row" : "to the position row", samples, &Sample::row);
        report("to the request's end", samples, &Sample::requestEnd);
    }
    if (idleSeconds > 0) {
        if (quotesStopped) {
            sim.setQuoteInterval(0);
        }
        // What the orders left (toasts, notices) goes first.
        runFor(5000);
        FlushCounter flushes;
        app.installEventFilter(&flushes);
        UiProbe &probe = UiProbe::instance();
        const qint64 processStart = UiProbeClock::processCpuNs();
        probe.startQuiet(census);
        runFor(idleSeconds * 1000);
        probe.stop();
        const double processCpu = double(UiProbeClock::processCpuNs() - processStart) / 1e9;
        app.removeEventFilter(&flushes);
        std::printf("idle, signed in, %d s, quotes %s (load %.1f):\n", idleSeconds,
                    quotesStopped ? "stopped" : "flowing", UiProbeClock::loadAverage());
        probe.printLatency("  ");
        std::printf("  process CPU: %.1f %% of a core; window flushes: %.1f/s\n",
                    100.0 * processCpu / probe.wallSeconds(), double(flushes.flushes) / probe.wallSeconds());
        if (census) {
            probe.printCensus("  ");
        }
    }
    const bool complete = std::all_of(samples.cbegin(), samples.cend(),
                                      [](const Sample &s) { return s.message && s.row && s.requestEnd; });
    AppEntry::shutDown();
    return complete && samples.size() == orders ? 0 : 1;
}
