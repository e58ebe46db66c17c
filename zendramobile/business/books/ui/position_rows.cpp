/*
 * Draws the positions table: a header of sortable titles, one line of cells per position that can
 * open into a sub-table of its tickets, and the close button beside it. PositionTableGeometry
 * works out the widths, and PositionItemWidget::relayout applies them and builds or drops the
 * sub-table. Cell rows fetch their values from the page model while painting, so a repaint is
 * enough for new figures. Ticking tickets changes the shared selection object; if the sub-table is
 * open, it is then rebuilt and must be laid out again. Positions are computed from the leading
 * edge and mirrored for right-to-left layouts.
 */
#include "business/books/ui/position_rows.h"

#include "app/global.h"
#include "business/books/book_action_hooks.h"
#include "business/books/position_page_model.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_filter_widgets.h"
#include "business/books/ui/book_symbol_drag.h"
#include "business/books/ui/book_text_widths.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_operate_manager.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/string_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/left_to_right_cells.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <numeric>

namespace {

// In this mode a row with tickets gets an expand arrow and the close button offers a list of
// choices; in any other mode there is no arrow and the button opens the position panel.
bool ticketMode(Session &session)
{
    return session.executionMode() == QStringLiteral("ticket");
}

// The full-window layer of a close list: a tap beside the list closes it.
class CloseListLayer final : public QWidget
{
public:
    using QWidget::QWidget;
    // May stay empty; a press beside the list is then swallowed without closing anything.
    std::function<void()> onOutside;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press is not passed on to the parent widget, so closing the list does not
        // also press something behind it.
        event->accept();
        if (onOutside) {
            onOutside();
        }
    }
};

// A select box of the sub-table (the radio look, no title).
class SelectBox final : public HoverWidget
{
public:
    // The box does not change its own tick when tapped. The owner's tap handler changes the
    // selection and builds new boxes from it.
    SelectBox(bool ticked, int height, QWidget *parent)
        : HoverWidget(parent)
        , m_ticked(ticked)
    {
        setFixedSize(int(PositionTableGeometry::kCheckWidth), height);
        setCursor(Qt::PointingHandCursor);
    }
    void setTicked(bool ticked)
    {
        m_ticked = ticked;
        update();
    }
    bool ticked() const { return m_ticked; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString path =
            m_ticked ? DesktopImages::commonCircularSelected() : DesktopImages::commonCircularUnselected();
        AssetImage::paint(painter, QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16), path);
    }

private:
    bool m_ticked;
};

} // namespace

// Opens a close list at an anchor (nothing when `open` still holds one).
void openBookCloseList(QWidget *anchor, const QStringList &entries, QPointer<OverlayLayer> &open,
                       std::function<void(int)> onChoose)
{
    // The QPointer becomes null by itself when the overlay is destroyed, so the caller never has
    // to reset it before the next opening.
    if (open) {
        return;
    }
    // The width comes from the first entry alone, plus 24 pixels of room. value(0) gives an empty
    // string for an empty list, where at(0) would assert.
    const TextStyle style = CurrentTheme::data().textTheme.bodyLarge.value_or(TextStyle());
    const double width =
        StringUtils::getSizeWithTextStyle(style.font(anchor->font()), entries.value(0)).width() + 24;
    auto *layer = new CloseListLayer;
    BookExpandListWidgetArgs args;
    args.items = entries;
    args.alignEnd = true;
    args.width = width;
    OverlayLayer *overlay = OverlayLayer::open(anchor, layer);
    if (!overlay) {
        return;
    }
    open = overlay;
    // The callbacks below run long after this function has returned, and the overlay may be gone
    // by then. The guard is captured by value and checked before each close.
    const QPointer<OverlayLayer> guard = overlay;
    // The index is the position in `entries`, so the caller must read it in the same order in
    // which it listed them.
    args.onSelected = [guard, onChoose](int index, const QString &) {
        if (guard) {
            guard->close();
        }
        onChoose(index);
    };
    layer->onOutside = [guard] {
        if (guard) {
            guard->close();
        }
    };
    auto *list = new BookExpandListWidget(args, layer);
    list->setObjectName(QStringLiteral("bookCloseList"));
    // mapTo needs the overlay's host to be an ancestor of the anchor. Left to right, the list ends
    // where the anchor begins: an anchor at x = 500 and a list 180 wide give x = 320. Right to
    // left, it starts 20 pixels in from the anchor's left edge, at 520.
    const QPoint at = anchor->mapTo(overlay->host(), QPoint(0, 0));
    const bool rtl = RtlGeometry::isRtl(anchor);
    list->move(rtl ? at.x() + 20 : at.x() - list->width(), at.y());
    list->show();
}

