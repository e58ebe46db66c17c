/*
 * Puts together the order entry panel: tabs for market, limit, stop and, where the manager offers
 * a fourth behaviour, threshold orders, each with its own form. A form is built the first time its
 * tab is opened and edits items that belong to the view model, from which the manager places the
 * order. Inside a form, lots, prices and the stop-loss section inform each other through callbacks
 * and write what affects the layout into a height model kept by the panel, which then resizes
 * itself. A symbol change goes the other way, from the panel to the manager, then to the forms
 * already built, and last to the listeners of the server events.
 */
#include "business/place_orders/ui/place_order_entry_widget.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/symbol_settings_data_manager.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/focus_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Names the fields each kind of form works with. The constructor looks up just these, so a limit
// price exists only in the limit form and a stop price only in the stop form; the stop-loss
// section relies on that to choose its reference price.
QList<PlaceOrdersItemType> kindsOf(PlaceOrderFormKind kind)
{
    using K = PlaceOrdersItemType;
    switch (kind) {
    case PlaceOrderFormKind::market:
        return {K::quantity, K::slippage, K::sl, K::tp, K::tif, K::partialFills};
    case PlaceOrderFormKind::limit:
        return {K::quantity, K::sl, K::tp, K::tif, K::partialFills, K::limitPrice};
    case PlaceOrderFormKind::stop:
        return {K::quantity, K::sl, K::tp, K::tif, K::partialFills, K::stopPrice};
    case PlaceOrderFormKind::threshold:
        return {K::quantity,   K::slippage,   K::sl,  K::tp,
                K::upperBound, K::lowerBound, K::tif, K::partialFills};
    }
    // Reached only by a value outside the enumeration, since the switch covers each kind. No
    // fields then get looked up.
    return {};
}

// Together with orderTypeOf() this gives the pair of keys under which the table holds a form's
// items, so the two mappings have to change together.
BehaviorType behaviorOf(PlaceOrderFormKind kind)
{
    switch (kind) {
    case PlaceOrderFormKind::market:
        return BehaviorType::marketEnter;
    case PlaceOrderFormKind::limit:
        return BehaviorType::limitEnter;
    case PlaceOrderFormKind::stop:
        return BehaviorType::stopEnter;
    case PlaceOrderFormKind::threshold:
        return BehaviorType::threshold;
    }
    return BehaviorType::marketEnter;
}

OrderType orderTypeOf(PlaceOrderFormKind kind)
{
    switch (kind) {
    case PlaceOrderFormKind::market:
        return OrderType::market;
    case PlaceOrderFormKind::limit:
        return OrderType::limit;
    case PlaceOrderFormKind::stop:
        return OrderType::stop;
    case PlaceOrderFormKind::threshold:
        return OrderType::threshold;
    }
    return OrderType::market;
}

} // namespace

// ---- PlaceOrderFormWidget --------------------------------------------------------------------

