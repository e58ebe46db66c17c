/*
 * Builds the forms that modify an order, modify or close a ticket and close a position, and the
 * panels that hold them. The order and ticket panels make a tab's form when the tab is first shown
 * and keep it; the position panel has one page, made at once. The modify forms edit items held by
 * their data manager, while the close form owns its quantity and slippage items. Modify forms also
 * write into a height model of their panel and then call back, so that the panel resizes. A press
 * is checked against the current button state before a manager gets the request, together with a
 * callback that closes the panel.
 */
#include "business/books/ui/book_operate_panels.h"

#include "app/global/app_configs.h"
#include "business/books/book_cell_texts.h"
#include "business/books/order_operate_data_manager.h"
#include "business/books/order_operate_panel_tabs.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_entry_checks.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/symbol_settings_data_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/symbol_utils.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/focus_order.h"
#include "ui_kit/widgets/hover_image_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Versions below 1 count as native. The answer shapes the order forms: a native server adds the
// options section and the margin tip of limit and stop orders, and from version 1 on the lots of
// limit and stop orders are read-only.
bool nativeServer(const AppConfigs &configs)
{
    return configs.serverVersion < 1;
}

// The live model of a symbol for the price tiles; a blank one when the
// market watch's symbol map (the slot's) does not know the symbol.
std::shared_ptr<SymbolModel> tileModel(const SymbolMap *symbols, const QString &symbol)
{
    if (const SymbolModelPtr model = symbolModelIn(symbols, symbol)) {
        return model;
    }
    // The result is never null, so callers hand it to a tile widget unchecked. The blank model is
    // not entered in the map; it lives only as long as the widgets that share it.
    return std::make_shared<SymbolModel>();
}

// The head of every form: the symbol, which cannot be changed here, and a line.
void addSymbolLine(QVBoxLayout *column, const QString &symbol, const SettingsWindowHooks *settingsWindow,
                   QWidget *parent)
{
    // Disabled: it opens no list, so it is handed no symbol map.
    column->addWidget(new OrderSymbolSelectorWidget(symbol, nullptr, {}, false, parent, settingsWindow));
    column->addWidget(MovableTabPanel::separator(parent));
}

// The lower part of a form scrolls when the panel is lower than its content.
QScrollArea *scrollFor(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and with the horizontal bar off only its height
    // can lead to scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // setWidget() takes ownership: the content is deleted with the scroll area, which is why
    // callers can create it without a parent.
    scroll->setWidget(content);
    return scroll;
}

QWidget *indented(QWidget *child, int start)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(start, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(child);
    // The stretch takes the spare width, so the child keeps its own width next to the start margin
    // instead of growing with the row.
    row->addStretch(1);
    return holder;
}

// The display-only quote of the symbol above a form.
PlaceOrdersViewWidget *quoteDisplay(const SymbolMap *symbols, const QString &symbol, bool showSpread,
                                    QWidget *parent)
{
    PlaceOrdersViewArgs quote;
    // These tiles only show prices. In the forms that use them, the request is sent by a separate
    // button further down.
    quote.disableType = PlaceOrderButtonDisableType::noClickAndHover;
    quote.showSpread = showSpread;
    quote.showDivider = false;
    quote.buySellTitles = false;
    quote.bottomPadding = 10;
    auto *widget = new PlaceOrdersViewWidget(tileModel(symbols, symbol), quote, parent);
    widget->setObjectName(QStringLiteral("quoteDisplay"));
    return widget;
}

// Tells whether a side may be pressed in a given state. Despite the word "disable" in the type,
// left lets only a buy through and right only a sell; na lets both through, and any other state,
// noClickAndHover among them, blocks both.
bool sideUsable(PlaceOrderButtonDisableType state, OrderSide side)
{
    switch (state) {
    case PlaceOrderButtonDisableType::na:
        return true;
    case PlaceOrderButtonDisableType::left:
        return side == OrderSide::buy;
    case PlaceOrderButtonDisableType::right:
        return side == OrderSide::sell;
    default:
        return false;
    }
}

} // namespace

// ---- OrderModifyFormWidget ---------------------------------------------------------------------

OrderModifyFormWidget::OrderModifyFormWidget(OrderRequestSlot &requests, QuoteHub &quotes,
                                             const AppConfigs &configs, const SettingsDataManager &settings,
                                             Session &session, const Order &order, OrderType formType,
                                             PlaceOrderViewHeightModel *heightModel,
                                             std::function<void()> onHeightChanged, double marginRate,
                                             std::function<void()> closePanel, QWidget *parent,
                                             const SettingsWindowHooks *settingsWindow)
    : QWidget(parent)
    , m_settingsWindow(settingsWindow)
    , m_order(order)
    , m_formType(formType)
    , m_height(heightModel)
    , m_onHeightChanged(std::move(onHeightChanged))
    , m_closePanel(std::move(closePanel))
{
    setObjectName(QStringLiteral("orderModifyForm"));
    // The name goes by the form's type, not the order's, because a panel with tabs can hold
    // several forms for one order. The market form has a manager name of its own; the limit, stop
    // and threshold forms use kName.
    const QString name =
        formType == OrderType::market ? OrderOperateDataManager::kMarketName : OrderOperateDataManager::kName;
    m_manager = std::make_unique<OrderOperateDataManager>(
        requests, quotes, configs, settings, session, this, order, name,
        OrderOperateDataManager::symbolNameOf(order), formType);
    // Sorts the manager's items by kind, limited to the kinds this form type has. build() looks up
    // the model of each row here, so the manager must exist and this map must be filled before
    // build() runs.
    m_placeOrderMap = getItemModelMap(m_manager->currentItems(), orderModifyFormKinds(formType));
    // Only the order's own side can be pressed; the stop-loss and take-profit
    // section narrows that further while its prices do not fit.
    m_buttons = OrderOperateDataManager::buttonState(order);
    // Kept as well as passed on, because a later change of side in the market form hands the lots
    // section the latest rate again.
    m_marginRate = marginRate;
    build(marginRate);
}

// The child widgets are deleted by hand because C++ destroys the members, m_manager among them,
// before the QWidget base would get to its children. Left to the base, the rows would outlive the
// manager whose items they edit.
OrderModifyFormWidget::~OrderModifyFormWidget()
{
    // The rows go before the view model whose fields they hold.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_manager->clear();
}

