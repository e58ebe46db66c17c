// Screenshots of the book views (not a test; run by hand): the panel's tab
// strip, the positions page with a row opened into its three tickets, the
// numbered pager and the calendar, dark and light, English and Arabic.
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_filter_widgets.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/books_registration.h"
#include "business/books/ui/page_indicator_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/gallery_main.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace BookFixtures;

namespace {

// Repaints and timers queued by the widget get at least 100 ms (five rounds of 20 ms) of event
// loop before the grab, or the picture could show a half laid out state. A failed write is only
// printed to stderr: the run goes on with the next picture.
void save(QWidget *widget, const QString &file)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    if (widget->grab().save(file)) {
        std::printf("saved %s\n", qPrintable(file));
    } else {
        std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    }
}

void render(AppConfigs &configs, const QString &folder, bool dark, bool arabic)
{
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    // Language and theme are process-wide and set before any widget is built, because the palette
    // below reads its colour from the current theme.
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    CurrentTheme::instance().show(dark);
    configs.serverVersion = 0;
    // One for every look, as the run has one; the store stays unopened, as
    // nothing here is kept. Made first, so that what holds them goes before.
    static SpUtils store;
    // Static initialisers run on the first call only and are undone in reverse order, so the
    // context goes first and the store last. The plain assignments below run again for every look.
    static Session session(store);
    session.setSvrAddress(QStringLiteral("books.screens"));
    session.setExecutionMode(QStringLiteral("ticket"));
    session.userInfo().account = QStringLiteral("10001");
    static HttpUtils http(session);
    static SettingsDataManager accountSettings(configs, session);
    static SessionContext context;
    context.http = &http;
    context.session = &session;
    context.preferencesStore = &store;
    context.configs = &configs;
    context.accountSettings = &accountSettings;
    // Comes after the context's pointers are filled in and before the managers are fetched from
    // its globalData.
    BooksRegistration::install(context,
                               std::make_shared<TradeMessageManager>(nullptr, context.app, accountSettings,
                                                                     session, context.serverEvents));
    // Arabic and dark give "_ar_dark.png", so the looks of one view never overwrite each other.
    const QString suffix = QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral(".png");

    GlobalDataManager &global = context.globalData;
    auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager());
    auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager());
    // Gives the positions book the tickets' model before the ticket list arrives, as its sub-rows
    // are drawn from those tickets.
    positions->init(tickets->viewModel());
    const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08512, 1.08527);
    const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.26410, 1.26425);
    PositionPool pool;
    const PositionPtr long3 = position(pool, eur, OrderSide::buy, 3000, 1.0851, -4.5);
    const PositionPtr other = position(pool, gbp, OrderSide::sell, 1000, 1.2650, 8.7);
    // Three tickets of 1000 make up the 3000 of the long EUR/USD position.
    const QList<TicketPtr> three{ticket(QStringLiteral("1001"), OrderSide::buy, eur, 1000, 1.0840, 8),
                                 ticket(QStringLiteral("1002"), OrderSide::buy, eur, 1000, 1.0861, -6),
                                 ticket(QStringLiteral("1003"), OrderSide::buy, eur, 1000, 1.0870, -7)};
    for (const TicketPtr &held : three) {
        long3->tickets.insert(held->tktId, held);
    }
    tickets->viewModel()->ticketsChanged(three);

    QWidget frame;
    // Set by hand, as the locale above goes to Message and not to Qt; the child widgets inherit
    // it.
    frame.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    // Window is the role that auto-fill paints with, so the background follows the theme.
    palette.setColor(QPalette::Window, CurrentTheme::data().scaffoldColor);
    frame.setPalette(palette);
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList main{QStringLiteral("order_title"),    QStringLiteral("ticket_title"),
                           QStringLiteral("position_title"), QStringLiteral("trade_message_title"),
                           QStringLiteral("account_title"),  QStringLiteral("close_title")};
    const QStringList right{QStringLiteral("price_alert_title"), QStringLiteral("settings_news_title"),
                            QStringLiteral("economic_calendar_title")};
    // Counted from zero, entry 2 of main is position_title, which matches the page placed under
    // the bar.
    auto *bar = new BookPanelTabBar(main, right, 2, {}, &frame);
    column->addWidget(bar);
    auto *page = new PositionPageView(context.globalData, &frame);
    // Stretch 1 hands the page all the height that the bar and the pager leave over.
    column->addWidget(page, 1);
    auto *pager = new PageIndicatorWidget({}, &frame);
    pager->setData(600, 20, 10);
    column->addWidget(pager);
    frame.resize(1400, 520);
    frame.show();
    positions->positionModel()->positionsChanged({long3, other});
    PositionPageModel::PositionRefresh refresh;
    // A borrowed pointer: the model stays with the tickets manager, which lives until this
    // function returns.
    refresh.ticketModel = tickets->viewModel().get();
    positions->positionModel()->setPositionValues(refresh);
    for (int row = 0; row < page->rowCount(); ++row) {
        // The row is looked up by symbol, so the shot doesn't depend on the order in which the
        // model lists the positions.
        if (positions->positionModel()->positions().at(row)->sym == QStringLiteral("EUR/USD")) {
            page->tapRow(row);
            // Needs the row opened by tapRow. Two of the three tickets are toggled, so both states
            // appear in one picture.
            page->rowViews().at(row)->toggleTicket(0);
            page->rowViews().at(row)->toggleTicket(1);
        }
    }
    save(&frame, folder + QStringLiteral("/books_positions") + suffix);

    // A narrow panel: the scroll arrows beside the right-hand group.
    QWidget narrow;
    // A window of its own inherits nothing from frame, so direction and palette are passed on.
    narrow.setLayoutDirection(frame.layoutDirection());
    auto *narrowBar = new BookPanelTabBar(main, right, 1, {}, &narrow);
    narrow.resize(700, BookPanelTabBar::kHeight);
    // No layout manages this window, so the bar is sized by hand to fill it. The same tabs get 700
    // pixels here instead of 1400.
    narrowBar->resize(700, BookPanelTabBar::kHeight);
    narrow.setAutoFillBackground(true);
    narrow.setPalette(palette);
    narrow.show();
    save(&narrow, folder + QStringLiteral("/books_tabs_narrow") + suffix);

    // Opens on today's date, so this picture changes with the day of the run.
    CalendarSelectionView calendar(QDate::currentDate(), {});
    calendar.setLayoutDirection(frame.layoutDirection());
    calendar.show();
    save(&calendar, folder + QStringLiteral("/books_calendar") + suffix);
    // The context is static and outlives this call; clearing keeps this look's managers from
    // reaching the next one. It runs while the widgets, the pool and the positions still exist.
    global.clear();
}

} // namespace

int main(int argc, char *argv[])
{
    // Gallery::run calls render back with the look to draw, and its result becomes the exit code.
    return Gallery::run(argc, argv, QStringLiteral("book_views_screenshots"), Gallery::allLooks(), render);
}
