/*
 * Paints a one-row strip of chart symbols by hand and turns mouse events into calls on the shared
 * model. No tab is a child widget: painting and hit testing both recompute the areas from the
 * model's current list and m_offset, so the two cannot drift apart. Positions are worked out along
 * a logical x that runs from the start edge, then mirrored for right-to-left layouts. Besides the
 * model, the strip keeps only the scroll offset, the last mouse position and a pointer to the open
 * picker, which lives on a layer over the whole window.
 */
#include "business/chart/ui/symbols_editor_widget.h"

#include "bridge/mds/business_manager.h"
#include "business/chart/ui/chart_panel_layout.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"
#include "ui_kit/widgets/system_utils.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace ChartPanelLayout;

namespace {

// tabAreas and ensureVisible both add up tab widths from this and kTabWidth; if they used
// different widths, scrolling to a tab would miss it.
constexpr double kSelectedWidth = kTabWidth + kSelectedExtraWidth;
constexpr double kNameMinWidth = 64;
constexpr double kPriceMinWidth = 72;
constexpr double kIcon = 16;
constexpr double kArrowWidth = 24;
constexpr double kDecoration = 10;

// A full-window layer whose click closes the picker on it.
class PickerLayer : public QWidget
{
public:
    explicit PickerLayer(QWidget *window)
        : QWidget(window)
    {
        // The layer starts at the window's own (0, 0), so a position mapped into the window is
        // also a position in the layer; openPicker relies on this when it moves the list.
        setGeometry(window->rect());
        // Closing also deletes the layer and the list inside it, and that deletion is what clears
        // the QPointer in m_picker.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press keeps it from travelling on to the window underneath, so the click
        // that closes the picker does nothing else.
        event->accept();
        close();
    }
};

} // namespace

QStringList SymbolsEditorWidget::allSymbolNameList() const
{
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function. Without a model or with an unset hook the picker simply gets an empty list.
    const auto &list = m_model ? m_model->chartHooks().allSymbolNameList : nullptr;
    return list ? list() : QStringList();
}

struct SymbolsEditorWidget::Geometry
{
    StripWidths widths;
    double listStart = 0; // logical x of the list box
    // Both arrow positions stay at -1 when the strip has no arrows; callers test widths.arrows
    // before using them.
    double backStart = -1;
    double forwardStart = -1;
    double addStart = 0;
};

SymbolsEditorWidget::SymbolsEditorWidget(std::shared_ptr<MainDataModel> model, BusinessManager *business,
                                         const ConnectedStatusCode &connection, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_business(business)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("chartSymbolsEditor"));
    // Without tracking, move events would arrive only while a button is held, and neither the
    // hover images nor opening the picker by hovering would work.
    setMouseTracking(true);
    setFixedHeight(kStripHeight);
    if (m_model) {
        // Passing this as the context drops the connection when the strip goes, which matters
        // because the model is shared and may live longer. qOverload<> picks the update() that
        // takes no arguments.
        connect(m_model.get(), &MainDataModel::updated, this, qOverload<>(&QWidget::update));
        connect(m_model.get(), &MainDataModel::updatedWithId, this, [this](const QString &id) {
            // Updates with any other id are ignored, so they cause no repaint here.
            if (id == MainDataModel::kPriceViewsUpdateId) {
                update();
            }
        });
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&m_connection, &ConnectedStatusCode::valueChanged, this, qOverload<>(&QWidget::update));
}

bool SymbolsEditorWidget::pricesStale() const
{
    return m_connection.pricesStale();
}

QColor SymbolsEditorWidget::priceColor() const
{
    const ThemeData &theme = CurrentTheme::data();
    if (pricesStale()) {
        return theme.disabledColor;
    }
    return theme.textTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.onSurface);
}

QString SymbolsEditorWidget::bidText() const
{
    const std::shared_ptr<SymbolModelApi> sym = m_model ? m_model->symModel() : nullptr;
    // A missing model or symbol counts as price 0, which priceText turns into "--".
    return priceText(sym ? sym->bid() : 0);
}

QString SymbolsEditorWidget::askText() const
{
    const std::shared_ptr<SymbolModelApi> sym = m_model ? m_model->symModel() : nullptr;
    return priceText(sym ? sym->ask() : 0);
}

SymbolsEditorWidget::~SymbolsEditorWidget()
{
    // The picker layer is a child of the top-level window and not of this strip, so it would stay
    // on screen if it were not closed here.
    closePicker();
}

