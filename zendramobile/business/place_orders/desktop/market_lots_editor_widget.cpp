/*
 * Shows the amount editor of a market order with the symbol's spread below it, a drop-down list of
 * preset sizes and a bubble that names the minimum amount. Typing or choosing a preset goes
 * through the inner editor, after which refreshHint decides from the editor and the
 * LotsQtyEditorDataModel whether the bubble shows. The model is used here without being owned. The
 * bubble is a child of the parent widget so that it can lie outside this widget's edges, and it
 * therefore has to be moved and deleted by hand.
 */
#include "business/place_orders/desktop/market_lots_editor_widget.h"

#include "business/place_orders/data/lots_qty_editor_data_model.h"
#include "business/place_orders/desktop/order_lot_and_slippage_widget.h"
#include "business/trade/data/symbol_model.h"
#include "common/languages/message_utils.h"
#include "common/utils/number_format.h"
#include "common/widgets/custom_scroll_bar_theme.h"
#include "res/current_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

// Height of the arrow inside the bubble; the box above it takes the remaining 25 of the 35 pixels.
constexpr int kHintArrow = 10;
constexpr int kHintBefore = 30;
constexpr int kHintAbove = 35;

// The outline of the minimum bubble: a box with a downward arrow in the
// middle of its lower edge.
QPainterPath lotsAlertPath(double w, double h)
{
    QPainterPath path;
    path.moveTo(w / 2 - 10, h - kHintArrow);
    path.lineTo(w / 2, h);
    path.lineTo(w / 2 + 10, h - kHintArrow);
    path.lineTo(w, h - kHintArrow);
    path.lineTo(w, 0);
    path.lineTo(0, 0);
    path.lineTo(0, h - kHintArrow);
    path.closeSubpath();
    return path;
}

