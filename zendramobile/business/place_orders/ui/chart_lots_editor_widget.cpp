/*
 * Shows a compact lots field for the chart with the symbol's spread beneath it and a drop-down
 * list of preset lots. Tapping the field toggles the list, while focusing it or choosing a row
 * closes it, and a choice is passed on to the editor. The list's hidden state is the single record
 * of whether it is open; the widget's mask follows it, so opening and closing must go through
 * toggleLotList and hideLotListStatus. The spread follows the current symbol model through one
 * connection that is replaced with the model.
 */
#include "business/place_orders/ui/chart_lots_editor_widget.h"

#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/trade/symbol_model.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegion>
#include <QScrollBar>

namespace {

// Field and spread stack to 20 + 14 = 34 pixels, the height that stays active while the list is
// closed. The list starts at 18, thus over the spread line, and its 100 pixels show five rows of
// 20.
constexpr int kFieldHeight = 20;
constexpr int kFieldMaxWidth = 70;
constexpr int kArrowSize = 14;
constexpr int kSpreadHeight = 14;
constexpr int kListStart = 10;
constexpr int kListTop = 18;
constexpr int kListWidth = 55;
constexpr int kListHeight = 100;
constexpr int kRowHeight = 20;

} // namespace

// The model is kept as a bare pointer and used again when a preset is chosen, so it must outlive
// the widget. The children are made before setSymbolModel and updatePointerArea run, as those use
// the label, the editor and the list.
ChartLotsEditorWidget::ChartLotsEditorWidget(const SettingsDataManager &settings, Session &session,
                                             LotsQtyEditorDataModel *model,
                                             std::function<void(ChartLotsEditorWidget *)> onStateReady,
                                             std::shared_ptr<SymbolModel> symbolModel, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("chartLotsEditor"));
    setFixedSize(kWidth, kHeight);

    LotsEditorArgs args;
    args.model = model;
    args.mode = LotsEditorMode::chart;
    args.symbol = symbolModel ? symbolModel->symbol() : nullptr;
    args.fieldHeight = kFieldHeight;
    args.fieldMaxWidth = kFieldMaxWidth;
    args.arrowSize = kArrowSize;
    args.inputSize = 11;
    args.unitSize = 10;
    args.onTap = [this] {
        toggleLotList();
    };
    args.onFocus = [this] {
        hideLotListStatus();
    };
    m_editor = new LotsEditorCommonWidget(settings, session, args, this);
    m_editor->setGeometry((kWidth - kFieldMaxWidth) / 2, 0, kFieldMaxWidth, kFieldHeight);

    m_spread = OrderEntryViews::label(QString(), OrderEntryViews::muted(10), this);
    m_spread->setObjectName(QStringLiteral("chartLotsSpread"));
    m_spread->setAlignment(Qt::AlignCenter);
    // Lets the mouse pass through the label to the widget below it.
    m_spread->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spread->setGeometry(0, kFieldHeight, kWidth, kSpreadHeight);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("chartLotsPresetList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, itemEntered would fire only while a mouse button is held, and the
    // highlight would not follow the pointer.
    m_list->setMouseTracking(true);
    QFont small = m_list->font();
    small.setPixelSize(10);
    m_list->setFont(small);
    CustomScrollBarTheme::apply(m_list);
    // Rows are added in the order of selectorList, so a row number is also the index of its
    // preset; choosePreset relies on this. The list is filled only here and does not follow later
    // changes of selectorList.
    if (model) {
        for (const auto &[label, value] : model->selectorList) {
            auto *item = new QListWidgetItem(label, m_list);
            item->setSizeHint(QSize(kListWidth, kRowHeight));
            item->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        }
    }
    // The row under the pointer is highlighted.
    connect(m_list, &QListWidget::itemEntered, m_list,
            [this](QListWidgetItem *item) { m_list->setCurrentItem(item); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choosePreset(m_list->row(item)); });
    // Hidden explicitly, as a child would otherwise appear together with its parent and
    // lotListShown would report an open list.
    m_list->hide();
    applyThemeColors();
    setSymbolModel(std::move(symbolModel));
    updatePointerArea();
    // Called last, so the receiver gets a widget that is fully set up.
    if (onStateReady) {
        onStateReady(this);
    }
}

