// Not a test: starts the simulated broker and the program as main() does,
// signs in, and saves pictures of the whole screen with the Price alerts
// page (and its dialog), the News page with an item open, and the Economic
// calendar page of the book panel:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/news/book_pages_screenshot out_prefix [--rtl] [--light]
//
// Writes out_prefix + "_alerts.png", "_alert_dialog.png", "_news.png" and
// "_calendar.png". Preferences, records and logs go to a temporary folder.
#include "support/screen_session.h"

#include "app/zendra_application.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/alerts/ui/price_alert_add_widget.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/news/news_data_manager.h"
#include "business/news/ui/news_page_views.h"
#include "business/shell/session_context.h"
#include "startup/app_entry.h"
#include "support/test_env.h"
#include "ui_kit/helpers/window_manager.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Looks through the top-level windows for the book panel and gives null when there is none. It
// searches again on every call, because the program creates the panel itself and hands out no
// pointer to it.
BookPanelMainView *panel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = top->findChild<BookPanelMainView *>()) {
            return found;
        }
    }
    return nullptr;
}

// Turns a tab type into its position among the panel's titles, since tabs are selected by
// position. Without a panel it reports that and leaves the screen as it is.
void showTab(BookPanelTitleType type)
{
    BookPanelMainView *books = panel();
    if (!books) {
        std::fprintf(stderr, "no book panel\n");
        return;
    }
    const int index = int(books->titleTypes().indexOf(type));
    books->selectTab(index);
}

} // namespace

int main(int argc, char *argv[])
{
    // Stands before the application object, so the temporary folders are in place before any
    // program code runs, and it is destroyed after it.
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The first argument is taken as the prefix whatever it holds, so the options go after it.
    const QString prefix = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("zendra_books");
    const ScreenSession::Options look = ScreenSession::options(arguments);

    SimBroker sim;
    // The broker has to be running before the program starts and signs in; without it there is
    // nothing to picture.
    if (!ScreenSession::startBroker(sim)) {
        return 1;
    }

    StartupOptions options;
    // The session's managers are reached here: the program hands its own context.
    WindowManager windows;
    SessionContext context;
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    // All delays count from about the same moment, not from the step before. A step that needs
    // more time therefore means moving the later ones too. The callbacks capture locals by
    // reference, which holds because main() stays in exec() while they run.
    QTimer::singleShot(1000, &app, [&] { ScreenSession::signIn(sim, QStringLiteral("10001")); });
    QTimer::singleShot(6500, &app, [&] {
        ScreenSession::applyLook(context, look);
        if (auto alerts = PriceAlertDataManager::of(context.globalData)) {
            alerts->create(QStringLiteral("EUR/USD"), PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1);
            alerts->create(QStringLiteral("GBP/USD"), PriceAlertQuotes::ask, PriceAlertCompare::less, 1.25);
        }
        showTab(BookPanelTitleType::priceAlert);
    });
    QTimer::singleShot(9000, &app, [&] {
        // A failed picture sets the exit code to 1 and a later good one does not clear it, while
        // the remaining pictures are still taken.
        exitCode |= ScreenSession::shoot(prefix + QStringLiteral("_alerts.png")) ? 0 : 1;
    });
    QTimer::singleShot(9500, &app, [&] {
        BookPanelMainView *books = panel();
        if (books) {
            PriceAlertAddWidget::open(books, {.symName = QStringLiteral("EUR/USD"),
                                              .manager = PriceAlertDataManager::of(context.globalData),
                                              .accountSettings = *context.accountSettings,
                                              .events = context.serverEvents});
        }
    });
    QTimer::singleShot(11000, &app, [&] {
        exitCode |= ScreenSession::shoot(prefix + QStringLiteral("_alert_dialog.png")) ? 0 : 1;
        // Closed before the tab changes, so that the dialog does not cover the news picture.
        if (PriceAlertAddWidget *dialog = PriceAlertAddWidget::current()) {
            dialog->close();
        }
        showTab(BookPanelTitleType::news);
    });
    // Pushed 4.5 s before the first item is opened, because the news list waits for a burst to
    // settle before it shows.
    QTimer::singleShot(12500, &app, [&] {
        for (int i = 0; i < 4; ++i) {
            sim.pushNews(
                QStringLiteral("shot%1").arg(i), QStringLiteral("Markets: sample headline number %1").arg(i),
                QStringLiteral("<p>The first paragraph of item %1, with a "
                               "<a href=\"https://example.com\">link</a>.</p><p>A second paragraph.</p>")
                    .arg(i));
        }
    });
    QTimer::singleShot(17000, &app, [&] {
        if (BookPanelMainView *books = panel()) {
            if (auto *news = books->findChild<NewsPageView *>()) {
                // The list may still be empty, and constFirst() needs an item.
                if (!news->manager()->items().isEmpty()) {
                    news->manager()->updateList(news->manager()->items().constFirst());
                }
            }
        }
    });
    QTimer::singleShot(18000, &app, [&] {
        exitCode |= ScreenSession::shoot(prefix + QStringLiteral("_news.png")) ? 0 : 1;
        showTab(BookPanelTitleType::economic);
    });
    QTimer::singleShot(21000, &app, [&] {
        exitCode |= ScreenSession::shoot(prefix + QStringLiteral("_calendar.png")) ? 0 : 1;
        // The last step closes the windows, so that exec() can return and the shutdown below can
        // run.
        windows.close();
    });
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    // A failed picture counts before the event loop's own code.
    return exitCode != 0 ? exitCode : loopCode;
}