// Lays out the form once. The symbol line and the quote stay fixed at the top; everything after
// them is added to m_lots, which sits in the scroll area, so a new row belongs in m_lots if it is
// to scroll with the rest.
void OrderModifyFormWidget::build(double marginRate)
{
    const QString symbol = OrderOperateDataManager::symbolNameOf(m_order);
    const bool market = m_formType == OrderType::market;
    const bool threshold = m_formType == OrderType::threshold;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addSymbolLine(column, symbol, m_settingsWindow, this);
    if (market) {
        column->addSpacing(8);
    } else {
        column->addWidget(quoteDisplay(m_manager->requests().symbols(), symbol, true, this));
        column->addSpacing(16);
    }

    BusinessManager *business = m_manager->requests().business();
    OrderLotAndSlippageArgs lots;
    lots.symbol = symbol;
    lots.business = business;
    lots.symbols = m_manager->requests().symbols();
    lots.quantityItem = item(PlaceOrdersItemType::quantity);
    // Only the market form passes slippage and margin inputs to this section. Its side comes from
    // m_slTpSide, which the stop-loss and take-profit section can change later, and
    // setMarginInputs() then brings the lots section up to date.
    if (market) {
        lots.slippageItem = item(PlaceOrdersItemType::slippage);
        lots.behaviorType = BehaviorType::orderModify;
        lots.orderSide = m_slTpSide;
        lots.marginRate = marginRate;
    }
    // Set for limit and stop forms from server version 1 on. A limit order on version 0 gives
    // false, the same order on version 1 gives true, and market and threshold forms give false on
    // both.
    lots.readOnlyLots = !market && !threshold && !nativeServer(m_manager->configs());
    // The threshold form takes no part in lot validity, and the panel likewise leaves lotsValid at
    // its default for that tab. The other forms store the result before reporting, since the panel
    // computes its height from this model.
    if (!threshold) {
        lots.onLotValid = [this](bool valid) {
            m_height->lotsValid = valid;
            reportHeight();
        };
    }
    m_lots = new OrderLotAndSlippageWidget(m_manager->configs(), m_manager->accountSettings(),
                                           m_manager->session(), lots);
    // The stretch of 1 gives the scroll area all the height the head does not use, so a low panel
    // shrinks the scrolling part and leaves the symbol line whole.
    m_scroll = scrollFor(m_lots, this);
    column->addWidget(m_scroll, 1);

    const auto priceRow = [this, symbol](const QString &key, PlaceOrdersItemType type) {
        StepperOperateRowArgs row;
        row.title = Message::text(key);
        row.symbol = symbol;
        row.symbols = m_manager->requests().symbols();
        row.itemModel = item(type);
        // item() may yield null for a kind the form does not have; the row then starts without
        // content.
        row.content = row.itemModel ? row.itemModel->number : std::nullopt;
        row.styleType = StepperOperateStyleType::enable;
        // The zero timer lets the change finish before the check runs, and by then m_slTp, which
        // is created after the price rows, exists too. With this as its context the call is
        // dropped if the form is destroyed first.
        row.onChanged = [this](const PlaceOrdersItemPtr &) {
            // The stop-loss and take-profit are checked against the new price.
            QTimer::singleShot(0, this, [this] {
                // The threshold form gives its stop-loss and take-profit section neither a side
                // nor an entry price to compare with, so a changed bound starts no check.
                if (m_slTp && m_formType != OrderType::threshold) {
                    m_slTp->updateButtonState();
                }
            });
        };
        auto *widget = new StepperOperateRowWidget(m_manager->accountSettings(), row);
        widget->setObjectName(key);
        return widget;
    };
    if (threshold) {
        m_priceRow = priceRow(QStringLiteral("upper_bound"), PlaceOrdersItemType::upperBound);
        m_lots->addChild(indented(m_priceRow, 16));
        m_lots->addSpacing(15);
        m_lowerRow = priceRow(QStringLiteral("lower_bound"), PlaceOrdersItemType::lowerBound);
        m_lots->addChild(indented(m_lowerRow, 16));
        m_lots->addSpacing(12);
        m_lots->addChild(MovableTabPanel::separator());
    } else if (!market) {
        const bool limit = m_formType == OrderType::limit;
        m_priceRow = priceRow(limit ? QStringLiteral("limit_price") : QStringLiteral("stop_price"),
                              limit ? PlaceOrdersItemType::limitPrice : PlaceOrdersItemType::stopPrice);
        m_lots->addChild(indented(m_priceRow, 16));
        const PlaceOrdersItemPtr quantity = item(PlaceOrdersItemType::quantity);
        // Whether the tip appears is settled once, while the form is built: it takes a native
        // server and a quantity other than 0 at that moment. The quantity goes in as its item,
        // whereas the price is read here as a number, 0 if there is no price item.
        if (nativeServer(m_manager->configs()) && quantity && quantity->doubleValue() != 0) {
            const PlaceOrdersItemPtr price =
                item(limit ? PlaceOrdersItemType::limitPrice : PlaceOrdersItemType::stopPrice);
            m_lots->addChild(new OrderMarginValueTip(
                business, m_manager->session(), symbol, m_order.side, quantity,
                price ? std::optional<double>(price->doubleValue()) : std::optional<double>(0), marginRate));
        }
        m_lots->addSpacing(12);
        m_lots->addChild(MovableTabPanel::separator());
    } else if (!lots.slippageItem) {
        // Reached only by a market form without a slippage item. With such an item no separator is
        // added here.
        m_lots->addChild(MovableTabPanel::separator());
    }

    OrderSlTpDoneArgs slTp;
    slTp.symbol = symbol;
    slTp.business = business;
    slTp.symbols = m_manager->requests().symbols();
    slTp.slItem = item(PlaceOrdersItemType::sl);
    slTp.tpItem = item(PlaceOrdersItemType::tp);
    slTp.showHeader = true;
    // The model is written before the report because the panel's callback reads it to work out the
    // new height. The comparison keeps a repeated, equal state from resizing the panel again.
    slTp.onExpandChanged = [this](bool expanded) {
        if (m_height->slTpOpen != expanded) {
            m_height->slTpOpen = expanded;
            reportHeight();
        }
    };
    // Without these inputs and callbacks the threshold form's section never reports a button
    // state, so its button keeps the state that buttonState() gave for the order. The expand
    // callback above is set for every form type.
    if (!threshold) {
        slTp.quantityItem = item(PlaceOrdersItemType::quantity);
        slTp.limitPriceItem = item(PlaceOrdersItemType::limitPrice);
        slTp.stopPriceItem = item(PlaceOrdersItemType::stopPrice);
        // The market form uses marketEnter here although its lots section above uses orderModify.
        // The two sections are set up separately, so a change to one behavior type does not carry
        // over to the other.
        slTp.behaviorType = market ? BehaviorType::marketEnter : BehaviorType::orderModify;
        slTp.orderSide = m_order.side;
        slTp.onButtonDisable = [this](PlaceOrderButtonDisableType state) {
            reportButtonState(state);
        };
        slTp.onSlTpChanged = [this](double sl, double tp) {
            // Only a step between zero and non-zero matters for the height. A stop-loss going from
            // 0 to 1.25 flips stopLossEntered and reports; going on from 1.25 to 1.26 leaves both
            // flags alone and reports nothing.
            if (m_height->stopLossEntered != (sl != 0) || m_height->takeProfitEntered != (tp != 0)) {
                m_height->stopLossEntered = sl != 0;
                m_height->takeProfitEntered = tp != 0;
                reportHeight();
            }
        };
        if (market) {
            // m_slTpSide can differ from the order's own side. It feeds the margin inputs only;
            // which side may be pressed is decided by m_buttons.
            slTp.onSideChanged = [this](OrderSide side) {
                if (side != m_slTpSide) {
                    m_slTpSide = side;
                    m_lots->setMarginInputs(side, m_marginRate);
                }
            };
        }
    }
    m_slTp = new OrderSlTpDoneWidget(m_manager->accountSettings(), m_manager->session(), slTp);
    m_lots->addChild(m_slTp);
    m_lots->addChild(MovableTabPanel::separator());
    // Time in force and partial fills are offered on a native server only. On other servers
    // m_options is not created and the form goes straight on to its buttons.
    if (nativeServer(m_manager->configs())) {
        m_options = new OrderOptionsWidget(item(PlaceOrdersItemType::tif),
                                           item(PlaceOrdersItemType::partialFills), [this](bool expanded) {
                                               if (m_height->optionsOpen != expanded) {
                                                   m_height->optionsOpen = expanded;
                                                   reportHeight();
                                               }
                                           });
        m_lots->addChild(m_options);
        m_lots->addChild(MovableTabPanel::separator());
    }
    if (market) {
        PlaceOrdersViewArgs buttons;
        // The market form sends through its live price tiles, which start in the state taken from
        // the order. A tap ends in press(), which checks that state once more.
        buttons.disableType = m_buttons;
        buttons.showSpread = true;
        buttons.showDivider = true;
        buttons.buySellTitles = true;
        buttons.bottomPadding = 25;
        buttons.backgroundColor = CurrentTheme::data().cardColor;
        buttons.onTap = [this](TradingType side) {
            press(side == TradingType::buy ? OrderSide::buy : OrderSide::sell);
        };
        m_prices = new PlaceOrdersViewWidget(tileModel(m_manager->requests().symbols(), symbol), buttons);
        m_prices->setObjectName(QStringLiteral("tradingButtons"));
        m_lots->addChild(m_prices);
    } else {
        m_lots->addSpacing(7);
        const OrderLimitStopType type = m_formType == OrderType::limit  ? OrderLimitStopType::limit
                                        : m_formType == OrderType::stop ? OrderLimitStopType::stop
                                                                        : OrderLimitStopType::threshold;
        m_placeButtons = new OrderLimitStopButton(type, [this](OrderSide side) { press(side); });
        // The starting state has to be set here, because setButtonState() returns early for a
        // state equal to m_buttons and would never pass it to the new button.
        m_placeButtons->setDisableType(m_buttons);
        m_lots->addChild(m_placeButtons);
    }
    m_lots->addSpacing(8);
    // Down the form as it reads: lots and slippage, the prices, stop-loss and
    // take-profit, the options, then the side's button that sends.
    FocusOrder::chain({m_lots, m_priceRow, m_lowerRow, m_slTp, m_options, m_prices, m_placeButtons});
    if (!threshold) {
        // The first check of the prices as they stand.
        QTimer::singleShot(0, this, [this] { m_slTp->updateButtonState(); });
    }
}