// Lays out the fixed parts in logical x: the list, then the two arrows if the tabs need them, then
// the add button. With a list width of 300 and arrows, back starts at 300, forward at 324 and add
// at 348; without arrows add starts at 300.
SymbolsEditorWidget::Geometry SymbolsEditorWidget::geometry() const
{
    Geometry g;
    const int tabs = m_model ? int(m_model->chartPanelSymbols().count()) : 0;
    g.widths = stripWidths(SystemUtils::getSafeScreenWidth(this), tabs);
    double x = g.widths.listWidth;
    if (g.widths.arrows) {
        g.backStart = x;
        g.forwardStart = x + kArrowWidth;
        x += 2 * kArrowWidth;
    }
    g.addStart = x;
    return g;
}

// Tabs are laid end to end from -m_offset, so scrolled-out tabs get areas before the list box or
// beyond its end. Painting clips to the list box and mousePressEvent checks it first for that
// reason.
QList<SymbolsEditorWidget::TabArea> SymbolsEditorWidget::tabAreas() const
{
    QList<TabArea> areas;
    if (!m_model) {
        return areas;
    }
    const ChartPanelSymbols &symbols = m_model->chartPanelSymbols();
    double x = -m_offset;
    for (int i = 0; i < symbols.count(); ++i) {
        const double w = symbols.curSymbol(i) ? kSelectedWidth : kTabWidth;
        TabArea area;
        area.box = RtlGeometry::rect(this, QRectF(x, 0, w, kStripHeight));
        area.remove = RtlGeometry::rect(this, QRectF(x + w - kIconBoxWidth, 0, kIconBoxWidth, kStripHeight));
        // The selected tab gives up 2 * 72 + 2 * 16 + 8 = 184 for the two prices and their arrows.
        // Its name therefore ends where paintEvent starts the bid, unless the minimum of 64 takes
        // over. The same sum stands in priceStart there, and the two must change together.
        area.name = RtlGeometry::rect(
            this, QRectF(x, 0,
                         std::max(kNameMinWidth,
                                  w - kIconBoxWidth -
                                      (symbols.curSymbol(i) ? 2 * kPriceMinWidth + 2 * kIcon + 8 : 0)),
                         kStripHeight));
        areas.append(area);
        x += w;
    }
    return areas;
}

QRectF SymbolsEditorWidget::addButtonArea() const
{
    return RtlGeometry::rect(this, QRectF(geometry().addStart, 0, kIconBoxWidth, kStripHeight));
}

QRectF SymbolsEditorWidget::backArrowArea() const
{
    const Geometry g = geometry();
    if (!g.widths.arrows) {
        // An empty rectangle contains no point, so a caller that hit-tests it gets no match.
        return {};
    }
    // The arrow pointing left stands on the left in both directions.
    const bool rtl = RtlGeometry::isRtl(this);
    // The starts are swapped before mirroring, so mirroring puts them back: right to left, the
    // larger logical start lands further left on screen.
    return RtlGeometry::rect(this, QRectF(rtl ? g.forwardStart : g.backStart, 0, kArrowWidth, kStripHeight));
}

QRectF SymbolsEditorWidget::forwardArrowArea() const
{
    const Geometry g = geometry();
    if (!g.widths.arrows) {
        return {};
    }
    const bool rtl = RtlGeometry::isRtl(this);
    return RtlGeometry::rect(this, QRectF(rtl ? g.backStart : g.forwardStart, 0, kArrowWidth, kStripHeight));
}

QString SymbolsEditorWidget::priceText(double price) const
{
    // Written as a negation so that NaN is caught as well; price <= 0 would be false for it and
    // let it through.
    if (!(price > 0)) {
        return QStringLiteral("--");
    }
    // The model is not checked here. bidText and askText pass 0 when there is none, and the
    // function has returned by then; a new caller must keep to that.
    const SymbolPtr symbol = m_business ? m_business->findSymByName(m_model->title()) : nullptr;
    // The same text as the market watch and the order entry show.
    return SymbolModel::getPrice(symbol ? symbol->dec : 5, price);
}

void SymbolsEditorWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_model) {
        return;
    }
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = theme.textTheme.bodyMedium.value_or(TextStyle{});
    const QColor text = style.colorOr(theme.colorScheme.onSurface);
    const QColor divider = theme.dividerColor;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const ChartPanelSymbols &symbols = m_model->chartPanelSymbols();
    const QList<TabArea> areas = tabAreas();
    const QRectF listBox = RtlGeometry::rect(this, QRectF(0, 0, g.widths.listWidth, kStripHeight));

    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.save();
    // Tabs may reach past the list on either side; the clip keeps them from being drawn under the
    // arrows and the add button. The matching restore must come before those are painted.
    painter.setClipRect(listBox);
    for (int i = 0; i < areas.size(); ++i) {
        const TabArea &area = areas[i];
        const bool selected = symbols.curSymbol(i);
        // Each divider belongs to the start edge of its tab, so the first tab has none.
        if (i > 0) {
            const double startEdge = RtlGeometry::isRtl(this) ? area.box.right() : area.box.left();
            painter.setPen(divider);
            painter.drawLine(QPointF(startEdge, 8), QPointF(startEdge, kStripHeight - 8));
        }
        if (selected) {
            painter.fillRect(QRectF(area.box.left(), kStripHeight - 3, area.box.width(), 3),
                             theme.colorScheme.primary);
        }
        const QString name = symbols.symbols.at(i).isEmpty() ? QStringLiteral("--") : symbols.symbols.at(i);
        painter.setPen(text);
        // The painter holds its own copy of the font, so each change of weight has to be set on it
        // again. Bold is taken back after the name, which leaves the prices in normal weight.
        font.setBold(selected);
        painter.setFont(font);
        painter.drawText(area.name.adjusted(10, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeading, name);
        font.setBold(false);
        painter.setFont(font);
        if (selected) {
            const SymbolPtr record = m_business ? m_business->findSymByName(m_model->title()) : nullptr;
            // Frozen prices show level arrows: the last move is no news.
            const bool stale = pricesStale();
            // Staleness is tested before the direction, so it overrides whatever change the record
            // still holds.
            const auto arrow = [stale](SymbolQuoteChangeType change) {
                return DesktopImages::themedPath(
                    stale                                   ? QStringLiteral("symbol_price_none_")
                    : change == SymbolQuoteChangeType::up   ? QStringLiteral("symbol_price_up_")
                    : change == SymbolQuoteChangeType::down ? QStringLiteral("symbol_price_down_")
                                                            : QStringLiteral("symbol_price_none_"));
            };
            painter.setPen(priceColor());
            // Logical positions inside the tab, after the name area.
            const double tabStart = areas[i].box.left();
            const bool rtl = RtlGeometry::isRtl(this);
            const double w = area.box.width();
            // Counted from priceStart, the bid text takes 0 to 72, its arrow 72 to 88, the ask
            // arrow 96 to 112 and the ask text 112 to 184, which is where the delete button
            // begins.
            const double priceStart = w - kIconBoxWidth - 2 * kPriceMinWidth - 2 * kIcon - 8;
            // The tab's box is already mirrored, so only the position within the tab is turned
            // round here: right to left, logical x 10 with width 72 starts at w - 82 from the
            // box's left edge.
            const auto physical = [&](double x, double width) {
                return rtl ? QRectF(tabStart + w - x - width, 0, width, kStripHeight)
                           : QRectF(tabStart + x, 0, width, kStripHeight);
            };
            painter.drawText(physical(priceStart, kPriceMinWidth), Qt::AlignVCenter | Qt::AlignLeading,
                             bidText());
            const QRectF bidArrow = physical(priceStart + kPriceMinWidth, kIcon);
            AssetImage::paint(painter, QRectF(bidArrow.left(), 7, kIcon, kIcon),
                              arrow(record ? record->bidChange : SymbolQuoteChangeType::none));
            const QRectF askArrow = physical(priceStart + kPriceMinWidth + kIcon + 8, kIcon);
            AssetImage::paint(painter, QRectF(askArrow.left(), 7, kIcon, kIcon),
                              arrow(record ? record->askChange : SymbolQuoteChangeType::none));
            painter.drawText(physical(priceStart + kPriceMinWidth + 2 * kIcon + 8, kPriceMinWidth),
                             Qt::AlignVCenter | Qt::AlignTrailing, askText());
        }
        const bool hover = area.remove.contains(m_hover);
        AssetImage::paint(painter, QRectF(area.remove.center().x() - kIcon / 2, 4 + 4, kIcon, kIcon),
                          hover ? DesktopImages::hoverPath(QStringLiteral("symbol_delete_"))
                                : DesktopImages::themedPath(QStringLiteral("symbol_delete_")));
    }
    painter.restore();

    if (g.widths.arrows) {
        // A dimmed arrow goes with a refused click: mousePressEvent asks the same two model
        // methods before it scrolls.
        painter.setOpacity(m_model->canScrollToStart() ? 1.0 : 0.35);
        AssetImage::paint(painter, QRectF(backArrowArea().center().x() - kIcon / 2, 7, kIcon, kIcon),
                          DesktopImages::folder + QStringLiteral("choice_left.png"));
        painter.setOpacity(m_model->canScrollToEnd() ? 1.0 : 0.35);
        AssetImage::paint(painter, QRectF(forwardArrowArea().center().x() - kIcon / 2, 7, kIcon, kIcon),
                          DesktopImages::folder + QStringLiteral("choice_right.png"));
        // Opacity stays on the painter until changed, so without this the add button could come
        // out dimmed too.
        painter.setOpacity(1.0);
    }
    const QRectF add = addButtonArea();
    painter.setPen(divider);
    const double addStartEdge = RtlGeometry::isRtl(this) ? add.right() : add.left();
    painter.drawLine(QPointF(addStartEdge, 8), QPointF(addStartEdge, kStripHeight - 8));
    AssetImage::paint(painter, QRectF(add.center().x() - kIcon / 2, 7, kIcon, kIcon),
                      add.contains(m_hover) ? DesktopImages::hoverPath(QStringLiteral("symbol_add_"))
                                            : DesktopImages::themedPath(QStringLiteral("symbol_add_")));
    // Placed from the widget's own end and not from the add button, 18 before the end edge,
    // whatever the number of tabs.
    const QRectF decoration = RtlGeometry::rect(
        this, QRectF(width() - kDecoration - 8, (kStripHeight - kDecoration) / 2, kDecoration, kDecoration));
    AssetImage::paint(painter, decoration, DesktopImages::chartPanelDecoration());
}

