/*
 * Builds a search field over a list and keeps the two in step through a string model. Text typed
 * in the field goes to filter(), which searches the full item list and puts the matches in the
 * model that the view shows. The row delegate asks the box for each row's mark and background. A
 * click passes the row's text to choose(), which turns it back into a position in the full list,
 * since a row number in the narrowed list would not fit it.
 */
#include "ui_kit/widgets/list_search_widget.h"

#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/custom_wl_image.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kTextInset = 8;
constexpr double kRowTextSize = 13;

TextStyle markedRowStyle()
{
    return CurrentTheme::data().textTheme.labelMedium.value_or(TextStyle());
}

TextStyle rowStyle()
{
    return CurrentTheme::data()
        .textTheme.titleSmall.value_or(TextStyle())
        .withFontSize(kRowTextSize)
        .withFontFamily(AppFonts::robotoRegular);
}

// Paints the rows: hover and mark backgrounds, the text at the start.
class RowDelegate : public QStyledItemDelegate
{
public:
    // The box is both the delegate's parent and the source of its row state; the cast is needed
    // only because a QObject parent cannot be const.
    explicit RowDelegate(const ListSearchWidget *box)
        : QStyledItemDelegate(const_cast<ListSearchWidget *>(box))
        , m_box(box)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        painter->fillRect(option.rect, m_box->rowBackground(text, hovered));
        const TextStyle style = m_box->isMarked(text) ? markedRowStyle() : rowStyle();
        // The same font measures and draws the text, so the elided width matches what is painted.
        const QFont font = style.font(option.font);
        painter->setFont(font);
        painter->setPen(style.colorOr(option.palette.color(QPalette::Text)));
        // The inset comes off both sides: a row 126 wide leaves 110 for the text, and anything
        // longer ends in an ellipsis.
        const QRect area = option.rect.adjusted(kTextInset, 0, -kTextInset, 0);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
        // Left is the leading edge for the painter: the right one in right-to-left layout.
        painter->setLayoutDirection(option.direction);
        painter->drawText(area, int(Qt::AlignVCenter | Qt::AlignLeft), shown);
    }

    // The view is told that all rows are the same size and may measure just one, so the height
    // must not depend on the index.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ListSearchWidget::kRowHeight);
    }

private:
    const ListSearchWidget *m_box;
};

// The search row's ground.
class SearchRow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().colorScheme.surfaceContainer);
    }
};

} // namespace

// The arguments are moved into m_args first, so the body must read m_args and not args.
ListSearchWidget::ListSearchWidget(ListSearchWidgetArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("listSearchWidget"));
    setFixedSize(qRound(m_args.width), qRound(m_args.height));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *searchRow = new SearchRow;
    searchRow->setFixedHeight(kSearchRowHeight);
    auto *row = new QHBoxLayout(searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("listSearchField"));
    m_field->setFrame(false);
    m_field->setFixedHeight(kSearchRowHeight);
    const TextStyle fieldStyle = CurrentTheme::data().textTheme.titleSmall.value_or(TextStyle());
    m_field->setFont(fieldStyle.font(m_field->font()));
    QPalette palette = m_field->palette();
    // A transparent base lets the search row's ground show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, fieldStyle.colorOr(palette.color(QPalette::Text)));
    m_field->setPalette(palette);
    row->addWidget(m_field, 1);
    CustomWlImageArgs magnifier;
    magnifier.path = DesktopImages::marketSearch();
    magnifier.width = kIconSize;
    magnifier.height = kIconSize;
    magnifier.mirrorInRtl = true;
    row->addWidget(new CustomWlImage(magnifier), 0, Qt::AlignVCenter);
    column->addWidget(searchRow);

    m_model = new QStringListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("listSearchRows"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // A string list model is editable by default, so a double click would otherwise open an editor
    // on the row.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicking or scrolling the list leaves the focus, and so the text cursor, in the search
    // field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows have to follow the pointer with no button held for the hover background to be painted.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // The box paints the surface behind the list, and unmarked rows are transparent, so the
    // viewport must not fill itself.
    m_list->viewport()->setAutoFillBackground(false);
    // A view does not take ownership of its delegate; this one is deleted as a child of the box.
    m_list->setItemDelegate(new RowDelegate(this));
    CustomScrollBarTheme::apply(m_list);
    column->addWidget(m_list, 1);

    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { choose(index.data(Qt::DisplayRole).toString()); });
    connect(m_field, &QLineEdit::textChanged, this, &ListSearchWidget::filter);
    TextInputFormatter::attach(m_field, m_args.inputFormatters);

    // Every item shows when the box opens.
    m_model->setStringList(m_args.items);
}

ListSearchWidget::~ListSearchWidget()
{
    // Runs before the QWidget destructor deletes the children, so the model and the view both
    // still exist when the rows are cleared.
    m_model->setStringList({});
}

QStringList ListSearchWidget::filteredItems() const
{
    return m_model->stringList();
}

// With no selected item nothing is marked, not even an empty text; items with equal texts are all
// marked.
bool ListSearchWidget::isMarked(const QString &text) const
{
    return m_args.selectedItem && *m_args.selectedItem == text;
}

QColor ListSearchWidget::rowBackground(const QString &text, bool hovered) const
{
    // Hover wins over the mark, so the chosen row also changes under the pointer.
    if (hovered) {
        return CommonWidgetsColors::listSearchRowHover();
    }
    return isMarked(text) ? m_args.selectedColor : QColor(Qt::transparent);
}

void ListSearchWidget::filter(const QString &text)
{
    if (text.isEmpty()) {
        // Erasing the search text empties the list; all rows show only on opening.
        m_model->setStringList({});
        return;
    }
    const QString needle = text.toLower();
    QStringList matches;
    // Searches the full list and not the rows now shown, so deleting one letter brings back rows
    // that the longer text had excluded. The order of the items is kept, and "usd" finds "EURUSD".
    for (const QString &item : std::as_const(m_args.items)) {
        if (item.toLower().contains(needle)) {
            matches.append(item);
        }
    }
    m_model->setStringList(matches);
}

void ListSearchWidget::choose(const QString &text)
{
    if (m_args.onSelected) {
        // The callback may close and delete the box, which would destroy m_args during the call;
        // the local copy keeps the function alive. Nothing of the box may be used after the call.
        // For equal texts the first position is reported: the last row of "A", "B", "A" gives 0.
        const std::function<void(int)> onSelected = m_args.onSelected;
        onSelected(int(m_args.items.indexOf(text)));
    }
}

void ListSearchWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Taken at each show, so typing can start without a click.
    m_field->setFocus(Qt::OtherFocusReason);
}

void ListSearchWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().cardSurfaceColor);
}
