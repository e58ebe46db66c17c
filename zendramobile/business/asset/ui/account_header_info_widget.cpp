/*
 * Shows account figures as label-and-value groups in a strip that adapts to the width it gets, and
 * fills two such strips, one straight from the account page's header cells and one through a
 * shared value source. A change of a cell leads to a refresh that rewrites all values of the strip
 * and then has the row measure itself again; a language change does the same for the labels. The
 * row tries full gaps, then narrow gaps, then label above value, and only when even that is too
 * wide offers arrows to scroll. Each strip keeps its cells, labels and values in parallel lists,
 * so one index must mean the same group in all of them.
 */
#include "business/asset/ui/account_header_info_widget.h"

#include "business/asset/asset_account_value_format.h"

#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_event_bus.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_label.h"
#include "business/books/book_common_function.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/number_format.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>

namespace {

constexpr int kLabelGap = 4;
constexpr int kHeaderGroupGap = 62;
constexpr int kMtGroupGap = 15;
constexpr int kMtLabelGap = 6;

// Measured in the font the label has at the moment, so the result is out of date once the font or
// text changes.
double textWidth(const AccountLabel *label)
{
    return QFontMetricsF(label->font()).horizontalAdvance(label->text());
}

} // namespace

// ---- AccountStripRow ------------------------------------------------------------------------