// The height at which nothing has to scroll: the column's hint with the scroll area's own hint
// replaced by that of its content. With hints of 300 for the column, 200 for the scroll area and
// 450 for the rows, the result is 300 - 200 + 450 = 550.
int OrderModifyFormWidget::naturalHeight() const
{
    return layout()->sizeHint().height() - m_scroll->sizeHint().height() + m_lots->sizeHint().height();
}

// Keeps m_buttons, which press() tests, in step with what is shown. A market form has the price
// tiles and the other forms have the place button, so one of the two branches below applies.
void OrderModifyFormWidget::setButtonState(PlaceOrderButtonDisableType state)
{
    if (state == m_buttons) {
        return;
    }
    m_buttons = state;
    if (m_prices) {
        m_prices->setDisableType(state);
    }
    if (m_placeButtons) {
        m_placeButtons->setDisableType(state);
    }
}

void OrderModifyFormWidget::reportButtonState(PlaceOrderButtonDisableType state)
{
    // Applied on the next turn, and always the latest report: while a price
    // is typed digit by digit a report that matches the buttons shown must
    // still replace an earlier one that has not been applied yet.
    const bool scheduled = m_reportedButtons.has_value();
    // The optional also serves as the mark that a timer is waiting. If na and then left are
    // reported in one turn, the first starts the timer, the second only replaces the value, and
    // left is applied once.
    m_reportedButtons = state;
    if (!scheduled) {
        QTimer::singleShot(0, this, [this] {
            // The value is taken out before it is applied, so a report made while setButtonState()
            // runs finds the optional empty and starts a timer of its own.
            if (const std::optional<PlaceOrderButtonDisableType> latest =
                    std::exchange(m_reportedButtons, {})) {
                setButtonState(*latest);
            }
        });
    }
}

// Called by the panel when the symbol's settings bring a new margin. The rate is stored for each
// form type, but only the market form's lots section was given margin inputs to update.
void OrderModifyFormWidget::setMarginRate(double rate)
{
    m_marginRate = rate;
    if (m_formType == OrderType::market) {
        m_lots->setMarginInputs(m_slTpSide, rate);
    }
}

void OrderModifyFormWidget::reportHeight()
{
    // Callers change m_height first: the panel's callback computes its content height from that
    // same model.
    if (m_onHeightChanged) {
        m_onHeightChanged();
    }
}

// The side only decides whether the press counts; modifyAction() is not given it. Returns false
// when the side is blocked, otherwise what the manager returns.
bool OrderModifyFormWidget::press(OrderSide side)
{
    if (!sideUsable(m_buttons, side)) {
        return false;
    }
    // The manager gets a callback that may run after the form is gone, so it holds a QPointer,
    // which turns null on destruction, instead of this.
    const QPointer<OrderModifyFormWidget> self(this);
    return m_manager->modifyAction([self] {
        if (self && self->m_closePanel) {
            self->m_closePanel();
        }
    });
}

// ---- TicketModifyWidget ----------------------------------------------------------------------

