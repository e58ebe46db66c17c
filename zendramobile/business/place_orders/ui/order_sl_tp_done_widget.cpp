/*
 * Builds the stop-loss and take-profit part of an order form and turns its two prices into a side,
 * a set of usable buttons and two estimates in money. The prices live in items held jointly with
 * the form, and 0 in them means not set. An edit in a row reads both items again, infers the side
 * from them and the reference prices, tells the form through the callbacks, then redraws the
 * estimates, which depend on that side. Collapsing only hides the rows, so their prices stay in
 * force.
 */
#include "business/place_orders/ui/order_sl_tp_done_widget.h"

#include "business/place_orders/order_entry_account.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/price_tile.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_image_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A null item reads as 0, the value this section takes for not set, so callers need no null check
// of their own.
double valueOf(const PlaceOrdersItemPtr &item)
{
    return item ? item->doubleValue() : 0;
}

} // namespace

OrderSlTpDoneWidget::OrderSlTpDoneWidget(const SettingsDataManager &settings, const Session &session,
                                         OrderSlTpDoneArgs args, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_args(std::move(args))
{
    // With no side given the section starts at na and takes its side from the prices later, in
    // updateButtonState().
    m_side = m_args.orderSide.value_or(OrderSide::na);
    const std::optional<BehaviorType> b = m_args.behaviorType;
    // Other behaviours, and a form that names none, get the price rows without estimates: an empty
    // optional is unequal to each of these values.
    m_showEstimates = b == BehaviorType::marketEnter || b == BehaviorType::limitEnter ||
                      b == BehaviorType::stopEnter || b == BehaviorType::orderModify ||
                      b == BehaviorType::ticketModify;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_args.showHeader) {
        auto *header = new HoverWidget(this);
        header->setObjectName(QStringLiteral("slTpHeader"));
        header->setFixedHeight(35);
        header->setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(15, 0, 15, 0);
        TextStyle title = OrderEntryViews::muted(15).withFontWeight(500);
        row->addWidget(OrderEntryViews::label(Message::text(QStringLiteral("if_done")), title, header));
        row->addStretch(1);
        m_arrow =
            new HoverImageWidget({DesktopImages::commonExpandUp(), 20, 20, false, std::nullopt, {}}, header);
        // The arrow lies on top of the header and would take the press itself; letting it through
        // keeps the whole strip one tap target.
        m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_arrow);
        header->setOnTap([this] { toggleExpanded(); });
        column->addWidget(header);
    }
    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(0);
    // The reference to settings is used only while the constructor runs; the onChanged that the
    // row keeps captures just this and stopLoss.
    const auto makeRow = [this, &settings](const QString &key, const PlaceOrdersItemPtr &item,
                                           bool stopLoss) {
        StepperOperateRowArgs row;
        row.title = Message::text(key);
        row.symbol = m_args.symbol;
        row.symbols = m_args.symbols;
        row.titleStyle = OrderEntryViews::titleMedium();
        row.content = item ? item->number : std::nullopt;
        row.itemModel = item;
        row.showRadio = true;
        row.styleType = StepperOperateStyleType::enable;
        // Both prices are read from m_args, whichever row changed. A stop-loss edit settles side
        // and buttons before the form hears the prices, a take-profit edit after. refresh() comes
        // last in both cases, so the estimates use the side just inferred.
        row.onChanged = [this, stopLoss](const PlaceOrdersItemPtr &) {
            const double sl = valueOf(m_args.slItem);
            const double tp = valueOf(m_args.tpItem);
            if (stopLoss) {
                updateButtonState();
            }
            if (m_args.onSlTpChanged) {
                m_args.onSlTpChanged(sl, tp);
            }
            if (!stopLoss) {
                updateButtonState();
            }
            refresh();
        };
        auto *widget = new StepperOperateRowWidget(settings, row, m_body);
        widget->setObjectName(stopLoss ? QStringLiteral("slRow") : QStringLiteral("tpRow"));
        return widget;
    };
    const auto makeEstimate = [this](const QString &name) {
        auto *label = OrderEntryViews::label(QString(), OrderEntryViews::muted(13), m_body);
        label->setObjectName(name);
        label->setFixedHeight(20);
        label->setContentsMargins(24, 0, 0, 0);
        label->setTextFormat(Qt::RichText);
        return label;
    };
    m_slRow = makeRow(QStringLiteral("stop_loss"), m_args.slItem, true);
    body->addWidget(m_slRow);
    m_slEstimate = makeEstimate(QStringLiteral("slEstimate"));
    body->addWidget(m_slEstimate);
    body->addSpacing(16);
    m_tpRow = makeRow(QStringLiteral("take_profit"), m_args.tpItem, false);
    body->addWidget(m_tpRow);
    m_tpEstimate = makeEstimate(QStringLiteral("tpEstimate"));
    body->addWidget(m_tpEstimate);
    body->addSpacing(14);
    column->addWidget(m_body);
    const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_args.symbol);
    if (model && m_args.behaviorType == BehaviorType::marketEnter) {
        connect(model.get(), &SymbolModel::textsChanged, this, [this] { refreshEstimates(); });
    }
    refresh();
}

