// The books' requests without a server: the questions and nothing-to-close
// texts in English, the MT confirmation lines 202/203/204, the chart's ticket
// modify checks, the batch-close report and the order-confirmation setting.
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "book_settings_fixture.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/books/book_action_hooks.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/ticket_action_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/chart_panel_books.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"

#include <QWidget>
#include <QtTest>

#include <optional>

using namespace BookFixtures;

namespace {

// Answers every question with the given choice and writes it down.
class RecordingHooks final : public BookActionHooks
{
public:
    // The question and its context are written down before the answer is given, so a refused
    // question still leaves a trace. A yes runs onYes inside this call, which lets a test check
    // the outcome on its next line.
    void ask(QWidget *context, const QString &question, std::function<void()> onYes) override
    {
        questions << question;
        askedOn << context;
        if (answerYes && onYes) {
            onYes();
        }
    }
    // Writes the panel as ticket id, colon and tab number, such as "5:1". The context goes into
    // the same list as the questions' contexts, so one loop can check both kinds of request.
    void openTicketPanel(QWidget *context, const Ticket &ticket, int tab) override
    {
        panels << ticket.tktId + QLatin1Char(':') + QString::number(tab);
        askedOn << context;
    }
    // Counts its calls, so a test can tell a refused permission from one that was never asked for.
    bool mayTrade() override
    {
        ++tradeChecks;
        return tradeAllowed;
    }
    // Answers from the flag without using it up: repeated presses within one case get the same
    // answer until the test changes it.
    bool takeButtonPress() override { return buttonFree; }
    QWidget *questionContext() override { return context.get(); }

    // No is the default: a question is recorded but its action does not run unless the test sets
    // this first.
    bool answerYes = false;
    bool tradeAllowed = true;
    bool buttonFree = true;
    int tradeChecks = 0;
    // Owned here and null until a test makes a widget. askedOn keeps bare pointers, so compare
    // them while the hooks still hold this widget.
    std::unique_ptr<QWidget> context;
    QStringList questions;
    QStringList panels;
    QList<QWidget *> askedOn;
};

// Builds the part of a confirmation that the cases share. The login is the account that init()
// signs in, so the texts accept it unless a test changes it. Price, stop-loss, take-profit and
// time in force are left for the caller to set.
ReqConfirmInfo confirmation(qint64 type, qint64 order, const QString &symbol, qint64 cmd, qint64 volume)
{
    ReqConfirmInfo info;
    info.login = 10001;
    info.trade.type = type;
    info.trade.order = order;
    info.trade.symbol = symbol;
    info.trade.cmd = cmd;
    info.trade.volume = volume;
    return info;
}

} // namespace

// Qt Test runs each private slot as a case, with init() and cleanup() around every data row. A
// slot whose name ends in _data only supplies the rows for the slot of the same name. Members held
// by value live for the whole run, while those behind pointers or the optional are made anew in
// init().
class TestBookRequests : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The trading server's events the books hear.
    BusinessEventBus m_events;
    // The chart's line actions on their way to the orders and tickets books.
    EventBus m_chartLines{QStringLiteral("chartPanelEventBus")};
    // The session's shared managers what the test makes reads.
    QuoteHub m_quotes;
    // This test never connects it, so a request that gets as far as the slot ends in a toast. The
    // tests count those toasts to see that a send was attempted.
    BusinessManager m_business;
    // Outlives the single case. Tests that build page managers therefore empty its pageModels
    // before they end.
    GlobalDataManager m_global;

    // Holds the session that the settings, the slot and the managers are given. It is the first
    // thing made in init() and the last released in cleanup().
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // Receives the message boxes, toasts, overlays and trade messages that the tests compare. A
    // fresh one per case makes every count start at zero.
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // Shared with the managers built in a case. cleanup() lets go of it first, and the context
    // widget goes with the last owner.
    std::shared_ptr<RecordingHooks> m_hooks;
    // The slot the forms and operations send through, new for every case.
    std::unique_ptr<SymbolMap> m_symbols;
    // Declared after the map it is given, and reset before it in cleanup().
    std::unique_ptr<OrderRequestSlot> m_requests;