// ---- PositionTableGeometry -----------------------------------------------------------------

PositionTableGeometry PositionTableGeometry::compute(const QList<double> &baseWidths, double leading,
                                                     double available, double ticketTableWidth,
                                                     bool someExpanded)
{
    // Columns are stretched to fill the available width but never shrunk below their base widths;
    // when space is short the row becomes wider than the view instead.
    PositionTableGeometry out;
    double table = 0;
    for (double width : baseWidths) {
        table += width;
    }
    // Base widths 100, 100 and 200 with leading 24 and 824 available give (824 - 24) / 400 = 2, so
    // the columns become 200, 200 and 400 and end at 824. With 300 available the factor stays 1.
    // The test on `table` avoids dividing by zero when there are no columns.
    const double factor = table > 0 && available > table + leading ? (available - leading) / table : 1.0;
    double columnsEnd = leading;
    for (double width : baseWidths) {
        out.columns.append(width * factor);
        columnsEnd += width * factor;
    }
    // An opened row's tickets never make the rows narrower than their own
    // columns: the last ones would lie past the row's end, out of reach.
    out.subTableWidth =
        std::max({available - kActionWidth, ticketTableWidth + 16, columnsEnd - kActionWidth});
    // One open row widens the geometry for its tickets. Continuing the example, a ticket table of
    // 1000 makes subTableWidth 1016 and rowWidth 1016 + kActionWidth, while with everything closed
    // rowWidth is 824. In both cases it is at least the available width.
    if (someExpanded) {
        out.rowWidth = out.subTableWidth + kActionWidth;
    } else {
        out.rowWidth = std::max(available, columnsEnd);
    }
    return out;
}

// Stretches the ticket columns by the same rule as compute(): they grow into spare room and never
// shrink. An empty list of bases gives an empty list back.
QList<double> PositionTableGeometry::subColumnsFor(const QList<double> &bases, double subTableWidth)
{
    const double total = std::accumulate(bases.begin(), bases.end(), 0.0);
    // The same 16 that compute() adds to the ticket table's width, so keep the two equal.
    // relayout() starts the columns at 8, which leaves 8 at the end. Bases 60 and 100 in a width
    // of 336 have 320 usable, factor 2, and become 120 and 200, ending at 328.
    const double usable = subTableWidth - 16;
    const double factor = total > 0 && usable > total ? usable / total : 1.0;
    QList<double> columns;
    for (double base : bases) {
        columns.append(base * factor);
    }
    return columns;
}

// ---- BookHeaderRowWidget -------------------------------------------------------------------

BookHeaderRowWidget::BookHeaderRowWidget(const BusinessManager *business, const SettingsDataManager &settings,
                                         const Session &session, QWidget *parent)
    : HoverWidget(parent)
    , m_business(business)
    , m_settings(settings)
    , m_session(session)
{
    setObjectName(QStringLiteral("bookHeaderRow"));
    setFixedHeight(kHeight);
    // Titles are looked up in paintEvent and not stored, so a repaint is all a language change
    // needs here. Column widths are not measured again by this.
    connect(&Message::instance(), &Message::languageChanged, this, [this] { update(); });
}

// Columns and widths are paired by index, and painting stops at the shorter list. The widths are
// taken as given, so the caller must have allowed for titleNeed().
void BookHeaderRowWidget::setColumns(const QList<ColumnSortModel> &columns, const QList<double> &widths,
                                     double leading)
{
    m_columns = columns;
    m_widths = widths;
    m_leading = leading;
    update();
}

