// What a trader types is what is sent: for symbols of 0, 1, 2, 3, 5 and 6
// digits, every numeric field of every order form (the order-entry panel's
// market, limit, stop and threshold forms, the books' modify forms and the
// ticket and position close forms) is typed with one decimal too many, with
// exactly the symbol's decimals and with one too few, on the own trading
// server and on the MT gateway. The field takes the decimals the symbol has
// and no more, shows the value with every digit once the focus leaves it,
// and the request the simulated broker receives carries that same value.
#include "app/global.h"
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/common/order_request_slot.h"
#include "business/common/recording_trade_notice_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/number_format.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kNative = QStringLiteral("10002");   // own server, ticket mode
const QString kPosition = QStringLiteral("10001"); // own server, position mode
const QString kMt = QStringLiteral("50001");       // MT5 gateway
constexpr int kWaitMs = 10'000;

enum class Form {
    placeMarket,
    placeLimit,
    placeStop,
    placeThreshold,
    modifyMarket,
    modifyLimit,
    modifyStop,
    modifyThreshold,
    closeTicket,
    closePosition,
};

enum class Variant { tooMany, exact, tooFew };

// What is typed into a field and the value the field keeps.
struct Typed
{
    QString text;
    Decimal value;
};

// A price of `digits` decimals: the whole part and then the digits of
// "456789". One decimal too many is refused as it is typed (on a symbol
// without decimals the point is, so the next digit joins the whole part);
// too few are the same price with fewer digits.
Typed price(int whole, int digits, Variant variant)
{
    const QString fraction = QStringLiteral("456789");
    const QString integer = NumberFormat::integer(whole);
    const auto read = [](const QString &text) {
        return Decimal::parse(text).value_or(Decimal());
    };
    switch (variant) {
    case Variant::tooMany:
        return {integer + u'.' + fraction.left(digits + 1),
                read(digits > 0 ? integer + u'.' + fraction.left(digits) : integer + fraction.left(1))};
    case Variant::exact:
        return {digits > 0 ? integer + u'.' + fraction.left(digits) : integer,
                read(digits > 0 ? integer + u'.' + fraction.left(digits) : integer)};
    case Variant::tooFew:
        return {integer + u'.' + fraction.left(std::max(digits - 1, 0)),
                read(digits > 1 ? integer + u'.' + fraction.left(digits - 1) : integer)};
    }
    return {};
}

// Lots take two decimals, slippage too.
Typed hundredths(const char *tooMany, const char *kept, const char *exact, const char *tooFew,
                 Variant variant)
{
    const auto read = [](const char *text) {
        return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal());
    };
    switch (variant) {
    case Variant::tooMany:
        return {QString::fromLatin1(tooMany), read(kept)};
    case Variant::exact:
        return {QString::fromLatin1(exact), read(exact)};
    case Variant::tooFew:
        return {QString::fromLatin1(tooFew), read(tooFew)};
    }
    return {};
}

Typed lots(Variant variant)
{
    return hundredths("0.019", "0.01", "0.02", "0.1", variant);
}

Typed slippage(Variant variant)
{
    return hundredths("0.125", "0.12", "0.12", "0.1", variant);
}

// The symbol of a number of digits: quoted 40 / 40.01 (a spread that costs little: the rows open many
// holdings), one pip two digits above the last (so hundredths of a pip still move a price), lots of 100,000
// units, 1,000 units at least. Its prices fit the 9 characters a price field takes with 6 decimals too.
QString symbolName(int digits)
{
    return QStringLiteral("DG%1/USD").arg(digits);
}

SimSymbol simSymbol(int digits)
{
    SimSymbol s;
    s.name = symbolName(digits);
    s.secType = 3;
    s.baseCcy = QStringLiteral("DG%1").arg(digits);
    s.termCcy = QStringLiteral("USD");
    s.digits = digits;
    s.pip = std::max(digits - 2, 0);
    s.price = 40.005;
    s.spread = 0.01;
    s.volatility = 0;
    s.mtPath = QStringLiteral("Forex\\Test\\") + s.name;
    return s;
}

int pipOf(int digits)
{
    return std::max(digits - 2, 0);
}

const QList<int> kDigits = {0, 1, 2, 3, 5, 6};

} // namespace

Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Variant)

