// Modifying a working order or a ticket without a server: the checks with
// their texts and channels, the changed order as it would go out (prices by
// type and server kind, slippage to limit, time in force, fill instruction),
// and the ticket's stop loss and take profit.
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_modify_operations.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");
const QString kInvalidSlTp = QStringLiteral("Invalid Stop Loss or Take Profit Price.");

// Bid 1.09980, ask 1.10000, 5 digits, 4 pip decimals, 100,000 per lot.
SymbolPtr eurUsd()
{
    auto s = std::make_shared<Symbol>();
    s->sym = kEurUsd;
    s->secType = SecurityType::FOR;
    s->dec = 5;
    s->pip = 4;
    s->lotSize = 100'000;
    // The smallest order is 1,000 of the 100,000 units in a lot, which is the 0.01 set as
    // minimumLot below. The toast row in refusals_data() quotes that 0.01, so these numbers have
    // to change together.
    s->minQty = 1'000;
    s->maxQty = 10'000'000;
    s->minimumLot = 0.01;
    s->bid = 1.0998;
    s->ask = 1.1;
    return s;
}

// The working order before the change. Its three prices differ from each other, so a test can tell
// a field that was written from one that was kept, as in stopPriceByServerKind(), where the
// untouched one of px and stopPx still reads 1.05 or 1.12.
Order order(OrderType type, OrderSide side)
{
    Order o;
    o.acct = QStringLiteral("10001");
    o.clOrdId = QStringLiteral("C1");
    o.sym = kEurUsd;
    o.ordType = type;
    o.side = side;
    o.ordQty = 100'000;
    o.px = 1.05;
    o.px2 = 1.04;
    o.stopPx = 1.12;
    o.tif = TimeInForce::GTC;
    o.execInst = ExecInst::PartialFill;
    return o;
}

using Texts = QList<std::pair<PlaceOrdersItemType, QString>>;
using Kind = PlaceOrdersItemType;

// Writes what a trader entered into a field, as its view does: the side,
// the time in force's digit, "1" for partial fills, or the number typed (an
// empty text is nothing entered).
void enter(PlaceOrdersItemModel &item, const QString &text)
{
    switch (item.itemType) {
    case Kind::orderSide:
        item.side = text == QLatin1String("1") ? OrderSide::buy : OrderSide::sell;
        break;
    case Kind::tif:
        // An empty text has to be caught before the cast, because toInt() turns it into 0 without
        // a complaint. "3" becomes TimeInForce(3), which accepted() expects to be IOC.
        item.tif = text.isEmpty() ? TimeInForce::na : TimeInForce(text.toInt());
        break;
    case Kind::partialFills:
        item.execInst = text == QLatin1String("1") ? ExecInst::PartialFill : ExecInst::AllOrNone;
        break;
    default:
        item.number = Decimal::parse(text);
        break;
    }
}

// The modify panel's items of the order type with these entries.
PlaceOrdersItems panel(OrderType type, const Texts &texts, int serverVersion = 0)
{
    // The items are used after this local model is gone, so they must not depend on it.
    // serverVersion selects which fields the panel has and should agree with
    // m_configs.serverVersion in the same case.
    PlaceOrdersDataModel model(serverVersion);
    const PlaceOrdersItems items = model.getItemsByBehaviorAndOrderType(BehaviorType::orderModify, type);
    for (const auto &[kind, text] : texts) {
        // A kind that this panel lacks is passed over silently, so an entry in a row is no proof
        // that the field exists.
        if (const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, kind)) {
            enter(*item, text);
        }
    }
    return items;
}

} // namespace

// addColumn() and QFETCH carry values in a QVariant, which needs the type registered. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Texts)

