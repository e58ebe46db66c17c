// The positions page offscreen with its books filled in code: the table's
// widths, a row that opens into its three tickets and closes again, the
// tickets' selection rules with the merge offer, the close buttons and the
// close lists with each filter, the action cells of the orders and tickets
// books, and the keys on the rows of position mode.
#include "app/global.h"
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "book_settings_fixture.h"
#include "business/books/book_action_hooks.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_filter_widgets.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/books_registration.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/books/ui/position_summary_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/session_store_fixture.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <numeric>
#include <optional>

using namespace BookFixtures;
using namespace Qt::StringLiterals;

namespace {

class RecordingHooks final : public BookActionHooks
{
public:
    void ask(QWidget *, const QString &question, std::function<void()>) override { questions << question; }
    void openTicketPanel(QWidget *, const Ticket &ticket, int tab) override
    {
        panels << ticket.tktId + QLatin1Char(':') + QString::number(tab);
    }
    void openOrderPanel(QWidget *, const Order &order, int tab) override
    {
        panels << order.clOrdId + QLatin1Char(':') + QString::number(tab);
    }
    void openPositionPanel(QWidget *, const PositionPtr &position) override
    {
        panels << QStringLiteral("close ") + (position ? position->sym : QString());
    }
    QStringList questions;
    QStringList panels;
};

} // namespace

class TestBookPositionRows : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the state of
    // each case's store fixture.
    HttpUtils m_http;

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

