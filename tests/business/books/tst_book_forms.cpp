// The data side of the books' operation forms: the modify-order and
// modify-ticket view models with their fields filled from the order or
// ticket, the close forms' start, the ticket and position closes' amount
// checks and questions, and the operation panels' tabs, heights, buttons and
// Tab order.
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/books/book_action_hooks.h"
#include "business/books/order_operate_data_manager.h"
#include "business/books/order_operate_panel_tabs.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"
#include "support/tab_walk.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/focus_order.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <optional>

using namespace BookFixtures;

namespace {

// Stands in for the trader at the confirmation dialog: each question is kept in order and answered
// yes at once. A close that passes its amount checks therefore runs through to the sending within
// the same call, and a refused one is recognised by an empty question list.
class RecordingHooks final : public BookActionHooks
{
public:
    void ask(QWidget *, const QString &question, std::function<void()> onYes) override
    {
        // The text is recorded before the answer is given, so the question is on the list whatever
        // the yes callback does.
        questions << question;
        if (onYes) {
            onYes();
        }
    }
    void openTicketPanel(QWidget *, const Ticket &, int) override {}

    QStringList questions;
};

// Gives one marker both for a missing item and for an item without text, so a failed lookup shows
// up as a readable mismatch in the comparison instead of a null dereference.
QString textOf(const PlaceOrdersItems &items, PlaceOrdersItemType type)
{
    const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, type);
    return item && item->text() ? *item->text() : QStringLiteral("<none>");
}

// Builds the two inputs the close calls read, the amount and the slippage. An empty string stands
// for a field the trader left blank, which is how slippage starts unless a case passes one.
PlaceOrdersItems fields(const QString &quantity, const QString &slippage = {})
{
    auto amount = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
    amount->number = Decimal::parse(quantity);
    auto slip = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage);
    slip->number = Decimal::parse(slippage);
    return {amount, slip};
}

