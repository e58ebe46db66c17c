// The order command without a server: every refusal with its text and its
// channel (toast, message box, the trading guard's alert), the amount filled
// in from lots or units, slippage turned into a limit price, the MT defaults,
// the confirmation texts and when an order goes to the send point.
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_entry_checks.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/place_orders/order_operate_presenter.h"
#include "business/place_orders/place_orders_command.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/ui/place_orders_registration.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"
#include "support/shown_alerts.h"
#include "support/test_decimal.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");
// With the connection check set to false in init(), this toast is what an order that reached the
// send point leaves behind, so the tests read it as "sent".
const QString kNotConnected =
    QStringLiteral("Not connected to the trading server. The request was not sent.");

// EUR/USD at 1.10000 / 1.10020, 5 digits, 4 pip decimals, 100,000 per lot,
// 1,000 units at least and as the step, 10,000,000 at most.
SymbolPtr eurUsd()
{
    // The ask is 2 pips above the bid, so a result shows which of the two was used: a buy's
    // slippage limit starts from 1.10020, a sell's from 1.10000.
    auto s = std::make_shared<Symbol>();
    s->sym = kEurUsd;
    s->secType = SecurityType::FOR;
    s->dec = 5;
    s->pip = 4;
    s->lotSize = 100'000;
    s->minQty = 1'000;
    s->maxQty = 10'000'000;
    s->minimumLot = 0.01;
    s->bid = 1.1;
    s->ask = 1.1002;
    return s;
}

// An index without any minimum, so a zero amount reaches its own check.
SymbolPtr noMinimum()
{
    // minQty, maxQty and minimumLot keep the defaults of Symbol. With EUR/USD a zero amount would
    // stop at the 0.01 lot minimum instead and show a different text.
    auto s = std::make_shared<Symbol>();
    s->sym = QStringLiteral("US30");
    s->secType = SecurityType::CFD;
    s->dec = 1;
    s->lotSize = 1;
    s->bid = 39'000;
    s->ask = 39'002;
    return s;
}

enum class Channel { toast, messageBox, alert };

struct Refusal
{
    Channel channel;
    QString text;
};

// A complete market order by default: lots and units agree, and confirmation is off. Prices are
// left unset, so a limit, stop or threshold order made here fails validation until the caller
// fills them in.
PlaceOrderArgs buy(double lots, OrderType type = OrderType::market)
{
    PlaceOrderArgs args;
    args.symbol = kEurUsd;
    args.orderType = type;
    args.side = OrderSide::buy;
    args.lots = dec(lots);
    // fromUnits(100'000, 0) is the whole number 100,000, the lot size of eurUsd(); 0.015 lots
    // become 1,500 units. The factor is fixed, so this helper doesn't fit a symbol with another
    // lot size.
    args.qty = dec(lots) * Decimal::fromUnits(100'000, 0);
    return args;
}

// Records what the command asks of the views: questions (answered later by
// the test), trading checks, and the answer it gives to the trading check.
class RecordingPlaceOrdersPresenter final : public PlaceOrdersPresenter
{
public:
    QStringList questions;
    // questions and yes grow together, so the answer at an index belongs to the question at the
    // same index.
    QList<std::function<void()>> yes;
    int tradingChecks = 0;
    bool refuse = false;

    // Keeps the answer and returns without running it, so the order stays held back until the test
    // calls the stored function.
    void askConfirmation(const QString &question, std::function<void()> onYes) override
    {
        questions.append(question);
        yes.append(std::move(onYes));
    }
    bool refuseTrading() override
    {
        ++tradingChecks;
        return refuse;
    }
    bool takeButtonPress() override { return true; }
    void setRequestErrorToastsShown(bool) override {}
};

// Records the order operations' questions and the ticket panels they open.
class RecordingOrderOperatePresenter final : public OrderOperatePresenter
{
public:
    QStringList questions;
    QList<std::function<void()>> yes;
    QStringList panels;

    void askConfirmation(const QString &question, std::function<void()> onYes) override
    {
        questions.append(question);
        yes.append(std::move(onYes));
    }
    void showTicketPanel(const Ticket &ticket, int tab) override
    {
        // Ticket 7 on tab 1 is recorded as "7:1", so one string comparison checks both.
        panels.append(QStringLiteral("%1:%2").arg(ticket.tktId).arg(tab));
    }
};

} // namespace

// The data tables store these types in a QVariant. The declarations follow the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(PlaceOrderArgs)
Q_DECLARE_METATYPE(Channel)

class TestPlaceOrdersCommand : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Owns the session; the settings, the slot and the command are all given that session, so this
    // is the last object cleanup() drops.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // The window the program's alert boxes show over.
    std::unique_ptr<PageNavigator> m_navigator;
    // The slot the command sends through, new for every case.
    BusinessManager m_business;
    std::unique_ptr<SymbolMap> m_symbols;
    std::unique_ptr<OrderRequestSlot> m_requests;
    std::unique_ptr<PlaceOrdersCommand> m_command;

    Session &session() { return m_store->session(); }

    // The alert boxes open now, oldest first.
    QList<MovableAlertBox *> alerts() const { return shownAlerts(m_navigator.get()); }

    // What the trader was told, on whichever channel.
    QList<Refusal> told() const
    {
        // Grouped by channel and not by time: toasts, message boxes, then open alerts. A test with
        // a single expected message can check the size and the first entry alone.
        QList<Refusal> list;
        for (const auto &toast : m_presenter->toasts) {
            list.append({Channel::toast, toast.text});
        }
        for (const QString &text : m_presenter->messageBoxes) {
            list.append({Channel::messageBox, text});
        }
        // Alerts are read from the open windows and not from a record, so one that was closed no
        // longer counts.
        for (const QString &text : shownAlertTexts(m_navigator.get())) {
            list.append({Channel::alert, text});
        }
        return list;
    }

    // Switches between lots and units, which decides the limits that are checked, the wording of
    // the refusals and whether the question names the lots.
    void setByLots(bool lots) { m_accountSettings->setTradeByLot(lots); }