TicketModifyWidget::TicketModifyWidget(OrderRequestSlot &requests, QuoteHub &quotes,
                                       const AppConfigs &configs, const SettingsDataManager &settings,
                                       Session &session, const Ticket &ticket,
                                       TicketPanelHeightModel *heightModel,
                                       std::function<void()> onHeightChanged,
                                       std::function<void()> closePanel, QWidget *parent,
                                       const SettingsWindowHooks *settingsWindow)
    : QWidget(parent)
    , m_settingsWindow(settingsWindow)
    , m_ticket(ticket)
    , m_height(heightModel)
    , m_onHeightChanged(std::move(onHeightChanged))
    , m_closePanel(std::move(closePanel))
{
    setObjectName(QStringLiteral("ticketModifyForm"));
    const QString symbol = TicketOperateDataManager::symbolNameOf(ticket);
    m_manager = std::make_unique<TicketOperateDataManager>(requests, quotes, configs, settings, session, this,
                                                           ticket, TicketOperateDataManager::kName, symbol);
    // The rows below take their models from this map, so it is filled right after the manager is
    // created and before the layout is built.
    m_placeOrderMap = getItemModelMap(m_manager->currentItems(), ticketModifyFormKinds());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The whole page goes into the scroll area, symbol line included, unlike the order form with
    // its fixed head. That is why naturalHeight() can simply return the hint of this widget.
    auto *content = new QWidget;
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addSymbolLine(column, symbol, m_settingsWindow, content);
    column->addWidget(quoteDisplay(m_manager->requests().symbols(), symbol, false, content));

    // The size, shown only.
    const bool byLots = settings.isTradeByLots();
    // A ticket without a symbol record has no lot size. The empty value is passed on, and
    // handlingLotSize() decides what to divide by.
    const std::optional<double> lotSize =
        ticket.symbol ? std::optional<double>(ticket.symbol->lotSize) : std::nullopt;
    auto *size = new QWidget(content);
    size->setFixedSize(278, 24);
    auto *sizeRow = new QHBoxLayout(size);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(0);
    sizeRow->addWidget(
        OrderEntryViews::label(Message::text(QStringLiteral("size")), OrderEntryViews::labelMedium(), size));
    sizeRow->addStretch(1);
    TextStyle amount = OrderEntryViews::bodyMedium();
    amount.fontSize = 16;
    auto *amountLabel = OrderEntryViews::label(
        OrderCommonFunction::setQuantityValueByTradeLotSet(lotSize, ticket.opQty, false, byLots), amount,
        size);
    amountLabel->setObjectName(QStringLiteral("ticketSize"));
    sizeRow->addWidget(amountLabel);
    if (byLots) {
        // The sign of the quantity is dropped, and the plural starts above 1: with a divisor of
        // 100000, a quantity of 50000 gives 0.5 and "lot", 100000 gives 1 and "lot", and 250000
        // gives 2.5 and "lots".
        const double lots = std::abs(ticket.opQty) / OrderCommonFunction::handlingLotSize(lotSize);
        sizeRow->addSpacing(7);
        sizeRow->addWidget(
            OrderEntryViews::label(Message::text(lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot")),
                                   OrderEntryViews::muted(12), size));
    }
    auto *arrow =
        new HoverImageWidget({DesktopImages::commonDropdownDisable(), 22, 22, false, std::nullopt, {}}, size);
    // The arrow is only a picture here: mouse events pass through it to the widget beneath, as the
    // size cannot be chosen in this form.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    sizeRow->addWidget(arrow);
    column->addSpacing(18);
    column->addWidget(indented(size, 16));
    column->addSpacing(12);

    StepperOperateRowArgs open;
    open.title = Message::text(QStringLiteral("open_price"));
    open.symbol = symbol;
    open.symbols = requests.symbols();
    open.itemModel = item(PlaceOrdersItemType::openPrice);
    open.content = open.itemModel ? open.itemModel->number : std::nullopt;
    // The open price is a fact of the ticket, so the row shows the item's number in the disabled
    // style.
    open.styleType = StepperOperateStyleType::disable;
    auto *openRow = new StepperOperateRowWidget(settings, open);
    openRow->setObjectName(QStringLiteral("openPriceRow"));
    column->addWidget(indented(openRow, 16));
    column->addSpacing(16);
    column->addWidget(MovableTabPanel::separator(content));
    column->addSpacing(16);

    OrderSlTpDoneArgs slTp;
    slTp.symbol = symbol;
    slTp.business = requests.business();
    slTp.symbols = requests.symbols();
    slTp.slItem = item(PlaceOrdersItemType::sl);
    slTp.tpItem = item(PlaceOrdersItemType::tp);
    slTp.quantityItem = item(PlaceOrdersItemType::quantity);
    slTp.behaviorType = BehaviorType::ticketModify;
    slTp.orderSide = ticket.side;
    // An open ticket has no limit or stop price item to compare with; the section gets the price
    // the ticket was opened at instead.
    slTp.entryPrice = ticket.opPx;
    // Without a header no expand callback is set either, so this form changes the panel's height
    // only through the two flags below.
    slTp.showHeader = false;
    slTp.onButtonDisable = [this](PlaceOrderButtonDisableType state) {
        reportButtonState(state);
    };
    slTp.onSlTpChanged = [this](double sl, double tp) {
        // As in the order form, only a change between zero and non-zero resizes the panel, and the
        // flags are stored first because the panel reads them in its callback.
        if (m_height->stopLossSet != (sl != 0) || m_height->takeProfitSet != (tp != 0)) {
            m_height->stopLossSet = sl != 0;
            m_height->takeProfitSet = tp != 0;
            if (m_onHeightChanged) {
                m_onHeightChanged();
            }
        }
    };
    m_slTp = new OrderSlTpDoneWidget(settings, m_manager->session(), slTp, content);
    column->addWidget(m_slTp);
    column->addWidget(MovableTabPanel::separator(content));

    CommonHoverButtonArgs button;
    button.title = buttonTitle(settings, ticket);
    // As wide as the panel's page, within the margins of 8.
    button.width = BookOperatePanelFrame::kPanelWidth - 2 * BookOperatePanelFrame::kFrameMargin - 16;
    button.height = 44;
    button.onTap = [this] {
        press();
    };
    m_modify = new CommonHoverButton(button, content);
    m_modify->setObjectName(QStringLiteral("ticketModifyButton"));
    auto *buttonBox = new QWidget(content);
    auto *buttonRow = new QHBoxLayout(buttonBox);
    buttonRow->setContentsMargins(8, 8, 8, 8);
    buttonRow->addWidget(m_modify);
    column->addWidget(buttonBox);
    column->addStretch(1);
    outer->addWidget(scrollFor(content, this), 1);
    // Stop-loss and take-profit, then the button that sends them.
    FocusOrder::chain({m_slTp, m_modify});
    // The first check decides whether the button can be used. It waits for the next turn, when the
    // constructor has finished and the panel has put the form on its page.
    QTimer::singleShot(0, this, [this] { m_slTp->updateButtonState(); });
}

TicketModifyWidget::~TicketModifyWidget()
{
    // The same order as in the order form: the rows first, then clear(), and the manager itself
    // last, when the members are destroyed.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_manager->clear();
}

QString TicketModifyWidget::buttonTitle(const SettingsDataManager &settings, const Ticket &ticket)
{
    const std::optional<double> lotSize =
        ticket.symbol ? std::optional<double>(ticket.symbol->lotSize) : std::nullopt;
    // For ticket 123 this gives the modify_ticket text with #123 directly after it, then the
    // side's tag, the amount and the symbol, each after a space.
    return Message::text(QStringLiteral("modify_ticket")) + u'#' + ticket.tktId + u' ' +
           OrderCommonFunction::getTicketTag(ticket.side) + u' ' +
           OrderCommonFunction::setQuantityValueByTradeLotSet(lotSize, ticket.opQty, true,
                                                              settings.isTradeByLots()) +
           u' ' + TicketOperateDataManager::symbolNameOf(ticket);
}

int TicketModifyWidget::naturalHeight() const
{
    return m_content->sizeHint().height();
}

// The rule of sideUsable() applied to the ticket's own side: na enables the button for both sides,
// left for a buy ticket and right for a sell ticket. A buy ticket in the state right is therefore
// blocked, as is any ticket in another state.
bool TicketModifyWidget::modifyEnabled() const
{
    return m_buttons == PlaceOrderButtonDisableType::na ||
           (m_buttons == PlaceOrderButtonDisableType::left && m_ticket.side == OrderSide::buy) ||
           (m_buttons == PlaceOrderButtonDisableType::right && m_ticket.side == OrderSide::sell);
}

void TicketModifyWidget::reportButtonState(PlaceOrderButtonDisableType state)
{
    // As the order forms: the latest report is the one applied.
    const bool scheduled = m_reportedButtons.has_value();
    m_reportedButtons = state;
    if (!scheduled) {
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<PlaceOrderButtonDisableType> latest =
                    std::exchange(m_reportedButtons, {})) {
                setButtonState(*latest);
            }
        });
    }
}