PlaceOrderFormWidget::PlaceOrderFormWidget(PlaceOrderFormKind kind, PlaceOrderFormArgs args, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_args(std::move(args))
{
    // The manager must be set here: the table is read through it at once. The items stay the view
    // model's own, so what a row writes is what the manager sees.
    const PlaceOrdersDataModel &table = m_args.manager->dataManager()->placeOrdersDataModel();
    const PlaceOrdersItems items = table.getItemsByBehaviorAndOrderType(behaviorOf(kind), orderTypeOf(kind));
    for (const PlaceOrdersItemType type : kindsOf(kind)) {
        // A field the table does not have gets no entry in the map, which is why later code tests
        // the items before writing to them.
        if (const PlaceOrdersItemPtr item = PlaceOrdersDataModel::find(items, type)) {
            m_placeOrderMap.insert(type, item);
        }
    }
    // The item can outlive a form, so a quantity left in it is cleared before the lots editor is
    // made and bound to it.
    if (const PlaceOrdersItemPtr quantity = item(PlaceOrdersItemType::quantity)) {
        quantity->number.reset();
    }
    // Defaults come before build(), because the price rows take their first content from the
    // numbers in the items.
    setDefaultPrices(symbol());
    build();
}

PlaceOrderFormWidget::~PlaceOrderFormWidget() = default;

QString PlaceOrderFormWidget::symbol() const
{
    return m_args.manager ? m_args.manager->title() : QString();
}

const SymbolMap *PlaceOrderFormWidget::symbols() const
{
    return m_args.manager ? m_args.manager->requests().symbols() : nullptr;
}

// Gives the middle of the spread at the symbol's digits, as a start for limit and stop prices: ask
// 1.10020 and bid 1.10000 with 5 digits give 1.10010. A symbol the map does not know gives none.
std::optional<Decimal> PlaceOrderFormWidget::defaultPrice(const SymbolMap *symbols, const QString &symbol)
{
    const SymbolModelPtr model = symbolModelIn(symbols, symbol);
    if (!model) {
        return std::nullopt;
    }
    return Decimal::fromDouble((model->ask() + model->bid()) / 2, model->digits());
}

// Decides which lines the form has: the margin tip of limit and stop forms and the order options
// exist only for server versions below 1.
bool PlaceOrderFormWidget::nativeServer() const
{
    return m_args.manager->configs().serverVersion < 1;
}

// Places the bounds one step outside the spread, the upper above the ask and the lower below the
// bid. With ask 1.10020, bid 1.10000 and a step of 0.00010 they are 1.10030 and 1.09990. There are
// no bounds when the symbol is unknown or either price cannot be made a Decimal.
std::optional<std::pair<Decimal, Decimal>>
PlaceOrderFormWidget::defaultBounds(const SymbolMap *symbols, const SettingsDataManager &settings,
                                    const QString &symbol)
{
    const SymbolModelPtr model = symbolModelIn(symbols, symbol);
    if (!model) {
        return std::nullopt;
    }
    const int digits = model->digits();
    // The increment from the preferences is counted in the symbol's pip decimals, not in its price
    // digits. A negative count of decimals is raised to 0.
    const Decimal step =
        Decimal::fromUnits(settings.priceIncrementOrDefault(), std::max(model->pipDecimals(), 0));
    const std::optional<Decimal> ask = Decimal::fromDouble(model->ask(), digits);
    const std::optional<Decimal> bid = Decimal::fromDouble(model->bid(), digits);
    if (!ask || !bid) {
        return std::nullopt;
    }
    return std::make_pair((*ask + step).atDecimals(digits), (*bid - step).atDecimals(digits));
}

// Writes into the items only; the rows do not show it until they are built or reset. A market form
// has nothing to fill in, and without a model for the symbol the numbers stay as they are.
void PlaceOrderFormWidget::setDefaultPrices(const QString &symbol)
{
    if (m_kind == PlaceOrderFormKind::limit || m_kind == PlaceOrderFormKind::stop) {
        const PlaceOrdersItemPtr price =
            item(m_kind == PlaceOrderFormKind::limit ? PlaceOrdersItemType::limitPrice
                                                     : PlaceOrdersItemType::stopPrice);
        if (const std::optional<Decimal> mid = defaultPrice(symbols(), symbol); mid && price) {
            price->number = *mid;
        }
    } else if (m_kind == PlaceOrderFormKind::threshold) {
        // The bounds of the symbol the panel shows now: the form may be made
        // after the panel changed its symbol.
        const PlaceOrdersItemPtr upper = item(PlaceOrdersItemType::upperBound);
        const PlaceOrdersItemPtr lower = item(PlaceOrdersItemType::lowerBound);
        if (const auto bounds = defaultBounds(symbols(), m_args.manager->accountSettings(), symbol)) {
            if (upper) {
                upper->number = bounds->first;
            }
            if (lower) {
                lower->number = bounds->second;
            }
        }
    }
}

// Runs once, from the constructor, and from top to bottom in the order the form reads. Most parts
// go into m_lots, so it has to exist before them. The callbacks set up on the way test the later
// parts for null, as a report may arrive before those are made.
void PlaceOrderFormWidget::build()
{
    const QString name = symbol();
    const SymbolModelPtr model = symbolModelIn(symbols(), name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_selector = new OrderSymbolSelectorWidget(name, symbols(), m_args.onSymbolChanged, true, this,
                                               m_args.settingsWindow);
    outer->addWidget(m_selector);
    outer->addWidget(MovableTabPanel::separator(this));
    if (m_kind == PlaceOrderFormKind::market) {
        outer->addSpacing(8);
    } else {
        PlaceOrdersViewArgs quote;
        // Limit, stop and threshold forms show the two prices for information only; their orders
        // are sent by the buttons at the bottom. A market form leaves this out because its trading
        // buttons show the prices themselves.
        quote.disableType = PlaceOrderButtonDisableType::noClickAndHover;
        quote.showSpread = true;
        quote.buySellTitles = false;
        quote.bottomPadding = 10;
        quote.connection = m_args.connection;
        m_quote = new PlaceOrdersViewWidget(model, quote, this);
        m_quote->setObjectName(QStringLiteral("quoteDisplay"));
        outer->addWidget(m_quote);
        outer->addSpacing(16);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport. With both scroll bars off, it is the panel's
    // height, worked out from the height model, that has to make room for the form.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // It only holds the form: Tab goes to the fields, not to it.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The holder of the client the fields' estimates read: the one the
    // panel's requests go out on.
    const BusinessManager *business = m_args.manager ? m_args.manager->requests().business() : nullptr;
    OrderLotAndSlippageArgs lots;
    lots.symbol = name;
    lots.business = business;
    lots.symbols = symbols();
    lots.events = m_args.manager ? &m_args.manager->events() : nullptr;
    lots.quantityItem = item(PlaceOrdersItemType::quantity);
    const bool market = m_kind == PlaceOrderFormKind::market;
    // Only the market form has its value and margin line inside the lots widget, so only it passes
    // the side and rate there. Limit and stop forms make a separate tip under their price row.
    if (market) {
        lots.slippageItem = item(PlaceOrdersItemType::slippage);
        lots.behaviorType = BehaviorType::marketEnter;
        lots.marginRate = m_args.marginRate;
        lots.orderSide = m_slTpSide;
    }
    // A threshold form does not report its lots; its height model keeps the lotsValid value of
    // false it was given by the panel.
    if (m_kind != PlaceOrderFormKind::threshold) {
        lots.onLotValid = [this](bool valid) {
            m_args.heightModel->lotsValid = valid;
            // Shown only for usable lots, and refreshed at the same time, because the amounts
            // depend on the quantity just entered.
            if (m_marginTip) {
                m_marginTip->setVisible(valid && nativeServer());
                m_marginTip->refresh();
            }
            reportHeight();
        };
    }
    // The lots widget keeps references to the configs, preferences and session, so the manager's
    // objects behind them must outlive the form.
    m_lots = new OrderLotAndSlippageWidget(m_args.manager->configs(), m_args.manager->accountSettings(),
                                           m_args.manager->session(), lots);
    m_lots->setAutoFillBackground(false);
    scroll->setWidget(m_lots);
    outer->addWidget(scroll, 1);

    if (m_kind != PlaceOrderFormKind::market) {
        // Makes one price row bound to the item of the given type and adds it to the form. The
        // holder around it gives the side margins, and the stretch keeps the row at the left.
        const auto stepperRow = [this, name](const QString &key, PlaceOrdersItemType type) {
            StepperOperateRowArgs row;
            row.title = Message::text(key);
            row.symbol = name;
            row.symbols = symbols();
            row.itemModel = item(type);
            row.content = row.itemModel ? row.itemModel->number : std::nullopt;
            row.styleType = StepperOperateStyleType::enable;
            // An edited limit or stop price moves both the margin and the level that stop-loss and
            // take-profit are compared with, so both parts are told. m_priceRow is still null
            // while its own row is being made; the tip then gets no price.
            row.onChanged = [this](const PlaceOrdersItemPtr &) {
                if (m_marginTip) {
                    m_marginTip->setInputs(
                        m_slTpSide, m_priceRow ? std::optional<double>(m_priceRow->stepper()->editPrice())
                                               : std::nullopt);
                }
                if (m_slTp) {
                    m_slTp->updateButtonState();
                }
            };
            auto *holder = new QWidget;
            auto *layout = new QHBoxLayout(holder);
            layout->setContentsMargins(16, 0, 16, 0);
            auto *widget = new StepperOperateRowWidget(m_args.manager->accountSettings(), row, holder);
            widget->setObjectName(key);
            layout->addWidget(widget);
            layout->addStretch(1);
            m_lots->addChild(holder);
            return widget;
        };
        if (m_kind == PlaceOrderFormKind::threshold) {
            // In a threshold form m_priceRow is the upper bound and m_lowerRow the lower;
            // elsewhere m_lowerRow is not made.
            m_priceRow = stepperRow(QStringLiteral("upper_bound"), PlaceOrdersItemType::upperBound);
            m_lots->addSpacing(15);
            m_lowerRow = stepperRow(QStringLiteral("lower_bound"), PlaceOrdersItemType::lowerBound);
            m_lots->addSpacing(12);
        } else {
            const bool limit = m_kind == PlaceOrderFormKind::limit;
            m_priceRow = stepperRow(limit ? QStringLiteral("limit_price") : QStringLiteral("stop_price"),
                                    limit ? PlaceOrdersItemType::limitPrice : PlaceOrdersItemType::stopPrice);
            if (nativeServer()) {
                // The price row has to be made first, since the tip starts from the price in its
                // stepper.
                m_marginTip = new OrderMarginValueTip(business, m_args.manager->session(), name, m_slTpSide,
                                                      item(PlaceOrdersItemType::quantity),
                                                      m_priceRow->stepper()->editPrice(), m_args.marginRate);
                // Reports about the lots made before this point found no tip, so its first
                // visibility is worked out from the quantity itself: hidden while that is absent
                // or 0.
                m_marginTip->setVisible(item(PlaceOrdersItemType::quantity) &&
                                        item(PlaceOrdersItemType::quantity)->doubleValue() != 0);
                m_lots->addChild(m_marginTip);
            }
            m_lots->addSpacing(12);
        }
    }
    // Between them the two branches leave out the separator in one case only, a market form with a
    // server version below 1.
    if (market && !nativeServer()) {
        m_lots->addChild(MovableTabPanel::separator());
    } else if (!market) {
        m_lots->addChild(MovableTabPanel::separator());
    }

    OrderSlTpDoneArgs slTp;
    slTp.symbol = name;
    slTp.business = business;
    slTp.symbols = symbols();
    slTp.slItem = item(PlaceOrdersItemType::sl);
    slTp.tpItem = item(PlaceOrdersItemType::tp);
    slTp.showHeader = true;
    slTp.onExpandChanged = [this](bool expanded) {
        // Only a real change of state is passed on, which spares the panel a relayout.
        if (m_args.heightModel->slTpOpen != expanded) {
            m_args.heightModel->slTpOpen = expanded;
            reportHeight();
        }
    };
    // A threshold form leaves all of this unset. Its section still edits the two prices, but
    // without a behaviour it shows no estimates, and without callbacks it changes neither the side
    // nor the buttons.
    if (m_kind != PlaceOrderFormKind::threshold) {
        slTp.quantityItem = item(PlaceOrdersItemType::quantity);
        slTp.limitPriceItem = item(PlaceOrdersItemType::limitPrice);
        slTp.stopPriceItem = item(PlaceOrdersItemType::stopPrice);
        slTp.behaviorType = behaviorOf(m_kind);
        slTp.onButtonDisable = [this](PlaceOrderButtonDisableType type) {
            // Applied on the next turn, and always the latest report: while
            // a price is typed digit by digit a report that matches the
            // buttons shown must still replace an earlier one not applied yet.
            const bool scheduled = m_reportedDisable.has_value();
            m_reportedDisable = type;
            if (!scheduled) {
                // The form is the timer's context object, so a form deleted before the next turn
                // is not called. Several reports in one turn share one timer, and the last of them
                // is applied.
                QTimer::singleShot(0, this, [this] {
                    // The slot is emptied before the report is applied, so that a report arriving
                    // from then on starts a timer of its own.
                    if (const std::optional<PlaceOrderButtonDisableType> latest =
                            std::exchange(m_reportedDisable, {})) {
                        setDisable(*latest);
                    }
                });
            }
        };
        slTp.onSideChanged = [this](OrderSide side) {
            // The section repeats the same side on each edit while only one price is set; the
            // repeats end here. Otherwise the side goes to whichever margin line this kind of form
            // has.
            if (side != m_slTpSide) {
                m_slTpSide = side;
                if (m_kind == PlaceOrderFormKind::market) {
                    m_lots->setMarginInputs(side, m_args.marginRate);
                }
                if (m_marginTip) {
                    m_marginTip->setInputs(
                        side, m_priceRow ? std::optional<double>(m_priceRow->stepper()->editPrice())
                                         : std::nullopt);
                }
            }
        };
        slTp.onSlTpChanged = [this](double sl, double tp) {
            PlaceOrderViewHeightModel *height = m_args.heightModel;
            // The height depends on whether a price is present, not on its value. Going from 0 to
            // 1.0950 is reported, going on to 1.0951 is not.
            if (height->stopLossEntered != (sl != 0) || height->takeProfitEntered != (tp != 0)) {
                height->stopLossEntered = sl != 0;
                height->takeProfitEntered = tp != 0;
                reportHeight();
            }
        };
    }
    m_slTp = new OrderSlTpDoneWidget(m_args.manager->accountSettings(), m_args.manager->session(), slTp);
    m_lots->addChild(m_slTp);
    m_lots->addChild(MovableTabPanel::separator());
    if (nativeServer()) {
        m_options = new OrderOptionsWidget(item(PlaceOrdersItemType::tif),
                                           item(PlaceOrdersItemType::partialFills), [this](bool expanded) {
                                               if (m_args.heightModel->optionsOpen != expanded) {
                                                   m_args.heightModel->optionsOpen = expanded;
                                                   reportHeight();
                                               }
                                           });
        m_lots->addChild(m_options);
        m_lots->addChild(MovableTabPanel::separator());
    }
    if (market) {
        PlaceOrdersViewArgs buttons;
        buttons.disableType = m_disable;
        buttons.showSpread = true;
        buttons.showDivider = true;
        buttons.buySellTitles = true;
        buttons.bottomPadding = 25;
        buttons.connection = m_args.connection;
        buttons.onTap = [this](TradingType side) {
            place(side == TradingType::buy ? OrderSide::buy : OrderSide::sell);
        };
        m_prices = new PlaceOrdersViewWidget(model, buttons);
        m_prices->setObjectName(QStringLiteral("tradingButtons"));
        // A filled background is painted in the palette's Window colour, so that role is set to
        // the card colour below.
        m_prices->setAutoFillBackground(true);
        QPalette palette = m_prices->palette();
        palette.setColor(QPalette::Window, CurrentTheme::data().cardColor);
        m_prices->setPalette(palette);
        m_lots->addChild(m_prices);
    } else {
        m_lots->addSpacing(7);
        const OrderLimitStopType type = m_kind == PlaceOrderFormKind::limit  ? OrderLimitStopType::limit
                                        : m_kind == PlaceOrderFormKind::stop ? OrderLimitStopType::stop
                                                                             : OrderLimitStopType::threshold;
        m_placeButtons = new OrderLimitStopButton(type, [this](OrderSide side) { place(side); });
        m_lots->addChild(m_placeButtons);
    }
    m_lots->addSpacing(8);
    // Down the form as it reads: the symbol, lots and slippage, the prices,
    // stop-loss and take-profit, the options, then the buttons that choose
    // the side and send.
    FocusOrder::chain(
        {m_selector, m_lots, m_priceRow, m_lowerRow, m_slTp, m_options, m_prices, m_placeButtons});
}

void PlaceOrderFormWidget::setDisable(PlaceOrderButtonDisableType type)
{
    // A threshold form keeps its buttons as they are. For the others m_disable remembers the state
    // shown, so an equal report costs nothing.
    if (m_kind == PlaceOrderFormKind::threshold || type == m_disable) {
        return;
    }
    m_disable = type;
    if (m_prices) {
        m_prices->setDisableType(type);
    }
    if (m_placeButtons) {
        m_placeButtons->setDisableType(type);
    }
}

// Only the side travels with the call; the sizes and prices are already in the view model's items.
void PlaceOrderFormWidget::place(OrderSide side)
{
    if (m_args.manager) {
        m_args.manager->placeOrderAction(side);
    }
}

void PlaceOrderFormWidget::reportHeight()
{
    if (m_args.onHeightChanged) {
        m_args.onHeightChanged(m_args.heightModel);
    }
}

void PlaceOrderFormWidget::setMarginRate(double rate)
{
    // The rate is kept as well as passed on, because a later change of side hands it to the margin
    // line again.
    m_args.marginRate = rate;
    if (m_kind == PlaceOrderFormKind::market) {
        m_lots->setMarginInputs(m_slTpSide, rate);
    }
    if (m_marginTip) {
        m_marginTip->setMarginRate(rate);
    }
}

// Expects the manager's title to be the new symbol already, as the panel sets it before calling.
// The parts built from quotes get the new model, which is null for a symbol the map does not know.
void PlaceOrderFormWidget::symbolChanged(const QString &symbol)
{
    const SymbolModelPtr model = symbolModelIn(symbols(), symbol);
    m_selector->setSymbol(symbol);
    if (m_prices) {
        m_prices->setSymbolModel(model);
    }
    if (m_quote) {
        m_quote->setSymbolModel(model);
    }
    m_lots->setSymbol(symbol);
    m_slTp->resetForSymbol(symbol);
    // The new defaults have to be in the items before the price rows are reset below, since the
    // rows are given the numbers found there.
    setDefaultPrices(symbol);
    if (m_kind == PlaceOrderFormKind::limit || m_kind == PlaceOrderFormKind::stop) {
        const PlaceOrdersItemPtr price =
            item(m_kind == PlaceOrderFormKind::limit ? PlaceOrdersItemType::limitPrice
                                                     : PlaceOrdersItemType::stopPrice);
        m_priceRow->resetForSymbol(symbol, price ? price->number : std::nullopt);
    } else if (m_kind == PlaceOrderFormKind::threshold) {
        const PlaceOrdersItemPtr upper = item(PlaceOrdersItemType::upperBound);
        const PlaceOrdersItemPtr lower = item(PlaceOrdersItemType::lowerBound);
        m_priceRow->resetForSymbol(symbol, upper ? upper->number : std::nullopt);
        m_lowerRow->resetForSymbol(symbol, lower ? lower->number : std::nullopt);
    }
    if (m_marginTip) {
        m_marginTip->setSymbol(symbol);
    }
}

// ---- PlaceOrderEntryWidget ---------------------------------------------------------------------

PlaceOrderEntryWidget::PlaceOrderEntryWidget(const QString &symbol, SessionContext &context, QWidget *parent)
    : MovableTabPanel(QStringLiteral("placeOrderPanel"), QStringLiteral("placeOrderClose"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("placeOrderEntry"));
    QStringList titles = {QStringLiteral("behavior_type_market"), QStringLiteral("behavior_type_limit"),
                          QStringLiteral("behavior_type_stop")};
    // Tabs, order types, height models and forms all go by the same index, so a new kind of order
    // needs its entry at the same place in each list.
    const QList<OrderType> types = {OrderType::market, OrderType::limit, OrderType::stop,
                                    OrderType::threshold};
    m_manager = std::make_unique<TradeDetailDataManager>(
        context.orderRequests, context.quotes, context.serverEvents, *context.configs,
        *context.accountSettings, *context.session, context.placeOrdersPresenter, *context.preferencesStore,
        symbol, TradeDetailDataManager::kModule, nullptr, &context.mainChart);
    m_manager->setTitle(symbol);
    // The fourth tab appears only if the manager has more than three behaviours.
    if (m_manager->behaviorTypes().size() > 3) {
        titles.append(QStringLiteral("behavior_type_threshold"));
    }
    for (int i = 0; i < titles.size(); ++i) {
        // The forms keep pointers to these entries, so the list must not grow or shrink once the
        // first form is made. slTpOpen starts true to match the stop-loss section, which starts
        // expanded.
        PlaceOrderViewHeightModel height;
        height.orderType = types.at(i);
        height.slTpOpen = true;
        height.lotsValid = i < 3;
        m_heights.append(height);
        m_forms.append(nullptr);
    }
    // The settings report through a callback that may come when the panel no longer exists; the
    // guarded pointer then reads null and the callback does nothing.
    QPointer<PlaceOrderEntryWidget> self(this);
    m_settings = std::make_unique<SymbolSettingsDataManager>(
        *m_context.http, m_context.backOffice, *m_context.configs, *m_context.session, symbol,
        [self] {
            if (!self) {
                return;
            }
            // Only forms already built are updated here; one opened later reads the rate in
            // selectTab(). Threshold forms work with a rate of 0 and are passed over.
            for (const QPointer<PlaceOrderFormWidget> &form : self->m_forms) {
                if (form && form->kind() != PlaceOrderFormKind::threshold) {
                    form->setMarginRate(self->m_settings->initialMargin());
                }
            }
        },
        m_context.placeOrdersPresenter);
    // The tabs must exist first, as selectTab() refuses an index that is not below tabCount(). It
    // also reads the manager and the settings, so both are made before it.
    setTabs(titles, 0);
    selectTab(0);
}

PlaceOrderEntryWidget::~PlaceOrderEntryWidget()
{
    if (m_settings) {
        m_settings->clear();
    }
    // The forms go before the view model whose fields they hold.
    for (const QPointer<PlaceOrderFormWidget> &form : m_forms) {
        // As child widgets the forms would otherwise be deleted by the base class, after the
        // members of this class are gone. A tab never opened holds null, and deleting null does
        // nothing.
        delete form.data();
    }
    if (m_manager) {
        m_manager->clear();
    }
}

// Gives null for an index out of range and also for a tab that has not been opened yet.
PlaceOrderFormWidget *PlaceOrderEntryWidget::form(int index) const
{
    return index >= 0 && index < m_forms.size() ? m_forms.at(index).data() : nullptr;
}

void PlaceOrderEntryWidget::selectTab(int index)
{
    if (index < 0 || index >= tabCount()) {
        return;
    }
    PlaceOrdersDataModel &table = m_manager->dataManager()->placeOrdersDataModel();
    // The table is switched to the tab's behaviour and order type on each visit, not just when its
    // form is made, because all tabs use the one table.
    const BehaviorType behavior = m_manager->behaviorTypes().value(index, BehaviorType::marketEnter);
    if (table.behaviorType != behavior) {
        table.behaviorType = behavior;
    }
    if (table.orderType != m_heights.at(index).orderType) {
        table.orderType = m_heights.at(index).orderType;
    }
    // A form is made on the first visit and kept, so entries survive switching to another tab and
    // back.
    if (!m_forms.at(index)) {
        static const QList<PlaceOrderFormKind> kinds = {PlaceOrderFormKind::market, PlaceOrderFormKind::limit,
                                                        PlaceOrderFormKind::stop,
                                                        PlaceOrderFormKind::threshold};
        PlaceOrderFormArgs args;
        args.manager = m_manager.get();
        // The form writes its state straight into the panel's entry for this tab, where
        // contentHeight() reads it.
        args.heightModel = &m_heights[index];
        args.onHeightChanged = [this](PlaceOrderViewHeightModel *) {
            relayout();
        };
        args.onSymbolChanged = [this](const QString &symbol) {
            // Later: the selector's list closes first.
            QTimer::singleShot(0, this, [this, symbol] { onSymbolChanged(symbol); });
        };
        args.settingsWindow = &m_context.settingsWindow;
        args.connection = &m_context.connectionStatus;
        args.marginRate = kinds.at(index) == PlaceOrderFormKind::threshold ? 0 : m_settings->initialMargin();
        auto *form = new PlaceOrderFormWidget(kinds.at(index), args);
        form->setObjectName(QStringLiteral("placeOrderForm%1").arg(index));
        m_forms[index] = form;
        setPage(index, form);
    }
    // The base class has to switch first: relayout() measures the tab that selectedIndex() names.
    MovableTabPanel::selectTab(index);
    relayout();
}

void PlaceOrderEntryWidget::onSymbolChanged(const QString &symbol)
{
    // Choosing the symbol already shown is ignored, which keeps the prices and lots entered so
    // far.
    if (symbol.isEmpty() || symbol == m_manager->title()) {
        return;
    }
    m_settings->resetSymbolSetting2(symbol);
    // The title is set before the forms are told, and it is also where a form opened later finds
    // its symbol.
    m_manager->setTitle(symbol);
    for (const QPointer<PlaceOrderFormWidget> &form : m_forms) {
        if (form) {
            form->symbolChanged(symbol);
        }
    }
    relayout();
    // Fired last, when the forms already hold the new symbol: the lots are read again on this
    // event in the new symbol's lot size.
    m_context.serverEvents.fire(BusinessEventText::kPlaceOrderSymbolChange);
}

// Reads the open tab's model only, so a report from another form cannot change the panel to that
// form's height. A negative result is raised to 0.
double PlaceOrderEntryWidget::contentHeight() const
{
    return std::max(0.0, m_heights.at(selectedIndex()).height(m_context.configs->serverVersion < 1));
}

void PlaceOrderEntryWidget::relayout()
{
    setContentHeight(contentHeight());
}