// Tests the fixed controls first, then the list box, then the tabs. The order matters because the
// areas of scrolled tabs can lie under the arrows and the add button.
void SymbolsEditorWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_model || event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF p = event->position();
    const Geometry g = geometry();
    if (g.widths.arrows) {
        if (backArrowArea().contains(p)) {
            if (m_model->canScrollToStart()) {
                scrollBy(-kScrollStep);
            }
            // The press is used up even when the arrow is dimmed, so it cannot fall through to a
            // tab beneath.
            return;
        }
        if (forwardArrowArea().contains(p)) {
            if (m_model->canScrollToEnd()) {
                scrollBy(kScrollStep);
            }
            return;
        }
    }
    if (addButtonArea().contains(p)) {
        // The index is one past the last tab, so the choice reaches onSymbolEdited with a position
        // that no tab has yet. The empty name means nothing is preselected.
        openPicker(int(m_model->chartPanelSymbols().count()), QString(), addButtonArea());
        return;
    }
    const QRectF listBox = RtlGeometry::rect(this, QRectF(0, 0, g.widths.listWidth, kStripHeight));
    if (!listBox.contains(p)) {
        return;
    }
    const QList<TabArea> areas = tabAreas();
    for (int i = 0; i < areas.size(); ++i) {
        if (!areas[i].box.contains(p)) {
            continue;
        }
        // The delete area lies inside the tab's box, so it must be tested before the box is taken
        // as a click on the tab.
        if (areas[i].remove.contains(p)) {
            m_model->onSymbolDelete(i);
        } else if (m_model->chartPanelSymbols().curSymbol(i)) {
            openPicker(i, m_model->chartPanelSymbols().symbols.at(i), areas[i].box);
        } else {
            m_model->onSymbolClicked(i);
            // Called after the model has handled the click, so the widths are measured with the
            // selection the model then reports.
            ensureVisible(i);
        }
        // The areas were computed before the model call, which may have changed the list, so the
        // loop must not go on with them.
        return;
    }
}

void SymbolsEditorWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_hover = event->position();
    update();
    if (!m_model) {
        return;
    }
    const QList<TabArea> areas = tabAreas();
    for (int i = 0; i < areas.size(); ++i) {
        // Resting on the selected tab's name opens the picker without a click. The pickerOpen test
        // spares the call while one is up; openPicker would refuse it anyway.
        if (m_model->chartPanelSymbols().curSymbol(i) && areas[i].name.contains(m_hover) && !pickerOpen()) {
            openPicker(i, m_model->chartPanelSymbols().symbols.at(i), areas[i].box);
            return;
        }
    }
}

void SymbolsEditorWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Every area starts at y 0, so a point at y -1 lies in none of them and no button stays
    // highlighted.
    m_hover = QPointF(-1, -1);
    update();
}

void SymbolsEditorWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size can change the list width, so the old offset is put through the clamp again.
    setOffset(m_offset);
}

// The one place that changes m_offset, keeping it between 0 and the width that does not fit. With
// content 500 and list 300 the limit is 200, so 250 becomes 200 and -40 becomes 0. If everything
// fits, the limit is 0 and the strip returns to its start.
void SymbolsEditorWidget::setOffset(double offset)
{
    if (!m_model) {
        return;
    }
    const Geometry g = geometry();
    const double maxOffset = std::max(0, g.widths.content - g.widths.listWidth);
    m_offset = std::clamp(offset, 0.0, maxOffset);
    if (g.widths.overflow) {
        // The two flags say whether tabs are hidden before the start and after the end. An offset
        // of up to 1 still counts as being at the start.
        m_model->onSymbolScrolling(m_offset > 1, m_offset < maxOffset);
    }
    update();
}

void SymbolsEditorWidget::scrollBy(double delta)
{
    setOffset(m_offset + delta);
}

// Scrolls by the least amount that shows the whole tab. A tab at 240 with width 80 ends at 320, so
// with a list of 300 and offset 0 the offset becomes 20. The model must exist and the index must
// be a valid tab.
void SymbolsEditorWidget::ensureVisible(int index)
{
    const Geometry g = geometry();
    const ChartPanelSymbols &symbols = m_model->chartPanelSymbols();
    double start = 0;
    for (int i = 0; i < index; ++i) {
        start += symbols.curSymbol(i) ? kSelectedWidth : kTabWidth;
    }
    const double w = symbols.curSymbol(index) ? kSelectedWidth : kTabWidth;
    if (start < m_offset) {
        setOffset(start);
    } else if (start + w > m_offset + g.widths.listWidth) {
        setOffset(start + w - g.widths.listWidth);
    } else {
        // Already visible, but the total width may have changed with the selection, so the offset
        // is clamped and the scroll flags are sent again.
        setOffset(m_offset);
    }
}

void SymbolsEditorWidget::openPicker(int index, const QString &current, const QRectF &anchor)
{
    if (m_picker || !m_model) {
        return;
    }
    QWidget *top = window();
    auto *layer = new PickerLayer(top);
    m_picker = layer;
    ListSearchWidgetArgs args;
    args.items = allSymbolNameList();
    if (!current.isEmpty()) {
        args.selectedItem = current;
    }
    // The callback gets its own copy of the names, so the chosen row still means the name that was
    // shown even if the symbol list changes meanwhile.
    const QStringList items = args.items;
    // A weak pointer lets the model go away while the picker is open; the choice is then dropped.
    std::weak_ptr<MainDataModel> weakModel = m_model;
    QPointer<PickerLayer> guard = layer;
    args.onSelected = [weakModel, items, index, guard](int k) {
        if (guard) {
            // Deletion after close() is deferred to the event loop, so this callback and its
            // captures stay valid for the lines that follow.
            guard->close();
        }
        const std::shared_ptr<MainDataModel> model = weakModel.lock();
        if (model && k >= 0 && k < items.size()) {
            model->onSymbolEdited(index, items.at(k));
        }
    };
    auto *list = new ListSearchWidget(args, layer);
    const QPointF anchorTopLeft = mapTo(top, anchor.topLeft());
    const QPointF anchorTopRight = mapTo(top, anchor.topRight());
    // The list lines up with the tab's start edge: right to left its right side meets the anchor's
    // right side, so its own width is taken off.
    const double x = RtlGeometry::isRtl(this) ? anchorTopRight.x() - args.width : anchorTopLeft.x() + 1;
    const double y = std::max(0.0, mapTo(top, QPointF(0, height())).y() + 1);
    list->move(int(x), int(y));
    layer->show();
    layer->raise();
    list->show();
}

// m_picker is not cleared here. It becomes null once the layer is really deleted, and until then
// pickerOpen() stays true and openPicker does nothing.
void SymbolsEditorWidget::closePicker()
{
    if (m_picker) {
        m_picker->close();
    }
}
