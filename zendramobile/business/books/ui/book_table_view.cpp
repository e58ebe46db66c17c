/*
 * Shows a book's rows in a table whose action column, if it has one, stands in a second view
 * pinned at the end edge. Both views share one proxy model, one selection and one vertical scroll
 * position, so a row and its buttons act as one. Model resets, theme and language changes and
 * resizes lead to applyWidths, which measures titles and cells, sizes the columns and reserves the
 * pinned width; updateGeometries and placeActionColumn then make the room and place the second
 * view. Sorting, row actions and opening a row are callbacks from the owner, so the table itself
 * only reports clicks and keys.
 */
#include "business/books/ui/book_table_view.h"

#include "business/books/book_table_model.h"
#include "business/books/ui/book_symbol_drag.h"
#include "business/books/ui/book_text_widths.h"
#include "core/languages/message_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/left_to_right_cells.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Shows the catalogue's column titles (upper-cased where the language wants
// it, none for the close and action columns) over the book's model.
class BookHeaderProxy final : public QIdentityProxyModel
{
public:
    BookHeaderProxy(BookTableModel *model, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_model(model)
    {
        setSourceModel(model);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only column titles for display are replaced; other roles, the vertical header and
        // sections out of range get the base answer.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_model->columnCount()) {
            return bookColumnTitle(BookTableTitleType(m_model->columnAt(section).id));
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    BookTableModel *m_model;
};

// The header row: each title at the start of its column on up to two lines
// (the table keeps its columns wide enough), the sort marker after the title
// of the sorted column, a line under the row.
class BookHeaderView final : public QHeaderView
{
public:
    explicit BookHeaderView(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {}

    // The header's painting and the table's titleNeed both use these two sizes. If they differed,
    // a sorted title would run into its marker or wrap in a column meant to fit it.
    static constexpr int kMarker = 15;
    static constexpr int kMarkerGap = 2;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const ThemeData &theme = CurrentTheme::data();
        painter->save();
        painter->fillRect(rect, theme.scaffoldColor);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme.dividerColor);
        const QString title =
            model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
        const int side = BookTextWidths::kTextRoom / 2;
        QRect text = rect.adjusted(side, 0, -side, 0);
        if (sorted) {
            // Takes 15 + 2 = 17 px from the end side of the title's room, the left in a
            // right-to-left layout, so a long title wraps before it reaches the marker.
            text.adjust(rtl ? kMarker + kMarkerGap : 0, 0, rtl ? 0 : -(kMarker + kMarkerGap), 0);
        }
        painter->setFont(font());
        painter->setPen(
            theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary));
        QRect drawn;
        painter->drawText(text, BookTextWidths::titleFlags(layoutDirection()), title, &drawn);
        if (sorted) {
            // The marker follows the rectangle the text really took, not the column's edge.
            // QRect::right() is the last pixel inside, hence the + 1: a title ending at pixel 60
            // puts the marker at 63. Right to left, a title starting at 100 puts it at 100 - 2 -
            // 15 = 83.
            const int x = rtl ? drawn.left() - kMarkerGap - kMarker : drawn.right() + 1 + kMarkerGap;
            const QRectF marker(x, rect.center().y() - kMarker / 2.0, kMarker, kMarker);
            AssetImage::paint(*painter, marker,
                              sortIndicatorOrder() == Qt::AscendingOrder
                                  ? DesktopImages::commonSortAscend()
                                  : DesktopImages::commonSortDescend());
        }
        painter->restore();
    }
};

// The action column: a link text in the theme's primary colour; a click on it
// runs the table's action for the row.
class BookActionDelegate final : public QStyledItemDelegate
{
public:
    explicit BookActionDelegate(BookTableView *table)
        : QStyledItemDelegate(table)
        , m_table(table)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const QString text = m_table->actionText(index.row());
        if (text.isEmpty()) {
            return;
        }
        painter->save();
        painter->setPen(CurrentTheme::data().colorScheme.primary);
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        // The action runs on the release, so a press alone does nothing. Returning true tells the
        // view that the event was handled here.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_table->triggerAction(index.row());
            return true;
        }
        return false;
    }

private:
    BookTableView *m_table;
};

} // namespace