private Q_SLOTS:
    void init()
    {
        m_store = BookFixtures::freshSettings(m_configs);
        m_http.setSession(m_store->session());
        m_context.http = &m_http;
        m_context.session = &m_store->session();
        m_context.preferencesStore = &m_store->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        CurrentTheme::instance().show(true);
        m_store->session().userInfo().account = QStringLiteral("10001");
        m_store->session().setSvrAddress(QStringLiteral("books.test"));
        BooksRegistration::install(
            m_context, std::make_shared<TradeMessageManager>(nullptr, m_context.app, *m_accountSettings,
                                                             m_store->session(), m_context.serverEvents));
        Global::resetForTest();
        m_hooks = std::make_shared<RecordingHooks>();
        m_context.bookActions = m_hooks;
    }

    void cleanup()
    {
        m_context.bookActions = nullptr;
        m_context.globalData.clear();
        m_accountSettings.reset();
        m_store.reset();
    }

    void geometry_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<double>("tickets");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<double>("subWidth");
        // Bases sum to 800, leading 44; the tickets' table 600 (616 with its margins) or 900.
        QTest::newRow("wide, collapsed")
            << 1244.0 << false << 600.0 << 1200.0 / 800 << 1244.0 << 1244.0 - 133;
        QTest::newRow("narrow, collapsed: never compressed")
            << 500.0 << false << 600.0 << 1.0 << 844.0 << 844.0 - 133;
        QTest::newRow("wide, expanded") << 1244.0 << true << 600.0 << 1200.0 / 800 << 1244.0 << 1244.0 - 133;
        // The row once took the tickets' width (616 + 133) and cut its last columns.
        QTest::newRow("narrow, expanded: the row holds its columns")
            << 500.0 << true << 600.0 << 1.0 << 844.0 << 844.0 - 133;
        QTest::newRow("narrow, expanded, wider tickets")
            << 500.0 << true << 900.0 << 1.0 << 916.0 + 133 << 916.0;
    }

    void geometry()
    {
        QFETCH(double, available);
        QFETCH(bool, expanded);
        QFETCH(double, factor);
        QFETCH(double, rowWidth);
        QFETCH(double, subWidth);
        QFETCH(double, tickets);
        const PositionTableGeometry g =
            PositionTableGeometry::compute({300, 200, 300}, 44, available, tickets, expanded);
        QCOMPARE(g.columns, (QList<double>{300 * factor, 200 * factor, 300 * factor}));
        QCOMPARE(g.rowWidth, rowWidth);
        QCOMPARE(g.subTableWidth, subWidth);
    }

    void closeColumnFollowsTheScrollBar_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // More rows than the page shows: the vertical scroll bar that comes with
    // them narrows the table area after the first layout. The close column
    // stays whole at the end edge, beside the rows rather than over them, and
    // the header's last title ends where the column begins (the column once
    // kept its place and covered the title's end, its own buttons cut by the
    // scroll bar; later it lay over the last columns).
    void closeColumnFollowsTheScrollBar()
    {
        QFETCH(Qt::LayoutDirection, direction);
        PositionPageView *page = ticketModePage();
        const std::unique_ptr<PositionPageView> owner(page);
        page->setLayoutDirection(direction);
        page->resize(1400, 130);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QWidget *viewport = page->content()->parentWidget();
        auto *scroll = qobject_cast<QScrollArea *>(viewport->parentWidget());
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QWidget *column = page->closeButton()->parentWidget();
        const auto inScroll = [scroll](const QWidget *widget) {
            return QRect(widget->mapTo(scroll, QPoint(0, 0)), widget->size());
        };
        const QRect body = viewport->geometry();
        const QRect header = inScroll(page->header());
        if (direction == Qt::LeftToRight) {
            QTRY_COMPARE(inScroll(column).left(), body.right() + 1);
            QCOMPARE(header.right(), body.right());
        } else {
            QTRY_COMPARE(inScroll(column).right() + 1, body.left());
            QCOMPARE(header.left(), body.left());
        }
        // Across, each button lies whole in the column's room, clear of the rows and the bar.
        const QRect room = inScroll(column->parentWidget());
        const QRect bar = scroll->verticalScrollBar()->geometry();
        for (PositionActionWidget *action : page->actionViews()) {
            const QRect button = inScroll(action->closeButton());
            QVERIFY(room.left() <= button.left() && button.right() <= room.right());
            QVERIFY(button.right() < bar.left() || button.left() > bar.right());
        }
    }

    void lastColumnWithinReach_data()
    {
        QTest::addColumn<bool>("ticketMode");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("position mode, left to right") << false << false << Qt::LeftToRight << true << u"en"_s;
        QTest::newRow("position mode, arabic") << false << false << Qt::RightToLeft << false << u"ar"_s;
        QTest::newRow("ticket mode, left to right") << true << false << Qt::LeftToRight << false << u"en"_s;
        QTest::newRow("ticket mode, a row opened, left to right")
            << true << true << Qt::LeftToRight << true << u"en"_s;
        QTest::newRow("ticket mode, a row opened, arabic")
            << true << true << Qt::RightToLeft << false << u"ar"_s;
    }

    // The page as wide as the book panel of a 1280 x 800 window (890): the
    // columns do not fit, and the horizontal bar at its end shows the last
    // column whole, beside the close column and never under it. An opened
    // row once sized every row to its tickets' table, narrower than the
    // columns: the last ones lay past the content's end, out of the bar's reach.
    void lastColumnWithinReach()
    {
        QFETCH(bool, ticketMode);
        QFETCH(bool, opened);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        CurrentTheme::instance().show(dark);
        const MultiLanguage shown = language == u"ar"_s ? MultiLanguage::arAE : MultiLanguage::enUS;
        Message::instance().setLocale(shown.languageCode(), shown.countryCode());
        const auto restore = qScopeGuard([] { Message::instance().setLocale(u"en"_s, u"US"_s); });
        PositionPageView *page =
            ticketMode ? ticketModePage()
                       : positionModePage({QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD")});
        const std::unique_ptr<PositionPageView> owner(page);
        page->setLayoutDirection(direction);
        page->resize(890, 260);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        if (opened) {
            page->tapRow(rowOf(QStringLiteral("EUR/USD")));
            QTRY_VERIFY(page->subTableHeight() > 0);
        }
        QWidget *viewport = page->content()->parentWidget();
        auto *scroll = qobject_cast<QScrollArea *>(viewport->parentWidget());
        QVERIFY(scroll);
        QScrollBar *bar = scroll->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();

        const bool rtl = direction == Qt::RightToLeft;
        const QRect body = viewport->rect();
        // The end edge of the last column of a painted row, in the viewport.
        const auto lastColumnEnd = [&](QWidget *row, const QList<double> &widths, double leading) {
            double end = leading;
            for (double width : widths) {
                end += width;
            }
            const int start = rtl ? row->width() - qCeil(end) : qFloor(end);
            return row->mapTo(viewport, QPoint(start, 0)).x();
        };
        const BookHeaderRowWidget *header = page->header();
        const double leading = ticketMode ? 44 : 15;
        QList<QPair<QWidget *, QList<double>>> rows{{page->header(), header->columnWidths()}};
        for (PositionItemWidget *item : page->rowViews()) {
            rows.append({item->rowView(), header->columnWidths()});
        }
        for (const auto &[row, widths] : rows) {
            const int end = lastColumnEnd(row, widths, leading);
            if (rtl) {
                QVERIFY2(end >= body.left(), qPrintable(row->objectName()));
            } else {
                QVERIFY2(end <= body.right() + 1, qPrintable(row->objectName()));
            }
            // The row holds all its columns.
            QVERIFY2(leading + std::accumulate(widths.begin(), widths.end(), 0.0) <= row->width() + 0.5,
                     qPrintable(row->objectName()));
        }
        // The tickets' titles have the width they need (two lines at most):
        // the kinds' widths alone wrapped some onto more lines than the
        // sub-table's header row holds.
        for (PositionItemWidget *item : page->rowViews()) {
            for (auto *subHeader : item->findChildren<BookHeaderRowWidget *>()) {
                for (int i = 0; i < subHeader->columns().size(); ++i) {
                    QVERIFY2(subHeader->columnWidths().value(i) + 0.5 >=
                                 subHeader->titleNeed(subHeader->columns().at(i)),
                             qPrintable(subHeader->titleOf(subHeader->columns().at(i).type)));
                }
            }
        }
        // The close column stands beside the rows, outside the viewport.
        const QRect column(page->closeButton()->parentWidget()->mapTo(scroll, QPoint(0, 0)),
                           page->closeButton()->parentWidget()->size());
        const QRect bodyInScroll = viewport->geometry();
        QVERIFY(rtl ? column.right() < bodyInScroll.left() : column.left() > bodyInScroll.right());
    }

    // A position of three tickets in ticket mode: the row opens into a
    // sub-table of 3 x 44 + 35 px with the action cell as tall, and closes again.
    void rowOpensIntoTickets()
    {
        PositionPageView *page = ticketModePage();
        QCOMPARE(page->rowCount(), 2);
        const int e = rowOf(QStringLiteral("EUR/USD"));
        const int g = 1 - e;
        PositionItemWidget *row = page->rowViews().at(e);
        QCOMPARE(row->height(), 44);
        QVERIFY(!page->actionViews().at(e)->closeButton()->isDisabledButton());
        // The position without tickets cannot be opened and cannot be closed.
        QVERIFY(page->actionViews().at(g)->closeButton()->isDisabledButton());
        page->tapRow(g);
        QCOMPARE(page->subTableHeight(), 0);

        QTest::mouseClick(row->rowView(), Qt::LeftButton);
        QTRY_COMPARE(page->subTableHeight(), 3 * 44 + 35);
        QCOMPARE(row->height(), 44 + 3 * 44 + 35);
        QCOMPARE(page->actionViews().at(e)->height(), 43 + 35 + 3 * 44);
        QCOMPARE(row->ticketRows().size(), 3);
        QCOMPARE(row->ticketActions().size(), 3);
        // Every row takes the opened width; the rows below move down.
        QCOMPARE(page->rowViews().at(g)->width(), row->width());
        if (g > e) {
            QCOMPARE(page->actionViews().at(g)->y(), row->y() + row->height());
        }

        page->tapRow(e);
        QCOMPARE(page->subTableHeight(), 0);
        QCOMPARE(page->rowViews().at(e)->height(), 44);
        QCOMPARE(page->actionViews().at(e)->height(), 43);
        delete page;
    }

    void ticketSelection()
    {
        PositionPageView *page = ticketModePage();
        const int e = rowOf(QStringLiteral("EUR/USD"));
        page->tapRow(e);
        PositionItemWidget *row = page->rowViews().at(e);
        row->toggleTicket(0);
        row->toggleTicket(1);
        QVERIFY(!row->selection()->allSelected);
        // Two of one symbol selected: their cells offer merge and close selected.
        QVERIFY(row->ticketActions().at(0)->showsMerge());
        QCOMPARE(row->ticketActions().at(0)->closeButton()->objectName(),
                 QStringLiteral("ticketCloseSelected"));
        QCOMPARE(row->ticketActions().at(2)->middleButton()->objectName(), QStringLiteral("ticketModify"));
        row->toggleTicket(2);
        QVERIFY(row->selection()->allSelected);
        row->toggleTicket(1);
        QVERIFY(!row->selection()->allSelected);
        row->toggleAll();
        QCOMPARE(row->selection()->selections, (QList<bool>{true, true, true}));
        row->selectTicketAlone(1);
        QCOMPARE(row->selection()->selections, (QList<bool>{false, true, false}));
        QVERIFY(!row->ticketActions().at(1)->showsMerge());
        // A double tap selects alone and opens the ticket's close tab.
        row->openTicket(2);
        QCOMPARE(row->selection()->selections, (QList<bool>{false, false, true}));
        QCOMPARE(m_hooks->panels, QStringList{row->selection()->tickets.at(2)->tktId + QStringLiteral(":1")});
        delete page;
    }

    // Position mode by keys only: one Tab stop for the rows, the arrows move
    // the current row (shown by the focus ring), Enter and Delete open the
    // row's close panel as its close button does; rows that come and go leave
    // the same position current, a removed one hands over to its neighbour.
    void positionModeKeys()
    {
        PositionPageView *page = positionModePage({QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD")});
        const std::unique_ptr<PositionPageView> owner(page);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QApplication::setActiveWindow(page);
        const auto focusedSymbol = [this, page]() -> QString {
            for (int row = 0; row < page->rowCount(); ++row) {
                if (page->rowViews().at(row)->rowView()->hasFocus()) {
                    return heldSymbol(row);
                }
            }
            return {};
        };
        const auto key = [](Qt::Key pressed) {
            QTest::keyClick(QApplication::focusWidget(), pressed);
        };
        // One Tab stop for the whole book; the per-row close buttons are reached from the rows.
        int stops = 0;
        for (PositionItemWidget *row : page->rowViews()) {
            stops += (row->rowView()->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        }
        QCOMPARE(stops, 1);
        for (PositionActionWidget *action : page->actionViews()) {
            QVERIFY(!(action->closeButton()->focusPolicy() & Qt::TabFocus));
        }
        page->rowViews().at(0)->rowView()->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusedSymbol(), heldSymbol(0));
        QVERIFY2(
            page->rowViews().at(0)->rowView()->findChild<QWidget *>(QStringLiteral("focusRing"))->isVisible(),
            "the current row shows no focus ring");
        // The ring marks the row's edge and leaves its cells in sight (the
        // rows' area has a style sheet background that a ring could take on).
        {
            QWidget *rows = page->rowViews().at(0)->parentWidget();
            const QRect row = page->rowViews().at(0)->geometry().adjusted(4, 4, -4, -4);
            const QImage marked = rows->grab(row).toImage();
            page->rowViews().at(0)->rowView()->clearFocus();
            const QImage plain = rows->grab(row).toImage();
            QVERIFY2(marked == plain, "the focus ring hides the current row's cells");
            page->rowViews().at(0)->rowView()->setFocus(Qt::TabFocusReason);
        }
        // A narrow book scrolls sideways; moving down keeps the columns where they are.
        page->resize(500, 500);
        QTest::qWait(20);
        auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->horizontalScrollBar()->maximum() > 0);
        scroll->horizontalScrollBar()->setValue(0);
        key(Qt::Key_Down);
        QCOMPARE(page->currentRow(), 1);
        QCOMPARE(focusedSymbol(), heldSymbol(1));
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
        page->resize(1400, 500);
        key(Qt::Key_Down);
        QCOMPARE(page->currentRow(), 1);
        key(Qt::Key_Home);
        QCOMPARE(page->currentRow(), 0);
        key(Qt::Key_End);
        const QString current = heldSymbol(1);
        QCOMPARE(focusedSymbol(), current);

        // Enter, Delete: the close panel of the current row's position; a held key once.
        Global::resetForTest();
        key(Qt::Key_Return);
        Global::resetForTest();
        key(Qt::Key_Delete);
        Global::resetForTest();
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        QCOMPARE(m_hooks->panels, QStringList(2, QStringLiteral("close ") + current));
        m_hooks->panels.clear();

        // A new position comes before the current one: the same position stays current and focused.
        const QString added = QStringLiteral("AUD/USD");
        setPositions({added, QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD")});
        QCOMPARE(page->rowCount(), 3);
        QCOMPARE(heldSymbol(page->currentRow()), current);
        QCOMPARE(focusedSymbol(), current);
        Global::resetForTest();
        key(Qt::Key_Return);
        QCOMPARE(m_hooks->panels, QStringList{QStringLiteral("close ") + current});
        const int place = page->currentRow();

        // The current position goes: the row now in its place takes over, still focused.
        QStringList left{added, QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD")};
        left.removeAll(current);
        setPositions(left);
        QCOMPARE(page->rowCount(), 2);
        QCOMPARE(page->currentRow(), std::min(place, 1));
        QVERIFY(!focusedSymbol().isEmpty());
        QCOMPARE(focusedSymbol(), heldSymbol(page->currentRow()));

        // The rows' names follow the language once the cells have its texts.
        QCOMPARE(page->rowViews().at(0)->rowView()->accessibleName(),
                 Message::text(QStringLiteral("long")) + u' ' + heldSymbol(0));
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        {
            auto positions =
                std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
            PositionPageModel::PositionRefresh refresh;
            refresh.languageChanged = true;
            positions->positionModel()->setPositionValues(refresh);
        }
        QCoreApplication::processEvents();
        const QString arabicName = page->rowViews().at(0)->rowView()->accessibleName();
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QVERIFY2(arabicName.contains(QStringLiteral("مركز شراء")), qPrintable(arabicName));

        // A flat position's close button is disabled: Delete does nothing there either.
        m_hooks->panels.clear();
        setPositions({QStringLiteral("EUR/USD")}, true);
        QCOMPARE(page->rowCount(), 1);
        page->rowViews().at(0)->rowView()->setFocus(Qt::TabFocusReason);
        Global::resetForTest();
        key(Qt::Key_Delete);
        QVERIFY(m_hooks->panels.isEmpty());
    }

    void closeLists_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("question");
        QTest::newRow("profitable") << 0 << "Are you sure to close all open EUR/USD profitable tickets?";
        QTest::newRow("losing") << 1 << "Are you sure to close all open EUR/USD losing tickets?";
        QTest::newRow("all") << 2 << "Are you sure to close all open EUR/USD tickets?";
    }

    void closeLists()
    {
        QFETCH(int, entry);
        QFETCH(QString, question);
        PositionPageView *page = ticketModePage();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        HoverImageTipWidget *close = page->actionViews().at(rowOf(QStringLiteral("EUR/USD")))->closeButton();
        close->tap();
        auto *list = page->window()->findChild<BookExpandListWidget *>(QStringLiteral("bookCloseList"));
        QVERIFY(list);
        QCOMPARE(list->shownItems(), PositionActionWidget::closeListEntries(QStringLiteral("EUR/USD")));
        QCOMPARE(list->shownItems().first(), QStringLiteral("Close EUR/USD Profitable Tickets"));
        // The list has its own ground over the table's figures: every pixel
        // at its end edge, beside the entries' texts, is the card colour.
        {
            const QImage drawn = list->grab().toImage();
            const int x = RtlGeometry::isRtl(list) ? 1 : drawn.width() - 2;
            for (int y = 1; y < drawn.height() - 1; ++y) {
                QCOMPARE(QColor(drawn.pixel(x, y)).rgb(), CurrentTheme::data().cardColor.rgb());
            }
        }
        // A second tap while the list is open opens no second list.
        Global::resetForTest(); // past the application's click gate
        close->tap();
        QCOMPARE(page->window()->findChildren<BookExpandListWidget *>(QStringLiteral("bookCloseList")).size(),
                 1);
        list->chooseShown(entry);
        QCOMPARE(m_hooks->questions.value(0), question);
        delete page;
    }

    void orderAndTicketCells()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.1, 1.1002);
        int tabs[] = {-1, -1, -1};
        const OrderType types[] = {OrderType::limit, OrderType::stop, OrderType::threshold};
        for (int i = 0; i < 3; ++i) {
            tabs[i] = OrderActionWidget::modifyTab(
                order(QStringLiteral("O"), OrderSide::buy, types[i], eur, 1000, 1.0));
        }
        QCOMPARE(tabs[0], 1);
        QCOMPARE(tabs[1], 2);
        QCOMPARE(tabs[2], 3);
        TicketActionArgs args;
        args.ticket = *ticket(QStringLiteral("T9"), OrderSide::buy, eur, 1000, 1.1);
        args.session = &m_store->session();
        args.hooks = m_hooks;
        TicketActionWidget plain(args);
        QCOMPARE(plain.middleButton()->objectName(), QStringLiteral("ticketModify"));
        QCOMPARE(plain.closeButton()->objectName(), QStringLiteral("ticketClose"));
        plain.closeButton()->tap();
        QCOMPARE(m_hooks->panels, QStringList{QStringLiteral("T9:1")});
        args.selected = true;
        args.mergeOffered = true;
        TicketActionWidget merge(args);
        QCOMPARE(merge.middleButton()->objectName(), QStringLiteral("ticketMerge"));
        QCOMPARE(merge.closeButton()->objectName(), QStringLiteral("ticketCloseSelected"));
    }

    // 35 tickets in a table 300 px high: rows enough to fill it, then ten
    // more at each arrival at the bottom.
    void ticketsLoadMore()
    {
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(m_context.globalData.ticketManager());
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.1, 1.1002);
        QList<TicketPtr> many;
        for (int i = 0; i < 35; ++i) {
            many.append(ticket(QString::number(1000 + i), OrderSide::buy, eur, 1000, 1.1));
        }
        m_context.globalData.bookTabType = BookPanelTitleType::ticket;
        TicketPageView page(m_context.globalData);
        page.resize(1200, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        tickets->viewModel()->ticketsChanged(many);
        tickets->updateTicketValues();
        tickets->viewModel()->notify();
        QTRY_COMPARE(page.table()->model()->rowCount(), 10);
        QCOMPARE(tickets->showCount(), 10);
        QScrollBar *bar = page.table()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page.table()->model()->rowCount(), 20);
        QTRY_VERIFY(bar->maximum() > bar->value());
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page.table()->model()->rowCount(), 30);
        // A taller table shows all that fit.
        page.resize(1200, 2000);
        QTRY_COMPARE(page.table()->model()->rowCount(), 35);
    }

    // The summary strip above the positions book in the panel, switched at
    // run time as the title bar does it: the look first, the stored
    // preference after. Its figures at 0 and its titles take the colours of
    // the theme on show, as in a panel started in that theme (they once kept
    // the dark theme's grey after a switch to light).
    void summaryFollowsThemeSwitch()
    {
        m_store->session().setExecutionMode(QStringLiteral("position"));
        const auto colours = [](const BookPanelMainView &panel) {
            const auto *summary = panel.findChild<PositionSummaryWidget *>();
            QStringList shown;
            if (!summary) {
                return shown;
            }
            const QList<QLabel *> labels = summary->findChildren<QLabel *>();
            for (const QLabel *label : labels) {
                if (!label->text().isEmpty()) {
                    shown << label->text() + u'=' + label->palette().color(QPalette::WindowText).name();
                }
            }
            return shown;
        };
        const auto started = [this, &colours](bool dark) {
            CurrentTheme::instance().show(dark);
            m_configs.isDark = dark;
            BookPanelMainView panel(m_context);
            panel.resize(1400, 300);
            panel.show();
            return QTest::qWaitForWindowExposed(&panel) ? colours(panel) : QStringList();
        };
        const QStringList darkStart = started(true);
        const QStringList lightStart = started(false);
        QVERIFY(darkStart.contains(QStringLiteral("0.00=#b8b8b8")));
        QVERIFY(lightStart.contains(QStringLiteral("0.00=#505059")));
        QVERIFY(lightStart.contains(QStringLiteral("Summary=#9797a6")));

        CurrentTheme::instance().show(true);
        m_configs.isDark = true;
        BookPanelMainView panel(m_context);
        panel.resize(1400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        for (const bool dark : {false, true, false}) {
            CurrentTheme::instance().show(dark);
            QCOMPARE(colours(panel), dark ? darkStart : lightStart);
            m_configs.isDark = dark;
        }
    }

    void tradedTitle()
    {
        // Trading by lots with no lots traded: the singular title.
        const BookHeaderRowWidget header(nullptr, *m_accountSettings, m_store->session());
        QCOMPARE(header.titleOf(BookTableTitleType::qtyTraded), QStringLiteral("LOT TRADED"));
        m_accountSettings->lotTradingText = QStringLiteral("0");
        QCOMPARE(header.titleOf(BookTableTitleType::qtyTraded), QStringLiteral("QTY TRADED"));
        // The catalogue's title has a text in every language now.
        QCOMPARE(bookColumnTitle(BookTableTitleType::qtyTraded), QStringLiteral("QTY TRADED"));
    }

private:
    int rowOf(const QString &symbol)
    {
        const auto positions =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
        const QList<PositionPtr> &held = positions->positionModel()->positions();
        for (int i = 0; i < held.size(); ++i) {
            if (held.at(i)->sym == symbol) {
                return i;
            }
        }
        return -1;
    }

    // Ticket mode: EUR/USD long of three tickets (one in profit, two losing)
    // and GBP/USD without tickets.
    PositionPageView *ticketModePage()
    {
        m_store->session().setExecutionMode(QStringLiteral("ticket"));
        GlobalDataManager &global = m_context.globalData;
        auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager());
        auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager());
        positions->init(tickets->viewModel());
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.1, 1.1002);
        const SymbolPtr gbp = symbol(QStringLiteral("GBP/USD"), 5, 1.3, 1.3002);
        m_pool = std::make_unique<PositionPool>();
        const PositionPtr long3 = position(*m_pool, eur, OrderSide::buy, 3000, 1.1, -5);
        const PositionPtr other = position(*m_pool, gbp, OrderSide::buy, 1000, 1.3);
        const QList<TicketPtr> three{ticket(QStringLiteral("T1"), OrderSide::buy, eur, 1000, 1.09, 8),
                                     ticket(QStringLiteral("T2"), OrderSide::buy, eur, 1000, 1.11, -6),
                                     ticket(QStringLiteral("T3"), OrderSide::buy, eur, 1000, 1.12, -7)};
        for (const TicketPtr &held : three) {
            long3->tickets.insert(held->tktId, held);
        }
        tickets->viewModel()->ticketsChanged(three);
        auto *page = new PositionPageView(m_context.globalData);
        page->resize(1400, 500);
        positions->positionModel()->positionsChanged({long3, other});
        PositionPageModel::PositionRefresh refresh;
        refresh.ticketModel = tickets->viewModel().get();
        positions->positionModel()->setPositionValues(refresh);
        return page;
    }

    // Position mode: a long position in each symbol (flat ones with `flat`), in the order given.
    void setPositions(const QStringList &symbols, bool flat = false)
    {
        auto positions =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
        QList<PositionPtr> held;
        for (const QString &name : symbols) {
            held << position(*m_pool, symbol(name, 5, 1.1, 1.1002), OrderSide::buy, flat ? 0 : 1000, 1.1);
        }
        positions->positionModel()->positionsChanged(held);
        PositionPageModel::PositionRefresh refresh;
        positions->positionModel()->setPositionValues(refresh);
        QCoreApplication::processEvents();
    }

    QString heldSymbol(int row)
    {
        const auto positions =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
        const PositionPtr held = positions->positionModel()->positions().value(row);
        return held ? held->sym : QString();
    }

    PositionPageView *positionModePage(const QStringList &symbols)
    {
        m_store->session().setExecutionMode(QStringLiteral("position"));
        GlobalDataManager &global = m_context.globalData;
        auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager());
        auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager());
        positions->init(tickets->viewModel());
        m_pool = std::make_unique<PositionPool>();
        auto *page = new PositionPageView(m_context.globalData);
        page->resize(1400, 500);
        setPositions(symbols);
        return page;
    }

    std::unique_ptr<SessionStoreFixture> m_store;
    std::shared_ptr<RecordingHooks> m_hooks;
    std::unique_ptr<PositionPool> m_pool;
};

QTEST_MAIN(TestBookPositionRows)
#include "tst_book_position_rows.moc"