// Unlike the order form, this applies a state equal to the current one as well, so the first
// report sets the button whatever m_buttons held before.
void TicketModifyWidget::setButtonState(PlaceOrderButtonDisableType state)
{
    m_buttons = state;
    m_modify->setButtonEnabled(modifyEnabled());
}

// There is one button and no side to choose, so the check is modifyEnabled() alone. The callback
// holds a QPointer because the form may be gone when the manager runs it.
bool TicketModifyWidget::press()
{
    if (!modifyEnabled()) {
        return false;
    }
    const QPointer<TicketModifyWidget> self(this);
    return m_manager->ticketModifyAction([self] {
        if (self && self->m_closePanel) {
            self->m_closePanel();
        }
    });
}

// ---- BookCloseTexts --------------------------------------------------------------------------

QString BookCloseTexts::sizeText(double lots, double units, bool byLots)
{
    const QString grouped = StringUtils::getThousandthStyle(units);
    // Without trading by lots the number of lots is ignored and only the grouped units are shown.
    if (!byLots) {
        return grouped;
    }
    // The lots come first and the units after them: 2 lots of 200000 units read as 2, "Lots" and
    // the grouped 200000. As in the ticket form the plural starts above 1, so 0.5 and 1 both take
    // "Lot".
    return StringUtils::getThousandthStyle(lots) + u' ' +
           (lots > 1 ? QStringLiteral("Lots") : QStringLiteral("Lot")) + u' ' + grouped;
}

namespace {

// Names the tile that was pressed, not the side of the ticket or position being closed. Anything
// other than buy reads as sell.
QString typeWord(TradingType pressed)
{
    return Message::text(pressed == TradingType::buy ? QStringLiteral("buy_first_upper")
                                                     : QStringLiteral("sell_first_upper"));
}

} // namespace

QString BookCloseTexts::ticketCloseQuestion(const QString &symbol, TradingType pressed, const QString &size,
                                            std::optional<Decimal> limitPrice)
{
    // The market wording is used when limitPrice() of the close form is empty: no usable slippage
    // was typed, or the symbol has no live model to take a price from.
    if (!limitPrice) {
        return LanguageUtils::formatString(Message::text(QStringLiteral("place_order_at_market_tip")),
                                           {{QStringLiteral("type"), typeWord(pressed)},
                                            {QStringLiteral("lots"), size},
                                            {QStringLiteral("symbol"), symbol}});
    }
    return LanguageUtils::formatString(
        Message::text(QStringLiteral("place_order_at_price_tip")),
        {{QStringLiteral("type"), typeWord(pressed)},
         {QStringLiteral("lots"), size},
         {QStringLiteral("symbol"), symbol},
         {QStringLiteral("price"), limitPrice->text(true)},
         {QStringLiteral("priceType"), Message::text(QStringLiteral("limit_price"))},
         {QStringLiteral("tradeType"), Message::text(QStringLiteral("limit_lower"))}});
}

QString BookCloseTexts::positionCloseQuestion(const QString &symbol, TradingType pressed, const QString &size,
                                              const std::optional<QString> &price,
                                              std::optional<Decimal> slippage)
{
    // Without slippage a position is closed at market, so the question is the same as for a ticket
    // without a limit price, and the price argument is not used.
    if (!slippage) {
        return ticketCloseQuestion(symbol, pressed, size, std::nullopt);
    }
    return LanguageUtils::formatString(
        Message::text(QStringLiteral("close_position_slippage_tip")),
        {{QStringLiteral("type"), typeWord(pressed)},
         {QStringLiteral("lots"), size},
         {QStringLiteral("symbol"), symbol},
         {QStringLiteral("price"), price.value_or(QString())},
         {QStringLiteral("slippage"), NumberFormat::shortest(slippage->toDouble())}});
}

// ---- BookCloseFormWidget ---------------------------------------------------------------------

namespace {
// Counts the close forms made so far, so that each gets a listener key of its own. It is not
// lowered when a form closes; otherwise a new form could get the key of one still open, and off()
// would hit the wrong listener.
int g_closeForms = 0;
} // namespace

