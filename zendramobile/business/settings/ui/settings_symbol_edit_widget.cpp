/*
 * Lets the user choose which symbols are shown, in a searchable list of groups that fold open. The
 * market view model owns the groups, ticks and search text; the list model keeps only index pairs
 * into them. A tap goes from the view to a toggle in the list model, which changes the market's
 * data and calls notify(). On the market's changed signal the panel updates the select-all radio
 * and has the list model work out its rows again. Taps that alter a choice also mark the settings
 * as changed, while folding a group does not.
 */
#include "business/settings/ui/settings_symbol_edit_widget.h"

#include "business/settings/market_view_model.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;
constexpr int kSemiBold = 600;
constexpr int kRadio = 18;
constexpr int kRadioGap = 8;
constexpr int kSearchIcon = 18;
const QString kArrowUp = QStringLiteral("assets/images/app_images/order_history_menu_arrow_up.png");
const QString kArrowDown = QStringLiteral("assets/images/app_images/order_history_menu_arrow_down.png");

// The font of the symbol rows: the theme's titleSmall laid over the view's font, or an empty style
// when the theme has none.
QFont rowFont(const QFont &base)
{
    return CurrentTheme::data().textTheme.titleSmall.value_or(TextStyle()).font(base);
}

} // namespace

// ---- rows ------------------------------------------------------------------------------

SettingsSymbolChoiceModel::SettingsSymbolChoiceModel(MarketViewModel *market, QObject *parent)
    : QAbstractListModel(parent)
    , m_market(market)
    , m_rows(rows())
{}

// Flattens the groups into list rows. A header is {group, -1} and a symbol is {group, index in the
// group}. With group 0 folded and group 1 open on two symbols that match the search, the rows are
// {0,-1}, {1,-1}, {1,0}, {1,1}.
std::vector<SettingsSymbolChoiceModel::Row> SettingsSymbolChoiceModel::rows() const
{
    std::vector<Row> rows;
    if (!m_market) {
        return rows;
    }
    const QList<SettingsSymbolListModel> &groups = m_market->allSymbolList();
    for (int g = 0; g < groups.size(); ++g) {
        // A header is listed before the search is looked at, so a group without a match still
        // shows its title.
        rows.push_back({g, -1});
        const SettingsSymbolListModel &group = groups.at(g);
        if (!group.isExpanded) {
            continue;
        }
        for (int s = 0; s < group.symbols.size(); ++s) {
            if (m_market->searchResult(group.symbols.at(s))) {
                // The index is the one in the unfiltered group, so a toggle reaches the right
                // symbol while a search hides others.
                rows.push_back({g, s});
            }
        }
    }
    return rows;
}

int SettingsSymbolChoiceModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsSymbolChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!m_market || !index.isValid() || index.row() >= int(m_rows.size())) {
        return {};
    }
    const Row row = m_rows.at(index.row());
    const QList<SettingsSymbolListModel> &groups = m_market->allSymbolList();
    // The rows are positions in a list the market may change before the next refresh(), so both
    // indexes are checked against its present size; a stale row yields an empty value.
    if (row.group >= groups.size()) {
        return {};
    }
    const SettingsSymbolListModel &group = groups.at(row.group);
    const bool header = row.symbol < 0;
    if (!header && row.symbol >= group.symbols.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return header ? group.title : group.symbols.at(row.symbol).symbol;
    case HeaderRole:
        return header;
    case SelectedRole:
        // A header's tick is worked out from its group, so it needs no state of its own here.
        return header ? group.selectAll() : group.symbols.at(row.symbol).selected;
    case ExpandedRole:
        return group.isExpanded;
    case TopLineRole:
        return row.symbol == 0;
    case BottomLineRole:
        // A folded group draws the line under its own header; an open one leaves it to the row of
        // symbol 0, through TopLineRole.
        return header && !group.isExpanded;
    case GroupRole:
        return row.group;
    case SymbolRole:
        return row.symbol;
    default:
        return {};
    }
}