BookTableView::BookTableView(BookTableModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("bookTable"));
    setHorizontalHeader(new BookHeaderView(this));
    setModel(new BookHeaderProxy(model, this));
    // The owner sorts the rows through the setSort callback. With the view's own sorting off,
    // setSortIndicator moves the marker and leaves the model alone.
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setMinimumSectionSize(10);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // A header view made by hand is not clickable by default, and sectionClicked below would never
    // come. The pinned view's header is left that way, so it starts no sort.
    horizontalHeader()->setSectionsClickable(true);
    // Amounts, prices and times keep their minus and their order in Arabic.
    setItemDelegate(new LeftToRightCellDelegate(this));
    // The pinned view is made here or not at all, so the model must already have its columns when
    // the table is built. Without an action column m_actions stays null, and the code that uses it
    // checks for that.
    if (const int section = actionSection(); section >= 0) {
        setItemDelegateForColumn(section, new BookActionDelegate(this));
        m_actions = new QTableView(this);
        m_actions->setObjectName(QStringLiteral("bookTableActions"));
        m_actions->setModel(QTableView::model());
        // A selection model fits only views of the same model, so the shared proxy is set on the
        // line before. Sharing it highlights a row on both sides at once.
        m_actions->setSelectionModel(selectionModel());
        m_actions->setItemDelegateForColumn(section, new BookActionDelegate(this));
        m_actions->setShowGrid(false);
        m_actions->setFrameShape(QFrame::NoFrame);
        // Keys stay with the main table, whose keyPressEvent handles Enter, Delete and Space.
        m_actions->setFocusPolicy(Qt::NoFocus);
        m_actions->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_actions->setSelectionMode(QAbstractItemView::SingleSelection);
        m_actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_actions->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_actions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_actions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_actions->verticalHeader()->hide();
        // Row height and scroll mode must match the main table's, because the two views are tied
        // only by their scroll value. With other heights the buttons would drift away from their
        // rows.
        m_actions->verticalHeader()->setDefaultSectionSize(kRowHeight);
        m_actions->verticalHeader()->setMinimumSectionSize(kRowHeight);
        m_actions->setHorizontalHeader(new BookHeaderView(m_actions));
        m_actions->horizontalHeader()->setFixedHeight(kHeaderHeight);
        m_actions->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_actions->horizontalHeader()->setHighlightSections(false);
        // The two bars drive each other, so a wheel turn over either view moves both. This does
        // not loop, because a scroll bar emits valueChanged only when its value really changes.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_actions->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(m_actions->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
        placeActionColumn();
    }

    m_empty->setObjectName(QStringLiteral("bookTableEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The label lies over the viewport, so without this it would take the clicks and wheel turns
    // meant for the table.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_onSort || section < 0 || section >= m_model->columnCount() || section == actionSection()) {
            return;
        }
        // The owner changes its sort state first; the marker is then read back from that state,
        // not worked out from the click.
        m_onSort(section);
        updateSortMarker();
    });
    // The proxy was connected to the model earlier, in setModel, so the view already holds the new
    // rows when this runs. That matters for the last step, which puts widgets on those rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateEmptyState();
        updateSortMarker();
        applyWidths();
        refreshActionWidgets();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &BookTableView::checkCellWidths);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        applyTheme();
        applyWidths();
    });
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        updateEmptyState();
        applyWidths();
        viewport()->update();
    });
    applyTheme();
    updateEmptyState();
}

QList<BookTableTitleType> BookTableView::columnTypes() const
{
    // One type per section in section order; applyWidths relies on this to pair types and widths
    // by index.
    QList<BookTableTitleType> types;
    for (int section = 0; section < m_model->columnCount(); ++section) {
        types.append(BookTableTitleType(m_model->columnAt(section).id));
    }
    return types;
}

int BookTableView::actionSection() const
{
    for (int section = 0; section < m_model->columnCount(); ++section) {
        if (m_model->columnAt(section).kind == CellKind::Action) {
            return section;
        }
    }
    return -1;
}

void BookTableView::setSort(std::function<QList<ColumnSortModel>()> models, std::function<void(int)> onSort)
{
    // The callback is kept and asked again at each marker update, so whatever it captures must
    // live as long as the table uses it.
    m_sortModels = std::move(models);
    m_onSort = std::move(onSort);
    updateSortMarker();
}

void BookTableView::setAction(std::function<QString(int)> text, std::function<void(int)> onAction)
{
    m_actionText = std::move(text);
    m_onAction = std::move(onAction);
    viewport()->update();
}

void BookTableView::setActionWidgets(std::function<QWidget *(int, QWidget *)> make)
{
    m_makeAction = std::move(make);
    refreshActionWidgets();
}

