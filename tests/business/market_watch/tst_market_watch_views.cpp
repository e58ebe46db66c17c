// The market-watch views offscreen, without a server: where the parts of a
// row stand, the trend colour of the change, the depth view's tints and
// heights, the opened row's parts by server kind and level-2 switch, and the
// market lots editor's minimum bubble and presets.
#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/symbol_detail_data.h"
#include "business/market_watch/ui/market_watch_depth_widget.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/market_watch/ui/market_watch_row_painter.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/market_watch/ui/symbol_detail_widget.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/lots_minimum_hint.h"
#include "business/place_orders/ui/market_lots_editor_widget.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_client_port.h"
#include "business/trade/trade_list_model.h"
#include "business/trade/trade_manager.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/colors/market_watch_colors.h"
#include "res/current_theme.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/widgets/loading_indicator.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

#include <optional>

namespace {

// Listed in `symbols`. `changes`: the channel of the rows that list the
// model, as the trade lists hand theirs.
SymbolModelPtr makeModel(SymbolMap &symbols, const AppConfigs &configs, const Session &session,
                         const QString &name, SecurityType type, double bodBid, int pip = 4,
                         SymbolModelChanges *changes = nullptr)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = name;
    symbol->secType = type;
    // The currencies come from the text around the slash, so "EUR/USD" gives EUR and USD. A name
    // without a slash would give the whole name for both.
    symbol->baseCCY = name.section(QLatin1Char('/'), 0, 0);
    symbol->termCCY = name.section(QLatin1Char('/'), -1);
    symbol->dec = 5;
    symbol->pip = pip;
    symbol->lotSize = 100000;
    symbol->minQty = 1000;
    symbol->maxQty = 10000000;
    symbol->qtyDec = 0;
    symbol->bodBid = bodBid;
    // With no `changes` channel the model is made with none. The two tests that count pending or
    // repainted rows have to pass the context's channel.
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session, changes);
    symbols.insert(name, model);
    return model;
}

// Feeds the model a one-level L1 quote, the way a price reaches it in these tests. Both calls run
// directly in the caller, so a test can check the model or the rows as soon as this returns.
void quote(const SymbolModelPtr &model, double bid, double ask)
{
    MarketData data;
    data.type = MarketDataType::L1;
    data.symbol = model->symbol();
    data.bids.append({bid, 1000000, {}});
    data.asks.append({ask, 1000000, {}});
    model->update(data);
    model->updateMarketDataForDesktop();
}

// Every row has the same quantity, so the price text is the only thing that can make two rows of a
// side differ.
QList<DepthModel> side(const QStringList &prices)
{
    QList<DepthModel> rows;
    for (const QString &price : prices) {
        rows.append({price, QStringLiteral("1K"), QString(), 1000});
    }
    return rows;
}

// Counts the row sizes a list view asks its painter (each layout of the rows asks all).
class SizeCountingDelegate : public QAbstractItemDelegate
{
public:
    SizeCountingDelegate(QAbstractItemDelegate *inner, QObject *parent)
        : QAbstractItemDelegate(parent)
        , m_inner(inner)
    {}
    // Mutable because `sizeHint()` is const in the delegate interface but has to count its calls.
    mutable int sizes = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_inner->paint(painter, option, index);
    }
    // The inner delegate still gives the size, so rows keep their real heights and the counting
    // does not change which rows fit on screen.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sizes;
        return m_inner->sizeHint(option, index);
    }

private:
    // Not owned. The wrapped delegate must live as long as this one, since both calls go straight
    // through the pointer.
    QAbstractItemDelegate *m_inner;
};