AccountStripRow::AccountStripRow(int groupGap, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_groups(new QWidget)
    , m_groupRow(new QHBoxLayout(m_groups))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_groupGap(groupGap)
{
    m_groupRow->setContentsMargins(0, 0, 0, 0);
    m_groupRow->setSpacing(groupGap);
    // The groups stand at the end; the room at the end edge scrolls with
    // them, so a row slightly too wide still shows its last value whole at
    // the start position (and right to left the room is on the left).
    m_groupRow->addStretch(1);
    // The layout owns the spacer once it is added; the pointer is kept so that apply() can shrink
    // the room later.
    m_endRoom = new QSpacerItem(kEndRoom, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_groupRow->addItem(m_endRoom);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Figures to read, not a Tab stop (the arrows scroll it).
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area takes ownership of m_groups, which was made without a parent. Its layout has
    // to be set before this call, or the contents may not show.
    m_scroll->setWidget(m_groups);
    // Lets the groups widget grow to the viewport, which gives the leading stretch the space to
    // push the groups to the end.
    m_scroll->setWidgetResizable(true);
    // The hidden bar still keeps its range and value, and step() scrolls through it.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // The title bar shows through; no style sheet here, under one the parts
    // keep the palette they were polished with when the theme changes.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // After setWidget(), which turns the filling on.
    m_groups->setAutoFillBackground(false);
    for (QToolButton *arrow : {m_back, m_forward}) {
        arrow->setAutoRaise(true);
        arrow->setArrowType(arrow == m_back ? Qt::LeftArrow : Qt::RightArrow);
        arrow->setFixedSize(16, 20);
        // Hidden explicitly, so arrowsShown() is false until fit() decides otherwise.
        arrow->hide();
    }
    connect(m_back, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QToolButton::clicked, this, [this] { step(1); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scroll, 1);
    row->addWidget(m_back);
    row->addWidget(m_forward);
}

// Puts label and value in a box of their own, so that apply() can turn one group from side by side
// to stacked without touching the others. Reparenting to the box hands both over to it.
void AccountStripRow::addGroup(AccountLabel *label, int labelGap, AccountLabel *value)
{
    auto *box = new QWidget(m_groups);
    auto *group = new QBoxLayout(QBoxLayout::LeftToRight, box);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(labelGap);
    label->setParent(box);
    value->setParent(box);
    group->addWidget(label);
    group->addWidget(value);
    // Before the end room.
    m_groupRow->insertWidget(m_groupRow->count() - 1, box);
    m_groupList.append({box, label, value, labelGap});
    // A group that asks for other room (a new font after a language or theme
    // change, a longer text) has the row laid out again.
    box->installEventFilter(this);
}

// Only watches: the event is passed on, so the box still lays itself out. The fit() here may
// itself cause new layout requests through apply(), and these die out because fit() applies a form
// only when it differs from the current one.
bool AccountStripRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && watched != this) {
        fit();
    }
    return QWidget::eventFilter(watched, event);
}

// Adds up size hints instead of asking the layout, so any form can be measured whatever form is
// applied now. The gaps and end room must match what apply() sets. Four groups at a gap of 62 need
// 3 * 62 = 186 for gaps alone; with no groups just the end room remains.
int AccountStripRow::neededWidth(Fit fit) const
{
    const int gap = fit == Fit::full ? m_groupGap : std::min(m_groupGap, int(kMinGap));
    const int endRoom = fit == Fit::full ? kEndRoom : kMinGap;
    int width = endRoom + gap * std::max(0, int(m_groupList.size()) - 1);
    for (const Group &group : m_groupList) {
        const int label = group.label->sizeHint().width();
        const int value = group.value->sizeHint().width();
        // Stacked, a group is as wide as its wider part: a label of 80 and a value of 50 with a
        // gap of 4 take 134 side by side but 80 stacked.
        width += fit == Fit::stacked ? std::max(label, value) : label + group.labelGap + value;
    }
    return width;
}

void AccountStripRow::apply(Fit fit)
{
    m_fit = fit;
    const bool stacked = fit == Fit::stacked;
    // The smaller of the two, so a row whose own gap is already tighter than kMinGap is not
    // widened by the narrow form.
    m_groupRow->setSpacing(fit == Fit::full ? m_groupGap : std::min(m_groupGap, int(kMinGap)));
    m_endRoom->changeSize(fit == Fit::full ? kEndRoom : kMinGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    for (const Group &group : std::as_const(m_groupList)) {
        // The cast holds because addGroup() gives each box a QBoxLayout; another layout type there
        // would break it.
        auto *layout = static_cast<QBoxLayout *>(group.box->layout());
        layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        layout->setSpacing(stacked ? 0 : group.labelGap);
        // Stacked parts line up at the leading edge; side by side an empty alignment lets each
        // fill its cell.
        const Qt::Alignment side = stacked ? Qt::AlignLeading : Qt::Alignment();
        layout->setAlignment(group.label, side);
        layout->setAlignment(group.value, side);
    }
    // A spacer resized after it was added is not noticed by its layout until that is invalidated.
    m_groupRow->invalidate();
}

// Picks the roomiest form that fits. If full needs 700 and narrow 560, a width of 600 gives narrow
// and a width of 500 gives stacked.
void AccountStripRow::fit()
{
    // The width of the whole row, arrows included. Measuring the viewport instead would let the
    // arrows change the very width that decides about them, and the row could flip back and forth.
    const int available = width();
    Fit fit = Fit::stacked;
    for (Fit candidate : {Fit::full, Fit::narrow}) {
        if (neededWidth(candidate) <= available) {
            fit = candidate;
            break;
        }
    }
    // Skipping an unchanged form is also what ends the round of layout requests described at
    // eventFilter().
    if (fit != m_fit) {
        apply(fit);
    }
    // Even one above the other the groups are too wide: they scroll.
    const bool arrows = neededWidth(fit) > available && available >= AccountHeaderInfoWidget::kMinArrowWidth;
    m_back->setHidden(!arrows);
    m_forward->setHidden(!arrows);
}

void AccountStripRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

bool AccountStripRow::arrowsShown() const
{
    // Asks for the explicit hidden flag, not isVisible(), which would be false for as long as the
    // window itself is not shown.
    return !m_back->isHidden();
}

void AccountStripRow::step(int direction)
{
    // The arrows point the way the content moves on screen.
    const int sign = layoutDirection() == Qt::RightToLeft ? -direction : direction;
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // setValue() clamps to the bar's range, so a step past either end stops at the edge.
    bar->setValue(bar->value() + sign * kScrollStep);
}

// ---- AccountHeaderInfoWidget ------------------------------------------------------------------

AccountHeaderInfoWidget::AccountHeaderInfoWidget(std::shared_ptr<AccountPageDataManager> manager,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_manager(std::move(manager))
    , m_row(new AccountStripRow(kHeaderGroupGap, this))
{
    setObjectName(QStringLiteral("accountHeaderStrip"));
    auto *column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_row);
    // At most the first four cells, fewer if the list is shorter; without a manager the strip has
    // no groups.
    const QList<AccountCellDataObj *> cells =
        m_manager ? m_manager->headerCells().mid(0, 4) : QList<AccountCellDataObj *>();
    for (AccountCellDataObj *cell : cells) {
        auto *label = new AccountLabel(AccountLabel::Role::label);
        auto *value = new AccountLabel(AccountLabel::Role::headerValue);
        // Held as a guarded pointer, which turns null when the cell is destroyed; retranslate()
        // and refresh() check for that.
        m_cells << cell;
        m_labels << label;
        m_values << value;
        m_row->addGroup(label, kLabelGap, value);
        connect(cell, &AccountCellDataObj::changed, this, &AccountHeaderInfoWidget::refresh);
    }
    connect(&Message::instance(), &Message::languageChanged, this, &AccountHeaderInfoWidget::retranslate);
    retranslate();
    refresh();
}

void AccountHeaderInfoWidget::retranslate()
{
    m_titleWidth = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (m_cells.at(i)) {
            // A label whose cell is gone keeps its last text, and its width still counts in the
            // sum.
            m_labels.at(i)->setText(Message::text(m_cells.at(i)->titleKey()));
        }
        m_titleWidth += textWidth(m_labels.at(i));
    }
    m_row->fit();
}

void AccountHeaderInfoWidget::refresh()
{
    m_valueWidth = 0;
    for (int i = 0; i < m_values.size(); ++i) {
        const AccountCellDataObj *cell = m_cells.at(i);
        AccountLabel *value = m_values.at(i);
        value->setText(cell ? cell->value() : QString());
        // Only the floating P&L carries its sign colour here.
        value->setTextColor(i == 0 && cell ? cell->color() : std::nullopt);
        m_valueWidth += textWidth(value);
    }
    // Fitted at once, without waiting for the layout request that the new texts post to the boxes.
    m_row->fit();
}

// ---- AccountMTValues ---------------------------------------------------------------------------

AccountMTValues::AccountMTValues(std::shared_ptr<AccountPageDataManager> manager, const Session &session,
                                 QObject *parent)
    : QObject(parent)
    , m_manager(std::move(manager))
    , m_session(session)
    , m_busKey(QStringLiteral("AccountMTValues@") + QString::number(quintptr(this), 16))
{
    const QList<AccountCellDataObj *> header =
        m_manager ? m_manager->headerCells() : QList<AccountCellDataObj *>();
    // Runs over the places of Cell, not over the list, and fills missing ones with null: with four
    // header cells, marginLevel (place 4) becomes null. The order of Cell must follow that of
    // headerCells().
    for (int index = 0; index <= int(Cell::marginLevel); ++index) {
        AccountCellDataObj *one = index < header.size() ? header.at(index) : nullptr;
        m_cells << one;
        if (one) {
            connect(one, &AccountCellDataObj::changed, this, &AccountMTValues::changed);
        }
    }
    takeAccountInfo();
    if (m_manager && !m_manager->accountInfo()) {
        // Nothing to show yet: follow the account until it arrives.
        m_manager->events().on<AccountInfoPtr>(m_busKey, this,
                                               [self = QPointer(this)](const AccountInfoPtr &) {
                                                   // The guard covers an event that is delivered after
                                                   // this object has gone.
                                                   if (self) {
                                                       self->takeAccountInfo();
                                                       Q_EMIT self->changed();
                                                   }
                                               });
    }
}

AccountMTValues::~AccountMTValues()
{
    if (m_manager) {
        m_manager->events().off(m_busKey);
    }
}

// Looks up the signed-in login's own account, which supplies only the currency. Without a port or
// client the result is null and balanceText() falls back to USD.
void AccountMTValues::takeAccountInfo()
{
    const std::shared_ptr<BusinessClientPort> port = m_manager ? m_manager->port() : nullptr;
    m_ownInfo = port && port->hasClient() ? port->accountInfo(m_session.userInfo().account) : nullptr;
}

AccountInfoPtr AccountMTValues::held() const
{
    return m_manager ? m_manager->accountInfo() : nullptr;
}

// Joins two sources: the balance of the account the page holds, 0 when it holds none, and the
// currency of the login's own account.
QString AccountMTValues::balanceText() const
{
    const AccountInfoPtr account = held();
    const QString currency = m_ownInfo ? m_ownInfo->setting.settlCurrency : QStringLiteral("USD");
    // In the money format of the equity beside it ("100,000.00 USD").
    const double balance = account ? account->value.bal : 0;
    return AssetAccountValueFormat::formatValue(NumberFormat::fixed(balance, m_session.acctValueDecimals)) +
           QLatin1Char(' ') + currency;
}

AccountCellDataObj *AccountMTValues::cell(Cell which) const
{
    // value() yields null for a place outside the list, where at() would assert.
    return m_cells.value(int(which));
}

// ---- AccountMTHeaderInfoWidget ----------------------------------------------------------------

AccountMTHeaderInfoWidget::AccountMTHeaderInfoWidget(std::shared_ptr<AccountPageDataManager> manager,
                                                     const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_source(new AccountMTValues(std::move(manager), session, this))
    , m_row(new AccountStripRow(kMtGroupGap, this))
{
    setObjectName(QStringLiteral("accountMtHeaderStrip"));
    auto *column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_row);
    // Groups 2 to 6: equity, required, available, margin level, open P&L.
    using Cell = AccountMTValues::Cell;
    // The balance has no header cell; the null keeps its place, so that index 1 is equity in
    // cells, labels and values alike.
    m_cells << nullptr;
    // Display order, not list order: open P&L is first among the header cells but last here.
    for (Cell which : {Cell::equity, Cell::required, Cell::available, Cell::marginLevel, Cell::openPL}) {
        m_cells << m_source->cell(which);
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        auto *label = new AccountLabel(AccountLabel::Role::label);
        auto *value = new AccountLabel(AccountLabel::Role::headerValue);
        m_labels << label;
        m_values << value;
        m_row->addGroup(label, kMtLabelGap, value);
    }
    connect(m_source, &AccountMTValues::changed, this, &AccountMTHeaderInfoWidget::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &AccountMTHeaderInfoWidget::retranslate);
    retranslate();
    refresh();
}

void AccountMTHeaderInfoWidget::retranslate()
{
    // One entry for each group, read by the same index, so a new group needs an entry here too. An
    // empty entry takes the title key of its cell; margin level has a key of its own although it
    // has a cell.
    static const QStringList labelKeys{QStringLiteral("balance"),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QStringLiteral("wallet_value_margin_level"),
                                       QString()};
    for (int i = 0; i < m_labels.size(); ++i) {
        QString key = labelKeys.at(i);
        if (key.isEmpty() && m_cells.at(i)) {
            key = m_cells.at(i)->titleKey();
        }
        m_labels.at(i)->setText(Message::text(key));
    }
    m_row->fit();
}

void AccountMTHeaderInfoWidget::refresh()
{
    const AccountInfoPtr held = m_source->held();
    const auto colour = [](double amount) {
        return BookCommonFunction::judgePriceColor(amount, false);
    };
    m_values.at(0)->setText(m_source->balanceText());
    m_values.at(0)->setTextColor(colour(held ? held->value.bal : 0));
    // Starts at 1 because group 0, the balance, was written above from the held account.
    for (int i = 1; i < m_values.size(); ++i) {
        const AccountCellDataObj *cell = m_cells.at(i);
        m_values.at(i)->setText(cell ? cell->value() : QString());
    }
    // Equity, required margin and open P&L take their colour from the held account's raw numbers,
    // 0 without one, while their texts come from the cells.
    m_values.at(1)->setTextColor(colour(held ? held->calculated.equity : 0));
    m_values.at(2)->setTextColor(colour(held ? held->value.margin.required : 0));
    m_values.at(3)->setTextColor(m_cells.at(3) ? m_cells.at(3)->color() : std::nullopt);
    // The margin level in the sign colour the manager gave its cell.
    m_values.at(4)->setTextColor(m_cells.at(4) ? m_cells.at(4)->color() : std::nullopt);
    m_values.at(5)->setTextColor(colour(held ? held->calculated.unrealizedPL : 0));
    m_row->fit();
}