void BookTableView::refreshActionWidgets()
{
    const int section = actionSection();
    if (!m_makeAction || section < 0) {
        return;
    }
    // The main table hides its action column when the pinned view exists, so the widgets must go
    // into the pinned view to be seen.
    QTableView *holder = m_actions ? m_actions : this;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, section);
        // The view forgets a replaced cell without deleting it: left alone it
        // stays on screen where it was made, over another row, acting on its
        // own order.
        QWidget *previous = holder->indexWidget(index);
        holder->setIndexWidget(index, m_makeAction(row, holder->viewport()));
        // The old widget is hidden at once but deleted later: a button inside it may be the one
        // whose click led here, and its handler still has to return.
        if (previous) {
            previous->hide();
            previous->deleteLater();
        }
    }
}

QWidget *BookTableView::actionWidget(int row) const
{
    const int section = actionSection();
    if (section < 0) {
        return nullptr;
    }
    const QTableView *holder = m_actions ? m_actions : this;
    return holder->indexWidget(model()->index(row, section));
}

void BookTableView::placeActionColumn()
{
    if (!m_actions) {
        return;
    }
    const int section = actionSection();
    for (int column = 0; column < model()->columnCount(); ++column) {
        // Hiding or showing a column sets off another layout of the view, so only a real
        // difference is applied. The two views are opposites: the pinned one shows just the action
        // column, the main one everything else.
        if (m_actions->isColumnHidden(column) != (column != section)) {
            m_actions->setColumnHidden(column, column != section);
        }
        // The rows' own copy of the column stays out: its room is the pinned view's.
        if (isColumnHidden(column) != (column == section)) {
            setColumnHidden(column, column == section);
        }
    }
    m_actions->setColumnWidth(section, m_pinnedWidth);
    const QRect body = viewport()->geometry();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // right() is the last pixel inside the viewport, so the column starts one further: a viewport
    // from 0 with width 300 ends at 299 and the column begins at 300. Right to left it ends where
    // the viewport begins.
    const int x = rtl ? body.left() - m_pinnedWidth : body.right() + 1;
    // The column starts level with the main header so that both header rows line up. Before the
    // table is shown the header does not count as visible and the body's top is used; showEvent
    // places the column again.
    const int top = horizontalHeader()->isVisible() ? horizontalHeader()->geometry().top() : body.top();
    m_actions->setGeometry(x, top, m_pinnedWidth, body.bottom() + 1 - top);
    m_actions->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_actions->raise();
}

void BookTableView::updateGeometries()
{
    // The base class sets the viewport margins for the headers alone, so it has to run first; the
    // pinned width is added to its result.
    QTableView::updateGeometries();
    if (!m_actions || m_pinnedWidth <= 0) {
        return;
    }
    // The table keeps the header's room above the rows; the action column
    // takes its own at the end edge, so no column ever scrolls under it.
    QMargins margins = viewportMargins();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (rtl) {
        margins.setLeft(m_pinnedWidth);
    } else {
        margins.setRight(m_pinnedWidth);
    }
    if (margins != viewportMargins()) {
        setViewportMargins(margins);
    }
    // The margins above have narrowed the viewport, so it is read afresh, and the header is cut to
    // the same width to keep it from reaching under the pinned view.
    const QRect body = viewport()->geometry();
    QHeaderView *header = horizontalHeader();
    if (!header->isHidden()) {
        header->setGeometry(body.left(), body.top() - header->height(), body.width(), header->height());
    }
    QScrollBar *bar = horizontalScrollBar();
    bar->setPageStep(body.width());
    // The base class set the range before the room was taken away. Columns of 900 px in a 600 px
    // body scroll from 0 to 300; columns of 500 px give a negative difference, which becomes 0.
    // The hidden action column adds nothing to the header's length.
    bar->setRange(0, std::max(0, header->length() - body.width()));
    placeActionColumn();
}

void BookTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_actions && dy != 0) {
        m_actions->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
}

void BookTableView::setSymbolDrag(GlobalDataManager *global)
{
    const bool enabled = global != nullptr;
    // A call that does not switch between on and off changes nothing. To use another manager, pass
    // nullptr first, then the new one.
    if (enabled == (m_symbolDrag != nullptr)) {
        return;
    }
    if (!enabled) {
        // The member is cleared before the object goes, and the destructor cancels a drag that is
        // still running.
        delete std::exchange(m_symbolDrag, nullptr);
        return;
    }
    // The viewport is watched, not the table, since it receives the mouse events over the rows and
    // indexAt expects its coordinates. As its parent, the viewport also owns the drag object.
    m_symbolDrag = new BookSymbolDrag(viewport(), global, [this](QPoint at) -> std::optional<QString> {
        const DataCellTypeObj *symbol = m_model->cell(indexAt(at).row(), BookTableTitleType::symbol);
        return symbol ? std::optional<QString>(symbol->text) : std::nullopt;
    });
    m_symbolDrag->onStarted = [this] {
        // The press selected (or toggled) the row; a drag is no click.
        selectionModel()->select(m_selectionAtPress, QItemSelectionModel::ClearAndSelect);
        // The drag swallows the release that would normally end the view's press state, so the
        // state is reset by hand; otherwise the view would still think a selection was being made.
        setState(NoState);
    };
}

