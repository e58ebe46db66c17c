// The books against the simulated broker over TLS, in both dialects and both
// execution modes: the book managers follow the server's lists, and close
// all (all, profitable, losing), merge, closing selected tickets with one
// refused, cancelling and modifying orders and tickets go out through the
// one request slot and come back as the server's lists.
#include "app/global/app_configs.h"
#include "books_sim_steps.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/books/book_action_hooks.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/chart_panel_books.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_manager.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace BooksSimSteps;

// Also writes down the ticket panels it is asked to open.
class PanelRecordingHooks final : public YesHooks<BookActionHooks>
{
public:
    void openTicketPanel(QWidget *, const Ticket &ticket, int tab) override
    {
        panels << ticket.tktId + QLatin1Char(':') + QString::number(tab);
    }

    QStringList panels;
};

} // namespace

class TestBooksSim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;

    // The chart's line actions on their way to the orders and tickets books.
    EventBus m_chartLines{QStringLiteral("chartPanelEventBus")};
    // The session's quotes, which the client posts to and the books hear.
    QuoteHub m_quotes;
    // The session's shared managers what the test makes reads.
    GlobalDataManager m_global;
    // The order messages' memory of the texts that just came, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;
    // The request slot of the books and the order results, new for every case.
    std::unique_ptr<OrderRequestSlot> m_requests;

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SimAppFixture> m_app;
    UserInfo &user() const { return m_app->user(); }
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    SimBroker *m_sim = nullptr;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    std::shared_ptr<PanelRecordingHooks> m_hooks;
    QString m_account;

    std::unique_ptr<OrderPageDataManager> m_orders;
    std::unique_ptr<TicketPageDataManager> m_tickets;
    std::unique_ptr<PositionPageDataManager> m_positions;

    ZendraClientBiz *client() const { return m_app->business().client(); }
    ZendraAMS *ams() const { return m_app->business().ams(); }
    SymbolPtr symbol(const QString &name) const
    {
        return BooksSimSteps::symbol(m_trades->symbols(), m_app->business(), m_configs, m_app->session(),
                                     name);
    }

    // Signs in to the account with its dialect and mode, the three books
    // made before the login's lists arrive.
    bool signIn(const QString &account, int serverVersion, const QString &mode)
    {
        m_account = account;
        // The mode belongs to the account.
        user().account = account;
        user().defaultAccount = account;
        m_app->session().setExecutionMode(mode);
        if (!m_app->setupClient(account, serverVersion)) {
            return false;
        }
        m_tickets = std::make_unique<TicketPageDataManager>(m_global, *m_requests, m_quotes, m_app->events(),
                                                            m_configs, *m_accountSettings, m_app->session(),
                                                            m_hooks, m_chartLines);
        m_positions = std::make_unique<PositionPageDataManager>(
            m_global, *m_requests, m_quotes, m_app->events(), m_configs, *m_accountSettings, m_app->session(),
            m_hooks);
        m_positions->init(mode == QLatin1String("ticket") ? m_tickets->viewModel() : nullptr);
        m_orders = std::make_unique<OrderPageDataManager>(m_global, *m_requests, m_quotes, m_app->events(),
                                                          m_configs, *m_accountSettings, m_app->session(),
                                                          m_hooks, m_chartLines);
        return m_app->login(account);
    }

    bool market(OrderSide side, const QString &name, double quantity)
    {
        return BooksSimSteps::market(m_trades->symbols(), *m_requests, m_configs, m_app->session(), m_account,
                                     side, name, quantity);
    }

    QString placeLimit(OrderSide side, const QString &name, double quantity, double price)
    {
        return BooksSimSteps::placeLimit(m_trades->symbols(), *m_requests, m_configs, m_app->session(),
                                         m_account, side, name, quantity, price);
    }

    bool setPrice(const QString &name, double bid, double ask)
    {
        return symbol(name) && SimAppFixture::setPrice(*m_sim, m_app->business(), name, bid, ask);
    }

    // True when the tickets book lists exactly the server's open tickets of
    // the account, with their open quantities and take-profits: the lists of
    // the last change have arrived.
    bool ticketsMatchServer() const
    {
        QStringList server;
        for (const SimTicket &ticket : m_sim->engine().openTickets(m_account)) {
            server << ticket.tktId + QLatin1Char('/') + QString::number(ticket.opQty) + QLatin1Char('/') +
                          QString::number(ticket.tp);
        }
        QStringList shown;
        for (const TicketPtr &ticket : m_tickets->viewModel()->tickets()) {
            shown << ticket->tktId + QLatin1Char('/') + QString::number(ticket->opQty) + QLatin1Char('/') +
                         QString::number(ticket->tp);
        }
        server.sort();
        shown.sort();
        return server == shown;
    }

    // Positions of the current account that still hold a quantity.
    int openPositions() const
    {
        int open = 0;
        for (const PositionPtr &position : m_positions->positionModel()->positions()) {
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
        m_app = std::make_unique<SimAppFixture>(m_quotes, m_configs);
        m_http.setSession(m_app->session());
        m_trades = std::make_unique<TradeManager>(TradeClientPort::over(m_app->business(), m_app->session()),
                                                  m_http, m_app->session(), m_app->store());
        m_sim = &m_app->sim();
        QVERIFY(m_app->start());
        m_accountSettings.emplace(m_configs, m_app->session());
        // Execution reports end the pending request through the order-result messages.
        m_requests = std::make_unique<OrderRequestSlot>(&m_app->business(), &m_app->session());
        m_requests->setSymbols(m_trades->symbols());
        m_app->setOrderMessages(std::make_shared<PlaceOrdersMsgManager>(
            *m_requests, &m_app->business(), m_app->events(), *m_trades, m_app->appUtils(), m_configs,
            *m_accountSettings, m_app->session()));
        m_presenter = RecordingTradeNoticePresenter::setOn(*m_requests);
        m_hooks = std::make_shared<PanelRecordingHooks>();
        m_global.bookTabType = BookPanelTitleType::ticket;
        m_sim->setPrice(kEur, 1.0850, 1.0852);
        m_sim->setPrice(kGbp, 1.2650, 1.2652);
    }

    void cleanup()
    {
        for (OrderCommonDataManager *book : std::initializer_list<OrderCommonDataManager *>{
                 m_orders.get(), m_tickets.get(), m_positions.get()}) {
            if (book) {
                book->clear();
            }
        }
        m_orders.reset();
        m_tickets.reset();
        m_positions.reset();
        m_requests.reset();
        m_app->business().clear();
        m_clock->advance(1000);
        m_trades.reset();
        m_app.reset();
        m_sim = nullptr;
        m_clock.reset();
    }

    // Position mode, own server: the positions book lists the account's
    // positions; close all profitable, then losing.
    void positionModeCloseAllByFilter()
    {
        QVERIFY(signIn(kPositionAccount, 0, QStringLiteral("position")));
        m_global.bookTabType = BookPanelTitleType::position;
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QVERIFY(market(OrderSide::sell, kGbp, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 2, 10000);
        // The server revalues the positions itself.
        m_sim->setPrice(kEur, 1.0950, 1.0952);
        m_sim->setPrice(kGbp, 1.2750, 1.2752);
        // Looked up on every check: a position list from the server replaces
        // the pool's position objects.
        const auto revalued = [this] {
            const PositionPtr eur = ams()->positionPool().getPosition(kPositionAccount, kEur);
            const PositionPtr gbp = ams()->positionPool().getPosition(kPositionAccount, kGbp);
            return eur && gbp && eur->unrealizedPL > 0 && gbp->unrealizedPL < 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(revalued(), 10000);

        OrderOperateManager::closePositionModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                          m_hooks.get(), true);
        QCOMPARE(m_hooks->questions, QStringList{"Are you sure to close all open profitable positions?"});
        QTRY_VERIFY_WITH_TIMEOUT(ams()->positionPool().getPosition(kPositionAccount, kEur)->qty == 0, 10000);
        QVERIFY(waitIdle(*m_requests));
        QCOMPARE(ams()->positionPool().getPosition(kPositionAccount, kGbp)->qty, 1000.0);
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 1, 10000);
        // The flat position is listed after the open one.
        QCOMPARE(m_positions->positionModel()->positions().first()->sym, kGbp);

        OrderOperateManager::closePositionModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                          m_hooks.get(), true);
        QCOMPARE(m_presenter->messageBoxes, QStringList{"No Profitable Positions."});
        OrderOperateManager::closePositionModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                          m_hooks.get(), false);
        QTRY_COMPARE_WITH_TIMEOUT(openPositions(), 0, 10000);
        QVERIFY(m_positions->isPositionCloseButtonDisabled());
    }

    // Ticket mode, own server: merge sends the ids in table order, the
    // position rows carry their tickets, three selected tickets close under
    // one overlay with the one refusal reported.
    void ticketModeMergeAndCloseSelected()
    {
        QVERIFY(signIn(kTicketAccount, 0, QStringLiteral("ticket")));
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QVERIFY(market(OrderSide::buy, kEur, 2000));
        QVERIFY(market(OrderSide::buy, kGbp, 1000));
        const auto model = m_tickets->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_positions->positionModel()->rows().size(), 2, 10000);
        QVERIFY(!m_positions->isPositionCloseButtonDisabled());

        // The two EUR/USD tickets, in the table's order (ticket ids descending).
        QStringList eurIds;
        for (int row = 0; row < model->tickets().size(); ++row) {
            if (model->tickets().at(row)->sym == kEur) {
                model->selectWidgetAction(row + 1);
                eurIds << model->tickets().at(row)->tktId;
            }
        }
        QVERIFY(m_tickets->isShowMerge());
        m_tickets->mergeAction(nullptr);
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure you want to merge these selected tickets?"));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app->simLog().contains(QStringLiteral("Merge login=%1 tickets=%2")
                                         .arg(kTicketAccount, eurIds.join(QLatin1Char(',')))),
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 2, 10000);
        QVERIFY(waitIdle(*m_requests));
        QCOMPARE(model->selectFlags(), (QList<bool>{false, false}));

        // Three selected, the first close to arrive refused.
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 3, 10000);
        // Every ticket list clears the selection. The lists come in the
        // server's order on the one WebSocket, so once the book lists the
        // fill, later lists list the same tickets; the selection and the
        // close below run in one turn of the event loop, before any of them.
        QTRY_VERIFY_WITH_TIMEOUT(ticketsMatchServer(), 10000);
        for (int row = 1; row <= 3; ++row) {
            model->selectWidgetAction(row);
        }
        QVERIFY(model->isSelectAll());
        // Not enough margin (a 7 would ask the client to sign in again).
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("OrdReq"), 114002,
                                    QStringLiteral("No money"));
        const int overlays = m_presenter->overlayShows;
        m_tickets->closePatchAction(nullptr);
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure you want to close the selected ticket?"));
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->messageBoxes.size(), 1, 10000);
        QCOMPARE(m_presenter->overlayShows, overlays + 1);
        QVERIFY2(m_presenter->messageBoxes.first().startsWith(QStringLiteral("#") +
                                                              model->tickets().first()->tktId),
                 qPrintable(m_presenter->messageBoxes.first()));
        QVERIFY(m_presenter->messageBoxes.first().contains(QStringLiteral("No money")));
        QVERIFY(!m_presenter->overlayShowing);
    }

    // Close all by filter in ticket mode: the profitable ticket, then the
    // losing one; then nothing is left to close.
    void ticketModeCloseAllByFilter()
    {
        QVERIFY(signIn(kTicketAccount, 0, QStringLiteral("ticket")));
        QVERIFY(market(OrderSide::buy, kEur, 1000));
        QVERIFY(market(OrderSide::sell, kEur, 1000));
        QVERIFY(market(OrderSide::buy, kGbp, 1000));
        const auto model = m_tickets->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 3, 10000);
        QVERIFY(setPrice(kEur, 1.0950, 1.0952));
        QVERIFY(setPrice(kGbp, 1.2550, 1.2552));
        // Revalued: the EUR/USD buy gains, the EUR/USD sell and the GBP/USD buy lose.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(model->tickets(),
                                                     [](const TicketPtr &t) {
                                                         const bool gains =
                                                             t->sym == kEur && t->side == OrderSide::buy;
                                                         return gains ? t->totalPL > 0 : t->totalPL < 0;
                                                     }),
                                 10000);

        OrderOperateManager::closeTicketModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                        m_hooks.get(), true);
        QCOMPARE(m_hooks->questions, QStringList{"Are you sure to close all open profitable tickets?"});
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 2, 10000);
        QVERIFY(waitIdle(*m_requests));
        for (const TicketPtr &left : model->tickets()) {
            QVERIFY(!(left->sym == kEur && left->side == OrderSide::buy));
        }
        // The per-position close of one symbol: the losing EUR/USD ticket.
        OrderOperateManager perSymbol(*m_requests, m_configs, *m_accountSettings, m_app->session(), m_hooks);
        perSymbol.position = ams()->positionPool().getPosition(kTicketAccount, kEur);
        QVERIFY(perSymbol.position);
        perSymbol.closePosition(false);
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure to close all open EUR/USD losing tickets?"));
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 1, 10000);
        QVERIFY(waitIdle(*m_requests));

        OrderOperateManager::closeTicketModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                        m_hooks.get(), true);
        QCOMPARE(m_presenter->messageBoxes, QStringList{"No Profitable Tickets."});
        OrderOperateManager::closeTicketModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                        m_hooks.get(), std::nullopt);
        QCOMPARE(m_hooks->questions.last(), QStringLiteral("Are you sure to close all open tickets?"));
        QTRY_COMPARE_WITH_TIMEOUT(model->tickets().size(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_positions->isPositionCloseButtonDisabled(), 10000);
    }

    // Orders and tickets changed from the chart's lines, and an order
    // cancelled after its question, on the own server.
    void nativeCancelAndModify()
    {
        QVERIFY(signIn(kTicketAccount, 0, QStringLiteral("ticket")));
        const QString clOrdId = placeLimit(OrderSide::buy, kEur, 1000, 1.06);
        QVERIFY(!clOrdId.isEmpty());
        const auto orders = m_orders->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(orders->orders().size(), 1, 10000);

        ChartPanelOrder line;
        line.id = clOrdId;
        line.price = 1.0655001;
        line.action = ChartPanelBooksAction::modifyOrder;
        m_orders->onChartPanelOrder(line);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->orders().isEmpty() && orders->orders().first().px == 1.0655, 10000);
        QVERIFY(waitIdle(*m_requests));

        OrderOperateManager cancel(*m_requests, m_configs, *m_accountSettings, m_app->session(), m_hooks);
        cancel.order = orders->getOrder(orders->orders().first().clOrdId);
        cancel.closeOrder();
        QCOMPARE(m_hooks->questions.last(),
                 QStringLiteral("Are you sure to cancel order %1?").arg(cancel.order->clOrdId));
        QTRY_VERIFY_WITH_TIMEOUT(orders->orders().isEmpty(), 10000);
        QVERIFY(waitIdle(*m_requests));

        // A ticket's take-profit dragged on the chart.
        QVERIFY(market(OrderSide::buy, kEur, 2000));
        const auto tickets = m_tickets->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 1, 10000);
        ChartPanelTicket tp;
        tp.id = tickets->tickets().first()->tktId;
        tp.price = 1.1;
        tp.lineType = QStringLiteral("TP");
        tp.action = ChartPanelBooksAction::modifyTicket;
        QVERIFY(m_tickets->chartPanelModifyAction(tp));
        QTRY_VERIFY_WITH_TIMEOUT(ams()->positionPool().getTicket(kTicketAccount, tp.id)->tp == 1.1, 10000);
        // On the wrong side of the price: refused, nothing sent.
        tp.lineType = QStringLiteral("SL");
        tp.price = 1.2;
        QVERIFY(!m_tickets->chartPanelModifyAction(tp));
        QCOMPARE(m_presenter->messageBoxes.last(), QStringLiteral("Invalid Stop Loss or Take Profit Price."));
        // The chart's close opens the ticket panel on its close tab.
        tp.action = ChartPanelBooksAction::closeTicket;
        m_tickets->chartPanelRemoveAction(tp);
        QCOMPARE(m_hooks->panels, QStringList{tp.id + QStringLiteral(":1")});
        QVERIFY(waitIdle(*m_requests));

        // The close form: half the ticket (in lots), at market.
        OrderOperateManager partial(*m_requests, m_configs, *m_accountSettings, m_app->session(), m_hooks);
        partial.ticket = tickets->getTicket(tp.id);
        auto amount = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
        amount->number = Decimal::fromUnits(1, 2);
        auto slippage = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage);
        bool panelClosed = false;
        QVERIFY(partial.closeTicketWithInputs(QStringLiteral("Close half?"), {amount, slippage}, std::nullopt,
                                              [&] { panelClosed = true; }));
        QVERIFY(panelClosed);
        QTRY_COMPARE_WITH_TIMEOUT(ams()->positionPool().getTicket(kTicketAccount, tp.id)->opQty, 1000.0,
                                  10000);
        QVERIFY(waitIdle(*m_requests));
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ticketsMatchServer(), 10000);
        // More than the ticket now holds: refused, nothing sent.
        partial.ticket = tickets->getTicket(tp.id);
        amount->number = Decimal::fromUnits(2, 2);
        QVERIFY(!partial.closeTicketWithInputs(QStringLiteral("Close?"), {amount, slippage}, std::nullopt));
        QCOMPARE(m_presenter->toasts.last().text,
                 QStringLiteral("The size value must be less than or equal to ticket size"));
    }

    // The MT gateway: ticket mode always, no merge, closing selected tickets
    // with one refused, a ticket and an order modified, an order cancelled.
    void mtGateway()
    {
        QVERIFY(signIn(kMtAccount, 5, QStringLiteral("ticket")));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(market(OrderSide::buy, kEur, 10'000));
        }
        const auto tickets = m_tickets->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 3, 10000);
        QCOMPARE(tickets->titleTypes().size(), 14);
        tickets->selectWidgetAction(1);
        tickets->selectWidgetAction(2);
        QVERIFY(!m_tickets->isShowMerge());

        // A take-profit from the chart.
        ChartPanelTicket tp;
        tp.id = tickets->tickets().first()->tktId;
        tp.price = 1.1;
        tp.lineType = QStringLiteral("TP");
        tp.action = ChartPanelBooksAction::modifyTicket;
        QVERIFY(m_tickets->chartPanelModifyAction(tp));
        QTRY_VERIFY_WITH_TIMEOUT(ams()->positionPool().getTicket(kMtAccount, tp.id)->tp == 1.1, 10000);
        QVERIFY(waitIdle(*m_requests));

        // The ticket list that follows the change cleared the selection: all
        // three again, in one turn with the close (see ticketModeMergeAndCloseSelected).
        QTRY_VERIFY_WITH_TIMEOUT(ticketsMatchServer(), 10000);
        tickets->selectWidgetAction(0);
        QCOMPARE(tickets->selectFlags(), (QList<bool>{true, true, true}));
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("OrdReq"), 134,
                                    QStringLiteral("No money"));
        m_tickets->closePatchAction(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter->messageBoxes.size(), 1, 10000);
        QVERIFY2(m_presenter->messageBoxes.first().contains(QStringLiteral("No money")),
                 qPrintable(m_presenter->messageBoxes.first()));

        // A pending order moved and cancelled.
        const QString clOrdId = placeLimit(OrderSide::buy, kEur, 10'000, 1.06);
        QVERIFY(!clOrdId.isEmpty());
        const auto orders = m_orders->viewModel();
        QTRY_COMPARE_WITH_TIMEOUT(orders->orders().size(), 1, 10000);
        ChartPanelOrder line;
        line.id = orders->orders().first().clOrdId;
        line.price = 1.065;
        line.action = ChartPanelBooksAction::modifyOrder;
        m_orders->onChartPanelOrder(line);
        QTRY_VERIFY_WITH_TIMEOUT(!orders->orders().isEmpty() && orders->orders().first().px == 1.065, 10000);
        QVERIFY(waitIdle(*m_requests));
        OrderOperateManager cancel(*m_requests, m_configs, *m_accountSettings, m_app->session(), m_hooks);
        cancel.order = orders->orders().first();
        cancel.closeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(orders->orders().isEmpty(), 10000);

        // Close all on the gateway.
        QVERIFY(waitIdle(*m_requests));
        OrderOperateManager::closeTicketModeAllPosition(*m_requests, *m_accountSettings, m_app->session(),
                                                        m_hooks.get(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(tickets->tickets().size(), 0, 10000);
    }
};

QTEST_MAIN(TestBooksSim)
#include "tst_books_sim.moc"