// The region a widget painted, all paints together.
class PaintedRegion : public QObject
{
public:
    // The filter is a child of the widget it watches and goes away with it. For a list view it has
    // to be given the viewport, because an item view paints its rows there.
    explicit PaintedRegion(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // False lets the paint event go on to the widget. Returning true would swallow it and
        // nothing would be drawn.
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a test, with `init()` before and `cleanup()` after it, and
// again for each data row. The members are shared by all tests, so whatever a test changes in them
// must be set again before the next one.
class TestMarketWatchViews : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The preferences store and signed-in state the views read: nobody signed
    // in, the store never opened.
    SpUtils m_store;
    // Members are built in the order they are declared, so the store has to stand above the
    // session that is handed it.
    Session m_session{m_store};

    // The HTTP client the code under test is handed.
    HttpUtils m_http{m_session};

    // The depth views' subscription, kept for every test as start-up keeps the terminal's.
    BusinessManager m_business;
    // Takes the business manager, HTTP client, session and store, so it must stay declared below
    // all four.
    TradeManager m_trades{TradeClientPort::over(m_business, m_session), m_http, m_session, m_store};
    // Whether the program is in the foreground, for the depth views made here.
    AppStateUtils m_appState;
    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // The views made here are handed this one, as the registrations hand the session's.
    SessionContext m_context;

    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    void init()
    {
        // True is the dark theme. A test that needs the light one switches it itself, and this
        // call brings dark back for the next test.
        CurrentTheme::instance().show(true);
        // The locale is fixed because tests compare finished English texts, such as the
        // minimum-lots message.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_configs.serverVersion = 0;
        m_configs.enableL2 = true;
        m_trades.symbols().clear();
        // The context holds plain pointers to this object's members, so it has to be filled before
        // any view is made from it.
        m_context.trades = &m_trades;
        m_context.symbols = &m_trades.symbols();
        m_context.orderRequests.setSymbols(m_trades.symbols());
        m_context.appState = &m_appState;
        m_context.http = &m_http;
        m_context.session = &m_session;
        m_context.preferencesStore = &m_store;
        m_context.configs = &m_configs;
        // `emplace()` destroys the previous test's manager and builds a new one in its place, so
        // the context's pointer must be taken again here. No view from an earlier test may still
        // be using the old manager.
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
    }

    void cleanup()
    {
        m_configs = AppConfigs();
        m_trades.symbols().clear();
    }

    void rowLayout()
    {
        // With a `QRectF` the right edge is x plus width, here exactly 378. An integer `QRect`
        // would report 377, and the edge comparisons below would be off by one.
        const QRectF row(0, 0, 378, 38);
        const MarketWatchRowLayout plain = MarketWatchRowLayout::symbolRow(row, false, false);
        QVERIFY(plain.action.isEmpty());
        QCOMPARE(plain.bid.width(), plain.ask.width());
        QCOMPARE(plain.ask.right(), 378.0 - MarketWatchRowLayout::kStartPadding);
        QCOMPARE(plain.name.width(), MarketWatchRowLayout::kNameWidth);
        // Delete mode: the icon at the end before the trailing gap; the price columns give way.
        const MarketWatchRowLayout edit = MarketWatchRowLayout::symbolRow(row, true, true);
        QCOMPARE(edit.action.right(), 378.0 - MarketWatchRowLayout::kTrailingGap);
        QVERIFY(edit.ask.right() < edit.action.left());
        QCOMPARE(edit.bid.width(), edit.ask.width());
        // The action icon takes its room from the bid and ask columns in equal parts, so they stay
        // the same width as each other but are narrower than in a plain row.
        QVERIFY(edit.bid.width() < plain.bid.width());
    }

    void rowLayoutMirrors_data()
    {
        QTest::addColumn<bool>("action");
        QTest::addColumn<bool>("gap");
        QTest::addRow("plain row") << false << false;
        QTest::addRow("delete or add icon with the trailing gap") << true << true;
    }

    // Right to left the parts stand mirrored, but the prices keep their order.
    void rowLayoutMirrors()
    {
        QFETCH(bool, action);
        QFETCH(bool, gap);
        const QRectF row(0, 0, 378, 38);
        const MarketWatchRowLayout ltr = MarketWatchRowLayout::symbolRow(row, action, gap, false);
        const MarketWatchRowLayout rtl = MarketWatchRowLayout::symbolRow(row, action, gap, true);
        // Gives the left edge a part has after reflection in the row. In a row from 0 to 378, a
        // part from 300 to 360 comes to start at 0 + 378 - 360 = 18.
        const auto mirrorX = [&row](const QRectF &part) {
            return row.left() + row.right() - part.right();
        };
        QCOMPARE(rtl.image.left(), mirrorX(ltr.image));
        QCOMPARE(rtl.image.right(), 378.0 - MarketWatchRowLayout::kStartPadding);
        QCOMPARE(rtl.name.left(), mirrorX(ltr.name));
        QCOMPARE(rtl.arrow.left(), mirrorX(ltr.arrow));
        QCOMPARE(rtl.action.isEmpty(), !action);
        if (action) {
            QCOMPARE(rtl.action.left(), mirrorX(ltr.action));
        }
        // Bid left of ask, both between the action icon and the arrow.
        QVERIFY(rtl.bid.right() <= rtl.ask.left());
        // Bid and ask are not compared with `mirrorX`, because a true reflection would swap them.
        // Only their width and their place between the neighbours are checked.
        QCOMPARE(rtl.bid.width(), ltr.bid.width());
        QVERIFY(rtl.ask.right() <= rtl.arrow.left());
        QVERIFY(!action || rtl.action.right() <= rtl.bid.left());
    }

    void paintedRowsFollowTheDirection_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("dark");
        QTest::addRow("left to right") << Qt::LeftToRight << true;
        QTest::addRow("right to left") << Qt::RightToLeft << true;
        QTest::addRow("right to left, light") << Qt::RightToLeft << false;
    }