void BookTableView::mousePressEvent(QMouseEvent *event)
{
    if (m_symbolDrag) {
        // Saved before the base class handles the press, since that is what changes the selection.
        m_selectionAtPress = selectionModel()->selection();
    }
    QTableView::mousePressEvent(event);
}

void BookTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    // Combinations such as Ctrl+Delete keep their standard meaning. The keypad modifier is let
    // through because the keypad's Enter carries it.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QTableView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // The key is accepted even when nothing happens, so it does not travel on to a parent
        // widget. Ignoring auto-repeat makes a held key act once.
        if (m_onOpen && row >= 0 && row < m_model->rowCount() && !event->isAutoRepeat()) {
            m_onOpen(row);
        }
        return;
    case Qt::Key_Delete:
        event->accept();
        if (!event->isAutoRepeat()) {
            triggerAction(row);
        }
        return;
    case Qt::Key_Space:
        // What a click on the row does (a ticket's selection is the book's, not the view's).
        event->accept();
        if (current.isValid() && !event->isAutoRepeat()) {
            Q_EMIT clicked(current);
        }
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void BookTableView::triggerAction(int row)
{
    // Serves both the link click and the Delete key; the range check also drops the -1 that
    // keyPressEvent passes when there is no current row.
    if (m_onAction && row >= 0 && row < m_model->rowCount()) {
        m_onAction(row);
    }
}

void BookTableView::updateSortMarker()
{
    QHeaderView *header = horizontalHeader();
    const int before = header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
    setSortMarker();
    const int after = header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
    // The marker takes room beside its title.
    if (after != before) {
        applyWidths();
    }
}

void BookTableView::setSortMarker()
{
    QHeaderView *header = horizontalHeader();
    if (!m_sortModels) {
        header->setSortIndicatorShown(false);
        return;
    }
    const QList<ColumnSortModel> models = m_sortModels();
    // The header can show one marker, so the first sorted column that this table has wins. A
    // sorted column the table lacks gives a negative section and is passed over.
    for (const ColumnSortModel &column : models) {
        if (column.sort == ColumnSortType::none) {
            continue;
        }
        const int section = m_model->sectionOf(column.type);
        if (section >= 0) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(section, column.sort == ColumnSortType::ascend ? Qt::AscendingOrder
                                                                                    : Qt::DescendingOrder);
            return;
        }
    }
    header->setSortIndicatorShown(false);
}

void BookTableView::setOwnWidths(std::function<QList<double>()> widths)
{
    m_ownWidths = std::move(widths);
    applyWidths();
}

double BookTableView::titleNeed(int section) const
{
    const QString title = model()->headerData(section, Qt::Horizontal).toString();
    if (title.isEmpty()) {
        return 0;
    }
    QHeaderView *header = horizontalHeader();
    double need = BookTextWidths::twoLines(header->font(), title) + BookTextWidths::kTextRoom;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section) {
        need += BookHeaderView::kMarker + BookHeaderView::kMarkerGap;
    }
    return need;
}

double BookTableView::cellsNeed(int section) const
{
    const QFontMetricsF metrics(font());
    double widest = 0;
    // This reads every row for each column measured, so applyWidths costs more as the book grows;
    // checkCellWidths keeps it from running at each data change.
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QString text = model()->index(row, section).data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
    }
    // Rounded up so that a fraction of a pixel never cuts the text: 41.2 counts as 42 before the
    // room is added. A column without text asks for nothing.
    return widest > 0 ? std::ceil(widest) + BookTextWidths::kTextRoom : 0;
}