// The title depends on the settings and on the account's positions: quantity, one lot or several
// lots. It can therefore change without the column list changing.
QString BookHeaderRowWidget::tradedTitle() const
{
    if (!m_settings.isTradeByLots()) {
        return LanguageUtils::upperEngLan(QStringLiteral("qty_traded"));
    }
    // Only singular or plural matters, so the sum stops once it passes 1. Positions of 50000 with
    // a lot size of 100000 count 0.5 each: two make exactly 1 and keep the singular, a third makes
    // 1.5 and gives the plural.
    double lots = 0;
    for (const PositionPtr &position : OrderOperateManager::accountPositions(m_business, m_session)) {
        // A missing symbol or a lot size of 0 counts as 1, which keeps the division valid. The
        // position pointer itself is not checked and must not be null.
        const double lotSize =
            position->symbol && position->symbol->lotSize != 0 ? position->symbol->lotSize : 1;
        lots += position->qtyTraded / lotSize;
        if (lots > 1) {
            break;
        }
    }
    return LanguageUtils::upperEngLan(lots > 1 ? QStringLiteral("lots_traded")
                                               : QStringLiteral("lot_traded"));
}

QString BookHeaderRowWidget::titleOf(BookTableTitleType type) const
{
    return type == BookTableTitleType::qtyTraded ? tradedTitle() : bookColumnTitle(type);
}

// Used both for measuring in titleNeed() and for drawing in paintEvent(); with two different
// fonts, titles could outgrow the width reserved for them.
QFont BookHeaderRowWidget::titleFont() const
{
    return CurrentTheme::data().primaryTextTheme.bodyMedium.value_or(TextStyle()).font(font());
}

// The width a column needs to show its title whole on up to two lines. The marker's room counts
// only while the column is sorted, so the need changes when the sorting moves to another column.
// An untitled column needs nothing.
double BookHeaderRowWidget::titleNeed(const ColumnSortModel &column) const
{
    const QString title = titleOf(column.type);
    if (title.isEmpty()) {
        return 0;
    }
    const double marker = column.sort != ColumnSortType::none ? kMarkerRoom : 0;
    return BookTextWidths::twoLines(titleFont(), title) + marker + BookTextWidths::kTextRoom / 2.0;
}

void BookHeaderRowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect(), theme.scaffoldColor);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), theme.dividerColor);
    const TextStyle style = theme.primaryTextTheme.bodyMedium.value_or(TextStyle());
    painter.setFont(titleFont());
    painter.setPen(style.colorOr(theme.colorScheme.secondary));
    // Titles on up to two lines, whole: the page keeps the columns wide enough.
    const int flags = BookTextWidths::titleFlags(layoutDirection());
    // x runs from the leading edge in both directions; RtlGeometry::rect turns each rectangle into
    // its place on screen.
    double x = m_leading;
    for (int i = 0; i < m_columns.size() && i < m_widths.size(); ++i) {
        const double w = m_widths.at(i);
        const ColumnSortModel &column = m_columns.at(i);
        const bool sorted = column.sort != ColumnSortType::none;
        // Keeps room for the sort marker beside the text. The clamp avoids a negative width in a
        // column narrower than the marker's room.
        const double textWidth = sorted ? std::max(0.0, w - kMarkerRoom) : w;
        const QString title = titleOf(column.type);
        QRectF drawn;
        painter.drawText(RtlGeometry::rect(this, QRectF(x, 0, textWidth, height())), flags, title, &drawn);
        if (sorted) {
            // `drawn` is the area the text really took, so the marker stands 2 pixels after the
            // words and not at the column's end. With x = 24 and text 60 wide it starts at 86. The
            // cap keeps it inside the column when the text overflows.
            const double used = std::min<double>(drawn.width(), textWidth);
            const QString marker = column.sort == ColumnSortType::ascend ? DesktopImages::commonSortAscend()
                                                                         : DesktopImages::commonSortDescend();
            AssetImage::paint(painter,
                              RtlGeometry::rect(this, QRectF(x + used + 2, (height() - 15) / 2.0, 15, 15)),
                              marker);
        }
        x += w;
    }
}

void BookHeaderRowWidget::mouseReleaseEvent(QMouseEvent *event)
{
    HoverWidget::mouseReleaseEvent(event);
    if (!m_onSort || event->button() != Qt::LeftButton) {
        return;
    }
    // Column positions count from the leading edge, so a right-to-left click is mirrored first: x
    // = 700 in a header 800 wide becomes 100.
    const double logicalX =
        RtlGeometry::isRtl(this) ? width() - event->position().x() : event->position().x();
    double x = m_leading;
    for (int i = 0; i < m_widths.size(); ++i) {
        // The start belongs to the column and the end to the next one, so a click on a border
        // sorts one column only. Clicks in the leading space or after the last column do nothing.
        if (logicalX >= x && logicalX < x + m_widths.at(i)) {
            // The handler gets the column's index. Nothing is read from m_widths after it returns,
            // so it may call setColumns() with new lists.
            m_onSort(i);
            return;
        }
        x += m_widths.at(i);
    }
}

