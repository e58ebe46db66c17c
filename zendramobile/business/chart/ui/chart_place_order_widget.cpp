#include "business/chart/ui/chart_place_order_widget.h"

#include "app/global.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/place_orders_command.h"
#include "business/place_orders/ui/chart_lots_editor_widget.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/trade/symbol_model.h"
#include "res/current_theme.h"

#include <QLineEdit>
#include <QPainter>

#include <cmath>

ChartPlaceOrderWidget::ChartPlaceOrderWidget(std::shared_ptr<SymbolModel> symbolModel,
                                             OrderRequestSlot &requests, SettingsDataManager &accountSettings,
                                             Session &session, const ConnectedStatusCode &connection,
                                             std::shared_ptr<PlaceOrdersPresenter> presenter, QWidget *parent)
    : QWidget(parent)
    , m_requests(requests)
    , m_accountSettings(accountSettings)
    , m_presenter(std::move(presenter))
    , m_session(session)
{
    setObjectName(QStringLiteral("chartPlaceOrder"));
    // SELL stays on the left in every language.
    setLayoutDirection(Qt::LeftToRight);
    PlaceOrdersViewArgs args;
    args.disableType = PlaceOrderButtonDisableType::na;
    args.pathMode = MarketCustomPathMode::chart;
    args.showSpread = false;
    args.showDivider = false;
    args.buySellTitles = true;
    args.bottomPadding = 10;
    args.connection = &connection;
    args.onTap = [this](TradingType side) {
        onTap(side);
    };
    m_buttons = new PlaceOrdersViewWidget(nullptr, args, this);
    m_buttons->setObjectName(QStringLiteral("chartPlaceOrderButtons"));
    setSymbolModel(std::move(symbolModel));
}

ChartPlaceOrderWidget::~ChartPlaceOrderWidget()
{
    disconnect(m_quotes);
}

void ChartPlaceOrderWidget::setSymbolModel(std::shared_ptr<SymbolModel> symbolModel)
{
    if (symbolModel == m_symbolModel && symbolModel) {
        return;
    }
    disconnect(m_quotes);
    m_symbolModel = symbolModel ? std::move(symbolModel) : std::make_shared<SymbolModel>();
    m_buttons->setSymbolModel(m_symbolModel);
    // Until both prices are known the width is worked out again with every quote.
    m_quotes = connect(m_symbolModel.get(), &SymbolModel::textsChanged, this, [this] {
        if (!m_widthFixed) {
            updateWidth();
        }
    });
    rebuild();
}

void ChartPlaceOrderWidget::rebuild()
{
    const SymbolPtr &record = m_symbolModel->symbol();
    // A new symbol: a new lots model and the width worked out afresh.
    if (m_lotsModel && m_lotsModel->symbol != m_symbolModel->name()) {
        delete m_lotsEditor;
        m_lotsModel.reset();
        m_widthFixed = false;
    }
    if (!m_lotsModel && record) {
        m_lotsModel = LotsQtyEditorDataModel::fromSym(*record, m_accountSettings, m_session);
        m_lotsModel->updateLotsQtyEditor(*record, m_accountSettings, m_session);
        m_lotsEditor = new ChartLotsEditorWidget(m_accountSettings, m_session, m_lotsModel.get(), {},
                                                 m_symbolModel, this);
        m_lotsEditor->editor()->updateLotsQtyEditor(true);
        // The size is typed after a click on it: showing the strip, or the
        // window coming to the front, gives it no focus (it would select the
        // size, and keys meant for the chart would change it).
        if (QLineEdit *field = m_lotsEditor->editor()->field()) {
            field->setFocusPolicy(Qt::ClickFocus);
        }
        connect(m_lotsEditor, &ChartLotsEditorWidget::lotListShownChanged, this,
                &ChartPlaceOrderWidget::updatePointerArea);
        m_lotsEditor->show();
    } else if (m_lotsEditor) {
        m_lotsEditor->setSymbolModel(m_symbolModel);
    }
    updateWidth();
    // A new editor stands where it was made until it is placed, over the
    // SELL title, even when the strip keeps its width.
    layoutChildren();
}

void ChartPlaceOrderWidget::updateWidth()
{
    const QString &ask = m_symbolModel->askPrice().priceText();
    const QString &bid = m_symbolModel->bidPrice().priceText();
    const double width = PlaceOrdersButtonWidgetForChart::stripWidth(ask, bid, font());
    m_widthFixed = ask != QLatin1String("--") && bid != QLatin1String("--");
    const int next = int(std::ceil(width));
    if (next != m_width) {
        m_width = next;
        layoutChildren();
    }
}

void ChartPlaceOrderWidget::layoutChildren()
{
    setFixedSize(m_width, ChartLotsEditorWidget::kHeight);
    m_buttons->setGeometry(1, 1, m_width - 2, kBoxHeight - 2);
    if (m_lotsEditor) {
        m_lotsEditor->move((m_width - ChartLotsEditorWidget::kWidth) / 2, 1);
        m_lotsEditor->raise();
    }
    updatePointerArea();
    update();
}

void ChartPlaceOrderWidget::updatePointerArea()
{
    // Below the box only the open preset list takes the pointer; the chart gets the rest.
    QRegion region(0, 0, m_width, kBoxHeight);
    if (m_lotsEditor && m_lotsEditor->lotListShown()) {
        region += m_lotsEditor->geometry();
    }
    setMask(region);
}

void ChartPlaceOrderWidget::onTap(TradingType side)
{
    if (m_lotsEditor) {
        m_lotsEditor->hideLotListStatus();
    }
    if (!Global::validDelayButtonCanClick()) {
        return;
    }
    PlaceOrderArgs args;
    args.symbol = m_symbolModel->name();
    args.orderType = OrderType::market;
    args.side = side == TradingType::buy ? OrderSide::buy : OrderSide::sell;
    if (m_lotsModel) {
        args.qty = Decimal::fromDouble(m_lotsModel->inputRealVolume()).value_or(Decimal());
        args.lots = Decimal::fromDouble(m_lotsModel->inputRealLots()).value_or(Decimal());
    }
    args.needDiaLog = m_accountSettings.isOrderConfirm();
    PlaceOrdersCommand(m_requests, m_accountSettings, m_session, m_presenter).placeOrderBy(std::move(args));
}

void ChartPlaceOrderWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(QRect(0, 0, m_width, kBoxHeight), theme.scaffoldColor);
    painter.setPen(theme.dividerColor);
    painter.drawRect(QRect(0, 0, m_width - 1, kBoxHeight - 1));
}
