/*
 * Puts together a size field, a spread label and a drop-down list of preset sizes, all placed by
 * hand in one small widget. The field's arrow toggles the list and focus in the field closes it. A
 * clicked row is looked up by its index in the model's selectorList, and its value goes to the
 * field. The widget itself grows while the list is open and shrinks again when it closes, so
 * opening and closing have to go through toggleLotList and hideLotListStatus.
 */
#include "business/place_orders/ui/market_lots_editor_widget.h"

#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/trade/symbol_model.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

MarketLotsEditorWidget::MarketLotsEditorWidget(const SettingsDataManager &settings, Session &session,
                                               std::shared_ptr<SymbolModel> symbol,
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
    // Both callbacks capture this; the editor that holds them is a child of this widget.
    args.onTap = [this] {
        toggleLotList();
    };
    args.onFocus = [this] {
        hideLotListStatus();
    };
    m_editor = new LotsEditorCommonWidget(settings, session, std::move(args), this);
    m_editor->setFixedWidth(kFieldWidth);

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

    if (m_symbol) {
        connect(m_symbol.get(), &SymbolModel::textsChanged, this, &MarketLotsEditorWidget::refreshSpread);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &MarketLotsEditorWidget::applyTheme);
    // The list and the label must exist before these three calls, which fill and colour them.
    fillList();
    applyTheme();
    refreshSpread();
    // The width is max(96, 88) + 4 = 100, so the field starts at x 2 and the list at x 6. The
    // spread gets the 20 px between the field's bottom at 32 and the column height of 52.
    const int width = sizeHint().width();
    m_editor->move((width - kFieldWidth) / 2, 0);
    m_spread->setGeometry(0, 32, width, kColumnHeight - 32);
    m_list->move((width - kListWidth) / 2, kListTop);
    resize(width, kColumnHeight);
    // Handed over last, so the receiver gets a widget that is already filled, placed and sized.
    if (onStateReady) {
        onStateReady(this);
    }
}

MarketLotsEditorWidget::~MarketLotsEditorWidget() = default;

QWidget *MarketLotsEditorWidget::hintBubble() const
{
    return m_editor->hintBubble();
}

QSize MarketLotsEditorWidget::sizeHint() const
{
    return {std::max(kFieldWidth, kListWidth) + 4, lotListShown() ? kBoxHeight : kColumnHeight};
}

bool MarketLotsEditorWidget::lotListShown() const
{
    // isHidden tells whether the list itself was hidden, so the answer is right even while this
    // widget is not on screen yet. The null check covers calls before the list is made.
    return m_list && !m_list->isHidden();
}

void MarketLotsEditorWidget::toggleLotList()
{
    if (lotListShown()) {
        hideLotListStatus();
        return;
    }
    // Filled again at each opening, so the rows match the model's present selectorList and
    // choosePreset can use the row as an index.
    fillList();
    m_list->show();
    m_list->raise();
    // Children are clipped to their parent, so the widget has to grow for the list to be seen;
    // raise() then lifts it over its siblings.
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
    // The list closes even when the index turns out to be out of range or there is no model.
    hideLotListStatus();
    if (!m_model || index < 0 || index >= m_model->selectorList.size()) {
        return;
    }
    m_editor->applyPreset(m_model->selectorList.at(index).second);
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
    // Each item is owned by the list it is made with, and clear() above deletes the old ones.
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

void MarketLotsEditorWidget::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    TextStyle spread = theme.textTheme.labelSmall.value_or(TextStyle{});
    spread.fontSize = 14;
    // Fonts and palettes are set on the children directly, so this has to run again at each theme
    // change.
    m_spread->setFont(spread.font(font()));
    QPalette palette = m_spread->palette();
    palette.setColor(QPalette::WindowText, spread.colorOr(theme.iconColor));
    m_spread->setPalette(palette);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, theme.cardColor);
    listPalette.setColor(QPalette::Highlight, theme.hoverColor);
    m_list->setPalette(listPalette);
}