class TestOrderModifyOperations : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<SessionStoreFixture> m_store;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    // The slot the modifications are sent through, new for every case.
    BusinessManager m_business;
    std::unique_ptr<SymbolMap> m_symbols;
    std::unique_ptr<OrderRequestSlot> m_requests;

    Session &session() { return m_store->session(); }

    // Message boxes come first and toasts after them, whatever order they appeared in. The prefix
    // marks the channel, so comparing with a one-entry list checks the text, the channel and that
    // nothing else was said.
    QStringList told() const
    {
        QStringList list = m_presenter->messageBoxes;
        for (const auto &toast : m_presenter->toasts) {
            list << QStringLiteral("toast: ") + toast.text;
        }
        return list;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so one row's messages
    // and settings don't reach the next. The session comes first, since the settings, the slot and
    // the symbol are built with it.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        Message::resetForTest();
        m_accountSettings.emplace(m_configs, session());
        m_symbols = std::make_unique<SymbolMap>();
        m_requests = std::make_unique<OrderRequestSlot>(&m_business, &session());
        m_requests->setSymbols(*m_symbols);
        m_presenter = RecordingTradeNoticePresenter::setOn(*m_requests);
        // With no connection, a modification that passes the checks ends in the not-connected
        // toast at the send point, so acceptance can be tested without a server.
        m_requests->setConnectionCheck([] { return false; });
        m_symbols->insert(kEurUsd, SymbolModel::fromSym(eurUsd(), m_configs, session()));
    }

    // Runs after failed cases too. Objects go before the ones they were built on: the slot before
    // the symbols, the settings before the session store.
    void cleanup()
    {
        m_requests.reset();
        m_symbols.reset();
        // m_configs lives for the whole run, so the 5 set in stopPriceByServerKind() would
        // otherwise carry over into the cases after it.
        m_configs.serverVersion = 0;
        m_accountSettings.reset();
        m_store.reset();
    }

    void refusals_data()
    {
        QTest::addColumn<OrderType>("type");
        QTest::addColumn<OrderSide>("side");
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QString>("message");
        // 1.06001 lies one point above the entered limit 1.06 but well below the bid 1.0998, so
        // the refusal shows that a limit order's stop loss is measured against its own price and
        // not the quote.
        QTest::addRow("buy limit, stop loss above the new price") << OrderType::limit << OrderSide::buy
                                                                  << Texts{{Kind::orderSide, "1"},
                                                                           {Kind::quantity, "1"},
                                                                           {Kind::limitPrice, "1.06"},
                                                                           {Kind::sl, "1.06001"}}
                                                                  << kInvalidSlTp;
        // A sell closes at the ask, so its take profit may not be above 1.10000; 1.10001 is one
        // point too high.
        QTest::addRow("sell market, take profit above the ask")
            << OrderType::market << OrderSide::sell
            << Texts{{Kind::orderSide, "2"}, {Kind::quantity, "1"}, {Kind::tp, "1.10001"}} << kInvalidSlTp;
        QTest::addRow("threshold with equal bounds") << OrderType::threshold << OrderSide::buy
                                                     << Texts{{Kind::orderSide, "1"},
                                                              {Kind::quantity, "1"},
                                                              {Kind::upperBound, "1.1"},
                                                              {Kind::lowerBound, "1.1"}}
                                                     << "Invalid upper bound or lower bound.";
        QTest::addRow("threshold without upper bound") << OrderType::threshold << OrderSide::buy
                                                       << Texts{{Kind::orderSide, "1"},
                                                                {Kind::quantity, "1"},
                                                                {Kind::upperBound, ""},
                                                                {Kind::lowerBound, "1.1"}}
                                                       << "Please input upper bound.";
        QTest::addRow("limit price 0")
            << OrderType::limit << OrderSide::buy << Texts{{Kind::quantity, "1"}, {Kind::limitPrice, "0"}}
            << "Please input limit price.";
        QTest::addRow("stop price empty")
            << OrderType::stop << OrderSide::buy << Texts{{Kind::quantity, "1"}, {Kind::stopPrice, ""}}
            << "Please input stop price.";
        // The symbol has a minimum of 0.01 lots, yet 0 gets the text for a missing amount and not
        // the minimum's toast, so here the zero check comes first.
        QTest::addRow("zero amount") << OrderType::limit << OrderSide::buy << Texts{{Kind::quantity, "0"}}
                                     << "Please input lot size.";
        // 0.001 lots are 100 units against a minimum of 1,000. This refusal goes out as a toast,
        // unlike the message boxes above.
        QTest::addRow("below the minimum is a toast")
            << OrderType::limit << OrderSide::buy << Texts{{Kind::quantity, "0.001"}}
            << "toast: The order lots must be larger than or equal to 0.01. Please try again.";
    }

    void refusals()
    {
        QFETCH(OrderType, type);
        QFETCH(OrderSide, side);
        QFETCH(Texts, texts);
        QFETCH(QString, message);
        bool called = false;
        QVERIFY(!ModifyOrder::modifyOrder(
            *m_requests, m_configs, *m_accountSettings, session(), order(type, side),
            [&called] { called = true; }, type, panel(type, texts)));
        QCOMPARE(told(), QStringList{message});
        QCOMPARE(m_presenter->overlayShows, 0);
        QVERIFY(!called);
    }

    void accepted()
    {
        // A stop loss equal to the new limit price passes.
        std::optional<Order> changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::limit, OrderSide::buy), OrderType::limit,
            panel(OrderType::limit, {{Kind::orderSide, "1"},
                                     {Kind::quantity, "0.5"},
                                     {Kind::limitPrice, "1.06"},
                                     {Kind::sl, "1.06"},
                                     {Kind::tif, "3"},
                                     {Kind::partialFills, "0"}}));
        // QVERIFY leaves the function on failure, so the reads below don't touch an empty
        // optional.
        QVERIFY(changed);
        QCOMPARE(changed->ordType, OrderType::limit);
        QCOMPARE(changed->px, 1.06);
        QCOMPARE(changed->stopPx, 1.12);
        QCOMPARE(changed->ordQty, 50'000.0);
        // 1.06 would be above the old limit 1.05, so its passing shows that the new price is the
        // reference.
        QCOMPARE(changed->sl, 1.06);
        QCOMPARE(changed->tif, TimeInForce::IOC);
        QCOMPARE(changed->execInst, ExecInst::AllOrNone);

        // A sell market order: take profit 0 is not checked; tif "" is na.
        changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::market, OrderSide::sell), OrderType::market,
            panel(OrderType::market, {{Kind::orderSide, "2"},
                                      {Kind::quantity, "1"},
                                      {Kind::tp, "0"},
                                      {Kind::tif, ""},
                                      {Kind::partialFills, "1"}}));
        QVERIFY(changed);
        // A market order has no price of its own: the old 1.05 and 1.12 are cleared, not kept.
        QCOMPARE(changed->px, 0.0);
        QCOMPARE(changed->stopPx, 0.0);
        QCOMPARE(changed->tif, TimeInForce::na);
        QCOMPARE(changed->execInst, ExecInst::PartialFill);

        // Threshold: no stop-loss check; a sell puts the lower bound in "px".
        changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::threshold, OrderSide::sell), OrderType::threshold,
            panel(OrderType::threshold, {{Kind::orderSide, "2"},
                                         {Kind::quantity, "1"},
                                         {Kind::upperBound, "1.12"},
                                         {Kind::lowerBound, "1.08"},
                                         {Kind::sl, "1.0"}}));
        QVERIFY(changed);
        QCOMPARE(changed->px, 1.08);
        // The other bound goes to px2. A reader of these fields needs the side to know which one
        // is upper.
        QCOMPARE(changed->px2, 1.12);
        QVERIFY(told().isEmpty());
    }

    // Slippage 3 on a buy with ask 1.10000: a limit order at 1.10030.
    void slippageTurnsAMarketModificationIntoALimit()
    {
        const std::optional<Order> changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::market, OrderSide::buy), OrderType::market,
            panel(OrderType::market, {{Kind::orderSide, "1"}, {Kind::quantity, "1"}, {Kind::slippage, "3"}}));
        QVERIFY(changed);
        QCOMPARE(changed->ordType, OrderType::limit);
        // With 4 pip decimals, 3 pips are 0.0003. QCOMPARE compares doubles with a small
        // tolerance, so the sum needn't match bit for bit.
        QCOMPARE(changed->px, 1.1003);
    }

    // The one price of a pending order: "stopPx" on the own server, "px" on MT.
    void stopPriceByServerKind()
    {
        const Texts texts{{Kind::orderSide, "1"}, {Kind::quantity, "1"}, {Kind::stopPrice, "1.15"}};
        std::optional<Order> changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::stop, OrderSide::buy), OrderType::stop, panel(OrderType::stop, texts));
        QCOMPARE(changed->stopPx, 1.15);
        QCOMPARE(changed->px, 1.05);
        // The configuration and the panel both change to 5, since the items and the field mapping
        // each depend on a version.
        m_configs.serverVersion = 5;
        changed = ModifyOrder::checkedModification(
            m_presenter.get(), m_symbols.get(), m_configs, *m_accountSettings, session(),
            order(OrderType::stop, OrderSide::buy), OrderType::stop, panel(OrderType::stop, texts, 5));
        QCOMPARE(changed->px, 1.15);
        QCOMPARE(changed->stopPx, 1.12);
    }

    // Mended: an unknown symbol answered true, as if the request had gone.
    void unknownSymbolIsNotSent()
    {
        Order unknown = order(OrderType::limit, OrderSide::buy);
        unknown.sym = QStringLiteral("NOPE");
        // Even an empty item list gives the symbol message, so an unknown symbol is reported
        // before any missing field.
        QVERIFY(!ModifyOrder::modifyOrder(*m_requests, m_configs, *m_accountSettings, session(), unknown, {},
                                          OrderType::limit, PlaceOrdersItems()));
        QVERIFY(!ModifyOrder::modifyOrder(*m_requests, m_configs, *m_accountSettings, session(), unknown));
        Ticket ticket;
        ticket.sym = QStringLiteral("NOPE");
        QVERIFY(!ModifyTicket::modifyTicket(*m_requests, session(), ticket, {}, std::nullopt, 1.0, 0.0));
        QCOMPARE(m_presenter->toasts.size(), 3);
        QCOMPARE(m_presenter->toasts.first().text, QStringLiteral("symbol is null."));
    }

    // The chart's drag passes the moved order without items: sent as it is.
    void chartDragSendsTheOrderAsGiven()
    {
        bool called = false;
        // The result true says the order was handed to the send point, not that it got through:
        // the connection check still answers false, so the callback isn't run.
        QVERIFY(ModifyOrder::modifyOrder(*m_requests, m_configs, *m_accountSettings, session(),
                                         order(OrderType::limit, OrderSide::buy),
                                         [&called] { called = true; }));
        // Nothing connected: the trader is told at once and the panel stays.
        QCOMPARE(m_presenter->toasts.size(), 1);
        QCOMPARE(m_presenter->toasts.first().text, OrderRequestSlot::notConnectedText());
        QVERIFY(!called);
    }

    void tickets()
    {
        // One ticket and one recorder serve all steps, so the message boxes add up: three
        // refusals, then two calls that must add none.
        Ticket ticket;
        ticket.sym = kEurUsd;
        ticket.tktId = QStringLiteral("T1");
        ticket.side = OrderSide::buy;
        // A buy's stop loss above the bid: refused, and the chart puts its lines back.
        QVERIFY(!ModifyTicket::modifyTicket(*m_requests, session(), ticket, {}, std::nullopt, 1.1, 0.0));
        // The stop loss 1.1 is above the bid 1.0998, the price at which a buy closes. The take
        // profit 0 counts as not given.
        QCOMPARE(m_presenter->messageBoxes, QStringList{kInvalidSlTp});
        // Nothing to set and nothing to clear.
        QVERIFY(!ModifyTicket::modifyTicket(*m_requests, session(), ticket));
        // The ticket has no summary yet, so there is no earlier stop loss or take profit to remove
        // and the call has nothing to do.
        QCOMPARE(m_presenter->messageBoxes.last(),
                 QStringLiteral("Please input stop loss or take profit price."));
        // From the panel's items.
        PlaceOrdersDataModel model(0);
        PlaceOrdersItems items =
            model.getItemsByBehaviorAndOrderType(BehaviorType::ticketModify, std::nullopt);
        enter(*PlaceOrdersDataModel::find(items, Kind::orderSide), QStringLiteral("1"));
        enter(*PlaceOrdersDataModel::find(items, Kind::tp), QStringLiteral("1.0990"));
        QVERIFY(!ModifyTicket::modifyTicket(*m_requests, session(), ticket, {}, items));
        QCOMPARE(m_presenter->messageBoxes.last(), kInvalidSlTp);
        QCOMPARE(m_presenter->overlayShows, 0);

        // A take profit set before, both now 0: sent, which removes it.
        ticket.ticketSummary = TicketSummary{.TP = 1.2, .SL = 0};
        // No new prices, as in the second call, but the summary now holds a take profit of 1.2, so
        // the zeros count as a removal and the request goes out.
        QVERIFY(ModifyTicket::modifyTicket(*m_requests, session(), ticket, {}, std::nullopt, 0.0, 0.0));
        QCOMPARE(m_presenter->toasts.last().text, OrderRequestSlot::notConnectedText());
        enter(*PlaceOrdersDataModel::find(items, Kind::tp), QStringLiteral("1.2100"));
        enter(*PlaceOrdersDataModel::find(items, Kind::sl), QStringLiteral("1.0500"));
        QVERIFY(ModifyTicket::modifyTicket(*m_requests, session(), ticket, {}, items));
        QCOMPARE(m_presenter->messageBoxes.size(), 3);
    }
};

// The test class sits in this .cpp file, so the moc output has to be included after it for its
// slots and meta-object to be built.
QTEST_MAIN(TestOrderModifyOperations)
#include "tst_order_modify_operations.moc"
