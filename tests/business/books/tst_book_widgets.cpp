// The books' shared widgets offscreen: the numbered pager's items and
// reports, the drop-down list's rules, the calendar's weekday labels, the
// date fields, the icon button with its tip, the scroll arrows, the panel's
// tab strip and the developer menu's gesture on a fake clock.
#include "app/global/app_configs.h"
#include "business/books/book_panel_view_model.h"
#include "business/books/ui/book_developer_menu.h"
#include "business/books/ui/book_filter_widgets.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/common_scroll_indicator.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/page_indicator_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/book_panel_page_makers.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QEnterEvent>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

class TestBookWidgets : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The preferences store (never opened: nothing here is kept) and the
    // signed-in state the views read, shared by every case.
    SpUtils m_store;
    Session m_session{m_store};

    // The HTTP client the code under test is handed.
    HttpUtils m_http{m_session};

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the views made here are handed, as start-up hands the terminal's.
    SessionContext m_context;

private Q_SLOTS:
    void init()
    {
        m_context.http = &m_http;
        m_context.session = &m_session;
        m_context.preferencesStore = &m_store;
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
    }

    void pagerItems_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no records") << 0 << 0 << "« [1] »";
        QTest::newRow("one page") << 1 << 0 << "« [1] »";
        QTest::newRow("two pages") << 2 << 0 << "« [1] 2 »";
        QTest::newRow("three pages, middle") << 3 << 1 << "« 1 [2] 3 »";
        QTest::newRow("seven pages fit") << 7 << 0 << "« [1] 2 3 4 5 6 7 »";
        QTest::newRow("10 pages, first") << 10 << 0 << "« [1] 2 3 4 5 6 … 9 10 »";
        QTest::newRow("10 pages, last") << 10 << 9 << "« 1 2 … 5 6 7 8 9 [10] »";
        QTest::newRow("30 pages, index 10") << 30 << 10 << "« 1 2 … 9 10 [11] 12 13 … 29 30 »";
        QTest::newRow("30 pages, last") << 30 << 29 << "« 1 2 … 25 26 27 28 29 [30] »";
        QTest::newRow("30 pages, index 4") << 30 << 4 << "« 1 2 3 4 [5] 6 7 … 29 30 »";
        QTest::newRow("30 pages, index 5") << 30 << 5 << "« 1 2 … 4 5 [6] 7 8 … 29 30 »";
        QTest::newRow("30 pages, index 25") << 30 << 25 << "« 1 2 … 24 25 [26] 27 28 29 30 »";
    }

    void pagerItems()
    {
        QFETCH(int, pages);
        QFETCH(int, current);
        QFETCH(QString, shown);
        const QList<PagerIndicatorItem> items = PageIndicatorWidget::items(pages, current);
        QCOMPARE(PageIndicatorWidget::describe(items), shown);
        // The arrows lead one page on each side, inert at the ends.
        QCOMPARE(items.first().page, current > 0 ? std::optional<int>(current - 1) : std::nullopt);
        QCOMPARE(items.last().page, current < pages - 1 ? std::optional<int>(current + 1) : std::nullopt);
        for (const PagerIndicatorItem &item : items) {
            QCOMPARE(item.type == PagerItemTypes::ellipsis, !item.page.has_value() &&
                                                                item.type != PagerItemTypes::prev &&
                                                                item.type != PagerItemTypes::next);
        }
    }

    void pagerReportsOncePerPair()
    {
        QList<std::pair<int, int>> reports;
        PageIndicatorWidget pager([&](int total, int page) { reports.append({total, page}); });
        pager.setData(0, 20, 0);
        // The inert « on the first page still reports once, at the pager's first tap.
        pager.tapItem(0);
        QCOMPARE(reports, (QList<std::pair<int, int>>{{0, 0}}));
        pager.tapItem(0);
        QCOMPARE(reports.size(), 1);

        reports.clear();
        PageIndicatorWidget paged([&](int total, int page) { reports.append({total, page}); });
        paged.setData(200, 20, 0); // 10 pages
        QCOMPARE(paged.totalPages(), 10);
        paged.tapItem(3); // page index 2
        QCOMPARE(paged.currentPage(), 2);
        QCOMPARE(PageIndicatorWidget::describe(paged.shownItems()),
                 QStringLiteral("« 1 2 [3] 4 5 6 … 9 10 »"));
        // Tapping the current page again reports nothing.
        const int currentAt =
            int(paged.shownItems().indexOf(PagerIndicatorItem{PagerItemTypes::number, 2, true}));
        paged.tapItem(currentAt);
        paged.tapItem(int(paged.shownItems().size()) - 1); // »
        QCOMPARE(reports, (QList<std::pair<int, int>>{{10, 2}, {10, 3}}));
        QCOMPARE(paged.itemViews().size(), paged.shownItems().size());

        // The same number of pages keeps the pager's page; another starts over.
        paged.setData(190, 20, 0);
        QCOMPARE(paged.currentPage(), 3);
        paged.setData(400, 20, 5);
        QCOMPARE(paged.totalPages(), 20);
        QCOMPARE(paged.currentPage(), 5);
        // A page beyond the last starts on the first.
        paged.setData(40, 20, 7);
        QCOMPARE(paged.currentPage(), 0);
    }

    void expandListRules()
    {
        QVERIFY(BookExpandListWidget::sameValue(QStringLiteral("5"), QStringLiteral("5.0")));
        QVERIFY(BookExpandListWidget::sameValue(QStringLiteral("-1.50"), QStringLiteral("-1.5")));
        QVERIFY(!BookExpandListWidget::sameValue(QStringLiteral("abc"), QStringLiteral("ABC")));
        QVERIFY(BookExpandListWidget::sameValue(QStringLiteral("abc"), QStringLiteral("abc")));
        QCOMPARE(BookExpandListWidget::listHeight(10), 142);
        QCOMPARE(BookExpandListWidget::listHeight(3), 90);

        const QStringList items{QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("EURJPY")};
        QList<std::pair<int, QString>> chosen;
        BookExpandListWidgetArgs args;
        args.items = items;
        args.showSearch = true;
        args.currentValue = QStringLiteral("GBPUSD");
        args.onSelected = [&](int index, const QString &item) {
            chosen.append({index, item});
        };
        BookExpandListWidget list(args);
        QCOMPARE(list.height(), 90 + BookExpandListWidget::kSearchRowHeight);
        QTest::keyClicks(list.searchField(), QStringLiteral("jp"));
        QCOMPARE(list.shownItems(), QStringList{QStringLiteral("EURJPY")});
        // A tap in the filtered list reports the position in the full list.
        list.chooseShown(0);
        QCOMPARE(chosen, (QList<std::pair<int, QString>>{{2, QStringLiteral("EURJPY")}}));
        list.searchField()->selectAll();
        QTest::keyClick(list.searchField(), Qt::Key_Backspace);
        QCOMPARE(list.shownItems(), items);
        QTest::keyClicks(list.searchField(), QStringLiteral("eur"));
        QCOMPARE(list.shownItems(), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("EURJPY")}));
    }

    // Items are text keys by default; plain lists (symbol names) show and
    // search their items as they are, even a name that is also a text key.
    void expandListPlainItems_data()
    {
        QTest::addColumn<bool>("textKeys");
        QTest::addColumn<QStringList>("matchingUnderscore");
        QTest::addRow("text keys") << true << QStringList();
        QTest::addRow("plain texts") << false << QStringList{QStringLiteral("no_data")};
    }

    void expandListPlainItems()
    {
        QFETCH(bool, textKeys);
        QFETCH(QStringList, matchingUnderscore);
        BookExpandListWidgetArgs args;
        args.items = {QStringLiteral("no_data"), QStringLiteral("EURUSD")};
        args.itemsAreTextKeys = textKeys;
        args.showSearch = true;
        BookExpandListWidget list(args);
        QTest::keyClicks(list.searchField(), QStringLiteral("_"));
        QCOMPARE(list.shownItems(), matchingUnderscore);
    }

    void calendar()
    {
        QCOMPARE(CalendarSelectionView::weekdayLabel(QLocale(QLocale::English), 1), QStringLiteral("Mo"));
        // Names of two characters or less stay whole.
        const QString chinese = QLocale(QLocale::Chinese).dayName(1, QLocale::ShortFormat);
        QCOMPARE(CalendarSelectionView::weekdayLabel(QLocale(QLocale::Chinese), 1),
                 chinese.size() > 2 ? chinese.left(2) : chinese);
        QVERIFY(CalendarSelectionView::weekdayLabel(QLocale(QLocale::Japanese), 1).size() <= 2);

        QList<QDate> chosen;
        const QDate selected = QDate::currentDate().addDays(-40);
        CalendarSelectionView view(selected, [&](const QDate &date) { chosen.append(date); });
        QCOMPARE(view.width(), CalendarSelectionView::kWidth);
        QCOMPARE(view.calendar()->yearShown(), selected.year());
        QCOMPARE(view.calendar()->monthShown(), selected.month());
        QCOMPARE(view.calendar()->selectedDate(), selected);
        QCOMPARE(view.calendar()->minimumDate(), QDate::currentDate().addYears(-3));
        QCOMPARE(view.weekdayLabels().size(), 7);
        view.chooseDay(selected.addDays(1));
        // Outside the range nothing is reported.
        view.chooseDay(QDate::currentDate().addYears(-4));
        QCOMPARE(chosen, QList<QDate>{selected.addDays(1)});
        // The owner decides: the shown selection changes only when passed back.
        QCOMPARE(view.calendar()->selectedDate(), selected);
    }

    void timeRange()
    {
        QList<std::pair<std::optional<QDateTime>, TimeSelectType>> taps;
        TimeRangeInputWidget range([&](std::optional<QDateTime> date, TimeSelectType type) {
            taps.append({date, type});
        });
        range.setDates(QDateTime(QDate(2026, 1, 2), QTime()), QDateTime(QDate(2026, 2, 3), QTime()));
        QCOMPARE(range.startField()->text(), QStringLiteral("01/02/2026"));
        QCOMPARE(range.endField()->text(), QStringLiteral("02/03/2026"));
        QTest::mouseClick(range.endField(), Qt::LeftButton);
        QTest::mouseClick(range.startField(), Qt::LeftButton);
        range.startField()->setText(QStringLiteral("13/45/20x6"));
        range.tapField(TimeSelectType::start);
        QCOMPARE(taps.size(), 3);
        QCOMPARE(taps.at(0).second, TimeSelectType::end);
        QCOMPARE(taps.at(0).first->date(), QDate(2026, 2, 3));
        QCOMPARE(taps.at(1).second, TimeSelectType::start);
        QCOMPARE(taps.at(1).first->date(), QDate(2026, 1, 2));
        QVERIFY(!taps.at(2).first.has_value());

        // The fields follow a change of theme.
        for (const bool dark : {false, true}) {
            CurrentTheme::instance().show(dark);
            for (const FilterSearchCommon *field : {range.startField(), range.endField()}) {
                QCOMPARE(field->palette().color(QPalette::Base), CurrentTheme::data().cardColor);
                QVERIFY(field->styleSheet().contains(CurrentTheme::data().cardColor.name(QColor::HexArgb),
                                                     Qt::CaseInsensitive));
            }
        }
    }

    void iconButton()
    {
        QWidget window;
        window.resize(300, 200);
        int taps = 0;
        auto *button = new HoverImageTipWidget(
            QStringLiteral("Close All"), [] { return QStringLiteral("x.png"); }, false, [&] { ++taps; },
            &window);
        button->move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);
        button->setDisabledButton(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // The tip still shows over a disabled button, 40 px above it.
        QEnterEvent enter(QPointF(5, 5), QPointF(105, 105), QPointF(105, 105));
        QCoreApplication::sendEvent(button, &enter);
        QVERIFY(button->bubble());
        QCOMPARE(button->bubble()->y(), 100 - 40);
    }

    void scrollArrows()
    {
        QScrollArea area;
        auto *content = new QWidget;
        content->resize(1000, 20);
        area.setWidget(content);
        area.resize(300, 40);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = area.horizontalScrollBar();
        CommonScrollIndicator arrows(bar, 150);
        QVERIFY(!arrows.backEnabled());
        QVERIFY(arrows.forwardEnabled());
        arrows.tapBack(); // disabled: nothing
        QCOMPARE(bar->value(), 0);
        arrows.tapForward();
        QTRY_COMPARE(bar->value(), 150);
        QVERIFY(arrows.backEnabled());
        bar->setValue(bar->maximum());
        QVERIFY(!arrows.forwardEnabled());
        arrows.tapForward();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(1);
        QVERIFY(!arrows.backEnabled());

        // Right to left: forward first (10 px in), then back.
        arrows.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(arrows.forwardRect().left() > arrows.backRect().left());
        QCOMPARE(arrows.forwardRect().right(), arrows.width() - 10.0);
        arrows.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(arrows.backRect().left(), 10.0);
        QCOMPARE(arrows.forwardRect().left(), 10.0 + 16 + 5);
    }

    // A page made with the panel's view model hears each chosen tab, never
    // the first tab the panel opens on; it may leave as the panel goes.
    void pageChangedObserversOfPanel()
    {
        m_configs.serverVersion = 0;
        m_session.setExecutionMode(QStringLiteral("ticket"));
        QList<BookDesktopTabType> heard;
        QPointer<BookPanelViewModel> seen;
        m_context.bookPages.setPageMaker(
            BookPanelTitleType::news, [&](QWidget *parent, BookPanelViewModel *panel) {
                auto *page = new QWidget(parent);
                seen = panel;
                panel->addPageChangedObserver(QStringLiteral("newsPage"), page,
                                              [&](BookDesktopTabType tab) { heard.append(tab); });
                // The page removes its observer on its way out.
                QObject::connect(page, &QObject::destroyed, panel,
                                 [panel] { panel->removePageChangedObserver(QStringLiteral("newsPage")); });
                return page;
            });
        auto panel = std::make_unique<BookPanelMainView>(m_context);
        QVERIFY(heard.isEmpty());
        const int news = int(panel->titleTypes().indexOf(BookPanelTitleType::news));
        panel->selectTab(news);
        QCOMPARE(seen.data(), panel->viewModel());
        QCOMPARE(heard, QList<BookDesktopTabType>{BookDesktopTabType::news});
        panel->selectTab(0);
        panel->selectTab(int(panel->titleTypes().indexOf(BookPanelTitleType::economic)));
        QCOMPARE(heard, (QList<BookDesktopTabType>{BookDesktopTabType::news, BookDesktopTabType::order,
                                                   BookDesktopTabType::economic}));
        panel.reset();
        m_context.bookPages.setPageMaker(BookPanelTitleType::news, BookPanelPageMakers::PanelMaker());
        m_session.setExecutionMode(QStringLiteral("na"));
    }

    void tabStrip()
    {
        QCOMPARE(BookPanelTabBar::rightGroupWidth(250), 270.0);
        QCOMPARE(BookPanelTabBar::rightGroupWidth(300), 300.0);
        QCOMPARE(BookPanelTabBar::rightGroupWidth(0), 0.0);

        const QStringList main{QStringLiteral("order_title"),    QStringLiteral("ticket_title"),
                               QStringLiteral("position_title"), QStringLiteral("trade_message_title"),
                               QStringLiteral("account_title"),  QStringLiteral("close_title")};
        const QStringList right{QStringLiteral("price_alert_title"), QStringLiteral("settings_news_title"),
                                QStringLiteral("economic_calendar_title")};
        QList<int> tapped;
        BookPanelTabBar bar(main, right, 1, [&](int index) { tapped.append(index); });
        bar.resize(1600, BookPanelTabBar::kHeight);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!bar.arrowsShown());
        QCOMPARE(bar.tabText(7), QStringLiteral("News"));
        // Assistive tools see page tabs named by their titles, the chosen one selected.
        for (int i = 0; i < bar.count(); ++i) {
            QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(bar.tabView(i));
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), bar.tabText(i));
            QCOMPARE(tab->state().selected, i == 1);
        }
        double sum = 0;
        for (const QString &key : main) {
            sum += bar.titleWidth(key);
        }
        QCOMPARE(bar.mainWidth(), sum);
        QVERIFY(bar.titleWidth(QStringLiteral("order_title")) > BookPanelTabBar::kTitlePadding);

        // Too narrow for the main tabs beside the right-hand group: arrows,
        // each press scrolls by the average main-tab width.
        bar.resize(qRound(bar.rightWidth() + bar.mainWidth() / 2), BookPanelTabBar::kHeight);
        QVERIFY(bar.arrowsShown());
        QCOMPARE(bar.arrows()->step(), bar.mainWidth() / main.size());

        // Another language is measured again.
        const double english = bar.mainWidth();
        Message::instance().setLocale(QStringLiteral("de"), QStringLiteral("DE"));
        QVERIFY(bar.mainWidth() != english);

        bar.tapTab(7);
        QCOMPARE(tapped, QList<int>{7});
        QCOMPARE(bar.selectedIndex(), 7);
    }

    void selectedTabReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("dark theme") << true;
        QTest::addRow("light theme") << false;
    }

    // The selected tab's title was drawn in the outline colour: as dim as the
    // page in the dark theme, and gone under the hover (the same colour) in
    // the light one. It reads over both now, and never dimmer than the others.
    void selectedTabReads()
    {
        QFETCH(bool, dark);
        CurrentTheme::instance().show(dark);
        QWidget page;
        auto *bar = new BookPanelTabBar({QStringLiteral("order_title"), QStringLiteral("position_title")},
                                        {QStringLiteral("settings_news_title")}, 1, {}, &page);
        page.resize(900, BookPanelTabBar::kHeight);
        bar->resize(900, BookPanelTabBar::kHeight);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The strongest difference between the title's pixels and the tab's
        // background (above the 4 px selection bar), drawn on the panel's colour.
        const auto contrast = [](QWidget *tab) {
            QImage image(tab->size(), QImage::Format_ARGB32);
            image.fill(CurrentTheme::data().scaffoldColor);
            tab->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor background = image.pixelColor(2, 2);
            int best = 0;
            for (int y = 0; y < image.height() - 5; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    best = std::max(best, std::abs(pixel.red() - background.red()) +
                                              std::abs(pixel.green() - background.green()) +
                                              std::abs(pixel.blue() - background.blue()));
                }
            }
            return best;
        };
        QWidget *selected = bar->tabView(1);
        QWidget *other = bar->tabView(2);
        QVERIFY2(contrast(selected) >= contrast(other),
                 qPrintable(QStringLiteral("%1 < %2").arg(contrast(selected)).arg(contrast(other))));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(selected, &enter);
        QVERIFY(static_cast<HoverWidget *>(selected)->isHovered());
        QVERIFY2(contrast(selected) >= 200, qPrintable(QString::number(contrast(selected))));
        CurrentTheme::instance().show(true);
    }

    void developerGesture()
    {
        ManualClock clock;
        AppClock::install(&clock);
        QWidget context;
        DeveloperMenuHooks hooks;
        int sheets = 0;
        QStringList shownCommands;
        const BookDeveloperMenu::SheetOpener cancelSheet =
            [&](QWidget *, const QStringList &commands, std::function<void(std::optional<QString>)> done) {
                ++sheets;
                shownCommands = commands;
                done(std::nullopt); // cancelled: runs nothing
            };

        // Not on the access list: any number of taps does nothing.
        BookDeveloperMenu::setAccessForTest(false);
        BookDeveloperMenu locked(&context, hooks, nullptr, m_configs, m_session, cancelSheet);
        for (int i = 0; i < 8; ++i) {
            locked.tap();
        }
        QCOMPARE(locked.tapCount(), 0);
        QCOMPARE(sheets, 0);

        BookDeveloperMenu::setAccessForTest(true);
        BookDeveloperMenu menu(&context, hooks, nullptr, m_configs, m_session, cancelSheet);
        // Four quick taps, a pause of two seconds, four more: no sheet.
        for (int i = 0; i < 4; ++i) {
            menu.tap();
            clock.advance(100);
        }
        clock.advance(2000);
        QCOMPARE(menu.tapCount(), 0);
        for (int i = 0; i < 4; ++i) {
            menu.tap();
            clock.advance(100);
        }
        QCOMPARE(sheets, 0);
        clock.advance(2000);

        // Five within a second open it once; tapping on opens no second one.
        for (int i = 0; i < 7; ++i) {
            menu.tap();
            clock.advance(150);
        }
        QCOMPARE(sheets, 1);
        QCOMPARE(shownCommands.size(), 12);
        QCOMPARE(shownCommands.first(), QStringLiteral("CloseWebServer"));
        QCOMPARE(shownCommands.last(), QStringLiteral("EnterDoneawayTrade"));
        // Every tap's reset falls 1,500 ms after it.
        clock.advance(1500);
        QCOMPARE(menu.tapCount(), 0);

        // Commands without their targets do nothing and report nothing.
        for (const QString &command : BookDeveloperMenu::commands()) {
            if (command != QLatin1String("CheckAppUpdate")) {
                BookDeveloperMenu::run(command, &context, hooks, nullptr, m_configs, m_session);
            }
        }
        // A command chosen on the sheet runs in the hooks the menu was handed.
        int reloads = 0;
        hooks.reloadChartBars = [&reloads] {
            ++reloads;
        };
        BookDeveloperMenu chooser(
            &context, hooks, nullptr, m_configs, m_session,
            [](QWidget *, const QStringList &, std::function<void(std::optional<QString>)> done) {
                done(QStringLiteral("ReloadChartBars"));
            });
        for (int i = 0; i < BookDeveloperMenu::kTapsToOpen; ++i) {
            chooser.tap();
        }
        QCOMPARE(reloads, 1);
        QCOMPARE(sheets, 1); // the menu's own opener was not asked again
        BookDeveloperMenu::setAccessForTest(std::nullopt);
        AppClock::install(nullptr);
    }
};

QTEST_MAIN(TestBookWidgets)
#include "tst_book_widgets.moc"