BookCloseFormWidget::BookCloseFormWidget(OrderRequestSlot &requests, const AppConfigs &configs,
                                         const SettingsDataManager &settings, Session &session,
                                         std::weak_ptr<OrderOperatePresenter> presenter,
                                         std::optional<Ticket> ticket, PositionPtr position,
                                         std::function<void()> closePanel, QWidget *parent,
                                         const SettingsWindowHooks *settingsWindow)
    : QWidget(parent)
    , m_requests(requests)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_presenter(std::move(presenter))
    , m_settingsWindow(settingsWindow)
    , m_ticket(std::move(ticket))
    , m_position(std::move(position))
    , m_closePanel(std::move(closePanel))
    , m_quantity(std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity))
    , m_slippage(std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage))
{
    setObjectName(m_ticket ? QStringLiteral("ticketCloseForm") : QStringLiteral("positionCloseForm"));
    m_listenerKey = QStringLiteral("BookCloseFormWidget#%1").arg(++g_closeForms);
    // A ticket wins over a position. With neither, the defaults of CloseFormStart apply and the
    // getters below return empty values.
    const CloseFormStart start = m_ticket     ? CloseFormStart::forTicket(*m_ticket)
                                 : m_position ? CloseFormStart::forPosition(*m_position)
                                              : CloseFormStart{};
    // The button state and the starting quantity must be set before build(), which passes both to
    // the new widgets.
    m_buttons = start.buttons;
    m_quantity->number = start.quantity;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    build();
    // The order-entry settings (lots or quantity) change how the amount reads.
    m_settings.changes().on<QString>(m_listenerKey, this, [this](const QString &event) {
        if (event == SettingsEvent::settingsOrderEntryValueChanged) {
            // A full rebuild is possible because m_quantity and m_slippage belong to the form and
            // not to the rows; the new rows are handed the same two items.
            build();
        }
    });
}

BookCloseFormWidget::~BookCloseFormWidget()
{
    // The handler captures this, so it is removed under the key it was registered with.
    m_settings.changes().off<QString>(m_listenerKey);
}

// This and the three getters below let the rest of the form ignore which kind it closes: they read
// the ticket if there is one, else the position. With neither they give an empty name, a null
// record, 0 and OrderSide::na.
QString BookCloseFormWidget::symbolName() const
{
    if (m_ticket) {
        return TicketOperateDataManager::symbolNameOf(*m_ticket);
    }
    return m_position ? BookCells::symbolName(m_position->symbol, m_position->sym) : QString();
}

SymbolPtr BookCloseFormWidget::symbolRecord() const
{
    return m_ticket ? m_ticket->symbol : m_position ? m_position->symbol : nullptr;
}

double BookCloseFormWidget::openQuantity() const
{
    // A position's quantity can carry a sign, so -300 counts as 300 here; a ticket's quantity is
    // used as it stands.
    return m_ticket ? m_ticket->opQty : m_position ? std::abs(m_position->qty) : 0;
}

OrderSide BookCloseFormWidget::side() const
{
    return m_ticket ? m_ticket->side : m_position ? m_position->side : OrderSide::na;
}

// Makes the page anew, at the start and after a change of the order-entry setting. m_lots,
// m_prices and m_scroll point into the body that is deleted first, so each of them must be set
// again before this returns.
void BookCloseFormWidget::build()
{
    delete m_body;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString symbol = symbolName();
    addSymbolLine(column, symbol, m_settingsWindow, m_body);
    column->addSpacing(8);

    const SymbolPtr record = symbolRecord();
    const std::optional<double> lotSize = record ? std::optional<double>(record->lotSize) : std::nullopt;
    OrderLotAndSlippageArgs lots;
    lots.symbol = symbol;
    lots.business = m_requests.business();
    lots.symbols = m_requests.symbols();
    lots.quantityItem = m_quantity;
    lots.slippageItem = m_slippage;
    // The largest amount that can be closed, in the unit the field uses: an open quantity of
    // 250000 with a divisor of 100000 gives 2.5 when trading by lots and 250000 otherwise.
    lots.maxValue = m_settings.isTradeByLots()
                        ? openQuantity() / OrderCommonFunction::handlingLotSize(lotSize)
                        : openQuantity();
    lots.behaviorType = m_ticket ? BehaviorType::ticketClose : BehaviorType::positionClose;
    m_lots = new OrderLotAndSlippageWidget(m_configs, m_settings, m_session, lots);
    // Only a ticket gets a title with its number, side, amount and symbol. A position goes from
    // the amount and slippage straight to the separator and the tiles.
    if (m_ticket) {
        m_lots->addSpacing(28);
        TextStyle style = CurrentTheme::data().primaryTextTheme.displayMedium.value_or(TextStyle{});
        style.fontFamily = QStringLiteral("Roboto_Regular");
        const QString title =
            Message::text(QStringLiteral("close_ticket")) + QStringLiteral(" #") + m_ticket->tktId + u' ' +
            OrderCommonFunction::getTicketTag(m_ticket->side) + u' ' +
            OrderCommonFunction::setQuantityValueByTradeLotSet(lotSize, m_ticket->opQty, true,
                                                               m_settings.isTradeByLots()) +
            u' ' + symbol;
        auto *label = OrderEntryViews::label(title, style);
        label->setObjectName(QStringLiteral("closeTicketTitle"));
        label->setAlignment(Qt::AlignCenter);
        m_lots->addChild(label);
        m_lots->addSpacing(30);
    }
    m_lots->addChild(MovableTabPanel::separator());
    PlaceOrdersViewArgs buttons;
    // Unlike in the modify forms, no section reports button states here: the value from
    // CloseFormStart is reused at each rebuild.
    buttons.disableType = m_buttons;
    buttons.showSpread = true;
    buttons.showDivider = false;
    buttons.buySellTitles = false;
    buttons.bottomPadding = m_ticket ? 10 : 25;
    buttons.onTap = [this](TradingType pressed) {
        press(pressed);
    };
    m_prices = new PlaceOrdersViewWidget(tileModel(m_requests.symbols(), symbol), buttons);
    m_prices->setObjectName(QStringLiteral("closeButtons"));
    m_lots->addChild(m_prices);
    m_scroll = scrollFor(m_lots, m_body);
    column->addWidget(m_scroll, 1);
    layout()->addWidget(m_body);
    // The amount and slippage, then the closing side's tile.
    FocusOrder::chain({m_lots, m_prices});
}

// The same sum as in the order form, but taken from the body's layout, because the scroll area
// sits in m_body and not directly in the form.
int BookCloseFormWidget::naturalHeight() const
{
    return m_body->layout()->sizeHint().height() - m_scroll->sizeHint().height() +
           m_lots->sizeHint().height();
}

// A negative number is treated like an empty field. Zero is kept: it counts as a typed slippage,
// so the request gets a limit price instead of going at market.
std::optional<Decimal> BookCloseFormWidget::slippage() const
{
    // An empty slippage field closes at market.
    return m_slippage->number && !m_slippage->number->isNegative() ? m_slippage->number : std::nullopt;
}