ChartLotsEditorWidget::~ChartLotsEditorWidget()
{
    // Stops spread updates before the members and child widgets are torn down, since refreshSpread
    // uses both.
    disconnect(m_quotes);
}

void ChartLotsEditorWidget::setSymbolModel(std::shared_ptr<SymbolModel> symbolModel)
{
    // The old model may live on elsewhere, so its signal is cut before the new one is connected.
    // On the first call the connection is still empty and this does nothing.
    disconnect(m_quotes);
    m_symbolModel = std::move(symbolModel);
    if (m_symbolModel) {
        m_quotes = connect(m_symbolModel.get(), &SymbolModel::textsChanged, this,
                           &ChartLotsEditorWidget::refreshSpread);
        m_editor->setSymbol(m_symbolModel->symbol());
    }
    // Runs without a model too, and then empties the spread; the editor, by contrast, keeps the
    // symbol it had.
    refreshSpread();
}

void ChartLotsEditorWidget::refreshSpread()
{
    const QString text = m_symbolModel ? m_symbolModel->spreadText() : QString();
    if (m_spread->text() != text) {
        m_spread->setText(text);
    }
}

bool ChartLotsEditorWidget::lotListShown() const
{
    // isHidden looks at the list's own state. isVisible would also be false while a parent is
    // hidden, and an open list would then count as closed.
    return !m_list->isHidden();
}

void ChartLotsEditorWidget::toggleLotList()
{
    if (lotListShown()) {
        hideLotListStatus();
        return;
    }
    // With no presets there is nothing to open, so neither the mask nor the signal changes.
    if (m_list->count() == 0) {
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts the same 10-pixel margin is kept from the right edge. The height
    // fits the rows up to the limit: 3 presets give 60 pixels, while 8 would need 160 and get 100
    // with scrolling.
    m_list->setGeometry(rtl ? kWidth - kListStart - kListWidth : kListStart, kListTop, kListWidth,
                        std::min(kListHeight, m_list->count() * kRowHeight));
    m_list->show();
    m_list->raise();
    // Must follow show(), because the mask is chosen from the list's current state.
    updatePointerArea();
    Q_EMIT lotListShownChanged(true);
}

void ChartLotsEditorWidget::hideLotListStatus()
{
    // Focus can arrive while the list is closed; returning here keeps the signal to real changes.
    if (!lotListShown()) {
        return;
    }
    m_list->hide();
    updatePointerArea();
    Q_EMIT lotListShownChanged(false);
}

void ChartLotsEditorWidget::choosePreset(int index)
{
    // Closes the list first, so it goes away even when the index or the model gives nothing to
    // apply.
    hideLotListStatus();
    if (!m_model || index < 0 || index >= m_model->selectorList.size()) {
        return;
    }
    m_editor->applyPreset(m_model->selectorList.at(index).second);
}

void ChartLotsEditorWidget::updatePointerArea()
{
    // Closed, the box answers only where the field and the spread stand.
    if (lotListShown()) {
        // The open list reaches below the closed area of 34 pixels, and a mask would cut off both
        // its painting and its clicks there.
        clearMask();
    } else {
        setMask(QRegion(0, 0, kWidth, kFieldHeight + kSpreadHeight));
    }
}

void ChartLotsEditorWidget::applyThemeColors()
{
    const ThemeData &theme = CurrentTheme::data();
    // The scheme's on-surface colour is transparent; list text takes the body style's.
    const QColor text =
        theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary);
    // Starts from the list's present palette so that roles not set below keep their colours.
    // Highlighted text gets the normal text colour, leaving the background alone to mark the row.
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, theme.cardColor);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, theme.hoverColor);
    palette.setColor(QPalette::HighlightedText, text);
    m_list->setPalette(palette);
}

void ChartLotsEditorWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePointerArea();
}

void ChartLotsEditorWidget::changeEvent(QEvent *event)
{
    // Colours set on the list do not bring this event back to the parent, so applying them here
    // does not loop.
    if (event->type() == QEvent::PaletteChange) {
        applyThemeColors();
    }
    QWidget::changeEvent(event);
}
