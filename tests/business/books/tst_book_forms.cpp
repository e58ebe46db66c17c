// The data side of the books' operation forms: the modify-order and
// modify-ticket view models with their fields filled from the order or
// ticket, the close forms' start, and the ticket close's amount checks.
#include "app/global/app_configs.h"
#include "book_fixtures.h"
#include "business/books/data_manager/order_operate_data_manager.h"
#include "business/books/modules/book_action_hooks.h"
#include "business/books/modules/order_operate_manager.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/view_model_registry.h"
#include "business/trade/data/symbol_map.h"
#include "business/trade/data/symbol_model.h"
#include "common/languages/message_utils.h"
#include "common/mds/business_event_bus.h"
#include "common/storage/session.h"
#include "support/session_store_fixture.h"

#include <QtTest>

using namespace BookFixtures;

namespace {

class RecordingHooks final : public BookActionHooks
{
public:
    void ask(QWidget *, const QString &question, std::function<void()> onYes) override
    {
        questions << question;
        if (onYes) {
            onYes();
        }
    }
    void openTicketPanel(QWidget *, const Ticket &, int) override {}

    QStringList questions;
};

QString textOf(const PlaceOrdersItems &items, PlaceOrdersItemType type)
{
    const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, type);
    return item && item->text ? *item->text : QStringLiteral("<none>");
}

PlaceOrdersItems fields(const QString &quantity, const QString &slippage = {})
{
    auto amount = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
    amount->text = quantity;
    auto slip = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage);
    slip->text = slippage;
    return {amount, slip};
}

SymbolPtr eurUsd()
{
    SymbolPtr eur = symbol(QStringLiteral("EUR/USD"), 5, 1.08, 1.0802);
    eur->pip = 4;
    eur->minQty = 1000;
    eur->maxQty = 10'000'000;
    eur->minimumLot = 0.01;
    return eur;
}

} // namespace

class TestBookForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionStoreFixture> m_store;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    std::shared_ptr<RecordingHooks> m_hooks;

    void setMode(const QString &mode) { Session::instance().setExecutionMode(mode); }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        Message::resetForTest();
        AppConfigs::resetForTest();
        SettingsDataManager::resetForTest();
        Session::instance().setSvrAddress(QStringLiteral("books.test"));
        setMode(QStringLiteral("ticket"));
        Session::instance().userInfo().account = QStringLiteral("10001");
        m_presenter = RecordingTradeNoticePresenter::install();
        m_hooks = std::make_shared<RecordingHooks>();
        BookActionHooks::install(m_hooks);
        OrderRequestSlot::resetForTest();
    }

    void cleanup()
    {
        BookActionHooks::install(nullptr);
        TradeNoticePresenter::install(nullptr);
        OrderRequestSlot::resetForTest();
        symbolMap().clear();
        businessEventBus().resetForTest();
        ViewModelRegistry::resetForTest();
        SettingsDataManager::resetForTest();
        AppConfigs::resetForTest();
        m_store.reset();
    }

    // A limit order opened in its stop tab shows the mid price as the stop
    // price, and the reverse; the quantity in lots of the lot size.
    void orderFields()
    {
        const SymbolPtr eur = eurUsd();
        Order limit = order("5", OrderSide::buy, OrderType::limit, eur, 150'000, 1.07);
        limit.sl = 1.06;
        limit.tif = TimeInForce::GTC;
        limit.execInst = ExecInst::PartialFill;
        OrderOperateDataManager manager(nullptr, limit, OrderOperateDataManager::kName,
                                        QStringLiteral("EUR/USD"), OrderType::stop);
        QVERIFY(ViewModelRegistry::instance().isRegistered<OrdersOperateModel>(manager.observerTag()));
        const PlaceOrdersItems stopItems = manager.currentItems();
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::stopPrice), QStringLiteral("1.08010"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::quantity), QStringLiteral("1.5"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::sl), QStringLiteral("1.06000"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::tp), QStringLiteral("0.00"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::tif), QStringLiteral("1"));
        QCOMPARE(textOf(stopItems, PlaceOrdersItemType::partialFills), QStringLiteral("1"));
        QVERIFY(PlaceOrdersDataModel::find(stopItems, PlaceOrdersItemType::quantity)->enable);
        const PlaceOrdersItemPtr side = PlaceOrdersDataModel::find(stopItems, PlaceOrdersItemType::orderSide);
        QVERIFY(!side || (!side->enable && side->text == QStringLiteral("1")));
        const PlaceOrdersItems limitItems =
            manager.dataManager()->placeOrdersDataModel().getItemsByBehaviorAndOrderType(
                BehaviorType::orderModify, OrderType::limit);
        QCOMPARE(textOf(limitItems, PlaceOrdersItemType::limitPrice), QStringLiteral("1.07000"));
        QCOMPARE(OrderOperateDataManager::buttonState(limit), PlaceOrderButtonDisableType::left);
        // The form's map holds the wanted kinds its table has.
        const auto map = getItemModelMap(limitItems, orderModifyFormKinds(OrderType::limit));
        QVERIFY(map.contains(PlaceOrdersItemType::limitPrice));
        QVERIFY(!map.contains(PlaceOrdersItemType::stopPrice));
        // Ticket mode without a threshold order: no threshold tab to fill.
        QCOMPARE(manager.orderTypes().size(), 3);
        manager.clear();
        QVERIFY(!ViewModelRegistry::instance().isRegistered<OrdersOperateModel>(manager.observerTag()));
    }

    void orderFieldsWithoutSymbolRecordAndOnMt()
    {
        AppConfigs::instance().serverVersion = 5;
        Order orphan = order("6", OrderSide::sell, OrderType::limit, nullptr, 2, 1.1);
        OrderOperateDataManager manager(nullptr, orphan, OrderOperateDataManager::kName,
                                        QStringLiteral("GONE"), OrderType::limit);
        const PlaceOrdersItems items = manager.currentItems();
        QCOMPARE(textOf(items, PlaceOrdersItemType::limitPrice), QStringLiteral("1.100000"));
        QCOMPARE(textOf(items, PlaceOrdersItemType::quantity), QStringLiteral("2.0"));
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
        symbolMap().insert(eur->sym, SymbolModel::fromSym(eur));
        SettingsDataManager::instance().priceIncrement = 2;
        Order limit = order("7", OrderSide::buy, OrderType::limit, eur, 1000, 1.07);
        OrderOperateDataManager manager(nullptr, limit, OrderOperateDataManager::kName, eur->sym,
                                        OrderType::threshold);
        QCOMPARE(manager.orderTypes().size(), 4);
        QCOMPARE(textOf(manager.currentItems(), PlaceOrdersItemType::upperBound), QStringLiteral("1.08040"));
        QCOMPARE(textOf(manager.currentItems(), PlaceOrdersItemType::lowerBound), QStringLiteral("1.07980"));
        manager.clear();

        Order threshold = order("8", OrderSide::sell, OrderType::threshold, eur, 1000, 1.05);
        threshold.px2 = 1.1;
        OrderOperateDataManager own(nullptr, threshold, OrderOperateDataManager::kName, eur->sym,
                                    OrderType::threshold);
        QCOMPARE(textOf(own.currentItems(), PlaceOrdersItemType::upperBound), QStringLiteral("1.10000"));
        QCOMPARE(textOf(own.currentItems(), PlaceOrdersItemType::lowerBound), QStringLiteral("1.05000"));
        own.clear();
    }

    void ticketFields_data()
    {
        QTest::addColumn<QString>("lotTrading");
        QTest::addColumn<QString>("quantity");
        QTest::addRow("by lots") << "1"
                                 << "1.5";
        QTest::addRow("by quantity") << "0"
                                     << "150,000";
    }

    void ticketFields()
    {
        QFETCH(QString, lotTrading);
        QFETCH(QString, quantity);
        SettingsDataManager::instance().lotTradingText = lotTrading;
        SymbolPtr gold = symbol(QStringLiteral("XAUUSD"), 2, 1234, 1235);
        TicketPtr held = ticket("9", OrderSide::buy, gold, 150'000, 1234.5);
        gold->lotSize = 100'000;
        held->sl = 1234.5;
        TicketOperateDataManager manager(nullptr, *held, TicketOperateDataManager::kName, gold->sym);
        const PlaceOrdersItems items = manager.currentItems();
        QCOMPARE(textOf(items, PlaceOrdersItemType::quantity), quantity);
        QVERIFY(!PlaceOrdersDataModel::find(items, PlaceOrdersItemType::quantity)->enable);
        QCOMPARE(textOf(items, PlaceOrdersItemType::openPrice), QStringLiteral("1,234.50"));
        // Without a ticket summary: the stop-loss held on the ticket, not grouped.
        QCOMPARE(textOf(items, PlaceOrdersItemType::sl), QStringLiteral("1234.50"));
        QCOMPARE(getItemModelMap(items, ticketModifyFormKinds()).size(), 4);
        manager.clear();
    }

    void closeFormStart()
    {
        PositionPool pool;
        const SymbolPtr eur = eurUsd();
        const PositionPtr shortTwoLots = position(pool, eur, OrderSide::sell, 200'000, 1.07);
        const CloseFormStart start = CloseFormStart::forPosition(*shortTwoLots);
        QCOMPARE(start.quantityText, QStringLiteral("2.0"));
        QCOMPARE(start.buttons, PlaceOrderButtonDisableType::left);
        const CloseFormStart buy =
            CloseFormStart::forTicket(*ticket("1", OrderSide::buy, eur, 150'000, 1.07));
        QCOMPARE(buy.quantityText, QStringLiteral("1.5"));
        QCOMPARE(buy.buttons, PlaceOrderButtonDisableType::right);
    }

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
        QTest::addRow("the whole ticket, off the step") << 0 << 150'000.0 << "1.5" << true << ""
                                                        << "";
        QTest::addRow("part of the ticket, off the step") << 0 << 200'000.0 << "1.5" << false << ""
                                                          << "<step>";
        QTest::addRow("own server, below the minimum") << 0 << 100'000.0 << "0.1" << false << ""
                                                       << "<min>";
        // The minimum check is passed over; the step check still applies.
        QTest::addRow("MT, below the minimum: the step refuses") << 5 << 100'000.0 << "0.1" << false << ""
                                                                 << "<step>";
    }

    void ticketCloseChecks()
    {
        QFETCH(int, serverVersion);
        QFETCH(double, open);
        QFETCH(QString, amount);
        QFETCH(bool, asked);
        QFETCH(QString, box);
        QFETCH(QString, toast);
        AppConfigs::instance().serverVersion = serverVersion;
        SettingsDataManager::instance().lotTradingText = QStringLiteral("1");
        OrderOperateManager manager;
        const SymbolPtr eur = eurUsd();
        // Steps of a fifth of a lot.
        eur->minQty = 20'000;
        eur->minimumLot = 0.2;
        manager.ticket = *ticket("3", OrderSide::buy, eur, open, 1.07);
        int closed = 0;
        const bool sent = manager._closeTicketWithInputs(nullptr, QStringLiteral("Close?"), fields(amount),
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
                QVERIFY2(!text.contains(QStringLiteral("must be a multiple")), qPrintable(text));
            } else {
                QCOMPARE(text, toast);
            }
        }
    }
};

QTEST_MAIN(TestBookForms)
#include "tst_book_forms.moc"