std::optional<Decimal> BookCloseFormWidget::limitPrice() const
{
    const std::optional<Decimal> typed = slippage();
    const SymbolModelPtr model = symbolModelIn(m_requests.symbols(), symbolName());
    // Without a typed slippage, or without a live model for the symbol, there is no limit price,
    // and the ticket question falls back to the market wording.
    if (!typed || !model) {
        return std::nullopt;
    }
    // A ticket or position is closed by trading the other way, so the limit price of a buy is
    // worked out for a sell. A side other than buy, na included, is worked out for a buy.
    const OrderSide opposite = side() == OrderSide::buy ? OrderSide::sell : OrderSide::buy;
    return OrderEntryChecks::limitPriceBySlippage(*model, *typed, opposite);
}

QString BookCloseFormWidget::question(TradingType pressed) const
{
    const SymbolPtr record = symbolRecord();
    const QString symbol = symbolName();
    const double lots = m_quantity->doubleValue();
    // The field's number is taken as lots here and turned into units: 0.5 with a lot size of
    // 100000 gives 50000. The product is then fitted to the number of decimals the symbol's size
    // allows, so no floating-point remainder reaches the question.
    const double units =
        DoubleFit::precision(lots * OrderCommonFunction::handlingLotSize(
                                        record ? std::optional<double>(record->lotSize) : std::nullopt),
                             SymbolUtils::calSizeMaxDecimalBySymbol(record, m_settings, m_session));
    const QString size = BookCloseTexts::sizeText(lots, units, m_settings.isTradeByLots());
    if (m_ticket) {
        return BookCloseTexts::ticketCloseQuestion(symbol, pressed, size, limitPrice());
    }
    std::optional<QString> price;
    // A buy is closed by selling, so its price is the bid, and that of a sell is the ask. The
    // price is read from the symbol record, not from the live model that limitPrice() uses;
    // without a record the question gets an empty price text.
    if (record) {
        price =
            StringUtils::getDecimalPrice(record->dec, side() == OrderSide::buy ? record->bid : record->ask);
    }
    return BookCloseTexts::positionCloseQuestion(symbol, pressed, size, price, slippage());
}

bool BookCloseFormWidget::press(TradingType pressed)
{
    const OrderSide pressedSide = pressed == TradingType::buy ? OrderSide::buy : OrderSide::sell;
    // The tiles follow m_buttons already; the check here also covers calls that do not come from a
    // tap.
    if (!sideUsable(m_buttons, pressedSide)) {
        return false;
    }
    const QString text = question(pressed);
    const QPointer<BookCloseFormWidget> self(this);
    const auto close = [self] {
        if (self && self->m_closePanel) {
            self->m_closePanel();
        }
    };
    // The presenter is held weakly, so the form does not keep it alive. lock() gives null once its
    // owner has let it go, and the manager then starts without one.
    OrderOperateManager operation(m_requests, m_configs, m_settings, m_session, m_presenter.lock());
    if (m_ticket) {
        operation.ticket = m_ticket;
        // A ticket hands over both items, with the slippage among them. A position, below, hands
        // over only the quantity item and gives the slippage as a value of its own.
        return operation.closeTicketWithInputs(text, {m_quantity, m_slippage}, limitPrice(), close);
    }
    operation.position = m_position;
    return operation.closePositionWithInputs(text, {m_quantity}, slippage(), limitPrice(), close);
}

// ---- OrderOperatePanelWidget -----------------------------------------------------------------

namespace {

// Derives a tab's form type from its title key. Any key other than the three tested here gives a
// market form, so a new kind of tab needs its own case.
OrderType tabOrderType(const QString &key)
{
    if (key == QLatin1String("behavior_type_limit")) {
        return OrderType::limit;
    }
    if (key == QLatin1String("behavior_type_stop")) {
        return OrderType::stop;
    }
    if (key == QLatin1String("behavior_type_threshold")) {
        return OrderType::threshold;
    }
    return OrderType::market;
}

} // namespace

OrderOperatePanelWidget::OrderOperatePanelWidget(OrderRequestSlot &requests, QuoteHub &quotes,
                                                 HttpUtils &http, SignInHelper *backOffice,
                                                 const AppConfigs &configs,
                                                 const SettingsDataManager &settings, Session &session,
                                                 const Order &order, int tab, QWidget *parent,
                                                 const SettingsWindowHooks *settingsWindow,
                                                 std::shared_ptr<PlaceOrdersPresenter> orderEntry)
    : BookOperatePanelFrame(
          OrderOperatePanelTabs::titleKeys(order, nativeServer(configs)),
          // The tab asked for, when the panel has it; else the order's own type.
          [&] {
              // The keys are worked out again because this runs while the base is being
              // constructed, before titles() or a member of this class can be used.
              const QList<QString> keys = OrderOperatePanelTabs::titleKeys(order, nativeServer(configs));
              // The requested tab counts only on a native server. With two tabs, 0 and 1 are
              // accepted, while -1 and 2 fall back to firstShown(); on other servers firstShown()
              // decides in each case.
              return nativeServer(configs) && tab >= 0 && tab < keys.size()
                         ? tab
                         : OrderOperatePanelTabs::firstShown(order, nativeServer(configs));
          }(),
          [this](int index) { showTab(index); }, parent)
    , m_requests(requests)
    , m_quotes(quotes)
    , m_configs(configs)
    , m_accountSettings(settings)
    , m_session(session)
    , m_settingsWindow(settingsWindow)
    , m_order(order)
{
    setObjectName(QStringLiteral("orderOperatePanel"));
    // m_tabTypes, m_heights and m_forms run parallel to titles(), one entry per tab. The form
    // entries start out null and are filled by showTab().
    for (const QString &key : titles()) {
        const OrderType type = tabOrderType(key);
        PlaceOrderViewHeightModel height;
        height.orderType = type;
        height.slTpOpen = true;
        // The flags start from the order's own values, so the first height fits before a form has
        // reported anything. A threshold tab keeps the model's defaults, as its form does not
        // report them.
        if (type != OrderType::threshold) {
            height.stopLossEntered = order.sl > 0;
            height.takeProfitEntered = order.tp > 0;
            height.lotsValid = order.ordQty > 0;
        }
        m_tabTypes.append(type);
        m_heights.append(height);
        m_forms.append(nullptr);
    }
    const QPointer<OrderOperatePanelWidget> self(this);
    m_settings = std::make_unique<SymbolSettingsDataManager>(
        http, backOffice, configs, session, OrderOperateDataManager::symbolNameOf(order),
        [self] {
            if (!self) {
                return;
            }
            // Brings forms that are already open up to date when the margin arrives. Tabs not
            // shown yet are null here and need nothing, since showTab() reads initialMargin() when
            // it makes their form.
            for (const QPointer<OrderModifyFormWidget> &form : self->m_forms) {
                if (form && form->formType() != OrderType::threshold) {
                    form->setMarginRate(self->m_settings->initialMargin());
                }
            }
        },
        std::move(orderEntry));
    // Makes the first form directly. It must come last, because showTab() uses the lists filled
    // above and asks m_settings for the margin.
    showTab(selectedIndex());
}