// Called on each change of the market. It compares the newly computed rows with the old ones, so a
// mere tick costs a repaint, while folding or a search that alters the rows resets the model.
void SettingsSymbolChoiceModel::refresh()
{
    std::vector<Row> next = rows();
    const bool same = next.size() == m_rows.size() &&
                      std::equal(next.cbegin(), next.cend(), m_rows.cbegin(), [](const Row &a, const Row &b) {
                          return a.group == b.group && a.symbol == b.symbol;
                      });
    if (same) {
        // Only ticks changed: the visible rows repaint.
        if (!m_rows.empty()) {
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
        }
        return;
    }
    // m_rows may change only between these two calls, or the view would work with a row count that
    // no longer holds.
    beginResetModel();
    m_rows = std::move(next);
    endResetModel();
}

void SettingsSymbolChoiceModel::toggleGroup(int row)
{
    // Only a header passes. Without a market there are no rows, so the bounds test also keeps a
    // null m_market from being used below.
    if (row < 0 || row >= int(m_rows.size()) || m_rows.at(row).symbol >= 0) {
        return;
    }
    SettingsSymbolListModel &group = m_market->allSymbolList()[m_rows.at(row).group];
    // A fully ticked group is cleared; one with some or no ticks is ticked as a whole.
    group.setSelectAll(!group.selectAll());
    m_market->notify();
}

void SettingsSymbolChoiceModel::toggleExpanded(int row)
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows.at(row).symbol >= 0) {
        return;
    }
    SettingsSymbolListModel &group = m_market->allSymbolList()[m_rows.at(row).group];
    // The flag lives in the market's group, not in this model, so rows() reads it on the next
    // refresh().
    group.isExpanded = !group.isExpanded;
    m_market->notify();
}

void SettingsSymbolChoiceModel::toggleSymbol(int row)
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows.at(row).symbol < 0) {
        return;
    }
    // A copy, because notify() can lead back to refresh(), which replaces m_rows.
    const Row at = m_rows.at(row);
    SettingsSymbolModel &symbol = m_market->allSymbolList()[at.group].symbols[at.symbol];
    symbol.selected = !symbol.selected;
    m_market->notify();
}

// ---- painting --------------------------------------------------------------------------

QFont SettingsSymbolChoiceDelegate::headerFont(const QFont &base)
{
    // Shared by painting and by the hit test in tapAt(): the tappable width is measured in the
    // font the title is drawn with.
    return CurrentTheme::data().textTheme.labelLarge.value_or(TextStyle()).font(base);
}

// The part of a header that ticks the group: radio, gap and title. A title 60 wide gives 18 + 8 +
// 60 = 86, starting at the indent. The rest of the header folds the group.
QRect SettingsSymbolChoiceDelegate::headerRadioRect(const QRect &row, const QString &title, const QFont &font,
                                                    bool rtl)
{
    const int width = kRadio + kRadioGap + QFontMetrics(font).horizontalAdvance(title);
    const QRectF logical(kHeaderIndent, 0, width, row.height());
    // Mirrored within the row's width first, then moved to the row's place, as paint() does;
    // otherwise the tappable area would part from the drawn one in right-to-left layouts.
    return RtlGeometry::rect(rtl, row.width(), logical).toRect().translated(row.topLeft());
}

QSize SettingsSymbolChoiceDelegate::sizeHint(const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    return {option.rect.width(),
            index.data(SettingsSymbolChoiceModel::HeaderRole).toBool() ? kHeaderHeight : kRowHeight};
}

void SettingsSymbolChoiceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const ThemeData &theme = CurrentTheme::data();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;
    const bool header = index.data(SettingsSymbolChoiceModel::HeaderRole).toBool();
    const bool selected = index.data(SettingsSymbolChoiceModel::SelectedRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    // Turns a position counted from the reading start of the row into painter coordinates, so the
    // code below is written once for both directions.
    const auto physical = [&](double start, double top, double width, double height) {
        return RtlGeometry::rect(rtl, row.width(), QRectF(start, top, width, height))
            .translated(row.topLeft());
    };

    // The painter is shared by all the rows: font, pen and render hint must be put back for the
    // next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int indent = header ? kHeaderIndent : kRowIndent;
    AssetImageOptions mirrored;
    mirrored.mirrored = rtl;
    // The radio is centred in height: a row 34 high leaves (34 - 18) / 2 = 8 above it.
    AssetImage::paint(*painter, physical(indent, (row.height() - kRadio) / 2.0, kRadio, kRadio),
                      selected ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect(),
                      mirrored);
    const TextStyle style = header ? theme.textTheme.labelLarge.value_or(TextStyle())
                                   : theme.textTheme.titleSmall.value_or(TextStyle());
    painter->setFont(header ? headerFont(option.font) : rowFont(option.font));
    painter->setPen(style.colorOr(option.palette.color(QPalette::WindowText)));
    const double textStart = indent + kRadio + kRadioGap;
    // The text stops short of the side margin and the arrow, and symbol rows keep the same room
    // though they draw no arrow. The rectangle is already mirrored, so AlignAbsolute keeps Qt from
    // swapping left and right a second time.
    painter->drawText(physical(textStart, 0, row.width() - textStart - kSide - kArrowSize, row.height()),
                      Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
    if (header) {
        const bool expanded = index.data(SettingsSymbolChoiceModel::ExpandedRole).toBool();
        AssetImage::paint(*painter,
                          physical(row.width() - kSide - kArrowSize, (row.height() - kArrowSize) / 2.0,
                                   kArrowSize, kArrowSize),
                          expanded ? kArrowUp : kArrowDown);
    }
    const QColor divider = theme.dividerColor;
    if (index.data(SettingsSymbolChoiceModel::TopLineRole).toBool()) {
        painter->fillRect(QRectF(row.left(), row.top(), row.width(), 1), divider);
    }
    if (index.data(SettingsSymbolChoiceModel::BottomLineRole).toBool()) {
        // QRect::bottom() is top + height - 1, so the line of 1 falls on the last pixel row inside
        // the item: at 29 for a row 30 high from 0.
        painter->fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), divider);
    }
    painter->restore();
}

// ---- the list --------------------------------------------------------------------------

SettingsSymbolChoiceView::SettingsSymbolChoiceView(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("settingsSymbolList"));
    setFrameShape(QFrame::NoFrame);
    // Ticks are the market's data, not the view's selection, so Qt's own selecting, editing and
    // focus are switched off and tapAt() does the work.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Headers and symbol rows differ in height, so each item has to be asked for its size.
    setUniformItemSizes(false);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new SettingsSymbolChoiceDelegate(this));
    CustomScrollBarTheme::apply(this);
}

void SettingsSymbolChoiceView::tapAt(const QPoint &point)
{
    auto *choice = qobject_cast<SettingsSymbolChoiceModel *>(model());
    // The index is good only until the toggle below, which may reset the model; nothing reads it
    // afterwards.
    const QModelIndex index = indexAt(point);
    if (!choice || !index.isValid()) {
        return;
    }
    if (index.data(SettingsSymbolChoiceModel::HeaderRole).toBool()) {
        const QRect radio = SettingsSymbolChoiceDelegate::headerRadioRect(
            visualRect(index), index.data().toString(), SettingsSymbolChoiceDelegate::headerFont(font()),
            layoutDirection() == Qt::RightToLeft);
        if (radio.contains(point)) {
            choice->toggleGroup(index.row());
            Q_EMIT choiceTapped();
        } else {
            // No choiceTapped() here: folding changes no choice, so the settings are not marked as
            // changed.
            choice->toggleExpanded(index.row());
        }
        return;
    }
    choice->toggleSymbol(index.row());
    Q_EMIT choiceTapped();
}

