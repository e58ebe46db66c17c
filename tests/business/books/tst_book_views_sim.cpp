// The book panel against the simulated broker over TLS: the tab set and the
// tab it opens on, the tables filled from the server's lists, quotes that
// repaint cells without resetting the tables, a header click that sorts, and
// cancel, close and the close list (all, profitable, losing) from the views
// with the server's answers back in the tables, and the operation panels
// (an order's modify, a ticket's modify and part close, a position's close)
// answered by the server's execution reports.
#include "app/global/app_configs.h"
#include "books_sim_steps.h"
#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/asset/account_cell_data_obj.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_label.h"
#include "business/books/book_table_model.h"
#include "business/books/order_operate_data_manager.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/books_registration.h"
#include "business/books/ui/desktop_book_action_hooks.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/books/ui/position_summary_widget.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/models/refresh_intervals.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/string_utils.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/test_ca.h"
#include "support/test_decimal.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

using namespace BooksSimSteps;

// The order operations ask and open over the main window; here the panel
// stands for it.
struct YesDesktopHooks : YesHooks<DesktopBookActionHooks>
{
    using YesHooks::YesHooks;

    QPointer<QWidget> window;
    QWidget *questionContext() override { return window.data(); }
};

} // namespace

class TestBookViewsSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;

    // The order messages' memory of the texts that just came, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // What the features installed here are handed, as start-up hands the terminal's.
    SessionContext m_context;

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimAppFixture> m_app;
    SimBroker *m_sim = nullptr;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    std::shared_ptr<YesDesktopHooks> m_hooks;
    std::unique_ptr<BookPanelMainView> m_panel;
    QString m_account;

    // The panel is made before the login's lists arrive, as in the window.
    bool signIn(const QString &account, const QString &mode, int serverVersion = 0)
    {
        m_account = account;
        m_app->session().setExecutionMode(mode);
        if (!m_app->setupClient(account, serverVersion)) {
            return false;
        }
        m_panel = std::make_unique<BookPanelMainView>(m_context);
        m_hooks->window = m_panel.get();
        m_panel->resize(1200, 400);
        m_panel->show();
        return m_app->login(account);
    }

    bool market(OrderSide side, const QString &name, double quantity)
    {
        return BooksSimSteps::market(m_trades->symbols(), m_context.orderRequests, m_configs,
                                     m_app->session(), m_account, side, name, quantity);
    }

    bool placeLimit(OrderSide side, const QString &name, double quantity, double price)
    {
        return !BooksSimSteps::placeLimit(m_trades->symbols(), m_context.orderRequests, m_configs,
                                          m_app->session(), m_account, side, name, quantity, price)
                    .isEmpty();
    }

    ZendraAMS *ams() const { return m_app->business().ams(); }
    SymbolPtr symbol(const QString &name) const
    {
        return BooksSimSteps::symbol(m_trades->symbols(), m_app->business(), m_configs, m_app->session(),
                                     name);
    }

    bool setPrice(const QString &name, double bid, double ask)
    {
        return symbol(name) && SimAppFixture::setPrice(*m_sim, m_app->business(), name, bid, ask);
    }

    // The books tell their tables after a short delay on the application clock.
    bool waitRows(const BookTableView *table, int rows)
    {
        return QTest::qWaitFor(
            [&] {
                m_clock->advance(TicketPageDataManager::kNotifyDelayMs);
                return table->model()->rowCount() == rows;
            },
            10000);
    }

    template<class Page>
    Page *pageOf(BookPanelTitleType type)
    {
        const int index = int(m_panel->titleTypes().indexOf(type));
        m_panel->selectTab(index);
        return qobject_cast<Page *>(m_panel->page(index));
    }

    // The action cell of a row of a book's table.
    template<class Cell>
    Cell *cellOf(BookTableView *table, int row)
    {
        return qobject_cast<Cell *>(table->actionWidget(row));
    }

    // A trading button after the application's 2 s click gate has opened.
    void tapTrading(HoverImageTipWidget *button)
    {
        m_clock->advance(2000);
        button->tap();
    }

    double ticketStopLoss(const QString &tktId) const
    {
        const TicketPtr held = ams()->positionPool().getTicket(m_account, tktId);
        return !held ? 0 : held->ticketSummary ? held->ticketSummary->SL : held->sl;
    }

    double ticketQuantity(const QString &tktId) const
    {
        const TicketPtr held = ams()->positionPool().getTicket(m_account, tktId);
        return held ? held->opQty : 0;
    }

    int openPositions() const
    {
        int open = 0;
        for (const PositionPtr &position :
             OrderOperateManager::accountPositions(&m_app->business(), m_app->session())) {
            open += position->qty > 0 ? 1 : 0;
        }
        return open;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        AppClock::install(m_clock.get());
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_context.quotes, m_context.serverEvents,
                                                m_context.connectionStatus, m_context.app, m_configs);
        m_http.setSession(m_app->session());
        // The books' pages make their requests through this case's HTTP client.
        m_context.http = &m_http;
        m_context.session = &m_app->session();
        m_context.preferencesStore = &m_app->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        // The books' trade messages read the client of this case's manager.
        BooksRegistration::install(m_context, std::make_shared<TradeMessageManager>(
                                                  &m_app->business(), m_context.app, *m_accountSettings,
                                                  m_app->session(), m_context.serverEvents));
        m_trades =
            std::make_unique<TradeManager>(TradeClientPort::over(m_app->business(), *m_context.session),
                                           m_http, *m_context.session, *m_context.preferencesStore);
        m_context.business = &m_app->business();
        m_context.orderRequests.setBusiness(m_app->business());
        m_context.orderRequests.setSession(*m_context.session);
        m_context.symbols = &m_trades->symbols();
        m_context.orderRequests.setSymbols(m_trades->symbols());
        m_sim = &m_app->sim();
        QVERIFY(m_app->start());
        // The client's messages reach the books' trade messages and the
        // order messages, as start-up's handlers find them in the context.
        m_app->setTradeMessages(m_context.tradeMessages);
        m_app->setOrderMessages(std::make_shared<PlaceOrdersMsgManager>(
            m_context.orderRequests, &m_app->business(), m_context.serverEvents, *m_trades, m_context.app,
            m_configs, *m_accountSettings, m_app->session(), m_context.tradeMessageSink));
        m_presenter = RecordingTradeNoticePresenter::setOn(m_context.orderRequests);
        m_hooks = std::make_shared<YesDesktopHooks>(m_context.orderRequests, m_context.quotes, m_http,
                                                    m_context.backOffice, *m_context.configs,
                                                    *m_context.accountSettings, *m_context.session);
        m_context.bookActions = m_hooks;
        // Nothing a case before left pending.
        m_context.orderRequests.clear();
        m_sim->setPrice(kEur, 1.0850, 1.0852);
        m_sim->setPrice(kGbp, 1.2650, 1.2652);
    }

    void cleanup()
    {
        m_panel.reset();
        GlobalDataManager &global = m_context.globalData;
        global.releaseOrderManager();
        global.releaseTicketManager();
        global.releasePositionManager();
        m_app->business().clear();
        m_clock->advance(1000);
        m_context.globalData.pageModels.clear();
        m_context.symbols = nullptr;
        m_trades.reset();
        m_app.reset();
        m_sim = nullptr;
        m_clock.reset();
    }

    // Position mode: the close list's three entries, each with its question,
    // against positions in profit and in loss.
    void positionModeCloseList()
    {
        QVERIFY(signIn(kPositionAccount, QStringLiteral("position")));
        QCOMPARE(m_panel->titleTypes().size(), 7);
        QCOMPARE(m_panel->currentIndex(), 1);
        auto *positions = qobject_cast<PositionPageView *>(m_panel->page(1));
        QVERIFY(positions);
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QVERIFY(market(OrderSide::sell, kGbp, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 2, 10000);
        QVERIFY(setPrice(kEur, 1.0950, 1.0952));
        QVERIFY(setPrice(kGbp, 1.2750, 1.2752));
        const PositionPtr eur = ams()->positionPool().getPosition(kPositionAccount, kEur);
        const PositionPtr gbp = ams()->positionPool().getPosition(kPositionAccount, kGbp);
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock->advance(RefreshInterval::kAccountValuesMs);
                return eur->unrealizedPL > 0 && gbp->unrealizedPL < 0;
            },
            10000));

        QCOMPARE(positions->closeAllEntries(), (QStringList{QStringLiteral("Close Profitable Positions"),
                                                            QStringLiteral("Close Losing Positions"),
                                                            QStringLiteral("Close All Positions")}));

        positions->closeAll(true); // profitable
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure to close all open profitable positions?"));
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 1, 10000);
        QVERIFY(waitIdle(m_context.orderRequests));
        QCOMPARE(ams()->positionPool().getPosition(kPositionAccount, kGbp)->qty, 1000.0);

        positions->closeAll(false); // losing
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure to close all open losing positions?"));
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 0, 10000);
        QVERIFY(waitIdle(m_context.orderRequests));

        // Nothing left: the trader is told, nothing is asked.
        const int asked = int(m_hooks->questions.size());
        positions->closeAll(std::nullopt); // all
        QCOMPARE(m_hooks->questions.size(), asked);
        QCOMPARE(m_presenter->messageBoxes.size(), 1);
    }

    // Ticket mode: the tickets and orders tables follow the server; a quote
    // repaints cells without a reset; a header click sorts descending; the
    // cancel link and the close link ask and send, and the rows go.
    void ticketModeTablesAndRowActions()
    {
        QVERIFY(signIn(kTicketAccount, QStringLiteral("ticket")));
        QCOMPARE(m_panel->titleTypes().size(), 9);
        QCOMPARE(m_panel->currentIndex(), 1);
        QCOMPARE(m_context.globalData.bookTabType, BookPanelTitleType::ticket);
        QCOMPARE(m_panel->tabBar()->tabText(1), QStringLiteral("Ticket"));

        auto *tickets = qobject_cast<TicketPageView *>(m_panel->page(1));
        QVERIFY(tickets);
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QVERIFY(market(OrderSide::buy, kGbp, 2000));
        BookTableView *table = tickets->table();
        QVERIFY(waitRows(table, 2));
        QVERIFY(table->actionSection() >= 0);
        // Each row's cell: chart, modify and close.
        auto *cell = qobject_cast<TicketActionWidget *>(table->actionWidget(0));
        QVERIFY(cell);
        QCOMPARE(cell->closeButton()->objectName(), QStringLiteral("ticketClose"));
        // Too narrow for the columns: they keep their widths and the table
        // scrolls; the action column stays at the end edge, in view, beside
        // the scrolling rows rather than over them.
        QVERIFY(table->layoutNow().scrolls);
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(table->actionColumn()->geometry().left(), table->viewport()->geometry().right() + 1);
        QVERIFY(cell->isVisibleTo(table));
        // Wide enough: the columns stretch to fill the view.
        m_panel->resize(1800, 400);
        QTRY_COMPARE(table->layoutNow().rowWidth,
                     double(table->viewport()->width() + table->actionColumn()->width()));
        QVERIFY(!table->layoutNow().scrolls);

        // A quote repaints the live cells; the table is not reset.
        QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
        QSignalSpy cells(table->model(), &QAbstractItemModel::dataChanged);
        QVERIFY(setPrice(kEur, 1.0950, 1.0952));
        m_clock->advance(RefreshInterval::kAccountValuesMs);
        QTRY_VERIFY_WITH_TIMEOUT(!cells.isEmpty(), 5000);
        QCOMPARE(resets.count(), 0);

        // The ticket column's header: each click flips the book's order (the
        // tickets open sorted by it, newest first) and the marker follows.
        const int ticketSection = table->bookModel()->sectionOf(BookTableTitleType::ticket);
        QHeaderView *header = table->horizontalHeader();
        const QString newest = table->model()->index(0, ticketSection).data().toString();
        Q_EMIT header->sectionClicked(ticketSection);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), ticketSection);
        const Qt::SortOrder first = header->sortIndicatorOrder();
        const QString top = table->model()->index(0, ticketSection).data().toString();
        Q_EMIT header->sectionClicked(ticketSection);
        QVERIFY(header->sortIndicatorOrder() != first);
        QVERIFY(table->model()->index(0, ticketSection).data().toString() != top);
        if (table->model()->index(0, ticketSection).data().toString() != newest) {
            Q_EMIT header->sectionClicked(ticketSection);
        }
        QCOMPARE(table->model()->index(0, ticketSection).data().toString(), newest);

        // A click selects a row for the selection's close.
        QVERIFY(!tickets->closeSelectedButton()->isEnabled());
        tickets->toggleRow(0);
        QVERIFY(tickets->closeSelectedButton()->isEnabled());
        QVERIFY(table->selectionModel()->isRowSelected(0, {}));

        // The close link: the ticket's panel on its close tab with the whole
        // ticket proposed; its SELL tile asks, closes and the panel goes.
        const QString closed = table->model()->index(0, ticketSection).data().toString();
        table->triggerAction(0);
        auto *panel = qobject_cast<TicketOperatePanelWidget *>(m_hooks->lastPanel());
        QVERIFY(panel);
        QCOMPARE(panel->selectedIndex(), 1);
        QVERIFY(panel->closeForm()->press(TradingType::sell));
        QVERIFY2(m_hooks->questions.last().startsWith(QStringLiteral("Sell ")) &&
                     m_hooks->questions.last().endsWith(QStringLiteral(" at market price?")),
                 qPrintable(m_hooks->questions.last()));
        QTRY_VERIFY(!m_hooks->lastPanel());
        QVERIFY(waitRows(table, 1));
        QVERIFY(table->model()->index(0, ticketSection).data().toString() != closed);
        QVERIFY(waitIdle(m_context.orderRequests));

        // The orders tab: a working order, cancelled from its link.
        QVERIFY(placeLimit(OrderSide::buy, kEur, 1000, 1.06));
        auto *orders = pageOf<OrderPageView>(BookPanelTitleType::order);
        QVERIFY(orders);
        QCOMPARE(m_context.globalData.bookTabIndex, 0);
        QVERIFY(waitRows(orders->table(), 1));
        QVERIFY(qobject_cast<OrderActionWidget *>(orders->table()->actionWidget(0)));
        orders->table()->triggerAction(0);
        QVERIFY(m_hooks->questions.last().startsWith(QStringLiteral("Are you sure to cancel order ")));
        QVERIFY(waitRows(orders->table(), 0));
        QVERIFY(waitIdle(m_context.orderRequests));

        // The positions tab: the one left closed from its row's close.
        auto *positions = pageOf<PositionPageView>(BookPanelTitleType::position);
        QVERIFY(positions);
        QTRY_VERIFY_WITH_TIMEOUT(positions->rowCount() >= 1, 10000);
        const auto book =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager())
                ->positionModel();
        int withTickets = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int row = 0; row < book->positions().size(); ++row) {
                    if (!OrderOperateManager::openTickets(&m_app->business(), *book->positions().at(row))
                             .isEmpty()) {
                        withTickets = row;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        positions->closeRow(withTickets);
        QVERIFY(m_hooks->questions.last().startsWith(QStringLiteral("Are you sure to close all open ")));
        QVERIFY(waitRows(tickets->table(), 0));
    }

    // Ticket mode: a working order moved through its panel's limit tab, a
    // ticket's stop-loss and take-profit set through its modify tab and a
    // part of it closed through its close tab; each change comes back in the
    // server's execution report.
    void operationPanels()
    {
        QVERIFY(signIn(kTicketAccount, QStringLiteral("ticket")));
        QVERIFY(setPrice(kEur, 1.0850, 1.0852));
        QVERIFY(placeLimit(OrderSide::buy, kEur, 1000, 1.06));
        auto *orders = pageOf<OrderPageView>(BookPanelTitleType::order);
        QVERIFY(orders);
        QVERIFY(waitRows(orders->table(), 1));
        auto *orderCell = cellOf<OrderActionWidget>(orders->table(), 0);
        QVERIFY(orderCell);
        tapTrading(orderCell->modifyButton());
        auto *orderPanel = qobject_cast<OrderOperatePanelWidget *>(m_hooks->lastPanel());
        QVERIFY(orderPanel);
        QCOMPARE(orderPanel->titles().at(orderPanel->selectedIndex()), QStringLiteral("behavior_type_limit"));
        OrderModifyFormWidget *form = orderPanel->currentForm();
        QCOMPARE(form->item(PlaceOrdersItemType::limitPrice)->text(), QStringLiteral("1.06000"));
        form->priceRow()->stepper()->toSetValue(dec("1.06500"));
        QTRY_COMPARE(form->buttonState(), PlaceOrderButtonDisableType::left);
        int messages = int(m_presenter->tradeMessages.size());
        QVERIFY(form->press(OrderSide::buy));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<SimOrder> working = m_sim->engine().openOrders(m_account);
                return working.size() == 1 && qFuzzyCompare(working.first().px, 1.065);
            }(),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->tradeMessages.size() > messages, 10000);
        // The modify panel goes once the answer is in.
        QTRY_VERIFY(!m_hooks->lastPanel());
        QVERIFY(waitIdle(m_context.orderRequests));
        QTRY_VERIFY_WITH_TIMEOUT(orders->table()->model()->rowCount() == 1, 10000);

        QVERIFY(market(OrderSide::buy, kEur, 3000));
        auto *tickets = pageOf<TicketPageView>(BookPanelTitleType::ticket);
        QVERIFY(waitRows(tickets->table(), 1));
        tapTrading(cellOf<TicketActionWidget>(tickets->table(), 0)->middleButton());
        auto *ticketPanel = qobject_cast<TicketOperatePanelWidget *>(m_hooks->lastPanel());
        QVERIFY(ticketPanel);
        QCOMPARE(ticketPanel->selectedIndex(), 0);
        QCOMPARE(ticketPanel->contentHeight(), 442.0);
        TicketModifyWidget *modify = ticketPanel->modifyForm();
        const QString tktId = modify->manager()->ticket().tktId;
        OrderSlTpDoneWidget *section = modify->slTpSection();
        section->slRow()->toggleRadio();
        section->slRow()->stepper()->toSetValue(dec("1.07000"));
        section->tpRow()->toggleRadio();
        section->tpRow()->stepper()->toSetValue(dec("1.10000"));
        QTRY_VERIFY(modify->modifyEnabled());
        // Both price lines are shown now.
        QCOMPARE(ticketPanel->contentHeight(), 482.0);
        messages = int(m_presenter->tradeMessages.size());
        QVERIFY(modify->press());
        QTRY_VERIFY_WITH_TIMEOUT(qFuzzyCompare(ticketStopLoss(tktId), 1.07), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->tradeMessages.size() > messages, 10000);
        QTRY_VERIFY(!m_hooks->lastPanel());
        QVERIFY(waitIdle(m_context.orderRequests));

        // A third of it closed from the close tab.
        QVERIFY(waitRows(tickets->table(), 1));
        tapTrading(cellOf<TicketActionWidget>(tickets->table(), 0)->closeButton());
        ticketPanel = qobject_cast<TicketOperatePanelWidget *>(m_hooks->lastPanel());
        QVERIFY(ticketPanel);
        QCOMPARE(ticketPanel->selectedIndex(), 1);
        BookCloseFormWidget *close = ticketPanel->closeForm();
        QCOMPARE(close->quantityItem()->text(), QStringLiteral("0.03"));
        close->quantityItem()->number = dec("0.01");
        messages = int(m_presenter->tradeMessages.size());
        QVERIFY(close->press(TradingType::sell));
        QVERIFY2(m_hooks->questions.last().startsWith(QStringLiteral("Sell ")),
                 qPrintable(m_hooks->questions.last()));
        QTRY_VERIFY(!m_hooks->lastPanel());
        QTRY_COMPARE_WITH_TIMEOUT(ticketQuantity(tktId), 2000.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_presenter->tradeMessages.size() > messages, 10000);
        QVERIFY(waitIdle(m_context.orderRequests));
    }

    // The title bar's open P&L and the positions strip's show one figure:
    // right after a fill and after a close, before any new quote, and after
    // a quote. The title bar kept the account's figure of the last quote
    // while the strip summed the positions anew.
    void titleBarOpenProfitIsTheStrips_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("positions") << kPositionAccount << QStringLiteral("position") << 0;
        QTest::addRow("tickets") << kTicketAccount << QStringLiteral("ticket") << 0;
    }

    void titleBarOpenProfitIsTheStrips()
    {
        QFETCH(QString, account);
        QFETCH(QString, mode);
        QFETCH(int, serverVersion);
        QVERIFY(signIn(account, mode, serverVersion));
        auto *positions = pageOf<PositionPageView>(BookPanelTitleType::position);
        QVERIFY(positions);
        auto page = std::make_shared<AccountPageDataManager>(
            m_context.globalData, m_context.quotes, m_context.serverEvents,
            BusinessClientPort::over(m_context.business), m_configs, *m_accountSettings, *m_context.session);
        page->onInit();
        std::unique_ptr<QWidget> strip;
        std::function<QString()> headerText;
        if (serverVersion > 0) {
            auto *mt = new AccountMTHeaderInfoWidget(page, *m_context.session);
            headerText = [mt] {
                return mt->values().at(5)->text();
            };
            strip.reset(mt);
        } else {
            auto *own = new AccountHeaderInfoWidget(page);
            headerText = [own] {
                return own->values().at(0)->text();
            };
            strip.reset(own);
        }
        strip->show();
        PositionSummaryWidget *summary = positions->summary();
        const auto same = [&] {
            const bool met = QTest::qWaitFor(
                [&] {
                    m_clock->advance(RefreshInterval::kAccountValuesMs);
                    m_clock->advance(RefreshInterval::kAccountValuesMs);
                    return headerText() == summary->valueText(1);
                },
                5000);
            if (!met) {
                qWarning() << "title bar" << headerText() << "strip" << summary->valueText(1);
            }
            return met;
        };
        QVERIFY(market(OrderSide::buy, kEur, 3000));
        QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 1, 10000);
        QVERIFY(same());
        QCOMPARE(summary->valueText(1), QStringLiteral("-0.60"));
        QVERIFY(setPrice(kEur, 1.0950, 1.0952));
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock->advance(RefreshInterval::kAccountValuesMs);
                return summary->valueText(1) == QStringLiteral("29.40");
            },
            10000));
        QVERIFY(same());
        // A reconnection reads the account anew while the positions stay.
        const AccountInfoPtr before = ams()->getAccountInfo(account);
        QVERIFY(before);
        m_sim->closeWebSockets(account);
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock->advance(500);
                const AccountInfoPtr now = ams()->getAccountInfo(account);
                return now && now != before;
            },
            30000));
        QVERIFY(same());
        QCOMPARE(summary->valueText(1), QStringLiteral("29.40"));
        // The account asked for again (as the settings' account list does):
        // its new record takes the positions' figure at once, and the title
        // bar never shows 0 beside them.
        QStringList shown;
        AccountCellDataObj *openCell = page->headerCells().at(0);
        connect(openCell, &AccountCellDataObj::changed, strip.get(), [&] { shown << openCell->value(); });
        const AccountInfoPtr reread = ams()->getAccountInfo(account);
        QVERIFY(QCoro::waitFor(m_app->business().client()->api()->queryAccountInfo(account)).success);
        double arrived = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const AccountInfoPtr now = ams()->getAccountInfo(account);
                if (!now || now == reread) {
                    return false;
                }
                arrived = now->calculated.unrealizedPL;
                return true;
            },
            10000));
        QCOMPARE(arrived, reread->calculated.unrealizedPL);
        QVERIFY(same());
        QCOMPARE(summary->valueText(1), QStringLiteral("29.40"));
        QVERIFY2(shown.count(QStringLiteral("29.40")) == shown.size(),
                 qPrintable(shown.join(QStringLiteral(", "))));
        QVERIFY(market(OrderSide::buy, kGbp, 1000));
        QVERIFY(same());
        page->clear();
        QVERIFY(waitIdle(m_context.orderRequests));
    }

    // One quote, one moment: once a quote reaches the market watch, in that
    // same turn and with no clock moving, the positions book's rows show it
    // in their QUOTE column and their open P&L at it, and the strip above
    // them and the title bar show the account's open P&L at it: the sum of
    // those rows. The books kept their cells until a later refresh and the
    // strip its figure until the next account update.
    void oneQuoteOneMoment_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("mode");
        QTest::addRow("positions") << kPositionAccount << QStringLiteral("position");
        QTest::addRow("tickets") << kTicketAccount << QStringLiteral("ticket");
    }

    void oneQuoteOneMoment()
    {
        QFETCH(QString, account);
        QFETCH(QString, mode);
        m_accountSettings->showSummaryHeader = true;
        QVERIFY(signIn(account, mode));
        auto *positions = pageOf<PositionPageView>(BookPanelTitleType::position);
        QVERIFY(positions);
        const auto manager =
            std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
        QVERIFY(manager);
        auto page = std::make_shared<AccountPageDataManager>(
            m_context.globalData, m_context.quotes, m_context.serverEvents,
            BusinessClientPort::over(m_context.business), m_configs, *m_accountSettings, *m_context.session);
        page->onInit();
        auto header = std::make_unique<AccountHeaderInfoWidget>(page);
        header->show();
        PositionSummaryWidget *summary = positions->summary();

        // What the market watch shows: the quotes as the quote hub hands them to it.
        QHash<QString, std::pair<double, double>> watched;
        m_context.quotes.on(QStringLiteral("marketWatch"), positions, [&watched](const MarketData &quote) {
            if (quote.symbol) {
                watched[quote.symbol->sym] = {quote.symbol->bid, quote.symbol->ask};
            }
        });

        QVERIFY(market(OrderSide::buy, kEur, 3000));
        QVERIFY(market(OrderSide::sell, kGbp, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 2, 10000);
        // The market watch shows each symbol's last quote.
        for (const QString &name : {kEur, kGbp}) {
            const SymbolPtr held = symbol(name);
            QVERIFY(held);
            watched[name] = {held->bid, held->ask};
        }

        const auto number = [](QString text) {
            return text.remove(QLatin1Char(',')).toDouble();
        };
        const PositionPageModel &model = *manager->positionModel();
        const auto column = [&model](BookTableTitleType type) {
            return int(model.titleTypes().indexOf(type));
        };
        // Every figure against the pools and the market watch, as they stand now.
        const auto oneMoment = [&]() -> QString {
            double rowsOpenPL = 0;
            for (const PositionDataObj &row : model.rows()) {
                const QString name = row.rowValues.at(column(BookTableTitleType::symbol)).text;
                const PositionPtr held = ams()->positionPool().getPosition(account, name);
                if (!held || !watched.contains(name)) {
                    return QStringLiteral("no position or quote of ") + name;
                }
                const double quote =
                    held->side == OrderSide::buy ? watched.value(name).first : watched.value(name).second;
                const QString quoteText = row.rowValues.at(column(BookTableTitleType::quote)).text;
                if (qAbs(number(quoteText) - quote) > 1e-9) {
                    return QStringLiteral("%1 book quote %2, market watch %3")
                        .arg(name, quoteText)
                        .arg(quote);
                }
                const QString openText = row.rowValues.at(column(BookTableTitleType::openPL)).text;
                if (qAbs(number(openText) - held->unrealizedPL) > 0.005 + 1e-9) {
                    return QStringLiteral("%1 book open P&L %2, at the quote %3")
                        .arg(name, openText)
                        .arg(held->unrealizedPL);
                }
                rowsOpenPL += held->unrealizedPL;
            }
            const double accountOpenPL = ams()->getAccountInfo(account)->calculated.unrealizedPL;
            if (qAbs(accountOpenPL - rowsOpenPL) > 1e-6) {
                return QStringLiteral("account open P&L %1, rows %2").arg(accountOpenPL).arg(rowsOpenPL);
            }
            const QString strip = summary->valueText(1);
            const QString title = header->values().at(0)->text();
            if (qAbs(number(strip) - accountOpenPL) > 0.005 + 1e-9 || number(title) != number(strip)) {
                return QStringLiteral("open P&L: rows %1, strip %2, title bar %3")
                    .arg(rowsOpenPL)
                    .arg(strip, title);
            }
            return {};
        };

        // Quotes that move the profit both ways, of the one and of the other symbol.
        const QList<std::tuple<QString, double, double>> prices{{kEur, 1.0950, 1.0952},
                                                                {kGbp, 1.2550, 1.2552},
                                                                {kEur, 1.0811, 1.0813},
                                                                {kGbp, 1.2777, 1.2779},
                                                                {kEur, 1.0850, 1.0852}};
        for (const auto &price : prices) {
            const QString name = std::get<0>(price);
            const std::pair<double, double> quote{std::get<1>(price), std::get<2>(price)};
            QVERIFY(setPrice(name, quote.first, quote.second));
            QVERIFY(QTest::qWaitFor([&] { return watched.value(name) == quote; }, 10000));
            const QString differs = oneMoment();
            QVERIFY2(differs.isEmpty(),
                     qPrintable(name + QStringLiteral(" at ") + QString::number(quote.first) +
                                QStringLiteral(": ") + differs));
        }
        m_context.quotes.off(QStringLiteral("marketWatch"));
        page->clear();
        QVERIFY(waitIdle(m_context.orderRequests));
    }

    // Position mode: the row's close opens the close panel; without an
    // amount the trader is asked for one and nothing is sent; a part closes
    // and the panel goes on the server's success.
    void positionClosePanel()
    {
        QVERIFY(signIn(kPositionAccount, QStringLiteral("position")));
        auto *positions = qobject_cast<PositionPageView *>(m_panel->page(1));
        QVERIFY(positions);
        QVERIFY(setPrice(kEur, 1.0850, 1.0852));
        QVERIFY(market(OrderSide::buy, kEur, 3000));
        QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 1, 10000);

        // The summary strip above the book follows the account's figures.
        PositionSummaryWidget *summary = positions->summary();
        QCOMPARE(summary->height(), PositionSummaryWidget::kHeight);
        QCOMPARE(summary->titleText(0), QStringLiteral("NET POSITION VALUE"));
        QVERIFY(setPrice(kEur, 1.0950, 1.0952));
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock->advance(RefreshInterval::kAccountValuesMs);
                const PositionSummaryWidget::Values values =
                    PositionSummaryWidget::valuesOf(&m_app->business(), m_account);
                return values.openPL > 0 &&
                       summary->valueText(1) == StringUtils::getDecimalPrice(2, values.openPL) &&
                       summary->valueText(0) == StringUtils::getDecimalPrice(2, values.netPositionValue);
            },
            10000));
        // Too narrow for its figures: the arrows show.
        m_panel->resize(500, 400);
        QTRY_VERIFY(summary->arrowsShown());
        m_panel->resize(1800, 400);
        QTRY_VERIFY(!summary->arrowsShown());

        QTRY_VERIFY_WITH_TIMEOUT(!positions->actionViews().isEmpty() &&
                                     positions->actionViews().first()->closeButton()->isEnabled(),
                                 10000);
        tapTrading(positions->actionViews().first()->closeButton());
        auto *panel = qobject_cast<PositionOperatePanelWidget *>(m_hooks->lastPanel());
        QVERIFY(panel);
        QCOMPARE(panel->contentHeight(), PositionOperatePanelWidget::kContentHeight);
        BookCloseFormWidget *close = panel->closeForm();
        QCOMPARE(close->buttonState(), PlaceOrderButtonDisableType::right);

        close->quantityItem()->number.reset();
        const int asked = int(m_hooks->questions.size());
        QVERIFY(!close->press(TradingType::sell));
        QCOMPARE(m_presenter->messageBoxes.last(), QStringLiteral("Please input quantity."));
        QCOMPARE(m_hooks->questions.size(), asked);
        QVERIFY(m_hooks->lastPanel());

        close->quantityItem()->number = dec("0.01");
        QVERIFY(close->press(TradingType::sell));
        QCOMPARE(m_hooks->questions.last(), QStringLiteral("Sell 1,000 EUR/USD at market price?"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_hooks->lastPanel(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ams()->positionPool().getPosition(kPositionAccount, kEur)->qty, 2000.0,
                                  10000);
        QVERIFY(waitIdle(m_context.orderRequests));
    }
};

QTEST_MAIN(TestBookViewsSim)
#include "tst_book_views_sim.moc"