void OrderSlTpDoneWidget::toggleExpanded()
{
    // The callback runs after the body has been shown or hidden, so a listener that adjusts its
    // height finds the new state in place.
    m_innerShow = !m_innerShow;
    refresh();
    if (m_args.onExpandChanged) {
        m_args.onExpandChanged(m_innerShow);
    }
}

// Takes the entry price to judge against from the first source there is: limit price, stop price,
// the client's quote, the symbol map. The presence of an item decides, not its value. A pending
// order gives one price for ask and bid; only quotes tell the two apart. The result is 0 when no
// source has a price.
double OrderSlTpDoneWidget::referencePrice(bool isAsk) const
{
    if (m_args.limitPriceItem) {
        return m_args.limitPriceItem->doubleValue();
    }
    if (m_args.stopPriceItem) {
        return m_args.stopPriceItem->doubleValue();
    }
    if (const std::optional<double> quote = OrderEntryAccount::quote(m_args.business, m_args.symbol, isAsk)) {
        return *quote;
    }
    const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_args.symbol);
    if (!model) {
        return 0;
    }
    return isAsk ? model->ask() : model->bid();
}

void OrderSlTpDoneWidget::updateButtonState()
{
    const double sl = valueOf(m_args.slItem);
    const double tp = valueOf(m_args.tpItem);
    const SlTpSideResult result = SlTpSideRules::infer(sl, tp, referencePrice(true), referencePrice(false));
    const bool bothSet = sl != 0 && tp != 0;
    // With both prices set, a side is reported only when it differs from m_side. With one price
    // set, each edit that yields a side reports it again, so the receiver has to ignore repeats.
    // No inferred side leaves m_side as it was.
    if (result.side && (!bothSet || *result.side != m_side)) {
        // A side fixed by orderSide wins for the section's own estimates, while the callback still
        // passes on the inferred one.
        m_side = m_args.orderSide.value_or(*result.side);
        if (m_args.onSideChanged) {
            m_args.onSideChanged(*result.side);
        }
    }
    if (m_args.onButtonDisable) {
        m_args.onButtonDisable(
            SlTpSideRules::buttonState(result.sellUsable, result.buyUsable, m_args.orderSide));
    }
}

QString OrderSlTpDoneWidget::estimateText(bool stopLoss, QColor *color) const
{
    // Unlike referencePrice(), this falls back to the given entry price, then to 0, and not to a
    // quote.
    double entry = m_args.entryPrice.value_or(0);
    if (m_args.limitPriceItem) {
        entry = m_args.limitPriceItem->doubleValue();
    } else if (m_args.stopPriceItem) {
        entry = m_args.stopPriceItem->doubleValue();
    }
    const double target = stopLoss ? valueOf(m_args.slItem) : valueOf(m_args.tpItem);
    const double estimate =
        OrderEntryAccount::estimatedResult(m_args.business, m_session, m_args.symbol, m_side, stopLoss,
                                           target, valueOf(m_args.quantityItem), entry);
    // The colour follows the sign of the unrounded estimate. It is written on each call, so the
    // pointer must not be null.
    const bool dark = CurrentTheme::isDark();
    *color = estimate > 0
                 ? PlaceOrderColors::amountAbove()
                 : (estimate < 0 ? PlaceOrderColors::amountBelow() : PlaceOrderColors::amountZero(dark));
    return StringUtils::getDecimalPrice(2, estimate);
}

void OrderSlTpDoneWidget::refreshEstimates()
{
    const QString currency = OrderEntryAccount::settlementCurrency(m_args.business, m_session);
    for (const bool stopLoss : {true, false}) {
        QLabel *label = stopLoss ? m_slEstimate : m_tpEstimate;
        // A hidden line keeps its old text, which is rebuilt in the same pass that shows it again.
        const bool shown =
            m_showEstimates && m_innerShow && valueOf(stopLoss ? m_args.slItem : m_args.tpItem) != 0;
        label->setVisible(shown);
        if (!shown) {
            continue;
        }
        QColor color;
        const QString amount = estimateText(stopLoss, &color);
        // The label renders rich text, so the inserted words are escaped. The three-argument arg()
        // fills its places in one pass, so a percent sign inside a value is not taken for another
        // place.
        const QString text =
            Message::text(stopLoss ? QStringLiteral("est_loss") : QStringLiteral("est_profit"))
                .toHtmlEscaped() +
            QStringLiteral(" ≈ <span style=\"color:%1\">%2</span> %3")
                .arg(color.name(), amount.toHtmlEscaped(), currency.toHtmlEscaped());
        // This can run on each quote; leaving an equal text alone spares the label needless
        // updates.
        if (label->text() != text) {
            label->setText(text);
        }
    }
}

void OrderSlTpDoneWidget::refresh()
{
    m_body->setVisible(m_innerShow);
    if (m_arrow) {
        m_arrow->setImagePath(m_innerShow ? DesktopImages::commonExpandUp()
                                          : DesktopImages::commonExpandDown());
    }
    refreshEstimates();
}

void OrderSlTpDoneWidget::resetForSymbol(const QString &symbol)
{
    // The symbol is stored first because refresh() computes the estimates for m_args.symbol. Both
    // rows are handed no price, as a level of the old symbol means nothing for the new one.
    m_args.symbol = symbol;
    m_slRow->resetForSymbol(symbol, std::nullopt);
    m_tpRow->resetForSymbol(symbol, std::nullopt);
    refresh();
}