void SettingsSymbolChoiceView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The event's position is relative to the viewport, as indexAt() and visualRect() expect,
        // so it needs no conversion even when scrolled.
        tapAt(event->position().toPoint());
    }
}

// ---- the panel -------------------------------------------------------------------------

SettingsSymbolEditWidget::SettingsSymbolEditWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(model))
    , m_market(m_settings ? m_settings->sharedMarketViewModel() : nullptr)
{
    setObjectName(QStringLiteral("settingsSymbolEditWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSide, kSide, kSide, 0);
    column->setSpacing(0);
    const TextStyle headingStyle =
        CurrentTheme::data().textTheme.titleSmall.value_or(TextStyle()).withFontWeight(kSemiBold);
    column->addWidget(
        SettingsPanelStyle::label(Message::text(QStringLiteral("settings_symbol_management")), headingStyle));
    column->addSpacing(8);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("settingsSymbolSearch"));
    m_search->setAccessibleName(Message::text(QStringLiteral("search")));
    m_search->setFrame(false);
    m_search->setPlaceholderText(LanguageUtils::upperEngLan(QStringLiteral("search")).toUpper());
    m_search->setLayoutDirection(MultiLanguage::textDirection());
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(palette);
    searchRow->addWidget(m_search, 1);
    HoverIconWidgetArgs icon;
    icon.imagePath = DesktopImages::marketSearch();
    icon.hoverImagePath = icon.imagePath;
    icon.imageSize = QSizeF(kSearchIcon, kSearchIcon);
    searchRow->addWidget(new HoverIconWidget(icon, this), 0, Qt::AlignVCenter);
    column->addLayout(searchRow);
    column->addSpacing(8);

    // Without settings or a market the panel ends here with its heading and search box; the radio,
    // the list and the connections are not made.
    if (!m_market) {
        column->addStretch(1);
        return;
    }
    // The callbacks hold weak pointers, so they neither prolong the life of the view models nor
    // touch one that is gone.
    const std::weak_ptr<SettingsViewModel> weakSettings = m_settings;
    const std::weak_ptr<MarketViewModel> weakMarket = m_market;
    const auto markChanged = [weakSettings] {
        if (auto settings = weakSettings.lock()) {
            settings->setMarketChanged(true);
        }
    };
    // The box shows the text the model kept from an earlier visit.
    m_search->setText(m_market->searchText().value_or(QString()));
    // Connected after the kept text is set, so restoring it does not start a search; only later
    // edits do.
    connect(m_search, &QLineEdit::textChanged, this, [weakMarket](const QString &text) {
        if (auto market = weakMarket.lock()) {
            market->searchAction(text);
        }
    });

    CommonRadioWidgetArgs all;
    all.title = Message::text(QStringLiteral("settings_select_all"));
    all.selected = m_market->selectAll();
    // Marks the settings by hand, since this radio does not pass through the list's
    // choiceTapped().
    all.onChanged = [weakMarket, markChanged](bool on) {
        if (auto market = weakMarket.lock()) {
            market->setSelectAll(on);
            markChanged();
        }
    };
    m_selectAll = new CommonRadioWidget(all, this);
    m_selectAll->setObjectName(QStringLiteral("settingsSelectAll"));
    column->addWidget(m_selectAll, 0, Qt::AlignLeading);
    column->addSpacing(4);

    m_list = new SettingsSymbolChoiceView(this);
    m_choice = new SettingsSymbolChoiceModel(m_market.get(), m_list);
    m_list->setModel(m_choice);
    connect(m_list, &SettingsSymbolChoiceView::choiceTapped, this, markChanged);
    column->addWidget(m_list, 1);

    // The one place where the panel follows the market, whether the change came from a tap in the
    // list or from elsewhere. The radio is set from the market's state, so ticking the last open
    // symbol shows there too.
    connect(m_market.get(), &MarketViewModel::changed, this, [this] {
        m_selectAll->setSelected(m_market->selectAll());
        m_choice->refresh();
    });
}