class LotsAlertBubble : public QWidget
{
public:
    explicit LotsAlertBubble(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("lotsHintBubble"));
        // The bubble can cover neighbouring widgets, so clicks must pass through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        const QFontMetrics metrics(font());
        // The width follows the text with 8 pixels to spare on each side. It must be final before
        // refreshHint places the bubble, because right-to-left placement subtracts it.
        resize(metrics.horizontalAdvance(m_text) + 16, kHintAbove);
        update();
    }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeData &theme = CurrentTheme::data();
        painter.fillPath(lotsAlertPath(width(), height()), theme.dividerColor);
        const TextStyle style = theme.textTheme.labelSmall.value_or(TextStyle{});
        painter.setPen(style.colorOr(theme.iconColor));
        painter.drawText(QRectF(0, 0, width(), height() - kHintArrow), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

MarketLotsEditorWidget::MarketLotsEditorWidget(std::shared_ptr<SymbolModel> symbol,
                                               LotsQtyEditorDataModel *model,
                                               std::function<void(MarketLotsEditorWidget *)> onStateReady,
                                               QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_model(model)
{
    setObjectName(QStringLiteral("marketLotsEditor"));
    LotsEditorArgs args;
    args.model = model;
    args.mode = LotsEditorMode::market;
    args.symbol = m_symbol ? m_symbol->symbol() : nullptr;
    args.fieldHeight = 32;
    args.fieldMaxWidth = kFieldWidth;
    args.arrowSize = 25;
    args.inputSize = 16;
    args.onTap = [this] {
        toggleLotList();
    };
    args.onFocus = [this] {
        hideLotListStatus();
    };
    // Leaving the field (or a size cut to its decimals) ends the reminder.
    args.onEditDone = [this] {
        if (m_bubble) {
            m_bubble->hide();
        }
    };
    m_editor = new LotsEditorCommonWidget(std::move(args), this);
    m_editor->setFixedWidth(kFieldWidth);
    // After the editor's own handler has read the edit into the model.
    connect(m_editor->field(), &QLineEdit::textEdited, this, [this] { refreshHint(); });

    m_spread = new QLabel(this);
    m_spread->setObjectName(QStringLiteral("marketLotsSpread"));
    m_spread->setAlignment(Qt::AlignCenter);
    m_spread->setTextFormat(Qt::PlainText);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("marketLotsPresetList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFixedSize(kListWidth, kListHeight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CustomScrollBarTheme::apply(m_list);
    m_list->hide();
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choosePreset(m_list->row(item)); });

    // Without a parent there is nothing to float over, so no bubble is made and the code that uses
    // it tests for that.
    if (parent) {
        auto *bubble = new LotsAlertBubble(parent);
        bubble->hide();
        m_bubble = bubble;
    }
    if (m_symbol) {
        connect(m_symbol.get(), &SymbolModel::textsChanged, this, &MarketLotsEditorWidget::refreshSpread);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &MarketLotsEditorWidget::applyTheme);
    // These calls need the list and the label to exist, so they come after both are built.
    // onStateReady is called last so that the receiver gets a finished widget.
    fillList();
    applyTheme();
    refreshSpread();
    const int width = sizeHint().width();
    m_editor->move((width - kFieldWidth) / 2, 0);
    m_spread->setGeometry(0, 32, width, kColumnHeight - 32);
    m_list->move((width - kListWidth) / 2, kListTop);
    resize(width, kColumnHeight);
    if (onStateReady) {
        onStateReady(this);
    }
}

MarketLotsEditorWidget::~MarketLotsEditorWidget()
{
    // The parent owns the bubble, so it would stay behind when this widget goes first.
    delete m_bubble;
}

QSize MarketLotsEditorWidget::sizeHint() const
{
    return {std::max(kFieldWidth, kListWidth) + 4, lotListShown() ? kBoxHeight : kColumnHeight};
}

bool MarketLotsEditorWidget::lotListShown() const
{
    // isHidden asks for the list's own state, so an opened list counts as shown even while a
    // parent is not visible.
    return m_list && !m_list->isHidden();
}

void MarketLotsEditorWidget::toggleLotList()
{
    if (lotListShown()) {
        hideLotListStatus();
        return;
    }
    // Refilled at each opening so that the rows match the model's current presets.
    fillList();
    m_list->show();
    m_list->raise();
    // A child is clipped to its parent, so without the extra height the list would be cut off.
    // Raising the widget puts the taller area above its siblings.
    resize(width(), kBoxHeight);
    raise();
}

void MarketLotsEditorWidget::hideLotListStatus()
{
    if (!lotListShown()) {
        return;
    }
    m_list->hide();
    resize(width(), kColumnHeight);
}

void MarketLotsEditorWidget::choosePreset(int index)
{
    hideLotListStatus();
    // A row can be -1 for an unknown item, and the presets may have changed since the list was
    // filled, so the index is checked against the current ones.
    if (!m_model || index < 0 || index >= m_model->selectorList.size()) {
        return;
    }
    const UnitSelector preset = m_model->selectorList.at(index).second;
    m_editor->showValue(preset.value, preset.unit);
    // textEdited comes only from typing, not from text set by code, so the bubble has to be
    // brought up to date here.
    refreshHint();
}

void MarketLotsEditorWidget::fillList()
{
    m_list->clear();
    if (!m_model) {
        return;
    }
    TextStyle style;
    style.fontSize = 16;
    m_list->setFont(style.font(m_list->font()));
    // Rows must keep the order of selectorList, since choosePreset uses the row number as its
    // index.
    for (const auto &[label, value] : std::as_const(m_model->selectorList)) {
        auto *item = new QListWidgetItem(label, m_list);
        item->setSizeHint(QSize(kListWidth, 30));
        item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
}

void MarketLotsEditorWidget::refreshSpread()
{
    const QString text = m_symbol ? m_symbol->spreadText() : QString();
    if (m_spread->text() != text) {
        m_spread->setText(text);
    }
}

void MarketLotsEditorWidget::refreshHint()
{
    auto *bubble = static_cast<LotsAlertBubble *>(m_bubble.data());
    if (!bubble) {
        return;
    }
    const bool shown = m_editor->hintShown() && m_model;
    if (!shown) {
        bubble->hide();
        return;
    }
    const double minimum = m_model->isLots ? m_model->minLots : m_model->minQty;
    bubble->setText(Message::text(QStringLiteral("lots_less_hint"), {NumberFormat::shortest(minimum)}));
    // Mapped into the parent's coordinates because the bubble is placed there; a bubble exists
    // only if a parent was given.
    const QPoint fieldTopLeft = m_editor->mapTo(parentWidget(), QPoint(0, 0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right the bubble starts 30 pixels before the field; right to left it ends 30 pixels
    // beyond it. With the field at x 100 and 80 wide, a bubble 120 wide lands at 70 or at 90.
    const int x = rtl ? fieldTopLeft.x() + m_editor->width() + kHintBefore - bubble->width()
                      : fieldTopLeft.x() - kHintBefore;
    bubble->move(x, fieldTopLeft.y() - kHintAbove);
    bubble->show();
    bubble->raise();
}

void MarketLotsEditorWidget::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    TextStyle spread = theme.textTheme.labelSmall.value_or(TextStyle{});
    spread.fontSize = 14;
    m_spread->setFont(spread.font(font()));
    QPalette palette = m_spread->palette();
    palette.setColor(QPalette::WindowText, spread.colorOr(theme.iconColor));
    m_spread->setPalette(palette);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, theme.cardColor);
    listPalette.setColor(QPalette::Highlight, theme.hoverColor);
    m_list->setPalette(listPalette);
}

void MarketLotsEditorWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_bubble && m_bubble->isVisible()) {
        refreshHint();
    }
}
