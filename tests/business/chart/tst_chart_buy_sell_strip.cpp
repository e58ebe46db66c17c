// The buy and sell strip over the chart, offscreen: its small lots editor (with
// the spread under the size) stands centred over the tiles, clear of the SELL
// and BUY titles, for the first symbol and after every change of the chart's
// symbol, whatever the prices' digits and the language's direction; and
// showing the strip, or its window coming to the front, gives the size field
// no focus.
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/chart/ui/chart_place_order_widget.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/chart_lots_editor_widget.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "res/text_style.h"
#include "support/test_env.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

struct Quote
{
    QString name;
    int digits;
    double bid;
    double ask;
};

SymbolModelPtr symbolOf(SymbolMap &symbols, const AppConfigs &configs, const Session &session,
                        const Quote &quote)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = quote.name;
    symbol->secType = SecurityType::FOR;
    symbol->baseCCY = quote.name.left(3);
    symbol->termCCY = quote.name.right(3);
    symbol->dec = quote.digits;
    symbol->pip = quote.digits - 1;
    symbol->lotSize = 100000;
    symbol->minQty = 1000;
    symbol->maxQty = 10000000;
    symbol->qtyDec = 0;
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session);
    model->setBid(quote.bid);
    model->setAsk(quote.ask);
    symbols.insert(quote.name, model);
    return model;
}

// The editor's box in the strip.
QRect editorBox(const ChartPlaceOrderWidget &strip)
{
    const ChartLotsEditorWidget *editor = strip.lotsEditor();
    return editor ? QRect(editor->mapTo(&strip, QPoint(0, 0)), editor->size()) : QRect();
}

// Where the tiles write SELL and BUY: 10 px text, 8 px in from their outer
// sides, 5 px from their tops.
QList<QRect> titleBoxes(const ChartPlaceOrderWidget &strip)
{
    QList<QRect> boxes;
    const PlaceOrdersViewWidget *pair = strip.buttons();
    for (const auto *tile : {qobject_cast<const PlaceOrdersButtonWidget *>(pair->leftTile()),
                             qobject_cast<const PlaceOrdersButtonWidget *>(pair->rightTile())}) {
        TextStyle style;
        style.fontSize = 10;
        const QFontMetricsF metrics(
            style.withFontFamily(QStringLiteral("Roboto_Regular")).font(tile->font()));
        const int w = int(std::ceil(metrics.horizontalAdvance(tile->title())));
        const int h = int(std::ceil(metrics.height()));
        const bool left = tile == pair->leftTile();
        const QPoint origin = tile->mapTo(&strip, QPoint(0, 0));
        const int x = left ? origin.x() + 8 : origin.x() + tile->width() - 8 - w;
        boxes << QRect(x, origin.y() + 5, w, h);
    }
    return boxes;
}

} // namespace

Q_DECLARE_METATYPE(Quote)

class TestChartBuySellStrip : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    IsolatedTestEnvironment m_env;
    // The preferences store (never opened: nothing here is kept) and the
    // signed-in state the strips read, shared by every case.
    SpUtils m_store;
    Session m_session{m_store};
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // The symbol map of each test, which the strips read through their slot.
    std::unique_ptr<SymbolMap> m_symbols;
    // What the strips send through; no case here sends.
    BusinessManager m_business;
    OrderRequestSlot m_requests{&m_business};
    // The trading connection the strips' prices follow: connected throughout.
    ConnectedStatusCode m_connection;

private Q_SLOTS:
    void init()
    {
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_configs.serverVersion = 0;
        m_session.userInfo().enableLotTrading = true;
        m_accountSettings.emplace(m_configs, m_session);
        m_accountSettings->setTradeByLot(false);
        m_symbols = std::make_unique<SymbolMap>();
        m_requests.setSymbols(*m_symbols);
    }

    void editorStaysCentredAfterASymbolChange_data()
    {
        QTest::addColumn<Quote>("first");
        QTest::addColumn<Quote>("second");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        const Quote eur{QStringLiteral("EUR/USD"), 5, 1.08471, 1.08483};
        const Quote gbp{QStringLiteral("GBP/USD"), 5, 1.26471, 1.26483};
        const Quote jpy{QStringLiteral("USD/JPY"), 3, 151.471, 151.483};
        const Quote btc{QStringLiteral("BTC/USD"), 2, 64871.50, 64886.50};
        QTest::addRow("prices of the same width") << eur << gbp << Qt::LeftToRight;
        QTest::addRow("prices of the same width, Arabic") << eur << gbp << Qt::RightToLeft;
        QTest::addRow("three digits after five") << eur << jpy << Qt::LeftToRight;
        QTest::addRow("wider prices after narrower, Arabic") << jpy << btc << Qt::RightToLeft;
    }

    // A new symbol made a new editor, which stayed where it was made (over the
    // SELL title) whenever the strip kept its width.
    void editorStaysCentredAfterASymbolChange()
    {
        QFETCH(Quote, first);
        QFETCH(Quote, second);
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        auto *strip =
            new ChartPlaceOrderWidget(symbolOf(*m_symbols, m_configs, m_session, first), m_requests,
                                      *m_accountSettings, m_session, m_connection, nullptr, &window);
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const Quote &quote : {first, second}) {
            if (quote.name != first.name) {
                strip->setSymbolModel(symbolOf(*m_symbols, m_configs, m_session, quote));
                QCoreApplication::processEvents();
            }
            QVERIFY(strip->lotsEditor());
            const QRect editor = editorBox(*strip);
            QCOMPARE(editor.left(), (strip->width() - ChartLotsEditorWidget::kWidth) / 2);
            QCOMPARE(editor.top(), 1);
            // The field and the spread under it, clear of both titles.
            const QRect used(
                editor.topLeft(),
                QSize(editor.width(), strip->lotsEditor()->spreadLabel()->geometry().bottom() + 1));
            const QList<QRect> titles = titleBoxes(*strip);
            QVERIFY(!titles.isEmpty());
            for (const QRect &title : titles) {
                QVERIFY2(!used.intersects(title), qPrintable(quote.name));
            }
        }
    }

    // The size field took the focus when the strip first showed (the first
    // field of the window), with its "100K" selected: keys meant for the
    // chart typed into it.
    void sizeFieldTakesNoFocusOnShow_data()
    {
        QTest::addColumn<bool>("stripFirst");
        QTest::addRow("strip shown with its window") << true;
        QTest::addRow("strip shown into an active window") << false;
    }

    void sizeFieldTakesNoFocusOnShow()
    {
        QFETCH(bool, stripFirst);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *button = new QPushButton(QStringLiteral("chart"), &window);
        button->setFocusPolicy(Qt::NoFocus);
        column->addWidget(button);
        ChartPlaceOrderWidget *strip = nullptr;
        const auto addStrip = [&] {
            strip = new ChartPlaceOrderWidget(
                symbolOf(*m_symbols, m_configs, m_session, {QStringLiteral("EUR/USD"), 5, 1.08471, 1.08483}),
                m_requests, *m_accountSettings, m_session, m_connection, nullptr, &window);
            column->addWidget(strip);
            strip->show();
        };
        if (stripFirst) {
            addStrip();
        }
        window.resize(600, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (!stripFirst) {
            addStrip();
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(&window);
        }
        QCoreApplication::processEvents();
        QLineEdit *field = strip->lotsEditor()->editor()->field();
        QVERIFY(!field->text().isEmpty());
        QVERIFY(!field->hasFocus());
        QVERIFY(!field->hasSelectedText());
        // A click still puts the caret in it.
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TestChartBuySellStrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_buy_sell_strip.moc"