private Q_SLOTS:
    // Repeated for each data row as well, so alerts, toasts and changed settings don't carry over.
    // Each object is made after those it takes: store, settings, navigator, symbols, slot, then
    // the command.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        Message::resetForTest();
        m_accountSettings.emplace(m_configs, session());
        m_navigator = std::make_unique<PageNavigator>();
        // The program's alert boxes find their window through this static pointer, so it has to be
        // set before a command can raise one.
        PageNavigator::setAppNavigator(m_navigator.get());
        m_symbols = std::make_unique<SymbolMap>();
        m_requests = std::make_unique<OrderRequestSlot>(&m_business, &session());
        m_requests->setSymbols(*m_symbols);
        m_presenter = RecordingTradeNoticePresenter::setOn(*m_requests);
        // The desktop presenter, so the refusals and questions reach the recorded alert box.
        m_command = std::make_unique<PlaceOrdersCommand>(
            *m_requests, *m_accountSettings, session(),
            std::make_shared<MovableAlertPlaceOrdersPresenter>(session()));
        // Nothing is connected: an order that reaches the send point says so at once.
        m_requests->setConnectionCheck([] { return false; });
        m_symbols->insert(kEurUsd, SymbolModel::fromSym(eurUsd(), m_configs, session()));
        m_symbols->insert(QStringLiteral("US30"), SymbolModel::fromSym(noMinimum(), m_configs, session()));
    }

    // The reverse of init(). The static navigator pointer is cleared while the navigator still
    // exists, so nothing can reach it through a dangling pointer afterwards.
    void cleanup()
    {
        m_command.reset();
        m_requests.reset();
        m_symbols.reset();
        PageNavigator::setAppNavigator(nullptr);
        m_navigator.reset();
        m_accountSettings.reset();
        m_store.reset();
    }

    // byLots matters for the amount rows, where the same check has a lot form and a unit form with
    // its own number; the price rows run by lots.
    void refusals_data()
    {
        QTest::addColumn<PlaceOrderArgs>("args");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<QString>("text");

        PlaceOrderArgs unknown = buy(1);
        unknown.symbol = QStringLiteral("NOPE");
        QTest::addRow("unknown symbol") << unknown << true << Channel::toast << "symbol is null.";
        // 0.001 lots are 100 units, under the 0.01 lots or 1,000 units required.
        QTest::addRow("below the minimum lots")
            << buy(0.001) << true << Channel::toast
            << "The order lots must be larger than or equal to 0.01. Please try again.";
        QTest::addRow("below the minimum quantity")
            << buy(0.005) << false << Channel::toast
            << "The order quantity must be larger than or equal to 1,000. Please try again.";
        // The maximum in lots comes from the units: 10,000,000 / 100,000 = 100, so 101 is too
        // much.
        QTest::addRow("above the maximum lots")
            << buy(101) << true << Channel::toast
            << "The order lots must be less than or equal to 100. Please try again.";
        // 0.015 lots are 1,500 units: above the minimum, but one and a half steps of 1,000, so the
        // step check is the one that refuses.
        QTest::addRow("not a multiple of the quantity step")
            << buy(0.015) << false << Channel::toast
            << "The entered order quantity (1,500) must be a multiple of the minimum quantity (1,000). "
               "Please "
               "try again.";
        // Lots and quantity both stay zero, so neither can be filled in from the other.
        PlaceOrderArgs zero;
        zero.symbol = QStringLiteral("US30");
        QTest::addRow("zero lots") << zero << true << Channel::messageBox << "Please input lot size.";
        QTest::addRow("zero quantity") << zero << false << Channel::messageBox << "Please input quantity.";
        QTest::addRow("limit price missing")
            << buy(1, OrderType::limit) << true << Channel::messageBox << "Please input limit price.";
        QTest::addRow("stop price missing")
            << buy(1, OrderType::stop) << true << Channel::messageBox << "Please input stop price.";
        // One object is edited from row to row. operator<< stores a copy of its state at that
        // moment, so the order of the assignments and rows below matters.
        PlaceOrderArgs threshold = buy(1, OrderType::threshold);
        threshold.lowerBound = dec(1.09);
        QTest::addRow("upper bound missing")
            << threshold << true << Channel::messageBox << "Please input upper bound.";
        threshold.upperBound = dec(1.11);
        threshold.lowerBound = Decimal();
        QTest::addRow("lower bound missing")
            << threshold << true << Channel::messageBox << "Please input lower bound.";
        threshold.lowerBound = dec(1.11);
        QTest::addRow("equal bounds")
            << threshold << true << Channel::messageBox << "Invalid upper bound or lower bound.";
        PlaceOrderArgs marketSl = buy(1);
        // One point above the bid 1.10000 but below the ask 1.10020: a buy's stop loss is held
        // against the bid, the price it would close at.
        marketSl.sl = dec(1.10001);
        QTest::addRow("buy stop loss above the bid")
            << marketSl << true << Channel::messageBox << "Invalid Stop Loss or Take Profit Price.";
        PlaceOrderArgs sellTp = buy(1);
        sellTp.side = OrderSide::sell;
        // The mirror case: a sell closes at the ask 1.10020, and 1.10021 is one point above it, so
        // the take profit would lie on the losing side.
        sellTp.tp = dec(1.10021);
        QTest::addRow("sell take profit above the ask")
            << sellTp << true << Channel::messageBox << "Invalid Stop Loss or Take Profit Price.";
        PlaceOrderArgs limitTp = buy(1, OrderType::limit);
        limitTp.limitPrice = dec(1.09);
        // A pending order is measured against its own price: 1.08 is below the limit 1.09, where a
        // buy could make no profit.
        limitTp.tp = dec(1.08);
        QTest::addRow("limit buy take profit below its own price")
            << limitTp << true << Channel::messageBox << "Invalid Stop Loss or Take Profit Price.";
        // Puts the bounds back to 1.09 and 1.11 so that the stop loss of 1.2 is the only fault
        // left.
        threshold.lowerBound = dec(1.09);
        threshold.sl = dec(1.2);
        QTest::addRow("threshold buy stop loss above the bid")
            << threshold << true << Channel::messageBox << "Invalid Stop Loss or Take Profit Price.";
    }

    // Drives the command from its outer entry point, so a row also proves that a refusal ends the
    // whole run: exactly one message, on one channel, and nothing sent.
    void refusals()
    {
        QFETCH(PlaceOrderArgs, args);
        QFETCH(bool, byLots);
        QFETCH(Channel, channel);
        QFETCH(QString, text);
        setByLots(byLots);
        m_command->placeOrderBy(args);
        const QList<Refusal> list = told();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().channel, channel);
        QCOMPARE(list.first().text, text);
        // Nothing reached the send point.
        QCOMPARE(m_presenter->overlayShows, 0);
    }

    void viewOnlyAndTradingOffAreRefusedByTheGuard()
    {
        // The two flags are set one at a time, so each refusal has one cause; view-only is cleared
        // before trading is switched off.
        session().userInfo().viewOnly = true;
        m_command->placeOrderBy(buy(1));
        session().userInfo().viewOnly = false;
        session().userInfo().enableTrading = false;
        m_command->placeOrderBy(buy(1));
        // Both boxes stay open, because nothing answers them, and the list runs from oldest to
        // newest: the first is the view-only refusal, the last the one for disabled trading.
        QCOMPARE(alerts().size(), 2);
        QCOMPARE(alerts().first()->message(),
                 QStringLiteral("Trading is disabled, please contact the support team."));
        QCOMPARE(alerts().last()->message(), Message::text(QStringLiteral("user_disabled_trading")));
        QVERIFY(m_presenter->toasts.isEmpty());
        QCOMPARE(m_presenter->overlayShows, 0);
    }

    void belowTheMinimumTellsTheCallback()
    {
        std::optional<double> minimum;
        PlaceOrderArgs args = buy(0.001);
        // The lambda writes into the local variable by reference, which holds because the command
        // calls it during placeOrderBy() and args ends with the function.
        args.minQtyCallback = [&minimum](double value) {
            minimum = value;
        };
        setByLots(true);
        m_command->placeOrderBy(args);
        // The value comes in the unit the trader works in: 0.01 lots here, 1,000 units below for
        // the same order of 100 units.
        QCOMPARE(minimum, std::optional<double>(0.01));
        setByLots(false);
        m_command->placeOrderBy(args);
        QCOMPARE(minimum, std::optional<double>(1'000));
    }

    // Equal to the reference passes; a take profit of 0 is never checked.
    void stopLossEqualToTheBidPasses()
    {
        PlaceOrderArgs args = buy(1);
        args.sl = dec(1.1);
        args.tp = Decimal();
        // validate() only checks and returns the request, it sends nothing, so an empty told()
        // also means no not-connected toast.
        QVERIFY(m_command->validate(args));
        QVERIFY(told().isEmpty());
    }

    void amountsAreFilledIn()
    {
        // By units the missing quantity comes from the lots: 0.1 * 100,000 = 10,000. By lots it
        // works the other way: 250,000 / 100,000 = 2.5.
        setByLots(false);
        PlaceOrderArgs args = buy(0.1);
        args.qty = Decimal();
        const std::optional<PlaceOrderRequest> request = m_command->validate(args);
        QVERIFY(request);
        QCOMPARE(request->draft.quantity, Decimal::fromUnits(10'000, 0));
        setByLots(true);
        args = buy(0);
        args.qty = Decimal::fromUnits(250'000, 0);
        QCOMPARE(m_command->validate(args)->lots, 2.5);
    }

    // The panel's fields as the command reads them: typed values, taken as they are.
    void fieldsBecomeArguments()
    {
        PlaceOrdersDataModel model(0);
        // The behavior has to be set before currentItems(), which picks the fields for it.
        model.behaviorType = BehaviorType::marketEnter;
        PlaceOrdersItems items = model.currentItems();
        // The items are shared with the model: what is written through find() is what
        // argsFromDataModel() reads.
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->number = dec("1000.5");
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::tif)->tif = TimeInForce::IOC;
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::partialFills)->execInst = ExecInst::AllOrNone;
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::sl)->number = dec("1.09000");

        // An empty slippage field: a market order with slippage -1.
        std::optional<PlaceOrderArgs> args =
            PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                  session(), model, kEurUsd, OrderSide::buy);
        QVERIFY(args);
        QCOMPARE(args->orderType, OrderType::market);
        // -1 marks a field left empty. It has to stay apart from a typed 0, which turns the order
        // into a limit at the quote.
        QCOMPARE(args->slippage, Decimal::fromUnits(-1, 0));
        QCOMPARE(args->lots, dec("1000.5"));
        // 1,000.5 lots times 100,000 units. That is above the symbol's maximum of 10,000,000, yet
        // arguments are returned: reading the fields applies no amount limits, validate() does.
        QCOMPARE(args->qty, Decimal::fromUnits(100'050'000, 0));
        QCOMPARE(args->tif, TimeInForce::IOC);
        QCOMPARE(args->execInst, ExecInst::AllOrNone);
        QCOMPARE(args->sl, dec(1.09));

        // Slippage 0: a limit order at the ask (buy) or the bid (sell).
        PlaceOrdersItemPtr slippage = PlaceOrdersDataModel::find(items, PlaceOrdersItemType::slippage);
        slippage->number = Decimal();
        args = PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                     session(), model, kEurUsd, OrderSide::buy);
        QCOMPARE(args->orderType, OrderType::limit);
        QCOMPARE(args->limitPrice.text(), QStringLiteral("1.10020"));
        QCOMPARE(args->slippage, Decimal());
        args = PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                     session(), model, kEurUsd, OrderSide::sell);
        QCOMPARE(args->limitPrice.text(), QStringLiteral("1.10000"));
        // Slippage 3 pips on a buy: ask + 0.0003.
        slippage->number = dec(3);
        args = PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                     session(), model, kEurUsd, OrderSide::buy);
        QCOMPARE(args->limitPrice.text(), QStringLiteral("1.10050"));
        QCOMPARE(args->slippage, dec(3));

        // The quantity field's callback counts only while the field is editable.
        PlaceOrdersItemPtr quantity = PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity);
        quantity->callback = [](double) {
        };
        QVERIFY(PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                      session(), model, kEurUsd, OrderSide::buy)
                    ->minQtyCallback);
        quantity->enable = false;
        QVERIFY(!PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                       session(), model, kEurUsd, OrderSide::buy)
                     ->minQtyCallback);

        QVERIFY(!PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                       session(), model, QStringLiteral("NOPE"),
                                                       OrderSide::buy));
        // The single toast also shows that none of the earlier calls raised one; only the unknown
        // symbol does.
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, QStringLiteral("symbol is null."));
    }

    // Mended: the slippage field kept one decimal, so 0.05 pips went out as
    // 0.1 and 0.04 as 0; the typed slippage moves the limit price exactly.
    void slippageKeepsItsHundredths_data()
    {
        QTest::addColumn<QString>("slippage");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("limitPrice");
        // EUR/USD: 5 digits, pip 0.0001, ask 1.10020, bid 1.10000.
        QTest::addRow("0.05 pips on a buy") << "0.05" << int(OrderSide::buy) << "1.10020";
        // 0.04 pips are 0.000004, less than one point of 0.00001, so the limit stays at the ask.
        QTest::addRow("0.04 pips on a buy") << "0.04" << int(OrderSide::buy) << "1.10020";
        // 1.25 pips are 0.000125, and 1.10000 less that is 1.099875. It goes up to 1.09988, the
        // side nearer the bid.
        QTest::addRow("1.25 pips on a sell") << "1.25" << int(OrderSide::sell) << "1.09988";
        QTest::addRow("10.5 pips on a buy") << "10.5" << int(OrderSide::buy) << "1.10125";
    }

    void slippageKeepsItsHundredths()
    {
        QFETCH(QString, slippage);
        QFETCH(int, side);
        QFETCH(QString, limitPrice);
        PlaceOrdersDataModel model(0);
        model.behaviorType = BehaviorType::marketEnter;
        const PlaceOrdersItems items = model.currentItems();
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->number = dec(1);
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::slippage)->number =
            Decimal::parse(slippage, 2);
        const std::optional<PlaceOrderArgs> args =
            PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                  session(), model, kEurUsd, OrderSide(side));
        QVERIFY(args);
        QCOMPARE(args->slippage.text(), slippage);
        QCOMPARE(args->limitPrice.text(), limitPrice);
        // The price is compared again after validate(), so a second rounding on the way to the
        // draft would show.
        const std::optional<PlaceOrderRequest> request = m_command->validate(*args);
        QVERIFY(request);
        QCOMPARE(request->draft.type, OrderType::limit);
        QCOMPARE(request->draft.limitPrice.text(), limitPrice);
    }

    // Mended: the limit a slippage makes was rounded half up, so 1.25 pips
    // of USD/JPY went out as 1.3 and 0.05 pips of EUR/USD as 0.1 on a buy.
    // The limit is rounded toward the quote: it never allows more than the
    // slippage typed, and it is the nearest price that does. The closes of
    // the books move the closing side's quote by the same rule.
    void slippageLimitNeverAllowsMore_data()
    {
        // digits sets the smallest price step and pip the size of one pip, 10 to the minus pip.
        // The expected prices follow from quote plus or minus slippage times pip, cut toward the
        // quote.
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("pip");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<QString>("slippage");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("limitPrice");
        // These names hide the buy() helper inside this function, where the rows need the sides as
        // plain numbers.
        const int buy = int(OrderSide::buy);
        const int sell = int(OrderSide::sell);
        // clang-format off
        QTest::addRow("USD/JPY 1.25 pips, buy")   << 3 << 2 << "151.570" << "151.585" << "1.25" << buy  << "151.597";
        // The pip is 0.01, so 1.25 pips are 0.0125. 151.570 - 0.0125 = 151.5575, and the next
        // price toward the bid is 151.558; the buy above has 151.5975 and drops to 151.597.
        QTest::addRow("USD/JPY 1.25 pips, sell")  << 3 << 2 << "151.570" << "151.585" << "1.25" << sell << "151.558";
        // 151.5574 is nearer to 151.557, yet the result is 151.558: the direction counts, not the
        // distance.
        QTest::addRow("USD/JPY 1.26 pips, sell")  << 3 << 2 << "151.570" << "151.585" << "1.26" << sell << "151.558";
        QTest::addRow("USD/JPY 1.24 pips, buy")   << 3 << 2 << "151.570" << "151.585" << "1.24" << buy  << "151.597";
        QTest::addRow("USD/JPY 2 pips, buy")      << 3 << 2 << "151.570" << "151.585" << "2"    << buy  << "151.605";
        QTest::addRow("EUR/USD 0.05 pips, buy")   << 5 << 4 << "1.10000" << "1.10020" << "0.05" << buy  << "1.10020";
        QTest::addRow("EUR/USD 0.05 pips, sell")  << 5 << 4 << "1.10000" << "1.10020" << "0.05" << sell << "1.10000";
        QTest::addRow("EUR/USD 0.06 pips, sell")  << 5 << 4 << "1.10000" << "1.10020" << "0.06" << sell << "1.10000";
        // 0.15 pips are 1.5 points: one full point is allowed and the half is dropped.
        QTest::addRow("EUR/USD 0.15 pips, buy")   << 5 << 4 << "1.10000" << "1.10020" << "0.15" << buy  << "1.10021";
        QTest::addRow("EUR/USD 1.25 pips, sell")  << 5 << 4 << "1.10000" << "1.10020" << "1.25" << sell << "1.09988";
        QTest::addRow("XAUUSD 0.55 pips, buy")    << 2 << 1 << "2349.70" << "2350.00" << "0.55" << buy  << "2350.05";
        QTest::addRow("XAUUSD 0.55 pips, sell")   << 2 << 1 << "2349.70" << "2350.00" << "0.55" << sell << "2349.65";
        QTest::addRow("index 1 digit 0.75 pips, buy")  << 1 << 0 << "39000.0" << "39002.0" << "0.75" << buy  << "39002.7";
        // With pip 0 a pip is 1.0: 39000.0 - 0.75 = 38999.25, raised to 38999.3.
        QTest::addRow("index 1 digit 0.75 pips, sell") << 1 << 0 << "39000.0" << "39002.0" << "0.75" << sell << "38999.3";
        QTest::addRow("0 digits 2.5 pips, buy")   << 0 << 0 << "500" << "502" << "2.5" << buy  << "504";
        // Whole-number prices: 500 - 2.5 = 497.5, and 497 would allow 3 pips, so 498 goes out.
        QTest::addRow("0 digits 2.5 pips, sell")  << 0 << 0 << "500" << "502" << "2.5" << sell << "498";
        QTest::addRow("6 digits 0.99 pips, buy")  << 6 << 4 << "0.654320" << "0.654330" << "0.99" << buy  << "0.654429";
        QTest::addRow("6 digits 0.99 pips, sell") << 6 << 4 << "0.654320" << "0.654330" << "0.99" << sell << "0.654221";
        // clang-format on
    }

    void slippageLimitNeverAllowsMore()
    {
        QFETCH(int, digits);
        QFETCH(int, pip);
        QFETCH(QString, bid);
        QFETCH(QString, ask);
        QFETCH(QString, slippage);
        QFETCH(int, side);
        QFETCH(QString, limitPrice);
        // Starts from EUR/USD to keep its lot size and amount limits, so 1 lot is acceptable in
        // each row and only prices vary.
        auto symbol = eurUsd();
        symbol->sym = QStringLiteral("S%1").arg(digits);
        symbol->dec = digits;
        symbol->pip = pip;
        // The symbol holds its quotes as doubles, while the bounds further down are parsed from
        // the texts again, so the comparison stays in exact decimals.
        symbol->bid = Decimal::parse(bid)->toDouble();
        symbol->ask = Decimal::parse(ask)->toDouble();
        m_symbols->insert(symbol->sym, SymbolModel::fromSym(symbol, m_configs, session()));

        PlaceOrdersDataModel model(0);
        model.behaviorType = BehaviorType::marketEnter;
        const PlaceOrdersItems items = model.currentItems();
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->number = dec(1);
        const Decimal pips = *Decimal::parse(slippage, 2);
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::slippage)->number = pips;
        const std::optional<PlaceOrderArgs> args =
            PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                  session(), model, symbol->sym, OrderSide(side));
        QVERIFY(args);
        const std::optional<PlaceOrderRequest> request = m_command->validate(*args);
        QVERIFY(request);
        QCOMPARE(request->draft.type, OrderType::limit);
        const Decimal sent = request->draft.limitPrice;
        QCOMPARE(sent.text(), limitPrice);

        // The quote moved by exactly what was typed, with no rounding.
        const Decimal move = Decimal::fromUnits(pips.units(), pips.decimals() + pip);
        // The smallest price change: 0.001 at three digits. move above has the units of the
        // slippage with the decimals raised by pip, so 1.25 with pip 2 gives 125 units at four
        // decimals, 0.0125.
        const Decimal step = Decimal::fromUnits(1, digits);
        if (OrderSide(side) == OrderSide::buy) {
            const Decimal allowed = *Decimal::parse(ask) + move;
            // These two checks leave one possible price. For 151.5975 allowed, 151.597 is not
            // above it, and one step more, 151.598, is.
            QVERIFY2(sent <= allowed, qPrintable(sent.text() + QStringLiteral(" > ") + allowed.text()));
            QVERIFY(sent + step > allowed);
        } else {
            // For a sell the limit is a floor: with 151.5575 allowed, 151.558 holds it and 151.557
            // would go below.
            const Decimal allowed = *Decimal::parse(bid) - move;
            QVERIFY2(sent >= allowed, qPrintable(sent.text() + QStringLiteral(" < ") + allowed.text()));
            QVERIFY(sent - step < allowed);
        }
        // A holding of the other side closes at the same price.
        QCOMPARE(
            OrderEntryChecks::limitPriceBySlippage(*m_symbols->value(symbol->sym), pips, OrderSide(side)),
            sent);
    }

    // A pending order whose price the market has reached is filled at once:
    // the trader is told so before it goes out, also with confirmations off;
    // a price still ahead of the market, and a market order's slippage
    // limit, go out as before.
    void pendingOrdersFilledAtOnceAreSaidSo_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("hint");
        // EUR/USD: bid 1.10000, ask 1.10020.
        const QString atOnce = QStringLiteral("%1 %2 has already been reached (%3 %4): this order will be "
                                              "filled at once at the market price.");
        // The quote counts as reached when it equals the price. A buy stop is filled once the ask
        // is at or above it.
        QTest::addRow("buy stop at the ask") << int(OrderType::stop) << int(OrderSide::buy) << "1.10020"
                                             << atOnce.arg(u"Stop Price", u"1.10020", u"ASK", u"1.10020");
        QTest::addRow("buy stop below the ask") << int(OrderType::stop) << int(OrderSide::buy) << "1.08"
                                                << atOnce.arg(u"Stop Price", u"1.08000", u"ASK", u"1.10020");
        // One point above the ask is still ahead of the market; the empty hint means the order
        // goes out without a question.
        QTest::addRow("buy stop above the ask") << int(OrderType::stop) << int(OrderSide::buy) << "1.10021"
                                                << "";
        QTest::addRow("sell stop at the bid") << int(OrderType::stop) << int(OrderSide::sell) << "1.1"
                                              << atOnce.arg(u"Stop Price", u"1.10000", u"BID", u"1.10000");
        QTest::addRow("sell stop below the bid") << int(OrderType::stop) << int(OrderSide::sell) << "1.09999"
                                                 << "";
        // A limit works the other way round from a stop: a buy limit is reached when the ask is at
        // or below it, so 1.2 against 1.10020 fills at once.
        QTest::addRow("buy limit above the ask")
            << int(OrderType::limit) << int(OrderSide::buy) << "1.2"
            << atOnce.arg(u"Limit Price", u"1.20000", u"ASK", u"1.10020");
        QTest::addRow("buy limit below the ask") << int(OrderType::limit) << int(OrderSide::buy) << "1.10019"
                                                 << "";
        QTest::addRow("sell limit at the bid") << int(OrderType::limit) << int(OrderSide::sell) << "1.10000"
                                               << atOnce.arg(u"Limit Price", u"1.10000", u"BID", u"1.10000");
        // 1.1001 lies between the bid and the ask. A sell is filled at the bid 1.10000, which
        // hasn't reached it, so no hint is due.
        QTest::addRow("sell limit above the bid") << int(OrderType::limit) << int(OrderSide::sell) << "1.1001"
                                                  << "";
    }

    void pendingOrdersFilledAtOnceAreSaidSo()
    {
        QFETCH(int, type);
        QFETCH(int, side);
        QFETCH(QString, price);
        QFETCH(QString, hint);
        PlaceOrderArgs args = buy(1, OrderType(type));
        args.side = OrderSide(side);
        (OrderType(type) == OrderType::limit ? args.limitPrice : args.stopPrice) =
            dec(price.toLatin1().constData());
        // Confirmations off: only the hint holds the order back.
        m_command->placeOrderBy(args);
        if (hint.isEmpty()) {
            QVERIFY(alerts().isEmpty());
            QCOMPARE(m_presenter->toasts.size(), 1);
            QCOMPARE(m_presenter->toasts.first().text, kNotConnected);
            return;
        }
        QCOMPARE(alerts().size(), 1);
        // Only the beginning is compared: the hint, then an empty line. What follows it is not
        // part of this test.
        QVERIFY2(alerts().first()->message().startsWith(hint + QStringLiteral("\n\n")),
                 qPrintable(alerts().first()->message()));
        QVERIFY(m_presenter->toasts.isEmpty());
        alerts().first()->confirm();
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, kNotConnected);
    }

    void slippageLimitOfAMarketOrderIsNoSurprise()
    {
        PlaceOrdersDataModel model(0);
        model.behaviorType = BehaviorType::marketEnter;
        const PlaceOrdersItems items = model.currentItems();
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->number = dec(1);
        // 2 pips make a buy limit at 1.10040, above the ask. Entered as a plain limit order that
        // price would bring the at-once hint, so the command has to tell the two apart.
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::slippage)->number = dec(2);
        // placeOrderByDataModel() takes the confirm setting from the account; "0" switches it off,
        // leaving the hint as the only thing that could hold the order back.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        m_command->placeOrderByDataModel(model, kEurUsd, OrderSide::buy);
        QVERIFY(alerts().isEmpty());
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, kNotConnected);
    }

    // The MT gateway's panels have no slippage, tif or fill fields: market
    // orders go out as market orders, slippage 0, GTC, partial fills allowed.
    void mtDefaults()
    {
        PlaceOrdersDataModel model(5);
        model.behaviorType = BehaviorType::marketEnter;
        PlaceOrdersDataModel::find(model.currentItems(), PlaceOrdersItemType::quantity)->number = dec(1);
        const std::optional<PlaceOrderArgs> args =
            PlaceOrdersCommand::argsFromDataModel(m_presenter.get(), m_symbols.get(), *m_accountSettings,
                                                  session(), model, kEurUsd, OrderSide::sell);
        QCOMPARE(args->orderType, OrderType::market);
        // Here slippage 0 goes with a market order. On the own server a typed 0 makes a limit, so
        // the order type can't be derived from the slippage alone.
        QCOMPARE(args->slippage, Decimal());
        QCOMPARE(args->tif, TimeInForce::GTC);
        QCOMPARE(args->execInst, ExecInst::PartialFill);
        QCOMPARE(args->side, OrderSide::sell);
    }

    void confirmationTexts_data()
    {
        QTest::addColumn<PlaceOrderArgs>("args");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<QString>("text");
        // 0.5 takes "Lot" and 2 takes "Lots"; the units follow in both, 0.5 * 100,000 = 50,000.
        QTest::addRow("market by lots") << buy(0.5) << true << "Buy 0.5 Lot 50,000 EUR/USD at market price?";
        QTest::addRow("market, lots plural")
            << buy(2) << true << "Buy 2 Lots 200,000 EUR/USD at market price?";
        QTest::addRow("market by quantity") << buy(0.5) << false << "Buy 50,000 EUR/USD at market price?";
        PlaceOrderArgs limit = buy(1, OrderType::limit);
        limit.side = OrderSide::sell;
        limit.limitPrice = dec(1.1234);
        QTest::addRow("limit, every digit of the symbol")
            << limit << false << "Sell limit 100,000 EUR/USD at price 1.12340?";
        PlaceOrderArgs stop = buy(1, OrderType::stop);
        stop.stopPrice = dec(1.2);
        QTest::addRow("stop, trailing zeros kept")
            << stop << true << "Buy stop 1 Lot 100,000 EUR/USD at price 1.20000?";
        PlaceOrderArgs threshold = buy(1, OrderType::threshold);
        threshold.upperBound = dec(1.1004);
        threshold.lowerBound = dec(1.0998);
        QTest::addRow("threshold buy: upper first")
            << threshold << false << "Buy threshold 100,000 EUR/USD at price 1.10040/1.09980?";
        // The sell turns the bounds around; the request itself has the same two prices. The edit
        // comes after the buy row was stored, so that row keeps its side.
        threshold.side = OrderSide::sell;
        QTest::addRow("threshold sell: lower first")
            << threshold << false << "Sell threshold 100,000 EUR/USD at price 1.09980/1.10040?";
    }

    void confirmationTexts()
    {
        QFETCH(PlaceOrderArgs, args);
        QFETCH(bool, byLots);
        QFETCH(QString, text);
        setByLots(byLots);
        // The text is built from the checked request, not from the raw arguments, so the question
        // names the amounts and prices that would be sent.
        const std::optional<PlaceOrderRequest> request = m_command->validate(args);
        QVERIFY(request);
        QCOMPARE(PlaceOrdersCommand::confirmationText(*request), text);
    }

    // Setting off: sent at the first click. On: nothing until OK, then the
    // values captured at the click, whatever the quote did meanwhile.
    void confirmationGatesTheSend()
    {
        m_command->placeOrderBy(buy(1));
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, kNotConnected);

        PlaceOrderArgs args = buy(1);
        // Set by hand here; orders from the panel get it from the account's setting through
        // placeOrderByDataModel().
        args.needDiaLog = true;
        args.sl = dec(1.1);
        m_command->placeOrderBy(args);
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(alerts().first()->message(), QStringLiteral("Buy 1 Lot 100,000 EUR/USD at market price?"));
        QCOMPARE(m_presenter->toasts.size(), 1);
        // The bid falls under the stop loss; OK still sends what was checked.
        m_symbols->value(kEurUsd)->setBid(1.09);
        // With the bid at 1.09 the stop loss of 1.1 would be refused by a new check, so the toast
        // after confirm() shows that none is made.
        alerts().first()->confirm();
        QCOMPARE(m_presenter->toasts.size(), 2);
        QCOMPARE(m_presenter->toasts.last().text, kNotConnected);
    }

    // The panel's Buy goes through the confirm setting of the account.
    void placeOrderByDataModelReadsTheConfirmSetting()
    {
        PlaceOrdersDataModel model(0);
        model.behaviorType = BehaviorType::limitEnter;
        model.orderType = OrderType::limit;
        PlaceOrdersItems items = model.currentItems();
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->number = dec(1);
        PlaceOrdersDataModel::find(items, PlaceOrdersItemType::limitPrice)->number = dec("1.05000");
        m_command->placeOrderByDataModel(model, kEurUsd, OrderSide::buy);
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(alerts().first()->message(),
                 QStringLiteral("Buy limit 1 Lot 100,000 EUR/USD at price 1.05000?"));
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        m_command->placeOrderByDataModel(model, kEurUsd, OrderSide::buy);
        // Still the one unanswered box from the first click; the second click went straight to the
        // send point.
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(m_presenter->toasts.size(), 1);
    }

    // With another presenter handed in the questions and the trading guard
    // go to it: the alert box sees nothing, YES sends what was checked, and
    // a refusal stops the order before any check of its own.
    void noticesReachTheHandedPresenterNotTheAlertBox()
    {
        auto recording = std::make_shared<RecordingPlaceOrdersPresenter>();
        PlaceOrdersCommand command(*m_requests, *m_accountSettings, session(), recording);
        PlaceOrderArgs args = buy(1);
        args.needDiaLog = true;
        command.placeOrderBy(args);
        QCOMPARE(recording->questions,
                 QStringList{QStringLiteral("Buy 1 Lot 100,000 EUR/USD at market price?")});
        QCOMPARE(recording->tradingChecks, 1);
        QVERIFY(alerts().isEmpty());
        QVERIFY(m_presenter->toasts.isEmpty());
        recording->yes.first()();
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, kNotConnected);

        recording->refuse = true;
        command.placeOrderBy(args);
        QCOMPARE(recording->questions.size(), 1);
        // One check at each click and none when YES was answered: the guard is asked before the
        // question, not again at the send.
        QCOMPARE(recording->tradingChecks, 2);
        QVERIFY(alerts().isEmpty());
        QCOMPARE(m_presenter->toasts.size(), 1);
    }

    // Without a presenter nothing is asked and nothing goes; the session's
    // view-only flag still refuses.
    void withoutPresenterNothingIsAskedOrSent()
    {
        PlaceOrdersCommand command(*m_requests, *m_accountSettings, session(), nullptr);
        PlaceOrderArgs args = buy(1);
        args.needDiaLog = true;
        // The question has nowhere to go, so the order ends here; it is not sent unasked.
        command.placeOrderBy(args);
        QVERIFY(alerts().isEmpty());
        QVERIFY(m_presenter->toasts.isEmpty());
        session().userInfo().viewOnly = true;
        // With no presenter the session's flag decides, which the second call shows by flipping
        // that flag alone.
        QVERIFY(PlaceOrdersPresenter::tradingRefused(nullptr, session()));
        session().userInfo().viewOnly = false;
        QVERIFY(!PlaceOrdersPresenter::tradingRefused(nullptr, session()));
    }

    // The order operations ask through their presenter while confirmations
    // are on (YES sends, and nothing reaches the alert box), go at once while
    // they are off, and open the chart's ticket panel through it.
    void orderOperationsAskAndOpenThroughTheirPresenter()
    {
        auto recording = std::make_shared<RecordingOrderOperatePresenter>();
        Order order;
        order.clOrdId = QStringLiteral("C-1");
        OrderOperateManager cancel(*m_requests, m_configs, *m_accountSettings, session(), recording);
        // The manager works on its public order or ticket member, so that has to be set before
        // closeOrder() or closeTicketByPanelEntry() is called.
        cancel.order = order;
        cancel.closeOrder();
        QCOMPARE(recording->questions, QStringList{OrderOperateManager::cancelQuestion(order)});
        QVERIFY(alerts().isEmpty());
        QVERIFY(m_presenter->toasts.isEmpty());
        recording->yes.first()();
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, kNotConnected);

        // The next closeOrder() on the same manager follows the change, so the setting is read at
        // each call and not kept from construction.
        m_accountSettings->orderConfirmText = QStringLiteral("0");
        cancel.closeOrder();
        // The count stays at one while the toasts grow to two: sent without asking.
        QCOMPARE(recording->questions.size(), 1);
        QCOMPARE(m_presenter->toasts.size(), 2);

        Ticket ticket;
        ticket.tktId = QStringLiteral("7");
        OrderOperateManager fromChart(*m_requests, m_configs, *m_accountSettings, session(), recording);
        fromChart.ticket = ticket;
        fromChart.closeTicketByPanelEntry();
        QCOMPARE(recording->panels, QStringList{QStringLiteral("7:1")});
        QVERIFY(alerts().isEmpty());
        // The kept answers hold copies of the manager, which hold the recorder.
        recording->yes.clear();
    }
};

QTEST_MAIN(TestPlaceOrdersCommand)
#include "tst_place_orders_command.moc"