// The symbol most cases share: bid 1.08, ask 1.0802, five digits. The mid price is 1.0801 and,
// with the pip at the fourth decimal, the spread is 2 pips. The expected prices below are worked
// out from these numbers, so a change here moves them all.
SymbolPtr eurUsd()
{
    SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
    eur->pip = 4;
    // The minimum is the same amount stated twice: 0.01 of a 100,000 lot is 1,000. Cases that
    // change one of the two change the other with it.
    eur->minQty = 1000;
    eur->maxQty = 10'000'000;
    eur->minimumLot = 0.01;
    return eur;
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each data row of the
// functions that have a _data slot. What a case changes in the mode, configuration, settings or
// symbols is therefore gone before the next row. The quote hub, the business manager and the HTTP
// client live through the whole run.
class TestBookForms : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the state of
    // each case's store fixture.
    HttpUtils m_http;

    // Owns the session that the settings, the request slot and the HTTP client are handed, so it
    // is created first in init and released last in cleanup.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // Collects the toasts and message boxes raised through the slot, so a refusal can be checked
    // by its text without a window.
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    std::shared_ptr<RecordingHooks> m_hooks;
    // The quotes the forms hear.
    QuoteHub m_quotes;
    // Has no server connection in these cases, so a request that reaches the slot ends in a notice
    // and gets no answer.
    BusinessManager m_business;
    // The slot the forms and operations send through, new for every case.
    std::unique_ptr<SymbolMap> m_symbols;
    std::unique_ptr<OrderRequestSlot> m_requests;

    // Writes to the current case's session. The cases call it before they build the object under
    // test, which then finds the mode already in place.
    void setMode(const QString &mode) { m_store->session().setExecutionMode(mode); }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        // The client outlives the cases, while the session it read before went away with the
        // previous store, so it has to be pointed at the new one here.
        m_http.setSession(m_store->session());
        Message::resetForTest();
        // Puts back the default configuration before the settings are built on it. A server number
        // of 5 set by one row would otherwise carry over to the next.
        m_configs = AppConfigs();
        m_accountSettings.emplace(m_configs, m_store->session());
        m_store->session().setSvrAddress(QStringLiteral("books.test"));
        // Ticket mode is the starting point; cases about positions switch to position mode
        // themselves.
        setMode(QStringLiteral("ticket"));
        m_store->session().userInfo().account = QStringLiteral("10001");
        m_presenter = std::make_shared<RecordingTradeNoticePresenter>();
        m_hooks = std::make_shared<RecordingHooks>();
        m_symbols = std::make_unique<SymbolMap>();
        // The slot is given a pointer to the session and, on the next line, the symbol map, so
        // both have to exist by now and to outlast it.
        m_requests = std::make_unique<OrderRequestSlot>(&m_business, &m_store->session());
        m_requests->setSymbols(*m_symbols);
        m_requests->setNotices(m_presenter);
    }

    void cleanup()
    {
        m_hooks.reset();
        // Goes before the symbol map and the store, because the slot was handed both of them.
        m_requests.reset();
        m_symbols.reset();
        m_configs = AppConfigs();
        m_accountSettings.reset();
        m_store.reset();
    }

    // A limit order opened in its stop tab shows the mid price as the stop
    // price, and the reverse; the quantity in lots of the lot size.
    void orderFields()
    {
        const SymbolPtr eur = eurUsd();
        // 150,000 at a lot size of 100,000 is the 1.5 lots expected below. The order has a
        // stop-loss but no take-profit, which the form shows as 0.00000 and not as blank.
        Order limit = order("5", OrderSide::buy, OrderType::limit, eur, 150'000, 1.07);
        limit.sl = 1.06;
        limit.tif = TimeInForce::GTC;
        limit.execInst = ExecInst::PartialFill;
        // The last argument is the tab being filled, here stop although the order is a limit
        // order. That makes the form propose a price of its own: the mid of 1.08 and 1.0802 is
        // 1.0801, shown with five digits.
        OrderOperateDataManager manager(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                        m_store->session(), nullptr, limit, OrderOperateDataManager::kName,
                                        QStringLiteral("EUR/USD"), OrderType::stop);
        QVERIFY(qobject_cast<OrdersOperateModel *>(manager.dataManager()));
        const PlaceOrdersItems stopItems = manager.currentItems();
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::stopPrice), QStringLiteral("1.08010"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::quantity), QStringLiteral("1.5"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::sl), QStringLiteral("1.06000"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::tp), QStringLiteral("0.00000"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::tif), QStringLiteral("1"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::partialFills), QStringLiteral("1"));
        QVERIFY(PlaceOrdersDataModel::find(stopItems, PlaceOrdersItemType::quantity)->enable);
        const PlaceOrdersItemPtr side = PlaceOrdersDataModel::find(stopItems, PlaceOrdersItemType::orderSide);
        // Accepts a table without a side item. If there is one, it has to be locked on the order's
        // own side, since a modification cannot turn a buy into a sell.
        QVERIFY(!side || (!side->enable && side->side == OrderSide::buy));
        // The same model also holds the limit tab's items. That tab matches the order's type, so
        // it shows the order's own price of 1.07 and no proposed one.
        const PlaceOrdersItems limitItems =
            manager.dataManager()->placeOrdersDataModel().getItemsByBehaviorAndOrderType(
                BehaviorType::orderModify, OrderType::limit);
        QCOMPARE(textOf(limitItems, PlaceOrdersItemType::limitPrice), QStringLiteral("1.07000"));
        // The state names the tile that is disabled. SELL is the left one, so a buy order leaves
        // only BUY to press.
        QCOMPARE(OrderOperateDataManager::buttonState(limit), PlaceOrderButtonDisableType::left);
        // The form's map holds the wanted kinds its table has.
        const auto map = getItemModelMap(limitItems, orderModifyFormKinds(OrderType::limit));
        QVERIFY(map.contains(PlaceOrdersItemType::limitPrice));
        QVERIFY(!map.contains(PlaceOrdersItemType::stopPrice));
        // Ticket mode without a threshold order: no threshold tab to fill.
        QCOMPARE(manager.orderTypes().size(), 3);
        manager.clear();
    }

    // Two conditions at once: an order whose symbol record is null, and server number 5, which
    // these tests use for the MT gateway.
    void orderFieldsWithoutSymbolRecordAndOnMt()
    {
        m_configs.serverVersion = 5;
        Order orphan = order("6", OrderSide::sell, OrderType::limit, nullptr, 2, 1.1);
        OrderOperateDataManager manager(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                        m_store->session(), nullptr, orphan, OrderOperateDataManager::kName,
                                        QStringLiteral("GONE"), OrderType::limit);
        const PlaceOrdersItems items = manager.currentItems();
        // Without a symbol there are no digits to format by, and the price comes out with six
        // decimals. The quantity stays the plain 2, as there is no lot size to divide it by.
        QCOMPARE(textOf(items, PlaceOrdersItemType::limitPrice), QStringLiteral("1.100000"));
        QCOMPARE(textOf(items, PlaceOrdersItemType::quantity), QStringLiteral("2"));
        // Locked here, while the same field is open for the order in orderFields, which has its
        // symbol and runs on the default server number.
        QVERIFY(!PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->enable);
        QCOMPARE(OrderOperateDataManager::buttonState(orphan), PlaceOrderButtonDisableType::right);
        manager.clear();
    }

    // Position mode: a limit order's threshold tab proposes ask + step and
    // bid - step; a threshold order shows its own bounds.
    void thresholdBounds()
    {
        setMode(QStringLiteral("position"));
        const SymbolPtr eur = eurUsd();
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        // The step is counted in pips: 2 pips are 0.0002 for this symbol. The upper bound is then
        // 1.0802 + 0.0002 = 1.0804 and the lower one 1.08 - 0.0002 = 1.0798.
        m_accountSettings->priceIncrement = 2;
        Order limit = order("7", OrderSide::buy, OrderType::limit, eur, 1000, 1.07);
        OrderOperateDataManager manager(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                        m_store->session(), nullptr, limit, OrderOperateDataManager::kName,
                                        eur->sym, OrderType::threshold);
        // One type more than the same kind of order has in ticket mode, where orderFields counts
        // three: position mode offers the threshold tab for a limit order too.
        QCOMPARE(manager.orderTypes().size(), 4);
        QCOMPARE(textOf(manager.currentItems(), PlaceOrdersItemType::upperBound), QStringLiteral("1.08040"));
        QCOMPARE(textOf(manager.currentItems(), PlaceOrdersItemType::lowerBound), QStringLiteral("1.07980"));
        manager.clear();

        Order threshold = order("8", OrderSide::sell, OrderType::threshold, eur, 1000, 1.05);
        // A threshold order carries both bounds itself, the lower in its price and the upper in
        // px2. Current quotes and the step must not replace them, though the step is still set to
        // 2.
        threshold.px2 = 1.1;
        OrderOperateDataManager own(*m_requests, m_quotes, m_configs, *m_accountSettings, m_store->session(),
                                    nullptr, threshold, OrderOperateDataManager::kName, eur->sym,
                                    OrderType::threshold);
        QCOMPARE(textOf(own.currentItems(), PlaceOrdersItemType::upperBound), QStringLiteral("1.10000"));
        QCOMPARE(textOf(own.currentItems(), PlaceOrdersItemType::lowerBound), QStringLiteral("1.05000"));
        own.clear();
    }

    // The setting decides the unit of the quantity shown: 150,000 held at a lot size of 100,000
    // reads 1.5 by lots and 150000 by quantity.
    void ticketFields_data()
    {
        QTest::addColumn<QString>("lotTrading");
        QTest::addColumn<QString>("quantity");
        QTest::addRow("by lots") << "1"
                                 << "1.5";
        QTest::addRow("by quantity") << "0"
                                     << "150000";
    }

    void ticketFields()
    {
        QFETCH(QString, lotTrading);
        QFETCH(QString, quantity);
        m_accountSettings->lotTradingText = lotTrading;
        SymbolPtr gold = symbol(QStringLiteral("XAUUSD"), 2, 1234, 1235);
        TicketPtr held = ticket("9", OrderSide::buy, gold, 150'000, 1234.5);
        // The ticket shares this symbol object, so a lot size set after the ticket was made still
        // counts. It has to be in place before the manager is built, which fills the fields from
        // it.
        gold->lotSize = 100'000;
        held->sl = 1234.5;
        TicketOperateDataManager manager(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                         m_store->session(), nullptr, *held, TicketOperateDataManager::kName,
                                         gold->sym);
        const PlaceOrdersItems items = manager.currentItems();
        QCOMPARE(textOf(items, PlaceOrdersItemType::quantity), quantity);
        // The modify form shows the ticket's size for information only; changing the size is the
        // close form's business.
        QVERIFY(!PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->enable);
        // The symbol has two digits, so 1234.5 is padded to 1234.50.
        QCOMPARE(textOf(items, PlaceOrdersItemType::openPrice), QStringLiteral("1234.50"));
        // Without a ticket summary: the stop-loss held on the ticket.
        QCOMPARE(textOf(items, PlaceOrdersItemType::sl), QStringLiteral("1234.50"));
        QCOMPARE(getItemModelMap(items, ticketModifyFormKinds()).size(), 4);
        manager.clear();
    }

    // The close forms open with the whole holding as the amount and with the tile that would add
    // to it disabled.
    void closeFormStart()
    {
        PositionPool pool;
        const SymbolPtr eur = eurUsd();
        const PositionPtr shortTwoLots = position(pool, eur, OrderSide::sell, 200'000, 1.07);
        const CloseFormStart start = CloseFormStart::forPosition(*shortTwoLots);
        // 200,000 sold is 2 lots. A short position is closed by buying, so the left tile, SELL, is
        // the disabled one.
        QCOMPARE(start.quantity, Decimal::fromUnits(2, 0));
        QCOMPARE(start.buttons, PlaceOrderButtonDisableType::left);
        const CloseFormStart buy =
            CloseFormStart::forTicket(*ticket("1", OrderSide::buy, eur, 150'000, 1.07));
        // Fifteen units with one decimal place make 1.5, the lots in 150,000. Closing a buy means
        // selling, which disables the right tile instead.
        QCOMPARE(buy.quantity, Decimal::fromUnits(15, 1));
        QCOMPARE(buy.buttons, PlaceOrderButtonDisableType::right);
    }

    // The box and toast columns hold the expected notice, empty for none. A toast in angle
    // brackets is not the text itself but a marker for the kind of refusal, which the test
    // function resolves. Server number 0 is the own server and 5 the MT gateway.
    void ticketCloseChecks_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<double>("open");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("toast");
        QTest::addRow("more than the ticket holds")
            << 0 << 100'000.0 << "1.5" << false << ""
            << "The size value must be less than or equal to ticket size";
        QTest::addRow("nothing entered") << 0 << 100'000.0 << "" << false << "Please input lot size."
                                         << "";
        // The test sets steps of 0.2 lots, and 1.5 / 0.2 = 7.5 is not a whole number of steps. The
        // close still goes out because it takes the whole ticket, which would otherwise leave a
        // remainder nobody could close.
        QTest::addRow("the whole ticket, off the step") << 0 << 150'000.0 << "1.5" << true << ""
                                                        << "";
        // The same 1.5 lots out of 2 is a partial close, so the step rule applies and refuses it.
        QTest::addRow("part of the ticket, off the step") << 0 << 200'000.0 << "1.5" << false << ""
                                                          << "<step>";
        // 0.1 lots breaks both rules, being under the minimum of 0.2 and no multiple of it. The
        // notice has to be the one about the minimum, which shows that this check comes before the
        // step check.
        QTest::addRow("own server, below the minimum") << 0 << 100'000.0 << "0.1" << false << ""
                                                       << "<min>";
        // The minimum check is passed over; the step check still applies.
        QTest::addRow("MT, below the minimum: the step refuses") << 5 << 100'000.0 << "0.1" << false << ""
                                                                 << "<step>";
    }

    // Runs one close through the amount checks, the question and the sending. The return value,
    // the number of questions and the callback count have to agree: all set for an accepted
    // amount, all zero for a refused one.
    void ticketCloseChecks()
    {
        QFETCH(int, serverVersion);
        QFETCH(double, open);
        QFETCH(QString, amount);
        QFETCH(bool, asked);
        QFETCH(QString, box);
        QFETCH(QString, toast);
        m_configs.serverVersion = serverVersion;
        m_accountSettings->lotTradingText = QStringLiteral("1");
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        const SymbolPtr eur = eurUsd();
        // Steps of a fifth of a lot.
        eur->minQty = 20'000;
        eur->minimumLot = 0.2;
        manager.ticket = *ticket("3", OrderSide::buy, eur, open, 1.07);
        int closed = 0;
        // The counter shows whether the callback ran. For a ticket it runs as soon as the close is
        // handed over, even though the slot has no connection; a position's close behaves
        // differently in positionCloseChecks.
        const bool sent = manager.closeTicketWithInputs(QStringLiteral("Close?"), fields(amount),
                                                        std::nullopt, [&] { ++closed; });
        QCOMPARE(sent, asked);
        QCOMPARE(m_hooks->questions.size(), asked ? 1 : 0);
        QCOMPARE(closed, asked ? 1 : 0);
        QCOMPARE(m_presenter->messageBoxes, box.isEmpty() ? QStringList() : QStringList{box});
        if (toast.isEmpty()) {
            // A sent close reaches the slot, which finds no connection here.
            QCOMPARE(m_presenter->toasts.size(), asked ? 1 : 0);
        } else {
            QCOMPARE(m_presenter->toasts.size(), 1);
            const QString text = m_presenter->toasts.first().text;
            if (toast == QLatin1String("<step>")) {
                QVERIFY2(text.contains(QStringLiteral("must be a multiple")), qPrintable(text));
            } else if (toast == QLatin1String("<min>")) {
                // The minimum refusal is recognised by not being the step message. Together with
                // the single toast required above, that tells the two refusals apart without
                // fixing the wording.
                QVERIFY2(!text.contains(QStringLiteral("must be a multiple")), qPrintable(text));
            } else {
                QCOMPARE(text, toast);
            }
        }
    }

    // A close of a position (position execution mode): the same amount rules
    // as a ticket's; with no amount the trader is asked for one instead of a
    // close going out for nothing.
    void positionCloseChecks_data()
    {
        QTest::addColumn<double>("open");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("toast");
        QTest::addRow("no amount: the input prompt, nothing sent")
            << 100'000.0 << "" << false << "Please input quantity."
            << "";
        // A typed zero is treated like an empty field and brings up the prompt, not a notice about
        // the minimum.
        QTest::addRow("zero: the input prompt") << 100'000.0 << "0" << false << "Please input quantity."
                                                << "";
        QTest::addRow("the whole short position, off the step") << 150'000.0 << "1.5" << true << ""
                                                                << "";
        QTest::addRow("part of the position, off the step") << 200'000.0 << "1.5" << false << ""
                                                            << "<step>";
        // 0.1 lots is 10,000, under the minimum of 20,000 that the test sets.
        QTest::addRow("below the minimum") << 100'000.0 << "0.1" << false << ""
                                           << "<min>";
    }

    void positionCloseChecks()
    {
        QFETCH(double, open);
        QFETCH(QString, amount);
        QFETCH(bool, asked);
        QFETCH(QString, box);
        QFETCH(QString, toast);
        // Position execution mode trades by quantity.
        setMode(QStringLiteral("position"));
        // Declared before the manager and so destroyed after it, since the manager keeps a
        // position made from this pool.
        PositionPool pool;
        const SymbolPtr eur = eurUsd();
        eur->minQty = 20'000;
        eur->minimumLot = 0.2;
        OrderOperateManager manager(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks);
        manager.position = position(pool, eur, OrderSide::sell, open, 1.07);
        int closed = 0;
        const bool sent = manager.closePositionWithInputs(QStringLiteral("Close?"), fields(amount),
                                                          std::nullopt, std::nullopt, [&] { ++closed; });
        QCOMPARE(sent, asked);
        QCOMPARE(m_hooks->questions.size(), asked ? 1 : 0);
        // Closed only on a success answer, which no server gives here.
        QCOMPARE(closed, 0);
        QCOMPARE(m_presenter->messageBoxes, box.isEmpty() ? QStringList() : QStringList{box});
        // Rows without an expected toast are not checked for toasts at all, so the notice of a
        // sent close that finds no connection passes unremarked here.
        if (!toast.isEmpty()) {
            QCOMPARE(m_presenter->toasts.size(), 1);
            const QString text = m_presenter->toasts.first().text;
            // One comparison covers both markers: the step wording has to be there for a step
            // refusal and must be absent for a minimum refusal.
            QCOMPARE(text.contains(QStringLiteral("must be a multiple")), toast == QLatin1String("<step>"));
        }
        // A position without its symbol record is not closed.
        manager.position->symbol = nullptr;
        QVERIFY(!manager.closePositionWithInputs(QStringLiteral("Close?"), fields(QStringLiteral("1")),
                                                 std::nullopt, std::nullopt));
    }

    // Checks the wording of the close questions, first through a ticket's form and then through
    // the text helpers directly.
    void closeQuestions()
    {
        m_accountSettings->lotTradingText = QStringLiteral("1");
        const SymbolPtr eur = eurUsd();
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        const TicketPtr held = ticket("7", OrderSide::buy, eur, 100'000, 1.07);
        BookCloseFormWidget form(*m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks,
                                 *held, nullptr, {});
        // The form starts with the whole ticket, 100,000 or 1 lot, so the question can be built
        // before anything is typed.
        QCOMPARE(form.quantityItem()->number, std::optional(Decimal::fromUnits(1, 0)));
        QCOMPARE(form.buttonState(), PlaceOrderButtonDisableType::right);
        // The slippage field is still blank, which makes this a close at market price. Zero is a
        // different choice from blank, as the next question shows.
        QCOMPARE(form.question(TradingType::sell),
                 QStringLiteral("Sell 1 Lot 100,000 EUR/USD at market price?"));
        // Slippage 0: a limit close at the bid for a buy ticket.
        form.slippageItem()->number = Decimal();
        QCOMPARE(form.question(TradingType::sell),
                 QStringLiteral("Sell limit 1 Lot 100,000 EUR/USD at price 1.08000?"));
        // The buy tile of a buy ticket's close cannot be pressed.
        QVERIFY(!form.press(TradingType::buy));
        // Building a question's text does not ask it, and the refused press does not either, so
        // the hooks have heard nothing so far.
        QVERIFY(m_hooks->questions.isEmpty());

        // The flag decides whether the lots go in front of the quantity. Two lots also take the
        // plural, against the 1 Lot above.
        QCOMPARE(BookCloseTexts::sizeText(2, 200'000, true), QStringLiteral("2 Lots 200,000"));
        QCOMPARE(BookCloseTexts::sizeText(2, 200'000, false), QStringLiteral("200,000"));
        QCOMPARE(BookCloseTexts::positionCloseQuestion(QStringLiteral("EUR/USD"), TradingType::buy,
                                                       QStringLiteral("200,000"), QStringLiteral("1.08020"),
                                                       Decimal::fromUnits(2, 0)),
                 QStringLiteral("Buy 200,000 EUR/USD at price 1.08020 slippage at 2.0 pips?"));
    }

    // The order panel opens on the tab of the order's type, a threshold order
    // on a threshold tab that exists in either execution mode; the MT
    // gateway has the one tab of the order's type.
    void orderPanelTabs_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<OrderType>("type");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("title");
        QTest::addRow("limit") << 0 << "ticket" << OrderType::limit << 3 << 1 << "behavior_type_limit";
        QTest::addRow("stop") << 0 << "ticket" << OrderType::stop << 3 << 2 << "behavior_type_stop";
        QTest::addRow("threshold, ticket mode")
            << 0 << "ticket" << OrderType::threshold << 4 << 3 << "behavior_type_threshold";
        QTest::addRow("threshold, position mode")
            << 0 << "position" << OrderType::threshold << 4 << 3 << "behavior_type_threshold";
        QTest::addRow("MT, limit") << 5 << "ticket" << OrderType::limit << 1 << 0 << "behavior_type_limit";
    }

    void orderPanelTabs()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, mode);
        QFETCH(OrderType, type);
        QFETCH(int, tabs);
        QFETCH(int, selected);
        QFETCH(QString, title);
        // Server number and mode decide which tabs exist, so both are set before the panel is
        // built.
        m_configs.serverVersion = serverVersion;
        setMode(mode);
        const SymbolPtr eur = eurUsd();
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        Order working = order(QStringLiteral("11"), OrderSide::buy, type, eur, 100'000, 1.07);
        // The second price matters to a threshold order, whose bounds are then 1.06 and 1.07.
        working.px2 = 1.06;
        OrderOperatePanelWidget panel(*m_requests, m_quotes, m_http, nullptr, m_configs, *m_accountSettings,
                                      m_store->session(), working,
                                      OrderOperatePanelTabs::startIndex(working));
        QCOMPARE(panel.tabCount(), tabs);
        QCOMPARE(panel.selectedIndex(), selected);
        QCOMPARE(panel.titles().at(selected), title);
        OrderModifyFormWidget *form = panel.currentForm();
        QVERIFY(form);
        QCOMPARE(form->formType(), type);
        // A buy order's form: only the BUY side can be pressed.
        QCOMPARE(form->buttonState(), PlaceOrderButtonDisableType::left);
        QVERIFY(!form->press(OrderSide::sell));
        QVERIFY(panel.contentHeight() > 0);
        // The panel's height is the height of its content plus the frame's fixed share, cut to
        // whole pixels.
        QCOMPARE(panel.panel()->height(), int(panel.contentHeight() + BookOperatePanelFrame::kChromeHeight));
    }

    // Tab goes down each operation form as it reads: the amount and
    // slippage, the prices, stop-loss and take-profit, the options, the
    // button that sends; right to left the same order reads from the right,
    // except the SELL and BUY tiles that keep their places.
    void panelsTabInReadingOrder_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("rightToLeft");
        for (const bool rtl : {false, true}) {
            const char *direction = rtl ? "right to left" : "left to right";
            for (const char *form : {"ticket modify", "ticket close", "position close", "limit order modify",
                                     "threshold order modify"}) {
                QTest::addRow("%s, %s", form, direction) << QString::fromLatin1(form) << rtl;
            }
        }
    }

    // Builds the named form, lists its parts in the order they should be read, walks it with the
    // Tab key and compares the two. A new section in a form has to be added to its parts list at
    // the right place, because the list is the expected order.
    void panelsTabInReadingOrder()
    {
        QFETCH(QString, form);
        QFETCH(bool, rightToLeft);
        const SymbolPtr eur = eurUsd();
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        // Stands before the panel so that it is destroyed after it; the position panel shows a
        // position made from this pool.
        PositionPool pool;
        std::unique_ptr<QWidget> panel;
        QWidget *shown = nullptr;
        QList<QWidget *> parts;
        QList<QWidget *> fixed;
        // Both close forms have the same layout, so ticket and position share this list. The price
        // buttons are also listed as fixed, because they keep their places when the layout is
        // mirrored.
        const auto closeParts = [&](BookCloseFormWidget *close) {
            shown = close;
            parts = {close->lotsRow(), close->priceButtons()};
            fixed = {close->priceButtons()};
        };
        if (form.startsWith(u"ticket")) {
            const TicketPtr held = ticket("8", OrderSide::buy, eur, 100'000, 1.07);
            // A stop-loss of 1.05 lies under the bid of 1.08, as a buy's has to. The modify button
            // must be usable in this case, since a disabled one would leave a single part to walk.
            held->sl = 1.05;
            auto *ticketPanel = new TicketOperatePanelWidget(*m_requests, m_quotes, m_configs,
                                                             *m_accountSettings, m_store->session(), m_hooks,
                                                             *held, form.endsWith(u"close") ? 1 : 0);
            // The smart pointer takes ownership; the raw pointer stays in use only to reach the
            // panel's forms.
            panel.reset(ticketPanel);
            if (form.endsWith(u"close")) {
                closeParts(ticketPanel->closeForm());
            } else {
                shown = ticketPanel->modifyForm();
                parts = {ticketPanel->modifyForm()->slTpSection(), ticketPanel->modifyForm()->modifyButton()};
            }
        } else if (form.startsWith(u"position")) {
            // Switched before the panel is built, as positions belong to position execution mode.
            setMode(QStringLiteral("position"));
            panel = std::make_unique<PositionOperatePanelWidget>(
                *m_requests, m_configs, *m_accountSettings, m_store->session(), m_hooks,
                position(pool, eur, OrderSide::sell, 100'000, 1.07));
            closeParts(panel->findChild<BookCloseFormWidget *>());
        } else {
            const OrderType type = form.startsWith(u"limit") ? OrderType::limit : OrderType::threshold;
            Order working = order(QStringLiteral("11"), OrderSide::buy, type, eur, 100'000, 1.07);
            working.px2 = 1.06;
            auto *orderPanel = new OrderOperatePanelWidget(*m_requests, m_quotes, m_http, nullptr, m_configs,
                                                           *m_accountSettings, m_store->session(), working,
                                                           OrderOperatePanelTabs::startIndex(working));
            panel.reset(orderPanel);
            OrderModifyFormWidget *modify = orderPanel->currentForm();
            shown = modify;
            // This one list serves both the limit and the threshold form, from the amount at the
            // top to the buttons at the bottom. A part that offers nothing to stop at in one of
            // them drops out when the expected order is worked out.
            parts = {modify->lotsRow(), modify->priceRow(),     modify->lowerRow(),    modify->slTpSection(),
                     modify->options(), modify->priceButtons(), modify->placeButtons()};
            fixed = {modify->priceButtons(), modify->placeButtons()};
            // A collapsed section hides its fields, and hidden widgets take no Tab stop, so the
            // options are opened to bring them into the walk.
            if (modify->options() && !modify->options()->isExpanded()) {
                modify->options()->toggleExpanded();
            }
        }
        QVERIFY(shown);
        panel->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        panel->resize(1200, 900);
        panel->show();
        QApplication::setActiveWindow(panel.get());
        // Keyboard focus moves only within an active window, so the walk has to wait for the
        // activation. The short wait after it lets pending layout and focus events run.
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        QTest::qWait(20);

        QWidget *first = nullptr;
        // The walk starts from the first stop that can really take focus; hidden or disabled ones
        // before it are skipped.
        for (QWidget *stop : FocusOrder::stops(parts)) {
            if (!first && stop->isVisible() && stop->isEnabled()) {
                first = stop;
            }
        }
        QVERIFY(first);
        const QList<QWidget *> walked = TabWalk::walk(first, shown);
        QStringList names;
        for (const QWidget *widget : walked) {
            names << TabWalk::describe(widget);
        }
        // Works out which parts the walk should visit: those with at least one visible, enabled
        // stop that belongs to that part. The indices come out ascending, which is the reading
        // order.
        QList<int> expected;
        for (int i = 0; i < parts.size(); ++i) {
            bool reached = false;
            for (QWidget *stop : FocusOrder::stops({parts.at(i)})) {
                // A stop counts only for the part it is assigned to, so one found under two parts
                // does not make both of them expected.
                reached =
                    reached || (stop->isVisible() && stop->isEnabled() && TabWalk::partOf(stop, parts) == i);
            }
            if (reached) {
                expected << i;
            }
        }
        // With fewer than two parts an order would prove nothing. For the ticket and close forms,
        // which list just two, this means both have to be reachable: the expected list is exactly
        // 0, 1.
        QVERIFY2(expected.size() >= 2, qPrintable(names.join(u", ")));
        QVERIFY2(TabWalk::partsOf(walked, parts) == expected, qPrintable(names.join(u", ")));
        // The check on the parts compares whole sections; this one looks at the single widgets,
        // with the direction taken into account and the fixed tiles left out of the mirroring.
        const QStringList faults = TabWalk::readingFaults(walked, rightToLeft, fixed);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(faults.join(u'\n') + QStringLiteral("\nwalked: ") + names.join(u", ")));
    }

    // The ticket panel: 442 px on its modify tab without stop-loss and
    // take-profit, 20 more for each, 317 on its close tab.
    void ticketPanelHeights()
    {
        const SymbolPtr eur = eurUsd();
        m_symbols->insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_store->session()));
        const TicketPtr plain = ticket("8", OrderSide::sell, eur, 100'000, 1.07);
        TicketOperatePanelWidget panel(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                       m_store->session(), m_hooks, *plain, 0);
        // This ticket has neither a stop-loss nor a take-profit, so the height is the bare one.
        QCOMPARE(panel.contentHeight(), 442.0);
        QVERIFY(panel.modifyForm());
        QCOMPARE(panel.modifyForm()->buttonTitle(*m_accountSettings, *plain),
                 QStringLiteral("Modify Ticket#8 SELL 1 Lot EUR/USD"));
        // The height has to follow the selected tab, not stay at the one the panel opened with.
        panel.selectTab(1);
        QCOMPARE(panel.contentHeight(), 317.0);
        QVERIFY(panel.closeForm());
        // The ticket is a sell, closed by buying, so the SELL tile on the left is disabled.
        QCOMPARE(panel.closeForm()->buttonState(), PlaceOrderButtonDisableType::left);

        const TicketPtr both = ticket("9", OrderSide::buy, eur, 100'000, 1.07);
        both->sl = 1.05;
        both->tp = 1.10;
        TicketOperatePanelWidget second(*m_requests, m_quotes, m_configs, *m_accountSettings,
                                        m_store->session(), m_hooks, *both, 0);
        // Both prices are set, so the height is 442 + 20 + 20 = 482.
        QCOMPARE(second.contentHeight(), 482.0);
        // The stop-loss and take-profit fit a buy: the modify button is usable.
        QTRY_VERIFY(second.modifyForm()->modifyEnabled());
    }
};

// Supplies the main function with the QApplication that the widgets need.
QTEST_MAIN(TestBookForms)
#include "tst_book_forms.moc"