void BookTableView::applyWidths()
{
    // Cleared first, so that a cell growing after this pass can ask for another one.
    m_widthsPending = false;
    const QList<BookTableTitleType> types = columnTypes();
    QList<double> own = m_ownWidths ? m_ownWidths() : QList<double>();
    if (own.size() != types.size()) {
        own.clear();
        for (BookTableTitleType type : types) {
            own.append(bookColumnWidth(type));
        }
    }
    // Wide enough for the title and the widest cell, in every language.
    const int action = actionSection();
    for (int section = 0; section < own.size(); ++section) {
        if (section != action) {
            // The largest need wins: a base width of 60, a title of 72 and a widest cell of 65
            // give 72. The action column is skipped and keeps its base width.
            own[section] = std::max({own.at(section), titleNeed(section), cellsNeed(section)});
        }
    }
    // The viewport is already narrower by the pinned width, so that is added back: 340 + 60 gives
    // the full 400. Without it the columns would be fitted to a smaller table once the action
    // column is pinned.
    m_layout = BookTableLayout::compute(types, own, 0, viewport()->width() + m_pinnedWidth);
    // The 8 px margins at both ends go to the first and last columns.
    for (int section = 0; section < m_layout.columns.size(); ++section) {
        double width = m_layout.columns.at(section);
        if (section == 0 || section == m_layout.columns.size() - 1) {
            width += BookTableLayout::kEdgeMargins / 2;
        }
        horizontalHeader()->resizeSection(section, qRound(width));
    }
    int pinned = 0;
    if (action >= 0 && m_actions) {
        const bool edge = action == 0 || action == m_layout.columns.size() - 1;
        pinned = qRound(m_layout.columns.at(action) + (edge ? BookTableLayout::kEdgeMargins / 2 : 0));
    }
    if (pinned != m_pinnedWidth) {
        // Stored before the call, because updateGeometries can resize the viewport and come back
        // here through resizeEvent. The inner pass then finds the same width and stops.
        m_pinnedWidth = pinned;
        updateGeometries();
    }
    placeActionColumn();
}

void BookTableView::checkCellWidths(const QModelIndex &from, const QModelIndex &to)
{
    // While a layout is waiting there is nothing to check, as it will measure all the cells
    // anyway.
    if (m_widthsPending || !from.isValid() || !to.isValid()) {
        return;
    }
    const QFontMetricsF metrics(font());
    for (int section = from.column(); section <= to.column(); ++section) {
        const int room = horizontalHeader()->sectionSize(section) - BookTextWidths::kTextRoom;
        for (int row = from.row(); row <= to.row(); ++row) {
            const QString text = m_model->index(row, section).data(Qt::DisplayRole).toString();
            // Only text that no longer fits asks for a layout. A figure that gets shorter leaves
            // its column as it is until widths are next computed for another reason, so columns do
            // not jitter with each quote.
            if (!text.isEmpty() && metrics.horizontalAdvance(text) > room) {
                // Once, after the burst: a growing figure widens its column.
                m_widthsPending = true;
                QMetaObject::invokeMethod(this, &BookTableView::applyWidths, Qt::QueuedConnection);
                return;
            }
        }
    }
}

void BookTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyWidths();
    // Set after applyWidths, which may change the pinned width and with it the viewport that the
    // label has to cover.
    m_empty->setGeometry(viewport()->geometry());
    placeActionColumn();
}

void BookTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // A hidden view skips its pending layouts: cells made for rows that came
    // meanwhile would stay where they were made, a row off their own.
    placeActionColumn();
    if (m_actions) {
        m_actions->doItemsLayout();
    }
    doItemsLayout();
}

void BookTableView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    // Cells without a colour of their own are in the secondary colour, titles
    // in the primary body style's.
    const QColor cells = theme.colorScheme.secondary;
    const QColor titles = theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(cells);
    // Text colours are written with their alpha, so half-transparent black becomes #80000000;
    // backgrounds and lines go in as plain RGB and are drawn opaque.
    const QString sheet =
        QStringLiteral("QTableView { background: %1; color: %2; border: none; "
                       "selection-background-color: %3; selection-color: %2; }"
                       "QTableView::item { border-bottom: 1px solid %4; padding-left: 4px; }"
                       "QHeaderView::section { background: %1; color: %5; border: none; "
                       "border-bottom: 1px solid %4; padding-left: 4px; }")
            .arg(theme.scaffoldColor.name(), cells.name(QColor::HexArgb),
                 theme.colorScheme.secondaryContainer.name(), theme.dividerColor.name(),
                 titles.name(QColor::HexArgb));
    setStyleSheet(sheet);
    if (m_actions) {
        // The same sheet on both views makes the row lines and the selection run on across the
        // edge between them.
        m_actions->setStyleSheet(sheet);
    }
}

void BookTableView::updateEmptyState()
{
    m_empty->setText(Message::text(QStringLiteral("no_data")));
    // Runs at construction, on a model reset and on a language change, so the label follows the
    // row count as of those moments.
    m_empty->setVisible(m_model->rowCount() == 0);
}