// ---- BookCellsRowWidget --------------------------------------------------------------------

BookCellsRowWidget::BookCellsRowWidget(std::function<const BookRow *()> cells, QWidget *parent)
    : HoverWidget(parent)
    , m_cells(std::move(cells))
{
    setObjectName(QStringLiteral("bookCellsRow"));
    setFixedHeight(kHeight);
}

// Also renews the accessible name, so a row that takes on other cells needs this call and not just
// a repaint.
void BookCellsRowWidget::setWidths(const QList<double> &widths, double leading)
{
    m_widths = widths;
    m_leading = leading;
    nameAfterCells();
    update();
}

void BookCellsRowWidget::nameAfterCells()
{
    // Named with what tells the row apart, not with the figures a quote
    // changes: a layout comes with every new row and language, not per quote.
    QStringList parts;
    // The parts follow the order of the cells: ticket 1042, EURUSD and Buy give "1042 EURUSD Buy".
    // Without a row the name becomes empty.
    if (const BookRow *row = cells()) {
        for (const DataCellTypeObj &cell : *row) {
            const bool identity = cell.type == BookTableTitleType::ticket ||
                                  cell.type == BookTableTitleType::symbol ||
                                  cell.type == BookTableTitleType::side;
            if (identity && !cell.text.isEmpty()) {
                parts << cell.text;
            }
        }
    }
    setAccessibleName(parts.join(u' '));
}

void BookCellsRowWidget::setSelected(bool selected, bool subRow)
{
    m_selected = selected;
    m_subRow = subRow;
    update();
}

// No value means no arrow, true the arrow up for an open row, false the arrow down for a closed
// one.
void BookCellsRowWidget::setArrow(std::optional<bool> expanded)
{
    m_arrow = expanded;
    update();
}

QFont BookCellsRowWidget::cellFont(const QFont &base)
{
    return CurrentTheme::data().primaryTextTheme.bodyLarge.value_or(TextStyle()).font(base);
}

void BookCellsRowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    // An open position row is selected but no sub-row, so it shares its background with the
    // unticked tickets under it; a ticked ticket gets the stronger colour.
    QColor background = Qt::transparent;
    if (m_selected && m_subRow) {
        background = theme.colorScheme.onSecondaryContainer;
    } else if (m_selected || m_subRow) {
        background = theme.colorScheme.secondaryContainer;
    }
    painter.fillRect(rect(), background);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), theme.dividerColor);
    if (m_arrow) {
        const QString path = *m_arrow ? DesktopImages::commonExpandUp() : DesktopImages::commonExpandDown();
        // Centred in the space before the first column: a leading of 40 puts the 20 pixel icon at
        // 10.
        AssetImage::paint(painter, RtlGeometry::rect(this, QRectF((m_leading - 20) / 2, 12, 20, 20)), path);
    }
    // Asked for again at every paint and not kept, because the pointer leads into the model's
    // rows, which can be replaced between two paints. Null means the row no longer exists, and
    // only the background and the arrow are drawn.
    const BookRow *cells = m_cells ? m_cells() : nullptr;
    if (!cells) {
        return;
    }
    painter.setFont(cellFont(font()));
    const QColor plain = theme.colorScheme.secondary;
    double x = m_leading;
    for (int i = 0; i < cells->size() && i < m_widths.size(); ++i) {
        const DataCellTypeObj &cell = cells->at(i);
        painter.setPen(cell.color.value_or(plain));
        const double w = m_widths.at(i);
        // The 4 pixels taken off the width keep neighbouring cells apart. The text is shortened to
        // that same width, so long values end in an ellipsis and do not run into the next column.
        LeftToRightText::drawCellText(
            painter, RtlGeometry::rect(this, QRectF(x, 0, w - 4, height())),
            Qt::AlignVCenter | Qt::AlignLeading,
            painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, int(w - 4)));
        x += w;
    }
}

// ---- PositionItemWidget --------------------------------------------------------------------