OrderOperatePanelWidget::~OrderOperatePanelWidget()
{
    m_settings->clear();
}

OrderModifyFormWidget *OrderOperatePanelWidget::form(int index) const
{
    // value() returns a null entry for an index outside the list, so a wrong index gives nullptr
    // here.
    return m_forms.value(index).data();
}

OrderModifyFormWidget *OrderOperatePanelWidget::currentForm() const
{
    return form(selectedIndex());
}

double OrderOperatePanelWidget::contentHeight() const
{
    // The tab's height, or what its rows need when they need more.
    const double height = m_heights.value(selectedIndex()).height(nativeServer(m_configs));
    const OrderModifyFormWidget *shown = currentForm();
    return shown ? std::max(height, double(shown->naturalHeight())) : height;
}

void OrderOperatePanelWidget::showTab(int index)
{
    if (index < 0 || index >= m_forms.size()) {
        return;
    }
    // Each form is made once and then kept, so what was typed in one tab is still there after a
    // visit to another.
    if (!m_forms.at(index)) {
        const double margin = m_tabTypes.at(index) == OrderType::threshold ? 0 : m_settings->initialMargin();
        const QPointer<OrderOperatePanelWidget> self(this);
        // The form keeps a pointer to its entry in m_heights. The constructor fills that list
        // completely before the first form is made; growing it later could move the entries and
        // leave the forms with dangling pointers.
        auto *made = new OrderModifyFormWidget(
            m_requests, m_quotes, m_configs, m_accountSettings, m_session, m_order, m_tabTypes.at(index),
            &m_heights[index],
            [self] {
                if (self) {
                    self->setContentHeight(self->contentHeight());
                }
            },
            margin,
            [self] {
                if (self) {
                    self->closePanel();
                }
            },
            nullptr, m_settingsWindow);
        made->setObjectName(QStringLiteral("orderModifyForm%1").arg(index));
        m_forms[index] = made;
        setPage(index, made);
    }
    // Needed for a form that existed before as well, since each tab has a height of its own.
    setContentHeight(contentHeight());
}

// ---- TicketOperatePanelWidget ----------------------------------------------------------------

TicketOperatePanelWidget::TicketOperatePanelWidget(OrderRequestSlot &requests, QuoteHub &quotes,
                                                   const AppConfigs &configs,
                                                   const SettingsDataManager &settings, Session &session,
                                                   std::weak_ptr<OrderOperatePresenter> presenter,
                                                   const Ticket &ticket, int tab, QWidget *parent,
                                                   const SettingsWindowHooks *settingsWindow)
    : BookOperatePanelFrame(
          {QStringLiteral("settings_profile_modify"), QStringLiteral("close_table")}, tab == 1 ? 1 : 0,
          [this](int index) { showTab(index); }, parent)
    , m_requests(requests)
    , m_quotes(quotes)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_presenter(std::move(presenter))
    , m_settingsWindow(settingsWindow)
    , m_ticket(ticket)
    , m_height(TicketPanelHeightModel::fromTicket(ticket))
{
    setObjectName(QStringLiteral("ticketOperatePanel"));
    // Creates the form of the starting tab: closing when tab 1 was asked for, modifying for any
    // other number.
    showTab(selectedIndex());
}

TicketOperatePanelWidget::~TicketOperatePanelWidget() = default;

double TicketOperatePanelWidget::contentHeight() const
{
    // The tab's height, or what its rows need when they need more.
    const double height = m_height.height(selectedIndex());
    // A form that has not been made yet counts as 0, so the height model alone decides in that
    // case.
    const int natural = selectedIndex() == 0 ? (m_modify ? m_modify->naturalHeight() : 0)
                                             : (m_close ? m_close->naturalHeight() : 0);
    return std::max(height, double(natural));
}

void TicketOperatePanelWidget::showTab(int index)
{
    const QPointer<TicketOperatePanelWidget> self(this);
    const auto close = [self] {
        if (self) {
            self->closePanel();
        }
    };
    if (index == 0 && !m_modify) {
        // This form shares m_height with the panel: it updates the flags there and calls back, and
        // contentHeight() then reads them.
        m_modify = new TicketModifyWidget(
            m_requests, m_quotes, m_configs, m_settings, m_session, m_ticket, &m_height,
            [self] {
                if (self) {
                    self->setContentHeight(self->contentHeight());
                }
            },
            close, nullptr, m_settingsWindow);
        setPage(0, m_modify);
    } else if (index == 1 && !m_close) {
        // The same form that closes positions, here given the ticket and a null position. It takes
        // no height callback, so this tab is sized when it is shown.
        m_close = new BookCloseFormWidget(m_requests, m_configs, m_settings, m_session, m_presenter, m_ticket,
                                          nullptr, close, nullptr, m_settingsWindow);
        setPage(1, m_close);
    }
    setContentHeight(contentHeight());
}

// ---- PositionOperatePanelWidget --------------------------------------------------------------

PositionOperatePanelWidget::PositionOperatePanelWidget(OrderRequestSlot &requests, const AppConfigs &configs,
                                                       const SettingsDataManager &settings, Session &session,
                                                       std::weak_ptr<OrderOperatePresenter> presenter,
                                                       PositionPtr position, QWidget *parent,
                                                       const SettingsWindowHooks *settingsWindow)
    : BookOperatePanelFrame({QStringLiteral("close_table")}, 0, {}, parent)
    , m_close(nullptr)
{
    setObjectName(QStringLiteral("positionOperatePanel"));
    const QPointer<PositionOperatePanelWidget> self(this);
    // With a single tab there is nothing to create later, so the base got an empty tab callback
    // and the form is made at once. An empty ticket makes it work on the position.
    m_close = new BookCloseFormWidget(
        requests, configs, settings, session, std::move(presenter), std::nullopt, std::move(position),
        [self] {
            if (self) {
                self->closePanel();
            }
        },
        nullptr, settingsWindow);
    setPage(0, m_close);
    // Sized once, here: kContentHeight is the minimum, and a form whose rows need more gets its
    // natural height.
    setContentHeight(std::max(kContentHeight, double(m_close->naturalHeight())));
}