    // Closed symbol rows stayed left to right in Arabic while the opened row
    // mirrored, and a tab row's title stood at the left beside its chevron.
    void paintedRowsFollowTheDirection()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, dark);
        CurrentTheme::instance().show(dark);
        const bool rtl = direction == Qt::RightToLeft;
        auto tab = std::make_shared<TradeListModel>();
        tab->secType = 1;
        const SymbolModelPtr symbol = makeModel(m_trades.symbols(), m_configs, m_session,
                                                QStringLiteral("EUR/USD"), SecurityType::FOR, 1.1);
        // The quote comes before painting so that both price columns have text to find. The bid
        // and ask ink checks below fail on empty columns.
        quote(symbol, 1.10012, 1.10024);
        MarketWatchRowsModel rows(m_context.symbolChanges);
        rows.setRows({tab, symbol});
        MarketWatchRowDelegate delegate(m_context.symbolIcons, *m_context.configs, m_context.connectionStatus,
                                        [] { return 100; });
        // Read after `show(dark)`, since the ink search needs the card colour of the theme the
        // rows are painted in.
        const QColor card = CurrentTheme::data().cardColor;

        // The painted row, and the columns of it that hold more than the card colour.
        const auto paint = [&](int row, int height) {
            QImage image(378, height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // The direction goes into both the painter and the style option. There is no view here
            // to pass it on, and the delegate may draw its text by one and place its parts by the
            // other.
            painter.setLayoutDirection(direction);
            QStyleOptionViewItem option;
            // The row starts at the image's origin, so an x position from a `MarketWatchRowLayout`
            // made from the same rectangle is also a pixel column.
            option.rect = image.rect();
            option.direction = direction;
            delegate.paint(&painter, option, rows.index(row));
            return image;
        };
        // Searches columns from `from` up to but not including `to`, clamped to the image. Each
        // column is listed once and in rising order, so `first()` and `last()` are the outer edges
        // of the ink.
        const auto inkBetween = [&card](const QImage &image, int from, int to, int top, int bottom) {
            QList<int> columns;
            for (int x = std::max(0, from); x < std::min(image.width(), to); ++x) {
                for (int y = top; y < bottom; ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The differences of the three channels are added up. A grey 50 steps from the
                    // card in each channel gives 150 and counts, while 30 steps give 90 and do
                    // not, which leaves out faint edges. Alpha is ignored, so a pixel never
                    // painted reads as black.
                    if (std::abs(pixel.red() - card.red()) + std::abs(pixel.green() - card.green()) +
                            std::abs(pixel.blue() - card.blue()) >
                        120) {
                        columns << x;
                        break;
                    }
                }
            }
            return columns;
        };

        // The tab row: its title at the start edge, the chevron at the end.
        const QImage tabRow = paint(0, MarketWatchRowLayout::kTabRowHeight);
        const QRectF chevron = MarketWatchRowLayout::tabArrow(tabRow.rect(), rtl);
        // Looks only on the title's side of the chevron and stops 2 pixels short of it, so the
        // chevron's own ink cannot pass for the title.
        const QList<int> titleInk = inkBetween(tabRow, rtl ? int(chevron.right()) + 2 : 0,
                                               rtl ? 378 : int(chevron.left()) - 2, 0, 30);
        QVERIFY(!titleInk.isEmpty());
        if (rtl) {
            // The 3 pixels of slack are for the glyphs, whose ink need not reach the very edge of
            // their text box.
            QVERIFY2(titleInk.last() >= 378 - MarketWatchRowLayout::kStartPadding - 3,
                     qPrintable(QString::number(titleInk.last())));
        } else {
            QVERIFY(titleInk.first() <= MarketWatchRowLayout::kStartPadding + 3);
        }

        // The symbol row: the name ends at the icon's side, the prices keep their order.
        const QImage symbolRow = paint(1, MarketWatchRowLayout::kSymbolRowHeight);
        const MarketWatchRowLayout layout =
            MarketWatchRowLayout::symbolRow(symbolRow.rect(), false, false, rtl);
        // Makes sure the layout itself is mirrored: the name lies in the right half only right to
        // left. Without this, the ink checks could agree with a layout that had not turned.
        QCOMPARE(rtl, layout.name.left() > 378 / 2);
        const QList<int> nameInk =
            inkBetween(symbolRow, int(layout.name.left()), int(layout.name.right()), 8, 30);
        QVERIFY(!nameInk.isEmpty());
        if (rtl) {
            QVERIFY(nameInk.last() >= layout.name.right() - 3);
        } else {
            QVERIFY(nameInk.first() <= layout.name.left() + 3);
        }
        const QList<int> bidInk =
            inkBetween(symbolRow, int(layout.bid.left()), int(layout.bid.right()), 8, 30);
        const QList<int> askInk =
            inkBetween(symbolRow, int(layout.ask.left()), int(layout.ask.right()), 8, 30);
        QVERIFY(!bidInk.isEmpty() && !askInk.isEmpty());
        // Holds in both directions: the last inked bid column lies left of the first inked ask
        // column.
        QVERIFY(bidInk.last() < askInk.first());
        // Nothing is painted on the other side of the icon.
        const QList<int> beyond = rtl ? inkBetween(symbolRow, int(layout.image.right()) + 2, 378, 4, 34)
                                      : inkBetween(symbolRow, 0, int(layout.image.left()) - 2, 4, 34);
        QVERIFY(beyond.isEmpty());
    }

    void trendColour_data()
    {
        // The bids are set against the start-of-day bid of 1.10000 that `trendColour()` gives its
        // model: 1.10100 is above it, 1.09900 below, and 1.10000 equal. The crypto row is only
        // 0.00001 above and must still count as up.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pip");
        QTest::addColumn<double>("bid");
        QTest::addColumn<QString>("colour");
        QTest::newRow("up") << int(SecurityType::FOR) << 4 << 1.10100 << "up";
        QTest::newRow("down") << int(SecurityType::FOR) << 4 << 1.09900 << "down";
        QTest::newRow("exactly zero") << int(SecurityType::FOR) << 4 << 1.10000 << "zero";
        QTest::newRow("crypto up whatever its pips") << int(SecurityType::Crypto) << -8 << 1.10001 << "up";
        QTest::newRow("no bid price") << int(SecurityType::FOR) << 4 << 0.0 << "zero";
    }

    void trendColour()
    {
        QFETCH(int, type);
        QFETCH(int, pip);
        QFETCH(double, bid);
        QFETCH(QString, colour);
        const SymbolModelPtr model = makeModel(m_trades.symbols(), m_configs, m_session,
                                               QStringLiteral("EUR/USD"), SecurityType(type), 1.10000, pip);
        // A bid of 0.0 stands for no quote at all. The model then has its start-of-day bid but no
        // current one, and must get the zero colour instead of counting as a fall.
        if (bid > 0) {
            quote(model, bid, bid + 0.0001);
        }
        for (const bool dark : {true, false}) {
            // Only the zero colour depends on the theme. The up and down colours are expected to
            // be the same in dark and light.
            const QColor expected = colour == QLatin1String("up")     ? MarketWatchColors::trendUp()
                                    : colour == QLatin1String("down") ? MarketWatchColors::trendDown()
                                                                      : MarketWatchColors::trendZero(dark);
            QCOMPARE(MarketWatchPainting::trendColor(*model, dark), expected);
        }
    }

    void depthHeightsAndTints()
    {
        QCOMPARE(MarketWatchDepthWidget::columnHeight(0, 0), MarketWatchDepthWidget::kEmptyHeight);
        // Up to three levels a side the column keeps the height of the empty view, so the opened
        // row does not change size as the first few levels come and go.
        QCOMPARE(MarketWatchDepthWidget::columnHeight(3, 3), MarketWatchDepthWidget::kEmptyHeight);
        // The longer side counts.
        QCOMPARE(MarketWatchDepthWidget::columnHeight(1, 5), 5 * MarketWatchDepthWidget::kRowHeight);

        const QList<QColor> seven = MarketWatchDepthWidget::levelColors(
            side({"1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"}), true);
        // Levels count from 1 and the list from 0, hence `level - 1`. There are tints for five
        // levels only, and the sixth and seventh prices get a fully transparent colour.
        for (int level = 1; level <= 5; ++level) {
            QCOMPARE(seven.at(level - 1), MarketWatchColors::depthLevel(true, level));
        }
        QCOMPARE(seven.at(5).alpha(), 0);
        QCOMPARE(seven.at(6).alpha(), 0);
        // Equal price texts share one tint; the next price takes the next level.
        const QList<QColor> shared = MarketWatchDepthWidget::levelColors(side({"1.1", "1.1", "1.2"}), false);
        // The level follows the distinct prices and not the row number: rows 0 and 1 share level
        // 1, so row 2 takes level 2 and not 3.
        QCOMPARE(shared.at(0), shared.at(1));
        QCOMPARE(shared.at(2), MarketWatchColors::depthLevel(false, 2));
    }

    void openedRowByServerAndLevel2()
    {
        const SymbolModelPtr model = makeModel(m_trades.symbols(), m_configs, m_session,
                                               QStringLiteral("EUR/USD"), SecurityType::FOR, 1.1);
        {
            // The block ends this cell's life before the settings below change, so no cell made
            // under the first settings is still there when they do.
            MarketWatchSymbolDetailCell cell(model, true, nullptr, m_context);
            // The cell is never shown, so it gets its size by hand.
            cell.resize(378, cell.sizeHint().height());
            QVERIFY(cell.header()->showsChange());
            QVERIFY(cell.depthView());
            QVERIFY(cell.lotsEditor());
            QCOMPARE(cell.priceButtons()->leftTile()->geometry().left(), 0);
        }
        m_configs.serverVersion = 5;
        m_configs.enableL2 = false;
        MarketWatchSymbolDetailCell cell(model, true, nullptr, m_context);
        cell.resize(378, cell.sizeHint().height());
        // The MT gateway's opened row has its change too (it used to show none).
        QVERIFY(cell.header()->showsChange());
        QVERIFY(!cell.depthView());
        // The depth area keeps its fixed height even when no depth view is made for it.
        QCOMPARE(cell.depthArea()->height(), MarketWatchSymbolDetailCell::kDepthAreaHeight);

        // Without the server record: no lots editor, and nothing to open it with.
        MarketWatchSymbolDetailCell bare(std::make_shared<SymbolModel>(), true, nullptr, m_context);
        QVERIFY(!bare.lotsEditor());
        QVERIFY(!bare.lotsModel());
    }

    void lotsEditorHintAndPresets()
    {
        // On the MT gateway the editor works in lots.
        m_configs.serverVersion = 5;
        // Made after the server version is set, because `makeModel()` hands the configuration to
        // `SymbolModel::fromSym()`.
        const SymbolModelPtr model = makeModel(m_trades.symbols(), m_configs, m_session,
                                               QStringLiteral("EUR/USD"), SecurityType::FOR, 1.1);
        QWidget owner;
        owner.resize(378, 300);
        const std::unique_ptr<LotsQtyEditorDataModel> lots =
            LotsQtyEditorDataModel::fromSym(*model->symbol(), *m_accountSettings, m_session);
        MarketLotsEditorWidget *handedOver = nullptr;
        auto *editor = new MarketLotsEditorWidget(
            *m_accountSettings, m_session, model, lots.get(),
            [&handedOver](MarketLotsEditorWidget *e) { handedOver = e; }, &owner);
        editor->move(140, 75);
        // The editor has already handed itself over by now, with no event loop run in between.
        QCOMPARE(handedOver, editor);
        owner.show();
        // The window has to be really shown, because `isVisible()` on the bubble needs its parents
        // visible too.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QVERIFY(editor->editor()->tradeByLot());

        QLineEdit *field = editor->editor()->field();
        field->setFocus();
        // With all the text selected, a single Backspace empties the field, and the empty input is
        // what brings up the minimum hint.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // The cast gives null if the hint is of another type, so the next line tests the pointer
        // before it asks for visibility.
        auto *bubble = qobject_cast<LotsMinimumHintBubble *>(editor->hintBubble());
        QVERIFY(bubble && bubble->isVisible());
        // Matches the symbol's smallest quantity in lots: `minQty` 1000 over `lotSize` 100000 is
        // 0.01.
        QCOMPARE(lots->minLots, 0.01);
        QCOMPARE(bubble->text(), QStringLiteral("Lots must be larger than 0.01"));
        // Leaving the field hides the bubble.
        field->clearFocus();
        QTRY_VERIFY(!bubble->isVisible());

        // The arrow opens the preset list; a preset becomes the input.
        editor->toggleLotList();
        QVERIFY(editor->lotListShown());
        QVERIFY(editor->presetList()->count() > 0);
        // Checked while the list is still open: the presets do not add to the editor's own height.
        QCOMPARE(editor->height(), MarketLotsEditorWidget::kBoxHeight);
        // Copied before the choice is made, so the checks below compare with the preset as it was
        // offered.
        const UnitSelector preset = lots->selectorList.at(1).second;
        editor->choosePreset(1);
        QVERIFY(!editor->lotListShown());
        QCOMPARE(lots->input, std::optional<double>(preset.value));
        QCOMPARE(lots->unit, preset.unit);
        QVERIFY(!field->text().isEmpty());
    }

    void detailValues()
    {
        using namespace SymbolDetailData;
        QCOMPARE(quantityText(qint64(100000)), QStringLiteral("100,000"));
        // Text that is not a number counts as zero instead of being shown as it is.
        QCOMPARE(quantityText(QStringLiteral("lots")), QStringLiteral("0"));
        QCOMPARE(roundedText(3.14159, 2), QStringLiteral("3.14"));
        QCOMPARE(roundedText(qint64(5), 2), QStringLiteral("5"));
        // The digit count is an upper limit and not a fixed width: 2.5 gets no padding to 2.50,
        // and the whole number above stays 5. A fraction that rounds up to a whole number keeps
        // one decimal, so 2.999 reads 3.0.
        QCOMPARE(roundedText(2.5, 2), QStringLiteral("2.5"));
        QCOMPARE(roundedText(2.999, 2), QStringLiteral("3.0"));
        QCOMPARE(valueText(QStringLiteral("1,000.5")), QStringLiteral("1000.5"));
        QCOMPARE(valueText(QVariant()), QString());

        QVariantMap settings{{QStringLiteral("Swap_Mode"), QStringLiteral("By Interest")},
                             {QStringLiteral("Swap_Long"), 1.5},
                             {QStringLiteral("Swap_Cost_Value_CCY"), QStringLiteral("USD")},
                             {QStringLiteral("Initial_Margin"), 3.14159}};
        SymbolDetailPairs rows = infoRows(QStringLiteral("EUR/USD"), settings, 2);
        // All 13 rows are there although only four settings are given. The checks below go by
        // position, so a row added or moved in `infoRows()` shifts their indexes.
        QCOMPARE(rows.size(), 13);
        QCOMPARE(rows.at(0).second, QStringLiteral("EUR/USD"));
        QCOMPARE(rows.at(6).first, Message::text(QStringLiteral("position_limit")) + QStringLiteral("(USD)"));
        QCOMPARE(rows.at(7).second, QStringLiteral("3.14%"));
        QCOMPARE(rows.at(11).second, QStringLiteral("1.5%"));
        // Inserting under an existing key replaces its value. Only the swap mode changes, so the
        // same 1.5 goes from a percentage to an amount in the swap currency.
        settings.insert(QStringLiteral("Swap_Mode"), QStringLiteral("Points"));
        rows = infoRows(QStringLiteral("EUR/USD"), settings, 2);
        QCOMPARE(rows.at(11).second, QStringLiteral("1.5 USD"));

        // The flag asks for the sign in front. Without it, a leading sign is moved to the end, and
        // text that already ends in the sign stays as it is.
        QCOMPARE(percentShown(QStringLiteral("1.5%"), true), QStringLiteral("%1.5"));
        QCOMPARE(percentShown(QStringLiteral("%1.5"), false), QStringLiteral("1.5%"));
        QCOMPARE(percentShown(QStringLiteral("1.5%"), false), QStringLiteral("1.5%"));
        QCOMPARE(dayLabelOfCode(QStringLiteral("7")), QString());
        // Only the full day name is recognised, in capitals too. The short form gives an empty
        // label, as does the code 7 above.
        QCOMPARE(dayLabelOfName(QStringLiteral("Mon")), QString());
        QCOMPARE(dayLabelOfName(QStringLiteral("MONDAY")),
                 Message::text(QStringLiteral("week_monday_short")));
    }

    void detailSchedules()
    {
        using namespace SymbolDetailData;
        // Builds one day's item with a key for each hour, "0" to "23". Hours from `from` up to but
        // not including `to` are open for the whole hour and the rest are closed. `last` then
        // replaces the entry of hour `to`, for a day that ends within an hour.
        const auto day = [](int code, const QString &dest, int from, int to, const QString &last = {}) {
            QVariantMap item{{QStringLiteral("Day"), qint64(code)}, {QStringLiteral("DEST"), dest}};
            for (int hour = 0; hour < 24; ++hour) {
                item.insert(QString::number(hour), hour >= from && hour < to ? QStringLiteral("00:00-59:59")
                                                                             : QStringLiteral("00:00-00:00"));
            }
            if (!last.isEmpty()) {
                item.insert(QString::number(to), last);
            }
            return QVariant(item);
        };
        const QString eur = QStringLiteral("EUR/USD");
        SymbolDetailPairs rows = tradeScheduleRows({day(1, eur, 0, 24)}, eur);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first, Message::text(QStringLiteral("week_monday_short")));
        QCOMPARE(rows.first().second, QStringLiteral("00:00:00 - \n24:00:00"));
        // Hours 8 to 11 are fully open and hour 12 is open for its first 30 minutes, which must
        // join into one span from 08:00:00 to 12:30:00.
        rows = tradeScheduleRows({day(2, eur, 8, 12, QStringLiteral("00:00-30:00"))}, eur);
        QCOMPARE(rows.first().second, QStringLiteral("08:00:00 - \n12:30:00"));
        // Items of another symbol only: nothing, so the system schedule is asked.
        QVERIFY(tradeScheduleRows({day(1, QStringLiteral("GBP/USD"), 0, 24)}, eur).isEmpty());

        const QVariantList system{
            QVariantMap{{QStringLiteral("Day"), QStringLiteral("Tuesday")},
                        {QStringLiteral("Schedule"),
                         QVariantList{QStringLiteral("00:00-12:00"), QStringLiteral("13:00-23:59")}}}};
        rows = systemScheduleRows(system);
        QCOMPARE(rows.first().first, Message::text(QStringLiteral("week_tuesday_short")));
        // The first session breaks after its dash, while the second stays on one line after the
        // comma.
        QCOMPARE(rows.first().second, QStringLiteral("00:00 - \n12:00,\n13:00-23:59"));
        const QVariantMap answer{
            {QStringLiteral("responseData"),
             QStringLiteral("{\"TradingSchedule\":[{\"Day\":\"Sunday\",\"Schedule\":[]}]}")}};
        // The schedule arrives as JSON text inside the answer. A day with no sessions still counts
        // as an item, while text that does not parse gives an empty list instead of an error.
        QCOMPARE(systemScheduleItems(answer).size(), 1);
        QVERIFY(systemScheduleItems(QVariantMap{{QStringLiteral("responseData"), QStringLiteral("{")}})
                    .isEmpty());

        // More than seven columns scroll instead of running out of the window.
        SymbolDetailPairs eight;
        for (int i = 0; i < 8; ++i) {
            eight.append({QString::number(i), QStringLiteral("x")});
        }
        QVERIFY(SymbolDetailWeekWidget(QStringLiteral("t"), eight).scrolls());
        eight.removeLast();
        QVERIFY(!SymbolDetailWeekWidget(QStringLiteral("t"), eight).scrolls());
    }

    void detailWindowWithoutBackOffice()
    {
        // The back-office sign-in failed: the window asks all the same (it
        // asked nothing), and with no answer shows its empty tables instead
        // of a spinner that never ends.
        m_session.userInfo().boSignedIn = false;
        SymbolDetailWidget failed(QStringLiteral("EUR/USD"), nullptr, nullptr, m_http, m_context.backOffice,
                                  *m_context.configs, m_session);
        // The request count is already up when the constructor returns, before any event loop has
        // run.
        QVERIFY(failed.requestCount() >= 1);
        // The loading ends only once the request has come to its end without a server, which may
        // take a while, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(failed.isLoaded(), 15000);
        // `isHidden()` and not `!isVisible()`: the window is never shown, so its spinner would
        // count as not visible even while it was turning.
        QVERIFY(failed.spinner()->isHidden());
        // Still waiting for it: the spinner turns.
        m_session.userInfo().boSignedIn.reset();
        // `boSignedIn` has three states: true, false for a failed sign-in, and empty while the
        // outcome is not known. The empty one must keep the window loading.
        SymbolDetailWidget waiting(QStringLiteral("EUR/USD"), nullptr, nullptr, m_http, m_context.backOffice,
                                   *m_context.configs, m_session);
        QVERIFY(!waiting.isLoaded());
        // MT gateway without a record of the name: empty tables at once.
        m_configs.serverVersion = 5;
        SymbolDetailWidget mt(QStringLiteral("NOPE"), nullptr, nullptr, m_http, m_context.backOffice,
                              *m_context.configs, m_session);
        QVERIFY(mt.isLoaded());
        QVERIFY(mt.infoRows().isEmpty());
    }

    // Quotes of rows off screen, or of a hidden list, owe no repaint: no
    // timer runs for them. A row scrolled into view shows its latest price.
    void quotesOffScreenArmNothing()
    {
        QList<SymbolModelPtr> models;
        QList<std::shared_ptr<TradeSymbolInterface>> rows;
        for (int i = 0; i < 300; ++i) {
            models.append(makeModel(m_trades.symbols(), m_configs, m_session,
                                    QStringLiteral("S%1/USD").arg(i), SecurityType::FOR, 1.1, 4,
                                    &m_context.symbolChanges));
            // The rows and `models` share the same objects, so a quote given to `models.at(n)` is
            // a quote for row n of the list.
            rows.append(models.last());
        }
        MarketWatchListView list(nullptr, false, m_context);
        list.resize(400, 400);
        list.rowsModel()->setRows(rows);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(list.indexAt(QPoint(10, 10)).isValid());
        MarketWatchRowsModel &model = *list.rowsModel();
        // Clears whatever showing the list left pending, so the counts below start from zero.
        model.flushPriceChanges();

        for (int row = 150; row < 250; ++row) {
            quote(models.at(row), 1.2, 1.2002);
        }
        QCOMPARE(model.pendingPriceRows(), 0);
        // The last row partly on screen still counts.
        const int lastShown = list.indexAt(list.viewport()->rect().bottomLeft()).row();
        QVERIFY(lastShown > 0 && lastShown < 150);
        quote(models.at(lastShown), 1.3, 1.3002);
        QCOMPARE(model.pendingPriceRows(), 1);
        model.flushPriceChanges();

        list.scrollTo(model.index(200), QAbstractItemView::PositionAtTop);
        QCOMPARE(list.indexAt(QPoint(10, 1)).row(), 200);
        quote(models.at(210), 1.25, 1.2502);
        quote(models.at(2), 1.25, 1.2502);
        // After the scroll row 210 is on screen and row 2 is not, so only one of the two quotes
        // counts. The visible range must follow the scrolling.
        QCOMPARE(model.pendingPriceRows(), 1);
        // Row 200 got this price in the loop above, while it was off screen. Skipping the repaint
        // must not skip the update of the model.
        QCOMPARE(models.at(200)->bidPrice().priceText(), QStringLiteral("1.20000"));
        model.flushPriceChanges();

        list.hide();
        quote(models.at(210), 1.26, 1.2602);
        // Row 210 is still within the scrolled range, so only the hiding of the list can keep its
        // quote from counting.
        QCOMPARE(model.pendingPriceRows(), 0);
        list.show();
        quote(models.at(210), 1.27, 1.2702);
        QCOMPARE(model.pendingPriceRows(), 1);
    }

    // Quotes on many rows repaint only the changed rows on screen: no layout
    // of all rows, no repaint of the whole list per flush.
    void quotesRepaintOnlyChangedVisibleRows()
    {
        QList<SymbolModelPtr> models;
        QList<std::shared_ptr<TradeSymbolInterface>> rows;
        for (int i = 0; i < 300; ++i) {
            models.append(makeModel(m_trades.symbols(), m_configs, m_session,
                                    QStringLiteral("S%1/USD").arg(i), SecurityType::FOR, 1.1, 4,
                                    &m_context.symbolChanges));
            rows.append(models.last());
        }
        MarketWatchListView list(nullptr, false, m_context);
        list.resize(400, 400);
        list.rowsModel()->setRows(rows);
        // Wraps the list's own delegate, which `setItemDelegate()` does not delete. It is put in
        // before the list is shown, so that every later size request goes through the counter.
        auto *sizes = new SizeCountingDelegate(list.itemDelegate(), &list);
        list.setItemDelegate(sizes);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(list.indexAt(QPoint(10, 10)).isValid());
        // Lets the first layout and paints finish before the counting starts. Otherwise they would
        // be mixed up with the effect of the quotes.
        QTest::qWait(50);
        auto *region = new PaintedRegion(list.viewport());
        sizes->sizes = 0;

        // Rows 2 and 4 on screen, and 100 rows below it.
        const QList<int> shownChanged{2, 4};
        for (const int row : shownChanged) {
            quote(models.at(row), 1.2, 1.2002);
        }
        for (int row = 150; row < 250; ++row) {
            quote(models.at(row), 1.2, 1.2002);
        }
        // Called directly so that the test does not depend on the timer. All 102 quotes fall into
        // this one flush.
        list.rowsModel()->flushPriceChanges();
        QTRY_VERIFY(!region->painted.isEmpty());
        // The first paint may not be the last one. Waiting a little longer lets an unwanted
        // further repaint show up in the region and the size count.
        QTest::qWait(50);

        // A paint asks the painted rows' sizes; a layout would ask all 300.
        QVERIFY2(sizes->sizes < models.size(), qPrintable(QString::number(sizes->sizes)));
        QRegion expected;
        for (const int row : shownChanged) {
            // `visualRect()` gives viewport coordinates, the same as the regions recorded from the
            // viewport's paint events, so the two can be subtracted from each other.
            expected += list.visualRect(list.rowsModel()->index(row));
        }
        // The two subtractions check both directions: this one finds changed rows that were not
        // painted, and the next finds painted area outside them. Either alone would let a list
        // that paints too little or too much pass.
        QVERIFY2(expected.subtracted(region->painted).isEmpty(), "a changed row on screen was not repainted");
        QVERIFY2(region->painted.subtracted(expected).isEmpty(), "rows that did not change were repainted");
    }
};

// Provides `main()` with the application object that widgets need. The moc file is included below
// because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_MAIN(TestMarketWatchViews)
#include "tst_market_watch_views.moc"