PositionItemWidget::PositionItemWidget(std::shared_ptr<PositionPageModel> model, TicketPageModel *tickets,
                                       int row, GlobalDataManager *global, OrderRequestSlot &requests,
                                       const AppConfigs &configs, const SettingsDataManager &settings,
                                       Session &session, std::shared_ptr<BookActionHooks> hooks,
                                       QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_ticketsModel(tickets)
    , m_global(global)
    , m_requests(requests)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_hooks(std::move(hooks))
    , m_row(row)
{
    setObjectName(QStringLiteral("positionItem"));
    // The callbacks given to child objects hold the model weakly, so they do not prolong its life.
    // They also check the row number on each call, since the model may have fewer rows by then
    // than when this item was made.
    const std::weak_ptr<PositionPageModel> weak = m_model;
    m_rowView = new BookCellsRowWidget(
        [weak, row]() -> const BookRow * {
            const auto model = weak.lock();
            return model && row < model->rows().size() ? &model->rows().at(row).rowValues : nullptr;
        },
        this);
    m_rowView->setObjectName(QStringLiteral("positionRow"));
    m_rowView->setCursor(Qt::PointingHandCursor);
    // onTap is read at the moment of the tap, so the owner can set or change it after
    // construction.
    m_rowView->setOnTap([this] {
        if (onTap) {
            onTap();
        }
    });
    // The whole row can be dragged onto the chart with the symbol it shows.
    new BookSymbolDrag(m_rowView, m_global, [weak, row](QPoint) -> std::optional<QString> {
        const auto model = weak.lock();
        if (!model || row >= model->rows().size()) {
            return std::nullopt;
        }
        // The symbol is looked up when the drag asks for it, so it is the one the row shows then.
        // A row that is gone or has no symbol cell gives no value.
        for (const DataCellTypeObj &cell : model->rows().at(row).rowValues) {
            if (cell.type == BookTableTitleType::symbol) {
                return cell.text;
            }
        }
        return std::nullopt;
    });
    // Bound once: the methods below change the selection object in place and do not replace it, as
    // nothing would bind a new one. `tickets` and `selections` run in parallel, one flag per
    // ticket, and must always change length together.
    m_actions.bind(m_selection);
    m_selection->tickets = rowTickets();
    m_selection->selections = QList<bool>(m_selection->tickets.size(), false);
}

// Returns a reference into the model, or to a shared empty list when the row is gone. Copy it, as
// refresh() does, if it has to outlast a change of the model.
const QList<TicketPtr> &PositionItemWidget::rowTickets() const
{
    static const QList<TicketPtr> none;
    return m_row < m_model->rows().size() ? m_model->rows().at(m_row).tickets : none;
}

// A row without a flag in the model counts as closed.
bool PositionItemWidget::isExpanded() const
{
    return m_row < m_model->expandFlags().size() && m_model->expandFlags().at(m_row);
}

// The part below the position's own line: one header and one line per ticket, or 0 when closed or
// without tickets. PositionActionWidget::heightFor counts the same parts, so a change here belongs
// there too.
int PositionItemWidget::expandedHeight() const
{
    const int tickets = int(rowTickets().size());
    return isExpanded() && tickets > 0 ? tickets * BookCellsRowWidget::kHeight + BookHeaderRowWidget::kHeight
                                       : 0;
}

// Brings the item in line with the model's expand flag and the given widths. It can be called
// repeatedly; the arguments are stored so that a change of selection can lay the item out again
// without the owner.
void PositionItemWidget::relayout(const PositionTableGeometry &geometry, double leading)
{
    m_geometry = geometry;
    m_leading = leading;
    // An expand flag on a row without tickets is treated as closed, so no empty sub-table appears.
    const bool expanded = isExpanded() && !rowTickets().isEmpty();
    m_rowView->setWidths(geometry.columns, leading);
    m_rowView->setSelected(expanded, false);
    m_rowView->setArrow(ticketMode(m_session) && !rowTickets().isEmpty() ? std::optional<bool>(expanded)
                                                                         : std::nullopt);
    m_rowView->setGeometry(0, 0, qCeil(geometry.rowWidth), BookCellsRowWidget::kHeight);
    if (expanded && !m_sub) {
        buildTickets();
    } else if (!expanded && m_sub) {
        // The lists below hold plain pointers to children of m_sub, which die with it. They have
        // to be emptied in the same step, or the loops further down would use deleted views.
        delete m_sub;
        m_sub = nullptr;
        m_subHeader = nullptr;
        m_checks.clear();
        m_ticketRows.clear();
        m_ticketActions.clear();
    }
    if (m_sub) {
        m_sub->setGeometry(0, BookCellsRowWidget::kHeight, qCeil(geometry.rowWidth), expandedHeight());
        const bool rtl = RtlGeometry::isRtl(this);
        const double subWidth = geometry.subTableWidth;
        // Takes a start counted from the leading edge and mirrors it within rowWidth for
        // right-to-left. Widths are rounded up so that a fraction of a pixel is not cut off.
        const auto place = [&](QWidget *view, double start, double y, double w, double h) {
            view->setGeometry(qRound(RtlGeometry::left(rtl, geometry.rowWidth, start, w)), qRound(y),
                              qCeil(w), qRound(h));
        };
        QList<double> subColumns = geometry.subColumns;
        // compute() leaves subColumns empty, and a list can also be out of step with the titles.
        // In either case the default column widths are stretched to the sub-table here.
        if (subColumns.size() != m_ticketsModel->subTitleTypes().size()) {
            QList<double> bases;
            for (BookTableTitleType type : m_ticketsModel->subTitleTypes()) {
                bases.append(bookColumnWidth(type));
            }
            subColumns = PositionTableGeometry::subColumnsFor(bases, subWidth);
        }
        place(m_subHeader, PositionTableGeometry::kCheckWidth, 0, subWidth, BookHeaderRowWidget::kHeight);
        m_subHeader->setColumns(m_ticketsModel->subSortModels(), subColumns, 8);
        // Entry 0 is the select-all box beside the header, so box i belongs to ticket i - 1: box 2
        // lies one header and one row down. The heights must equal the fixed sizes buildTickets()
        // gives the boxes, or Qt would hold them to the fixed size.
        for (int i = 0; i < m_checks.size(); ++i) {
            const double y =
                i == 0 ? 0 : BookHeaderRowWidget::kHeight + (i - 1) * BookCellsRowWidget::kHeight;
            place(m_checks.at(i), 0, y, PositionTableGeometry::kCheckWidth,
                  i == 0 ? BookHeaderRowWidget::kHeight - 1 : BookCellsRowWidget::kHeight - 1);
        }
        for (int i = 0; i < m_ticketRows.size(); ++i) {
            place(m_ticketRows.at(i), PositionTableGeometry::kCheckWidth,
                  BookHeaderRowWidget::kHeight + i * BookCellsRowWidget::kHeight, subWidth,
                  BookCellsRowWidget::kHeight);
            m_ticketRows.at(i)->setWidths(subColumns, 8);
        }
        for (int i = 0; i < m_ticketActions.size(); ++i) {
            place(m_ticketActions.at(i), PositionTableGeometry::kCheckWidth + subWidth,
                  BookHeaderRowWidget::kHeight + i * BookCellsRowWidget::kHeight,
                  PositionTableGeometry::kTicketActionWidth, TicketActionWidget::kHeight);
        }
    }
    setFixedSize(qCeil(geometry.rowWidth), BookCellsRowWidget::kHeight + expandedHeight());
}

// Builds the views of the open part from the selection object, while the cell texts come from the
// model. The new views have no positions yet, so a relayout() must follow.
void PositionItemWidget::buildTickets()
{
    delete m_sub;
    m_sub = new QWidget(this);
    m_sub->setObjectName(QStringLiteral("positionTickets"));
    m_checks.clear();
    m_ticketRows.clear();
    m_ticketActions.clear();
    m_subHeader = new BookHeaderRowWidget(m_requests.business(), m_settings, m_session, m_sub);
    auto *all = new SelectBox(m_selection->allSelected, BookHeaderRowWidget::kHeight - 1, m_sub);
    all->setOnTap([this] { toggleAll(); });
    m_checks.append(all);
    const std::weak_ptr<PositionPageModel> weak = m_model;
    const int row = m_row;
    // Worked out once from the whole selection and given to each ticket's action cell, so they all
    // agree on offering the merge.
    const bool mergeOffered = m_actions.isShowMerge();
    for (int i = 0; i < m_selection->tickets.size(); ++i) {
        auto *box = new SelectBox(m_selection->selections.value(i), BookCellsRowWidget::kHeight - 1, m_sub);
        box->setOnTap([this, i] { toggleTicket(i); });
        m_checks.append(box);
        auto *ticketRow = new BookCellsRowWidget(
            [weak, row, i]() -> const BookRow * {
                const auto model = weak.lock();
                // Checks both the row and the ticket index, because the model can change between
                // the building of these views and a later paint.
                if (!model || row >= model->rows().size() || i >= model->rows().at(row).tableValues.size()) {
                    return nullptr;
                }
                return &model->rows().at(row).tableValues.at(i);
            },
            m_sub);
        ticketRow->setObjectName(QStringLiteral("positionTicketRow"));
        ticketRow->setSelected(m_selection->selections.value(i), true);
        // A tap on the line selects this ticket alone, while a tap on its box adds or removes it
        // and leaves the others as they are.
        ticketRow->setOnTap([this, i] { selectTicketAlone(i); });
        ticketRow->setOnDoubleTap([this, i] { openTicket(i); });
        m_ticketRows.append(ticketRow);
        TicketActionArgs args;
        // An empty pointer gets a default Ticket, so the action cells stay matched by index with
        // the ticket rows.
        args.ticket = m_selection->tickets.at(i) ? *m_selection->tickets.at(i) : Ticket();
        args.inPositionRow = true;
        args.selected = m_selection->selections.value(i);
        args.mergeOffered = mergeOffered;
        args.global = m_global;
        args.session = &m_session;
        args.hooks = m_hooks;
        // Merging and closing go through m_actions and work on the selection, not on the one
        // ticket whose cell was tapped.
        args.onMerge = [this] {
            m_actions.mergeAction(m_requests, m_configs, m_settings, m_session, m_hooks, this);
        };
        args.onCloseSelected = [this] {
            m_actions.closePatchAction(m_requests, m_configs, m_settings, m_session, m_hooks, this);
        };
        m_ticketActions.append(new TicketActionWidget(args, m_sub));
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_sub->show();
}

void PositionItemWidget::syncSelection()
{
    // An empty list does not count as all selected. Flags true, true, false give false, so one
    // unticked ticket clears the select-all box.
    bool all = !m_selection->selections.isEmpty();
    for (bool flag : m_selection->selections) {
        all = all && flag;
    }
    m_selection->allSelected = all;
    // The action cells change their buttons with the selection: built again.
    if (m_sub) {
        buildTickets();
        relayout(m_geometry, m_leading);
    }
}

// With only some tickets ticked allSelected is false, so the first tap ticks all of them and the
// second clears them: true, false, true becomes all true, then all false.
void PositionItemWidget::toggleAll()
{
    m_selection->allSelected = !m_selection->allSelected;
    m_selection->selections.fill(m_selection->allSelected);
    if (m_sub) {
        buildTickets();
        relayout(m_geometry, m_leading);
    }
}

void PositionItemWidget::toggleTicket(int index)
{
    // The index was fixed when the views were built, and the list may have become shorter since.
    if (index < 0 || index >= m_selection->selections.size()) {
        return;
    }
    m_selection->selections[index] = !m_selection->selections.at(index);
    syncSelection();
}

void PositionItemWidget::selectTicketAlone(int index)
{
    if (index < 0 || index >= m_selection->selections.size()) {
        return;
    }
    // Clears everything before setting the one flag. In a row with a single ticket this also ticks
    // the select-all box through syncSelection().
    m_selection->selections.fill(false);
    m_selection->selections[index] = true;
    syncSelection();
}

void PositionItemWidget::openTicket(int index)
{
    // The selection happens first and stays even when no panel opens, as in a view-only session.
    // It reports nothing about a bad index, hence the separate check after it.
    selectTicketAlone(index);
    if (index < 0 || index >= m_selection->tickets.size() || !m_selection->tickets.at(index)) {
        return;
    }
    if (Global::globalPermissionIfViewOnly(m_session)) {
        return;
    }
    if (m_hooks) {
        m_hooks->openTicketPanel(this, *m_selection->tickets.at(index), 1);
    }
}

void PositionItemWidget::refresh()
{
    // Another tickets list: the row takes it and starts with nothing selected.
    if (rowTickets() != m_selection->tickets) {
        // The lists are compared by pointer: the same ticket objects with new figures keep the
        // user's ticks, while an added, removed or replaced ticket clears them.
        m_selection->tickets = rowTickets();
        m_selection->selections = QList<bool>(m_selection->tickets.size(), false);
        m_selection->allSelected = false;
        if (m_sub) {
            buildTickets();
        }
        // Needed even while closed, since the arrow and the height depend on the tickets. It also
        // removes the sub-table when the last ticket is gone.
        relayout(m_geometry, m_leading);
    }
    // Repainting is enough for new figures, because the rows read their cells from the model as
    // they paint; no views are built again.
    m_rowView->update();
    for (BookCellsRowWidget *ticketRow : m_ticketRows) {
        ticketRow->update();
    }
}

// ---- PositionActionWidget ------------------------------------------------------------------

PositionActionWidget::PositionActionWidget(PositionPtr position, int ticketRows, bool expanded,
                                           OrderRequestSlot &requests, const AppConfigs &configs,
                                           const SettingsDataManager &settings, Session &session,
                                           std::shared_ptr<BookActionHooks> hooks, QWidget *parent)
    : QWidget(parent)
    , m_position(std::move(position))
    , m_expanded(expanded)
    , m_requests(requests)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("positionAction"));
    // Read once here: icon, tip, enabled state and tap behaviour all follow this value, so a
    // change of mode needs a new widget.
    const bool tickets = ticketMode(m_session);
    setFixedSize(kWidth, heightFor(ticketRows, expanded));
    m_close = new HoverImageTipWidget(
        Message::text(tickets ? QStringLiteral("close_all") : QStringLiteral("close_table")),
        [tickets] {
            return tickets ? DesktopImages::commonPatchCancel() : DesktopImages::commonItemCancel();
        },
        false,
        [this, tickets] {
            if (!BookActionGuard::pass(m_session) || !m_position) {
                return;
            }
            if (tickets) {
                // Static, so all rows share it: while a close list is open from one row, a tap on
                // another row's button opens no second one.
                static QPointer<OverlayLayer> open;
                // A local object, copied into the callback below because the choice comes after
                // this handler has ended. The position must be set before that copy is made.
                OrderOperateManager operation(m_requests, m_configs, m_settings, m_session, m_hooks);
                operation.position = m_position;
                openBookCloseList(m_close, closeListEntries(PositionPageModel::rowSymbol(*m_position)), open,
                                  [operation](int index) {
                                      // Follows the order of closeListEntries(): index 0 closes
                                      // the profitable tickets (true), 1 the losing ones (false),
                                      // and 2 all of them (no filter). Reordering the entries
                                      // without changing this would close the wrong tickets.
                                      const std::optional<bool> filter =
                                          index == 0   ? std::optional<bool>(true)
                                          : index == 1 ? std::optional<bool>(false)
                                                       : std::nullopt;
                                      operation.closePosition(filter);
                                  });
            } else if (m_hooks) {
                // Outside ticket mode the button closes nothing by itself; it hands the position
                // to the panel.
                m_hooks->openPositionPanel(this, m_position);
            }
        },
        this);
    m_close->setObjectName(QStringLiteral("positionClose"));
    // The keys reach it from its row (Delete): Tab does not stop at every row's button.
    m_close->setFocusPolicy(Qt::NoFocus);
    // Disabled when there is nothing to close: no tickets in ticket mode, or a net quantity of 0
    // otherwise.
    m_close->setDisabledButton(tickets ? ticketRows == 0 : m_position && m_position->signedQty == 0);
    // Centred in the top 43 pixels and not in the full height, so the button stays beside the
    // position's own line when the tickets are open.
    m_close->move((kWidth - m_close->width()) / 2, (43 - m_close->height()) / 2);
}

// A closed row is 43 high. Open with three tickets it is 43 plus one header and three rows; open
// without tickets it stays at 43, as there is no header either.
int PositionActionWidget::heightFor(int ticketRows, bool expanded)
{
    if (!expanded) {
        return 43;
    }
    return 43 + (ticketRows > 0 ? BookHeaderRowWidget::kHeight : 0) +
           ticketRows * BookCellsRowWidget::kHeight;
}

// The order is fixed: the close list reports only an index, and the tap handler turns that index
// into a filter.
QStringList PositionActionWidget::closeListEntries(const QString &symbol)
{
    return {Message::text(QStringLiteral("close_sym_profitable_tickets"), {symbol}),
            Message::text(QStringLiteral("close_sym_losing_tickets"), {symbol}),
            Message::text(QStringLiteral("close_sym_all_tickets"), {symbol})};
}

void PositionActionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    // Only the position's own line is filled, in the same colour as the open row beside it; the
    // area next to the tickets is left unpainted.
    painter.fillRect(QRect(0, 0, width(), 43),
                     m_expanded ? theme.colorScheme.secondaryContainer : theme.scaffoldColor);
}