private Q_SLOTS:
    // The order matters: the store comes first because the preferences and the slot are built from
    // its session, and the slot comes last because it is given the symbols and the presenter.
    void init()
    {
        m_store = BookFixtures::freshSettings(m_configs);
        m_accountSettings.emplace(m_configs, m_store->session());
        // The same number as the login in confirmation(). The MT texts are refused for another
        // login, as the 10002 check in mtConfirmations() shows.
        m_store->session().userInfo().account = QStringLiteral("10001");
        m_presenter = std::make_shared<RecordingTradeNoticePresenter>();
        m_hooks = std::make_shared<RecordingHooks>();
        m_symbols = std::make_unique<SymbolMap>();
        m_requests = std::make_unique<OrderRequestSlot>(&m_business, &m_store->session());
        // The map is still empty here. Tests insert their symbol models afterwards and expect them
        // to be found, so the slot has to see this very map and not an early state of it.
        m_requests->setSymbols(*m_symbols);
        m_requests->setNotices(m_presenter);
    }

    // Releases in the reverse order of use: the slot before its symbols, the preferences before
    // the store. Resetting the store earlier would take the session away from objects that were
    // built on it.
    void cleanup()
    {
        m_hooks.reset();
        m_requests.reset();
        m_symbols.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    void questions_data()
    {
        QTest::addColumn<bool>("ticketMode");
        // An int stands in for the optional bool because the filter has three states.
        QTest::addColumn<int>("filter"); // -1 none, 1 profitable, 0 losing
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("question");
        QTest::addRow("positions") << false << -1 << ""
                                   << "Are you sure to close all open positions?";
        QTest::addRow("profitable positions") << false << 1 << ""
                                              << "Are you sure to close all open profitable positions?";
        QTest::addRow("tickets") << true << -1 << ""
                                 << "Are you sure to close all open tickets?";
        QTest::addRow("profitable tickets") << true << 1 << ""
                                            << "Are you sure to close all open profitable tickets?";
        QTest::addRow("tickets of a symbol") << true << -1 << "EURUSD"
                                             << "Are you sure to close all open EURUSD tickets?";
        // With both a symbol and a filter the symbol comes first: "EURUSD losing tickets". Without
        // a symbol the filter follows "open" directly.
        QTest::addRow("losing tickets of a symbol")
            << true << 0 << "EURUSD"
            << "Are you sure to close all open EURUSD losing tickets?";
    }

    void questions()
    {
        QFETCH(bool, ticketMode);
        QFETCH(int, filter);
        QFETCH(QString, symbol);
        QFETCH(QString, question);
        // Turns the column into the optional the code takes: -1 becomes no filter, 1 becomes true
        // (profitable) and 0 becomes false (losing).
        const std::optional<bool> f = filter < 0 ? std::nullopt : std::optional<bool>(filter == 1);
        // An empty symbol column is passed as no symbol at all, not as an empty name.
        QCOMPARE(OrderOperateManager::closeAllQuestion(
                     ticketMode, f, symbol.isEmpty() ? std::nullopt : std::optional(symbol)),
                 question);
    }

    void nothingToCloseTexts()
    {
        QCOMPARE(OrderOperateManager::positionNoPositionTip(true),
                 QStringLiteral("No Profitable Positions."));
        QCOMPARE(OrderOperateManager::positionNoTicketTip(false), QStringLiteral("No Losing Tickets."));
        // Without a filter the symbol text still fills the filter's place, with the word "All".
        QCOMPARE(OrderOperateManager::positionNoTicketTip(std::nullopt, QStringLiteral("EURUSD")),
                 QStringLiteral("No EURUSD All Tickets."));
        // Without an order there is no number to put in, and the text keeps the word orderId.
        QCOMPARE(OrderOperateManager::cancelQuestion(std::nullopt),
                 QStringLiteral("Are you sure to cancel order orderId?"));
        Order order;
        order.clOrdId = QStringLiteral("42");
        QCOMPARE(OrderOperateManager::cancelQuestion(order),
                 QStringLiteral("Are you sure to cancel order 42?"));
    }

    // Without a client nothing can be closed: the nothing-to-close box, no
    // question, no request.
    void closeAllWithNothingOpen()
    {
        // The last argument is the filter: true closes the profitable ones here, false the losing
        // ones in the next call. Each call leaves its own box, so the order of the two texts below
        // is the order of the calls.
        OrderOperateManager::closePositionModeAllPosition(*m_requests, *m_accountSettings, m_store->session(),
                                                          m_hooks.get(), true);
        OrderOperateManager::closeTicketModeAllPosition(*m_requests, *m_accountSettings, m_store->session(),
                                                        m_hooks.get(), false);
        QCOMPARE(m_presenter->messageBoxes, (QStringList{"No Profitable Positions.", "No Losing Tickets."}));
        QVERIFY(m_hooks->questions.isEmpty());
        // No overlay means that neither call began to wait for a reply.
        QCOMPARE(m_presenter->overlayShows, 0);
    }

    // A position whose tickets are all closed, or none of which matches:
    // the per-symbol no-tickets box.
    void closePositionWithoutMatchingTicket_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("text");
        QTest::addRow("all, open quantities 0") << -1 << "No EUR/USD All Tickets.";
        QTest::addRow("profitable, P/L at exactly 0 is neither") << 1 << "No EUR/USD Profitable Tickets.";
        QTest::addRow("losing") << 0 << "No EUR/USD Losing Tickets.";
    }

    // Gives the position one ticket that fails to match for a single reason, then expects a box in
    // place of the question.
    void closePositionWithoutMatchingTicket()
    {
        QFETCH(int, filter);
        QFETCH(QString, text);
        PositionPool pool;
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        manager.position = position(pool, eur, OrderSide::buy, 1000, 1.0);
        // Without a filter the ticket has a P/L of 5 but an open quantity of 0, so only the
        // quantity rules it out. With a filter it has 1,000 open and a P/L of exactly 0, which is
        // neither above nor below zero, so both the profitable and the losing row find nothing.
        if (filter < 0) {
            manager.position->tickets.insert(QStringLiteral("1"),
                                             ticket("1", OrderSide::buy, eur, 0, 1.0, 5));
        } else {
            manager.position->tickets.insert(QStringLiteral("1"),
                                             ticket("1", OrderSide::buy, eur, 1000, 1.0, 0));
        }
        manager.closePosition(filter < 0 ? std::nullopt : std::optional<bool>(filter == 1));
        QCOMPARE(m_presenter->messageBoxes, QStringList{text});
        QVERIFY(m_hooks->questions.isEmpty());
    }

    // The order-confirmation setting: on asks, off sends at once (here: the
    // slot finds no connection and tells the trader).
    void confirmationSetting()
    {
        TicketActionDataManager actions;
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        actions.selection()->tickets = {ticket("1", OrderSide::buy, eur, 1, 1),
                                        ticket("2", OrderSide::buy, eur, 1, 1)};
        // One flag per ticket, matched by position in the list above.
        actions.selection()->selections = {true, true};
        // The setting is on by default and the hooks answer no, so the question is recorded and
        // nothing reaches the slot: no toast.
        actions.mergeAction(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks, nullptr);
        QCOMPARE(m_hooks->questions, QStringList{"Are you sure you want to merge these selected tickets?"});
        QCOMPARE(m_presenter->toasts.size(), 0);

        // "0" switches the question off. The next action goes straight to the slot, so the
        // question count stays at 1 while the first toast appears.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        actions.closePatchAction(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks,
                                 nullptr);
        QCOMPARE(m_hooks->questions.size(), 1);
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, OrderRequestSlot::notConnectedText());
        // The slot gives up for lack of a connection before any waiting overlay is shown.
        QCOMPARE(m_presenter->overlayShows, 0);
    }

    // combineFailures() takes pairs of ticket id and result. It answers nothing when all were
    // accepted, otherwise one failed result with a line "#id: text" for each failure that has
    // something to say.
    void batchCloseReport()
    {
        using Result = std::pair<QString, std::optional<OrderRequestResult>>;
        const OrderRequestResult ok = OrderRequestResult::accepted();
        const OrderRequestResult gone = OrderRequestResult::failed(QStringLiteral("Ticket does not exist"));
        // A rejected reply that carries a code instead of a readable text. Its result has the
        // message "sign", which is not meant to be listed beside real failure texts.
        const OrderRequestResult silent = OrderRequestResult::fromReply(
            BizApiRet3{false,
                       QStringLiteral("sign"),
                       {{QStringLiteral("ErrInfo"), QVariantMap{{QStringLiteral("code"), 120}}}}});
        QVERIFY(!OrderOperateManager::combineFailures({Result{"1", ok}, Result{"2", ok}}));
        // Tickets 1 and 3 were accepted, so only ticket 2 appears in the report.
        const std::optional<OrderRequestResult> one =
            OrderOperateManager::combineFailures({Result{"1", ok}, Result{"2", gone}, Result{"3", ok}});
        QVERIFY(one && !one->success);
        QCOMPARE(one->message, QStringLiteral("#2: Ticket does not exist"));
        // The silent failure of ticket 3 is left out once others have a text: two lines for three
        // failures.
        const std::optional<OrderRequestResult> all =
            OrderOperateManager::combineFailures({Result{"1", gone}, Result{"2", gone}, Result{"3", silent}});
        QCOMPARE(all->message, QStringLiteral("#1: Ticket does not exist\n#2: Ticket does not exist"));
        // Only the certificate's code: silent, as for a single request.
        const std::optional<OrderRequestResult> quiet =
            OrderOperateManager::combineFailures({Result{"3", silent}});
        // When nothing but silent failures remain, the message is passed on bare, without the "#3:
        // " prefix, so whoever shows it can still recognise it.
        QCOMPARE(quiet->message, QStringLiteral("sign"));
    }

    // The rows are judged against a bid of 1.08 and an ask of 1.0802. A price of 0.0 means that
    // side is not set, and currentTp is what the ticket already holds.
    void chartTicketModifyChecks_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("sl");
        QTest::addColumn<double>("tp");
        QTest::addColumn<double>("currentTp");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("box");
        // A buy is closed at the bid, so its stop-loss may not lie above it: 1.081 is over 1.08.
        QTest::addRow("buy, stop-loss above the bid")
            << 1 << 1.081 << 0.0 << 0.0 << false << "Invalid Stop Loss or Take Profit Price.";
        QTest::addRow("buy, take-profit below the bid")
            << 1 << 0.0 << 1.07 << 0.0 << false << "Invalid Stop Loss or Take Profit Price.";
        // A sell is closed at the ask, so its stop-loss may not lie below it: 1.08 is under
        // 1.0802.
        QTest::addRow("sell, stop-loss below the ask")
            << 2 << 1.08 << 0.0 << 0.0 << false << "Invalid Stop Loss or Take Profit Price.";
        QTest::addRow("nothing to change")
            << 1 << 0.0 << 0.0 << 0.0 << false << "Please input stop loss or take profit price.";
        // Both new prices are 0, as in the row before, but the ticket holds a take-profit of 1.2.
        // Going from 1.2 to 0 is a change, so it is sent.
        QTest::addRow("clearing a set take-profit is sent") << 1 << 0.0 << 0.0 << 1.2 << true << "";
        // The limit itself is allowed: 1.08 is not above a bid of 1.08.
        QTest::addRow("buy, stop-loss at the bid is sent") << 1 << 1.08 << 0.0 << 0.0 << true << "";
    }

    void chartTicketModifyChecks()
    {
        QFETCH(int, side);
        QFETCH(double, sl);
        QFETCH(double, tp);
        QFETCH(double, currentTp);
        QFETCH(bool, result);
        QFETCH(QString, box);
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        // modifyTicket() needs the symbol's model from this map. Without it the call ends at the
        // missing symbol, as chartModifyWithoutSymbolModel() shows, and the price checks are not
        // what is tested.
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        manager.ticket = *ticket("7", OrderSide(side), eur, 1000, 1.0);
        // The requested prices are compared with the ticket's own, so this value decides whether
        // two zeros count as a change.
        manager.ticket->tp = currentTp;
        QCOMPARE(manager.modifyTicket(sl, tp), result);
        QCOMPARE(m_presenter->messageBoxes, box.isEmpty() ? QStringList() : QStringList{box});
        // A request that passed the checks went to the slot (not connected here).
        QCOMPARE(m_presenter->toasts.size(), result ? 1 : 0);
    }

    void chartModifyWithoutSymbolModel()
    {
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        // XYZ is never put into the symbol map, so its model cannot be found.
        manager.ticket = *ticket("7", OrderSide::buy, symbol("XYZ", 2, 1, 1), 1000, 1.0);
        // The chart then puts its lines back.
        QVERIFY(!manager.modifyTicket(0, 0));
        manager.order = order("9", OrderSide::buy, OrderType::limit, symbol("XYZ", 2, 1, 1), 1, 1);
        // modifyOrder() answers true where modifyTicket() answers false for the same missing
        // model. Its result alone does not tell that a request went out.
        QVERIFY(manager.modifyOrder());
        QCOMPARE(m_presenter->toasts.size(), 2);
        QCOMPARE(m_presenter->toasts.first().text, QStringLiteral("symbol is null."));
    }

    // A line of an order or ticket that has gone, or a line without a
    // positive price: nothing asked, nothing sent, the lines go back.
    void goneItemsFromTheChart()
    {
        {
            // Each book lives in its own block, so it is destroyed before the next one is built
            // and before the shared event bus is reset at the end.
            OrderPageDataManager orders(m_global, *m_requests, m_quotes, m_events, m_configs,
                                        *m_accountSettings, m_store->session(), m_hooks, m_chartLines);
            const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
            m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
            // Order 1 is the only one the book knows; id 2 below plays the order that has gone.
            orders.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
            ChartPanelOrder line;
            line.id = QStringLiteral("2");
            line.price = 1.01;
            line.action = ChartPanelBooksAction::modifyOrder;
            QVERIFY(!orders.chartPanelModifyAction(line));
            line.id = QStringLiteral("1");
            // The order exists this time, so the price of 0 alone causes the refusal.
            line.price = 0;
            QVERIFY(!orders.chartPanelModifyAction(line));
            line.id = QStringLiteral("2");
            line.action = ChartPanelBooksAction::cancelOrder;
            orders.chartPanelRemoveAction(line);
            QVERIFY(m_hooks->questions.isEmpty());
            QVERIFY(m_presenter->toasts.isEmpty());
            // The order that is there: the question, then the request.
            line.id = QStringLiteral("1");
            // From here the recorded question is answered with yes, so the cancel goes on to the
            // slot and leaves its toast.
            m_hooks->answerYes = true;
            orders.chartPanelRemoveAction(line);
            QCOMPARE(m_hooks->questions, QStringList{"Are you sure to cancel order 1?"});
            QCOMPARE(m_presenter->toasts.size(), 1);
            orders.clear();
        }
        {
            TicketPageDataManager tickets(m_global, *m_requests, m_quotes, m_events, m_configs,
                                          *m_accountSettings, m_store->session(), m_hooks, m_chartLines);
            tickets.onTickets({*ticket("5", OrderSide::buy, symbol("EUR/USD", 5, 1.08, 1.0802), 1000, 1.0)});
            ChartPanelTicket line;
            line.id = QStringLiteral("6");
            line.price = 1.1;
            line.action = ChartPanelBooksAction::modifyTicket;
            QVERIFY(!tickets.chartPanelModifyAction(line));
            line.id = QStringLiteral("5");
            line.price = -1;
            QVERIFY(!tickets.chartPanelModifyAction(line));
            line.lineType = QStringLiteral("INVALID");
            QVERIFY(!tickets.chartPanelModifyAction(line));
            // Three refused changes leave a single box: a refusal puts the lines back but does not
            // always come with a message.
            QCOMPARE(m_presenter->messageBoxes, QStringList{"Invalid Stop Loss or Take Profit Price."});
            line.id = QStringLiteral("6");
            line.action = ChartPanelBooksAction::closeTicket;
            tickets.chartPanelRemoveAction(line);
            QVERIFY(m_hooks->panels.isEmpty());
            tickets.clear();
        }
        // Still the one toast from cancelling order 1; the ticket half has sent nothing.
        QCOMPARE(m_presenter->toasts.size(), 1);
        // The bus and the shared managers serve all cases. They are emptied after the books are
        // gone, so the next case starts without anything left from this one.
        m_events.resetForTest();
        m_global.pageModels.clear();
    }

    // The chart's cancel of an order and close of a ticket pass the guards
    // of the hooks they are handed (the window's trading permission and button
    // lock, which tell the trader themselves) and ask on the hooks' context:
    // the managers reach no window of their own.
    void chartRemovalGoesThroughTheHooks_data()
    {
        QTest::addColumn<bool>("ticketBook");
        QTest::addColumn<bool>("tradeAllowed");
        QTest::addColumn<bool>("buttonFree");
        // Whether the request gets past both guards: for a ticket the panel opens, for an order
        // the question is asked.
        QTest::addColumn<bool>("reachesTheTrader");
        QTest::addColumn<int>("tradeChecks");
        // Both books run through the same three guard states, which gives six rows.
        for (const bool ticketBook : {false, true}) {
            const char *book = ticketBook ? "ticket" : "order";
            QTest::addRow("%s: allowed", book) << ticketBook << true << true << true << 1;
            QTest::addRow("%s: trading refused", book) << ticketBook << false << true << false << 1;
            // The lock is checked first: a held one tells nothing more.
            QTest::addRow("%s: button lock held", book) << ticketBook << true << false << false << 0;
        }
    }

    void chartRemovalGoesThroughTheHooks()
    {
        QFETCH(bool, ticketBook);
        QFETCH(bool, tradeAllowed);
        QFETCH(bool, buttonFree);
        QFETCH(bool, reachesTheTrader);
        QFETCH(int, tradeChecks);
        m_hooks->tradeAllowed = tradeAllowed;
        m_hooks->buttonFree = buttonFree;
        // A real widget, so that the comparison at the end is not merely one null pointer against
        // another.
        m_hooks->context = std::make_unique<QWidget>();
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        if (ticketBook) {
            TicketPageDataManager tickets(m_global, *m_requests, m_quotes, m_events, m_configs,
                                          *m_accountSettings, m_store->session(), m_hooks, m_chartLines);
            tickets.onTickets({*ticket("5", OrderSide::buy, eur, 1000, 1.0)});
            ChartPanelTicket line;
            line.id = QStringLiteral("5");
            line.action = ChartPanelBooksAction::closeTicket;
            // This is the handler for the chart's event, which runs the guards.
            // goneItemsFromTheChart() calls chartPanelRemoveAction() directly instead.
            tickets.onChartPanelTicket(line);
            // "5:1" is ticket 5 on tab 1. A refused row must leave the list empty.
            QCOMPARE(m_hooks->panels, reachesTheTrader ? QStringList{"5:1"} : QStringList{});
            tickets.clear();
        } else {
            OrderPageDataManager orders(m_global, *m_requests, m_quotes, m_events, m_configs,
                                        *m_accountSettings, m_store->session(), m_hooks, m_chartLines);
            m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
            orders.onOrders({order("1", OrderSide::buy, OrderType::limit, eur, 1000, 1.0)});
            ChartPanelOrder line;
            line.id = QStringLiteral("1");
            line.action = ChartPanelBooksAction::cancelOrder;
            orders.onChartPanelOrder(line);
            QCOMPARE(m_hooks->questions,
                     reachesTheTrader ? QStringList{"Are you sure to cancel order 1?"} : QStringList{});
            orders.clear();
        }
        QCOMPARE(m_hooks->tradeChecks, tradeChecks);
        // Covers panels and questions alike. In the refused rows the list is empty and the loop
        // has nothing to compare.
        for (QWidget *context : std::as_const(m_hooks->askedOn)) {
            QCOMPARE(context, m_hooks->context.get());
        }
        // The answer stays at no, so even the allowed order row ends at its question and sends
        // nothing.
        QVERIFY(m_presenter->toasts.isEmpty());
        m_events.resetForTest();
        m_global.pageModels.clear();
    }

    // A question nobody can answer (no hooks handed in) is not taken for a
    // yes: the request is not sent.
    void questionWithoutHooksSendsNothing()
    {
        bool sent = false;
        BookActionHooks::confirm(nullptr, *m_accountSettings, nullptr,
                                 QStringLiteral("Are you sure to cancel order 1?"), [&] { sent = true; });
        QVERIFY(!sent);
        // With the order-confirmation setting off nothing is asked at all.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        BookActionHooks::confirm(nullptr, *m_accountSettings, nullptr,
                                 QStringLiteral("Are you sure to cancel order 1?"), [&] { sent = true; });
        // The action has run by the time confirm() returns, although there are still no hooks.
        QVERIFY(sent);
    }

    // The pool answers all accounts' positions for an account it does not
    // hold; the books take only the account's own.
    void positionsOfTheAccountOnly()
    {
        PositionPool pool;
        NetPosition other;
        other.acct = QStringLiteral("20002");
        other.sym = QStringLiteral("EUR/USD");
        other.type = NetPositionType::OpenBuy;
        other.qty = 1000;
        pool.onNetPosition(other, true);
        // The pool holds just the position of 20002, yet it answers with one entry for 10001. A
        // caller that trusted this would act on another account's position.
        QCOMPARE(pool.getAllPositions(QStringLiteral("10001")).size(), 1);
        // accountPositions() compares the account of each position it gets from the pool, which
        // leaves none for 10001 and one for 20002.
        QVERIFY(OrderOperateManager::accountPositions(pool, QStringLiteral("10001")).isEmpty());
        QCOMPARE(OrderOperateManager::accountPositions(pool, QStringLiteral("20002")).size(), 1);
    }

    void ticketPanelFromChart()
    {
        // A manager without a ticket must simply do nothing. It shares the hooks with the second
        // manager, so a panel opened by it would show up in the list below.
        OrderOperateManager none(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        none.closeTicketByPanelEntry();
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        // The ticket has no symbol: opening the panel takes no more than the ticket itself.
        manager.ticket = *ticket("7", OrderSide::buy, nullptr, 1000, 1.0);
        manager.closeTicketByPanelEntry();
        QCOMPARE(m_hooks->panels, QStringList{"7:1"});
    }

    // Checks each confirmation text against its exact wording, then changes one field at a time to
    // see the text withheld.
    void mtConfirmations()
    {
        const SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
        // A volume of 100 at 1,000 units each is 100,000, the same as the order's quantity below.
        eur->qtyPerVolume = 1000;
        Order order = BookFixtures::order("123", OrderSide::buy, OrderType::limit, eur, 100'000, 1.07);
        // Type 203 is the order modify, and cmd 2 reads as a buy limit in the text.
        ReqConfirmInfo modify = confirmation(203, 123, "EUR/USD", 2, 100);
        modify.trade.price = 1.07;
        const QString name = QStringLiteral("EUR/USD");
        // With neither stop-loss nor take-profit set, the text leaves out both. The price has the
        // symbol's five digits: 1.07000.
        QCOMPARE(OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order, name, false),
                 QStringLiteral("Order#123 Replace Buy 100,000 EUR/USD at 1.07000 Limit on GTC"));
        // Exactly one lot: the number 1 and "lot".
        QCOMPARE(OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order, name, true),
                 QStringLiteral("Order#123 Replace Buy 1 lot 100,000 EUR/USD at 1.07000 Limit on GTC"));
        // One of the two is enough to bring in the pair. The unset take-profit is written as 0.00
        // with two decimals, not with the symbol's five.
        modify.trade.sl = 1.06;
        QCOMPARE(OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order, name, false),
                 QStringLiteral(
                     "Order#123 Replace Buy 100,000 EUR/USD at 1.07000 Limit SL:1.06000 TP:0.00 on GTC"));
        // Another order, kind, symbol or account: nothing.
        order.clOrdId = QStringLiteral("124");
        QVERIFY(!OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order, name, false));
        // Put back to the matching number, so that the next refusal comes from the symbol name
        // alone.
        order.clOrdId = QStringLiteral("123");
        QVERIFY(!OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order,
                                                        QStringLiteral("GBP/USD"), false));
        // Stays changed for the rest of the case: later uses of modify carry the foreign login
        // too.
        modify.login = 10002;
        QVERIFY(!OrderCommonFunction::mtOrderModifyText(m_store->session(), modify, order, name, false));

        // A cancel needs no order; without a symbol record 6 digits and one unit per volume.
        ReqConfirmInfo cancel = confirmation(204, 55, "XAUUSD", 5, 10);
        cancel.trade.price = 1900.5;
        // With this time in force the text ends at "Stop", without the "on GTC" of the other
        // lines.
        cancel.trade.tif = TimeInForce::na;
        QCOMPARE(OrderCommonFunction::mtOrderCancelText(m_store->session(), &m_business, cancel, false),
                 QStringLiteral("Order#55 Cancel Sell 10 XAUUSD at 1,900.500000 Stop"));
        QVERIFY(!OrderCommonFunction::mtOrderCancelText(m_store->session(), &m_business, modify, false));

        // A ticket modify always carries both pairs.
        TicketPtr held = ticket("77", OrderSide::buy, eur, 150'000, 1.07);
        held->tp = 1.1;
        // The volume is 0 here; the quantity of 150,000 in the text comes from the held ticket.
        ReqConfirmInfo ticketModify = confirmation(202, 77, "EUR/USD", 0, 0);
        ticketModify.trade.sl = 1.05;
        // The held prices stand before the arrow and the new ones after it. Take-profit goes from
        // 1.10000 to 0.00 because the confirmation carries none.
        QCOMPARE(
            OrderCommonFunction::mtTicketModifyText(m_store->session(), ticketModify, name, *held, false),
            QStringLiteral("Ticket#77 Modify SL/TP Buy 150,000 EUR/USD SL:0.00 TP:1.10000 -> SL:1.05000 "
                           "TP:0.00 on GTC"));
        // A lot is 100,000 units, so 150,000 makes 1.5, and anything but exactly one takes the
        // plural "lots".
        QCOMPARE(OrderCommonFunction::mtTicketModifyText(m_store->session(), ticketModify, name, *held, true),
                 QStringLiteral("Ticket#77 Modify SL/TP Buy 1.5 lots 150,000 EUR/USD SL:0.00 TP:1.10000 -> "
                                "SL:1.05000 TP:0.00 on GTC"));
        QVERIFY(!OrderCommonFunction::mtTicketModifyText(m_store->session(), modify, name, *held, false));

        // Shown on the message stack unless the trader turned order messages off.
        OrderCommonFunction::mtMsgOrderCancel(m_presenter.get(), *m_accountSettings, m_store->session(),
                                              &m_business, cancel);
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
        m_accountSettings->showOrderEntryMessage = false;
        OrderCommonFunction::mtMsgOrderCancel(m_presenter.get(), *m_accountSettings, m_store->session(),
                                              &m_business, cancel);
        // The same cancel once more with the setting off: the count stays at 1.
        QCOMPARE(m_presenter->tradeMessages.size(), 1);
        // Without a connected client the open orders cannot be requested, and the call reports
        // that by answering false.
        QVERIFY(!OrderCommonFunction::requestOpenOrd(m_configs, m_store->session(), &m_business));
    }
};

// Supplies main() with the application object that must exist before a QWidget is made. The
// include after it brings in the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestBookRequests)
#include "tst_book_requests.moc"