class TestOrderEntryNumbers : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed.
    HttpUtils m_http;

    std::unique_ptr<SimAppFixture> m_app;
    std::shared_ptr<RecordingTradeNoticePresenter> m_presenter;
    QString m_account;
    QList<QByteArray> m_bodies;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // The symbol map of the signed-in session, handed to the panels through
    // the context and its order-request slot.
    std::unique_ptr<SymbolMap> m_symbols;
    // The panels made here are handed this one, as the registrations hand the session's.
    SessionContext m_context;
    std::unique_ptr<QWidget> m_window;

    ZendraAMS *ams() const { return m_app->business().ams(); }
    bool mt() const { return m_account == kMt; }

    // One sign-in per account: the rows of an account follow each other.
    bool session(const QString &account)
    {
        if (m_app && m_account == account) {
            return true;
        }
        m_window.reset();
        m_app.reset();
        m_configs = AppConfigs();
        m_app = std::make_unique<SimAppFixture>(m_context.quotes, m_context.serverEvents,
                                                m_context.connectionStatus, m_context.app, m_configs);
        m_http.setSession(m_app->session());
        m_context.business = &m_app->business();
        m_context.http = &m_http;
        m_context.session = &m_app->session();
        m_context.preferencesStore = &m_app->store();
        m_context.configs = &m_configs;
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        m_context.orderRequests.setBusiness(m_app->business());
        m_context.orderRequests.setSession(*m_context.session);
        m_symbols = std::make_unique<SymbolMap>();
        m_context.symbols = m_symbols.get();
        m_context.orderRequests.setSymbols(*m_symbols);
        m_presenter = RecordingTradeNoticePresenter::setOn(m_context.orderRequests);
        for (const int digits : kDigits) {
            m_app->sim().addSymbol(simSymbol(digits));
        }
        m_app->sim().tradingServer().setRequestTap([this](const QByteArray &body) { m_bodies << body; });
        m_account = account;
        if (!m_app->start() || !m_app->signIn(account, account == kMt ? 5 : 0)) {
            return false;
        }
        // The rows open many holdings: margin for all of them.
        m_app->sim().deposit(account, 100'000'000);
        SettingsDataManager &settings = *m_accountSettings;
        settings.orderConfirmText = QStringLiteral("0");
        settings.lotTradingText = QStringLiteral("1");
        for (const int digits : kDigits) {
            const QString name = symbolName(digits);
            m_app->client()->symbolSubscribe()->addSymName(name, EssentialSymbolType::market);
            if (!SimAppFixture::setPrice(m_app->sim(), m_app->business(), name, 40, 40.01)) {
                return false;
            }
            m_symbols->insert(
                name, SymbolModel::fromSym(ams()->findSymbolByName(name), m_configs, m_app->session()));
        }
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 1000);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // Types as a trader does: the old text selected away, the keys one by
    // one, then the focus taken elsewhere.
    void type(QLineEdit *field, const QString &text)
    {
        QWidget *window = field->window();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        field->setFocus();
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        field->clearFocus();
    }

    // A price row: chosen when it has a radio, typed, and showing the kept
    // value with every digit of the symbol.
    void typePrice(StepperOperateRowWidget *row, const Typed &typed, int digits)
    {
        QVERIFY(row);
        if (row->findChild<QWidget *>(QStringLiteral("stepperRadio")) && !row->radioSelected()) {
            row->toggleRadio();
        }
        type(row->stepper()->field(), typed.text);
        QCOMPARE(row->stepper()->field()->text(), typed.value.atDecimals(digits).text(true));
    }

    void typeLots(OrderLotAndSlippageWidget *row, const Typed &typed)
    {
        QVERIFY(row && row->lotsEditor());
        type(row->lotsEditor()->field(), typed.text);
        QCOMPARE(row->lotsEditor()->field()->text(), typed.value.text(true));
    }

    void typeSlippage(OrderLotAndSlippageWidget *row, const Typed &typed)
    {
        QVERIFY(row && row->slippageField());
        type(row->slippageField(), typed.text);
        QCOMPARE(row->slippageField()->text(), OrderLotAndSlippageWidget::slippageText(typed.value, true));
    }

    // The members of the next order request the broker receives: the
    // native order object, or the MT gateway's trade.
    QJsonObject nextOrder()
    {
        QJsonObject found;
        const bool arrived = QTest::qWaitFor(
            [&] {
                while (!m_bodies.isEmpty()) {
                    const QJsonObject request = QJsonDocument::fromJson(m_bodies.takeFirst()).object();
                    const QString type = request.value(QLatin1String("MT")).toString();
                    if (type == QLatin1String("OrdReq") || type == QLatin1String("OrdCxlRepReq")) {
                        found = request.contains(QLatin1String("RequestInfo"))
                                    ? request.value(QLatin1String("RequestInfo"))
                                          .toObject()
                                          .value(QLatin1String("trade"))
                                          .toObject()
                                    : request.value(type).toObject();
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        if (!arrived) {
            qWarning() << "no order request; told:" << m_presenter->messageBoxes
                       << m_presenter->toasts.size();
        }
        return found;
    }

    // The request's number of a member: a text on the own server, a JSON
    // number on the gateway; none when the request has no such member.
    static std::optional<double> member(const QJsonObject &order, const char *key)
    {
        const QJsonValue value = order.value(QLatin1String(key));
        if (value.isUndefined()) {
            return std::nullopt;
        }
        return value.isString() ? value.toString().toDouble() : value.toDouble();
    }

    static void expect(const QJsonObject &order, const char *key, const Decimal &value)
    {
        QVERIFY2(member(order, key), key);
        QCOMPARE(*member(order, key), value.toDouble());
    }

    // Units of a lots amount on the wire: the own server's "qty", the
    // gateway's volume of 10 units.
    void expectAmount(const QJsonObject &order, const Decimal &units)
    {
        if (mt()) {
            QCOMPARE(*member(order, "volume"), units.toDouble() / 10);
        } else {
            expect(order, "qty", units);
        }
    }

    // The quote moved by a slippage: the own server gets it as the limit price.
    Decimal movedQuote(const QString &name, OrderSide side, const Decimal &pips) const
    {
        const SymbolModelPtr model = m_symbols->value(name);
        const int digits = model->digits();
        const Decimal quote =
            Decimal::fromDouble(side == OrderSide::buy ? model->ask() : model->bid(), digits)
                .value_or(Decimal());
        const Decimal move = Decimal::fromUnits(pips.units(), pips.decimals() + pipOf(digits));
        // Toward the quote where the digits cannot hold it.
        return side == OrderSide::buy ? (quote + move).atDecimals(digits, Decimal::Rounding::down)
                                      : (quote - move).atDecimals(digits, Decimal::Rounding::up);
    }

    // A press of the trading buttons, past the application's two-second
    // lock of them (the earlier row's press closed it).
    static void openTheButtons()
    {
        Global::resetForTest();
        QCoreApplication::processEvents();
    }

    static void press(QWidget *button)
    {
        openTheButtons();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // What the trader was told, for a refusal's message.
    QString told() const
    {
        QStringList lines = m_presenter ? m_presenter->messageBoxes : QStringList();
        if (m_presenter) {
            for (const auto &toast : m_presenter->toasts) {
                lines << toast.text;
            }
        }
        return lines.join(QStringLiteral(" | "));
    }

    // A working order of the account, placed through the facade and waited for.
    std::optional<Order> working(OrderDraft draft)
    {
        draft.acct = m_account;
        QStringList before;
        for (const Order &order : ams()->orderPool().getAccountOrders(m_account)) {
            before << order.clOrdId;
        }
        const std::optional<OrderRequestResult> placed = QCoro::waitFor(ams()->placeOrder(draft));
        if (!placed || !placed->success) {
            qWarning() << "the working order was refused:" << (placed ? placed->message : QString());
            return std::nullopt;
        }
        std::optional<Order> found;
        QTest::qWaitFor(
            [&] {
                for (const Order &order : ams()->orderPool().getAccountOrders(m_account)) {
                    // An order of an earlier row may arrive late: only this one counts.
                    if (!before.contains(order.clOrdId) && order.tktType != TicketType::toClose &&
                        order.sym == draft.symbol->sym && order.ordType == draft.type) {
                        found = order;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
        if (!found) {
            QStringList pool;
            for (const Order &o : ams()->orderPool().getAccountOrders(m_account)) {
                pool << o.clOrdId + u'/' + NumberFormat::integer(int(o.ordType)) + u'/' +
                            NumberFormat::integer(int(o.tktType)) + u'/' + NumberFormat::shortest(o.px);
            }
            qWarning() << "no new working order; connected" << m_app->business().canExecuteCommands()
                       << "server orders" << m_app->sim().engine().openOrders(m_account).size()
                       << "pool:" << pool << "before" << before
                       << m_app->simLog().mid(m_app->simLog().size() - 3);
        }
        m_bodies.clear();
        return found;
    }

    // A market sell of 10,000 units; a ticket of its own where the account
    // keeps tickets.
    TicketPtr sellTicket(const SymbolPtr &symbol)
    {
        QStringList before;
        for (const TicketPtr &held :
             ams()->positionPool().getAllTickets(m_account).value_or(QList<TicketPtr>())) {
            before << held->tktId;
        }
        sell(symbol);
        TicketPtr ticket;
        QTest::qWaitFor(
            [&] {
                for (const TicketPtr &held :
                     ams()->positionPool().getAllTickets(m_account).value_or(QList<TicketPtr>())) {
                    if (held && held->sym == symbol->sym && !before.contains(held->tktId)) {
                        ticket = held;
                    }
                }
                return ticket != nullptr;
            },
            kWaitMs);
        m_bodies.clear();
        return ticket;
    }

    void sell(const SymbolPtr &symbol)
    {
        QCoro::waitFor(ams()->placeOrder({.acct = m_account,
                                          .side = OrderSide::sell,
                                          .symbol = symbol,
                                          .quantity = Decimal::fromUnits(10'000, 0),
                                          .tif = TimeInForce::IOC}));
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        m_window.reset();
        m_app.reset();
    }

    void init()
    {
        m_bodies.clear();
        if (m_presenter) {
            m_presenter->messageBoxes.clear();
            m_presenter->toasts.clear();
        }
    }

    void typedToTheRequest_data();
    void typedToTheRequest();
};

void TestOrderEntryNumbers::typedToTheRequest_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("digits");
    QTest::addColumn<Variant>("variant");
    const QList<std::tuple<QString, Form, const char *>> forms = {
        {kNative, Form::placeMarket, "own server, market form"},
        {kNative, Form::placeLimit, "own server, limit form"},
        {kNative, Form::placeStop, "own server, stop form"},
        {kNative, Form::modifyMarket, "own server, market modify"},
        {kNative, Form::modifyLimit, "own server, limit modify"},
        {kNative, Form::modifyStop, "own server, stop modify"},
        {kNative, Form::modifyThreshold, "own server, threshold modify"},
        {kNative, Form::closeTicket, "own server, ticket close"},
        {kPosition, Form::placeThreshold, "own server, threshold form"},
        {kPosition, Form::closePosition, "own server, position close"},
        {kMt, Form::placeMarket, "MT gateway, market form"},
        {kMt, Form::placeLimit, "MT gateway, limit form"},
        {kMt, Form::placeStop, "MT gateway, stop form"},
        {kMt, Form::modifyLimit, "MT gateway, limit modify"},
        {kMt, Form::modifyStop, "MT gateway, stop modify"},
        {kMt, Form::closeTicket, "MT gateway, ticket close"},
    };
    const QList<std::pair<Variant, const char *>> variants = {{Variant::tooMany, "one decimal too many"},
                                                              {Variant::exact, "the symbol's decimals"},
                                                              {Variant::tooFew, "one decimal too few"}};
    for (const auto &[account, form, title] : forms) {
        for (const int digits : kDigits) {
            for (const auto &[variant, typed] : variants) {
                QTest::addRow("%s, %d digits, %s", title, digits, typed)
                    << account << form << digits << variant;
            }
        }
    }
}

void TestOrderEntryNumbers::typedToTheRequest()
{
    QFETCH(QString, account);
    QFETCH(Form, form);
    QFETCH(int, digits);
    QFETCH(Variant, variant);
    QVERIFY(session(account));
    const QString name = symbolName(digits);
    const SymbolPtr symbol = ams()->findSymbolByName(name);
    QCOMPARE(m_symbols->value(name)->digits(), digits);

    // Sell orders throughout: the stop loss, the limit price and the upper
    // bound above the market; the take profit, the stop price and the lower
    // bound below it, low enough that a point refused on a symbol without
    // decimals (the next digit joins the whole part) keeps them there.
    const Typed stopLoss = price(43, digits, variant);
    const Typed takeProfit = price(1, digits, variant);
    const Typed limitPrice = price(42, digits, variant);
    const Typed stopPrice = price(3, digits, variant);
    const Typed amount = lots(variant);
    const Typed pips = slippage(variant);
    // Position mode trades in units, which take no decimals.
    const Typed units{QStringLiteral("1000"), Decimal::fromUnits(1000, 0)};
    const Decimal amountUnits = Decimal::fromDouble(amount.value.toDouble() * 100'000, 0).value_or(Decimal());

    switch (form) {
    case Form::placeMarket:
    case Form::placeLimit:
    case Form::placeStop:
    case Form::placeThreshold: {
        auto *panel = new PlaceOrderEntryWidget(name, m_context, m_window.get());
        panel->resize(800, 1000);
        panel->show();
        const int tab = int(form) - int(Form::placeMarket);
        panel->selectTab(tab);
        PlaceOrderFormWidget *entry = panel->form(tab);
        QVERIFY(entry);
        const bool byUnits = form == Form::placeThreshold;
        if (byUnits) {
            typeLots(entry->lotsRow(), units);
        } else {
            typeLots(entry->lotsRow(), amount);
        }
        if (form == Form::placeMarket && !mt()) {
            typeSlippage(entry->lotsRow(), pips);
        }
        if (form == Form::placeLimit) {
            typePrice(entry->priceRow(), limitPrice, digits);
        } else if (form == Form::placeStop) {
            typePrice(entry->priceRow(), stopPrice, digits);
        } else if (form == Form::placeThreshold) {
            typePrice(entry->priceRow(), limitPrice, digits);
            typePrice(entry->lowerRow(), stopPrice, digits);
        }
        typePrice(entry->slTpSection()->slRow(), stopLoss, digits);
        typePrice(entry->slTpSection()->tpRow(), takeProfit, digits);
        if (QTest::currentTestFailed()) {
            return;
        }
        press(form == Form::placeMarket ? static_cast<QWidget *>(entry->priceButtons()->leftTile())
                                        : entry->placeButtons()->sellButton());
        const QJsonObject order = nextOrder();
        QVERIFY(!order.isEmpty());
        expectAmount(order, byUnits ? units.value : amountUnits);
        expect(order, "sl", stopLoss.value);
        expect(order, "tp", takeProfit.value);
        if (form == Form::placeMarket && !mt()) {
            // The slippage makes it a limit order at the bid moved by it.
            expect(order, "px", movedQuote(name, OrderSide::sell, pips.value));
        } else if (form == Form::placeLimit) {
            expect(order, mt() ? "price" : "px", limitPrice.value);
        } else if (form == Form::placeStop) {
            expect(order, mt() ? "price" : "stopPx", stopPrice.value);
        } else if (form == Form::placeThreshold) {
            // A sell breaks through the lower bound.
            expect(order, "px", stopPrice.value);
            expect(order, "px2", limitPrice.value);
        }
        delete panel;
        break;
    }
    case Form::modifyMarket:
    case Form::modifyLimit:
    case Form::modifyStop:
    case Form::modifyThreshold: {
        OrderDraft resting{
            .side = OrderSide::sell, .symbol = symbol, .quantity = Decimal::fromUnits(1000, 0)};
        if (form == Form::modifyStop) {
            resting.type = OrderType::stop;
            resting.stopPrice = Decimal::fromUnits(5, 0);
        } else if (form == Form::modifyThreshold) {
            resting.type = OrderType::threshold;
            resting.upperBound = Decimal::fromUnits(50, 0);
            resting.lowerBound = Decimal::fromUnits(5, 0);
        } else {
            resting.type = OrderType::limit;
            resting.limitPrice = Decimal::fromUnits(50, 0);
        }
        const std::optional<Order> order = working(resting);
        QVERIFY(order);
        const int tab = int(form) - int(Form::modifyMarket);
        auto *panel = new OrderOperatePanelWidget(
            m_context.orderRequests, m_context.quotes, m_http, m_context.backOffice, *m_context.configs,
            *m_context.accountSettings, *m_context.session, *order, tab, m_window.get());
        panel->show();
        OrderModifyFormWidget *modify = panel->currentForm();
        QVERIFY(modify);
        QCOMPARE(modify->formType(), form == Form::modifyMarket  ? OrderType::market
                                     : form == Form::modifyLimit ? OrderType::limit
                                     : form == Form::modifyStop  ? OrderType::stop
                                                                 : OrderType::threshold);
        if (!mt()) {
            typeLots(modify->lotsRow(), amount);
        }
        if (form == Form::modifyMarket) {
            typeSlippage(modify->lotsRow(), pips);
        } else if (form == Form::modifyLimit) {
            typePrice(modify->priceRow(), limitPrice, digits);
        } else if (form == Form::modifyStop) {
            typePrice(modify->priceRow(), stopPrice, digits);
        } else {
            typePrice(modify->priceRow(), limitPrice, digits);
            typePrice(modify->lowerRow(), stopPrice, digits);
        }
        typePrice(modify->slTpSection()->slRow(), stopLoss, digits);
        typePrice(modify->slTpSection()->tpRow(), takeProfit, digits);
        if (QTest::currentTestFailed()) {
            return;
        }
        openTheButtons();
        QVERIFY2(modify->press(OrderSide::sell), qPrintable(told()));
        const QJsonObject changed = nextOrder();
        QVERIFY(!changed.isEmpty());
        if (!mt()) {
            expect(changed, "qty", amountUnits);
        }
        expect(changed, "sl", stopLoss.value);
        expect(changed, "tp", takeProfit.value);
        if (form == Form::modifyMarket) {
            expect(changed, "px", movedQuote(name, OrderSide::sell, pips.value));
        } else if (form == Form::modifyLimit) {
            expect(changed, mt() ? "price" : "px", limitPrice.value);
        } else if (form == Form::modifyStop) {
            expect(changed, mt() ? "price" : "stopPx", stopPrice.value);
        } else {
            expect(changed, "px", stopPrice.value);
            expect(changed, "px2", limitPrice.value);
        }
        delete panel;
        break;
    }
    case Form::closeTicket: {
        const TicketPtr ticket = sellTicket(symbol);
        QVERIFY(ticket);
        // The panel closes itself once the close is sent.
        const QPointer<TicketOperatePanelWidget> panel = new TicketOperatePanelWidget(
            m_context.orderRequests, m_context.quotes, *m_context.configs, *m_context.accountSettings,
            *m_context.session, {}, *ticket, 1, m_window.get());
        panel->show();
        BookCloseFormWidget *close = panel->closeForm();
        QVERIFY(close);
        typeLots(close->lotsRow(), amount);
        // The gateway closes tickets at the market only.
        if (!mt()) {
            typeSlippage(close->lotsRow(), pips);
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(close->press(TradingType::buy), qPrintable(told()));
        const QJsonObject order = nextOrder();
        QVERIFY(!order.isEmpty());
        expectAmount(order, amountUnits);
        if (!mt()) {
            expect(order, "px", movedQuote(name, OrderSide::buy, pips.value));
        }
        delete panel;
        break;
    }
    case Form::closePosition: {
        sell(symbol);
        PositionPtr held;
        QTRY_VERIFY_WITH_TIMEOUT(
            (held = ams()->positionPool().getPosition(m_account, name)) && held->qty >= 1000, kWaitMs);
        m_bodies.clear();
        const QPointer<PositionOperatePanelWidget> panel = new PositionOperatePanelWidget(
            m_context.orderRequests, *m_context.configs, *m_context.accountSettings, *m_context.session, {},
            held, m_window.get());
        panel->show();
        BookCloseFormWidget *close = panel->closeForm();
        typeLots(close->lotsRow(), units);
        typeSlippage(close->lotsRow(), pips);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(close->press(TradingType::buy), qPrintable(told()));
        const QJsonObject order = nextOrder();
        QVERIFY(!order.isEmpty());
        expect(order, "qty", units.value);
        expect(order, "px", movedQuote(name, OrderSide::buy, pips.value));
        delete panel;
        break;
    }
    }
}

QTEST_MAIN(TestOrderEntryNumbers)
#include "tst_order_entry_numbers.moc"
