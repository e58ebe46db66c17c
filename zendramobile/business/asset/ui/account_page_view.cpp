/*
 * Builds the account page: four titled columns of label-and-value rows in a scroll area, with a
 * button, the margin gauge and a switch at the foot of the first three. Rows and gauge read their
 * texts from the data manager's cells and properties when these signal a change. A text that
 * changes size sends a layout request to its column, which the page catches and answers with one
 * queued layout pass. That pass measures the columns, shares out the width and places titles and
 * columns by hand, mirrored for right-to-left. Without a manager the page is just an empty scroll
 * area.
 */
#include "business/asset/ui/account_page_view.h"

#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_label.h"
#include "business/books/book_common_function.h"
#include "business/common/back_office/af_url.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/string_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/hover_bubble_widget.h"
#include "ui_kit/widgets/system_utils.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kColumnPadding = 16;
constexpr int kRowGap = 2;
constexpr int kColumnTopBottom = 8;

// The bar of the margin gauge.
class GaugeBar : public QWidget
{
public:
    explicit GaugeBar(AccountProgressWidget *gauge)
        : QWidget(gauge)
        , m_gauge(gauge)
    {
        setFixedHeight(AccountProgressWidget::kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A fill of exactly 0 does not draw an empty bar: the whole width takes barColor(), which
        // is green in that case. Any other fill draws the divider colour first and the filled part
        // over it.
        const double fill = m_gauge->barFill();
        if (fill == 0) {
            painter.fillRect(rect(), m_gauge->barColor());
            return;
        }
        painter.fillRect(rect(), CurrentTheme::data().dividerColor);
        const int filled = int(std::lround(width() * fill));
        QRect part(0, 0, filled, height());
        // The filled part grows from the reading start. QRect's right edge is its last pixel,
        // hence the - 1: a bar 200 wide with a fill of 0.25 has 50 filled pixels, moved here to
        // 150 through 199.
        if (layoutDirection() == Qt::RightToLeft) {
            part.moveRight(width() - 1);
        }
        painter.fillRect(part, m_gauge->barColor());
    }

private:
    AccountProgressWidget *m_gauge;
};

// Holds the titles and columns and draws the lines between them.
class PageContent : public QWidget
{
public:
    using QWidget::QWidget;

    // Set by layoutContent along with the columns' geometry. The lines are placed from the running
    // sum of these widths, so the two must change together.
    QList<int> columnWidths;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor line = CurrentTheme::data().dividerColor;
        // The line takes the last pixel row of the title row; the titles are laid out one pixel
        // shorter so that they stay clear of it.
        painter.fillRect(QRect(0, AccountPageView::kTitleRowHeight - 1, width(), 1), line);
        int start = 0;
        // Stops one short of the end, so no line follows the last column. With four columns of
        // 300, the first line is at x 300, or at 1200 - 300 - 1 = 899 in a right-to-left page.
        for (int i = 0; i + 1 < columnWidths.size(); ++i) {
            start += columnWidths.at(i);
            const int x = layoutDirection() == Qt::RightToLeft ? width() - start - 1 : start;
            painter.fillRect(QRect(x, AccountPageView::kTitleRowHeight, 1, height()), line);
        }
    }
};

// The theme's colours are written into the returned text, so the style sheet does not follow the
// theme by itself; applyTheme has to build and set it again.
QString buttonStyle()
{
    const ThemeData &theme = CurrentTheme::data();
    return QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                          "border-radius: 4px; padding: 0 12px; font-size: 13px; }"
                          "QPushButton:hover { background: %3; }")
        .arg(theme.colorScheme.secondary.name(), theme.dividerColor.name(), theme.hoverColor.name());
}

} // namespace

// ---- AccountCellRow -------------------------------------------------------------------

AccountCellRow::AccountCellRow(AccountCellDataObj *cell, QWidget *parent)
    : QWidget(parent)
    , m_cell(cell)
    , m_label(new AccountLabel(AccountLabel::Role::label))
    , m_value(new AccountLabel(AccountLabel::Role::value, this))
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The label was made without a parent because its place depends on the cell: here it goes
    // inside a hover bubble, otherwise straight into the row. retranslate later recognises the
    // bubble by asking for the label's parent, so the label must stay its direct child.
    if (cell && cell->titleKey() == QLatin1String("wallet_value_margin_level")) {
        auto *bubble = new HoverBubbleWidget(
            m_label, Message::text(QStringLiteral("account_equity_margin_bubble")), this);
        row->addWidget(bubble);
    } else {
        m_label->setParent(this);
        row->addWidget(m_label);
    }
    row->addStretch(1);
    row->addWidget(m_value);
    // A null cell is accepted: the row then has no cell to follow, and refresh hides it.
    if (cell) {
        connect(cell, &AccountCellDataObj::changed, this, &AccountCellRow::refresh);
        connect(cell, &AccountCellDataObj::visibilityChanged, this, &AccountCellRow::refresh);
    }
    connect(&Message::instance(), &Message::languageChanged, this, &AccountCellRow::retranslate);
    retranslate();
    refresh();
}

void AccountCellRow::refresh()
{
    if (!m_cell) {
        hide();
        return;
    }
    m_value->setText(m_cell->value());
    m_value->setTextColor(m_cell->color());
    // A hidden row takes no room in the column's layout, so the rows below move up. The row
    // already has its parent when the constructor gets here; without one, showing it would open a
    // window of its own.
    setVisible(m_cell->isVisible());
}

void AccountCellRow::retranslate()
{
    if (!m_cell) {
        return;
    }
    m_label->setText(Message::text(m_cell->titleKey()));
    if (auto *bubble = qobject_cast<HoverBubbleWidget *>(m_label->parentWidget())) {
        bubble->setBubbleText(Message::text(QStringLiteral("account_equity_margin_bubble")));
        // Its size is the label's: the row learns the new one.
        bubble->updateGeometry();
    }
}

// ---- AccountItemWidget ----------------------------------------------------------------

AccountItemWidget::AccountItemWidget(const QList<AccountCellDataObj *> &cells, QWidget *footer,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kColumnPadding, kColumnTopBottom, kColumnPadding, kColumnTopBottom);
    column->setSpacing(kRowGap);
    for (AccountCellDataObj *cell : cells) {
        auto *row = new AccountCellRow(cell, this);
        m_rows << row;
        column->addWidget(row);
    }
    // The stretch keeps the rows at the top and pushes the footer to the bottom, whatever height
    // the page gives the column.
    column->addStretch(1);
    if (footer) {
        footer->setParent(this);
        // With an alignment set, the footer keeps its own preferred width instead of filling the
        // column. The page lifts this again for the gauge.
        column->addWidget(footer, 0, Qt::AlignLeading | Qt::AlignBottom);
    }
}

// ---- AccountProgressWidget --------------------------------------------------------------

AccountProgressWidget::AccountProgressWidget(std::shared_ptr<AccountPageDataManager> manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(std::move(manager))
    , m_currency(new AccountLabel(AccountLabel::Role::label))
    , m_available(new AccountLabel(AccountLabel::Role::label))
    , m_equityPercent(new AccountLabel(AccountLabel::Role::label))
    , m_zeroPercent(new AccountLabel(AccountLabel::Role::label))
    , m_fullPercent(new AccountLabel(AccountLabel::Role::label))
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    // Builds one line of texts above or below the bar: start, middle and end. Each end label sits
    // in a widget of its own, collected in m_endColumns, so that refresh can give both lines the
    // same end width. The labels come in without a parent and are taken over here.
    const auto legend = [this, column](AccountLabel *start, QWidget *middle, AccountLabel *end) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        start->setParent(this);
        row->addWidget(start);
        row->addStretch(1);
        middle->setParent(this);
        row->addWidget(middle);
        row->addStretch(1);
        auto *endColumn = new QWidget(this);
        auto *endRow = new QHBoxLayout(endColumn);
        endRow->setContentsMargins(0, 0, 0, 0);
        end->setParent(endColumn);
        endRow->addWidget(end, 0, Qt::AlignTrailing | Qt::AlignVCenter);
        m_endColumns << endColumn;
        row->addWidget(endColumn);
        column->addLayout(row);
    };
    // Needs no member: its text is the same in every language and direction, so nothing has to
    // reach it again.
    auto *zero = new AccountLabel(AccountLabel::Role::label);
    zero->setText(QStringLiteral("0"));
    // Each call appends to the column, so the order of the calls is the order on screen: currency
    // and available margin, then the bar, then the percentages.
    legend(zero, new HoverBubbleWidget(m_currency, QString()), m_available);
    m_bar = new GaugeBar(this);
    column->addWidget(m_bar);
    column->addSpacing(5);
    legend(m_zeroPercent, new HoverBubbleWidget(m_equityPercent, QString()), m_fullPercent);

    connect(m_manager.get(), &AccountPageDataManager::availableMarginTextChanged, this,
            &AccountProgressWidget::refresh);
    connect(m_manager.get(), &AccountPageDataManager::marginGaugeChanged, this,
            &AccountProgressWidget::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &AccountProgressWidget::retranslate);
    // The bar reads its colours while painting, so a theme change needs only a repaint. qOverload
    // picks the update() without arguments.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, m_bar, qOverload<>(&QWidget::update));
    retranslate();
}

double AccountProgressWidget::barFill() const
{
    return m_manager->marginGaugeFill();
}

QColor AccountProgressWidget::barColor() const
{
    // The manager may have no colour to give; that case and a fill of 0 both fall back to opaque
    // green. GaugeBar relies on this when it paints the whole bar for a fill of 0.
    const std::optional<QColor> colour = m_manager->marginGaugeColor();
    if (barFill() == 0 || !colour) {
        return QColor::fromRgba(0xFF008000);
    }
    return *colour;
}

void AccountProgressWidget::refresh()
{
    m_currency->setText(m_manager->accountCurrency());
    m_currency->parentWidget()->updateGeometry();
    const QString available = m_manager->availableMarginText();
    m_available->setText(available);
    // The end column holds both end texts whole: the available margin and "100.00%".
    const QFontMetricsF metrics(m_available->font());
    // Both end labels have the same role and thus the same font, so one set of metrics measures
    // both. The width is rounded up because a column a fraction too narrow would cut the text:
    // 87.3 becomes 88, unless kMinEndWidth is larger.
    const double measured =
        std::max(metrics.horizontalAdvance(available), metrics.horizontalAdvance(m_fullPercent->text()));
    const int endWidth = std::max(kMinEndWidth, int(std::ceil(measured)));
    for (QWidget *end : std::as_const(m_endColumns)) {
        end->setFixedWidth(endWidth);
    }
    m_bar->update();
}

void AccountProgressWidget::retranslate()
{
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    m_zeroPercent->setText(
        StringUtils::curDirectionText(QStringLiteral("0%"), QStringLiteral("%0"), direction));
    m_fullPercent->setText(
        StringUtils::curDirectionText(QStringLiteral("100.00%"), QStringLiteral("%100.00"), direction));
    m_equityPercent->setText(Message::text(QStringLiteral("wallet_value_equity")) + QStringLiteral(" %"));
    // These casts hold only because the constructor put both labels directly into a
    // HoverBubbleWidget. Giving either label another parent would make them invalid.
    static_cast<HoverBubbleWidget *>(m_currency->parentWidget())
        ->setBubbleText(Message::text(QStringLiteral("wallet_available_margin")));
    static_cast<HoverBubbleWidget *>(m_equityPercent->parentWidget())
        ->setBubbleText(Message::text(QStringLiteral("account_equity_position_bubble")));
    // Their sizes are their labels': the legends learn the new ones.
    m_currency->parentWidget()->updateGeometry();
    m_equityPercent->parentWidget()->updateGeometry();
    // Has to come last: refresh measures the text of m_fullPercent, which was set just above.
    refresh();
}

// ---- AccountPageView ----------------------------------------------------------------------

AccountPageView::AccountPageView(GlobalDataManager &global, Session &session, QWidget *parent,
                                 CommissionOpener openCommission, UrlOpener openUrl)
    : QWidget(parent)
    , m_global(global)
    , m_session(session)
    , m_openCommission(std::move(openCommission))
    , m_openUrl(std::move(openUrl))
    , m_manager(AccountPageDataManager::of(global))
    , m_scroll(new QScrollArea(this))
    , m_content(new PageContent)
{
    setObjectName(QStringLiteral("accountPage"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content's size is set by layoutContent, not by the scroll area, so it can be wider or
    // taller than the page and scroll.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // The application's 8 px bars: the scroll allowance under the columns.
    CustomScrollBarTheme::apply(m_scroll);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
    // Everything below needs the manager. Returning here leaves the titles, columns and button
    // unmade, which is why the later methods check for the manager or the button, and why
    // layoutContent copes with empty lists.
    if (!m_manager) {
        return;
    }

    for (int i = 0; i < 4; ++i) {
        auto *title = new AccountLabel(AccountLabel::Role::title, m_content);
        title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        title->setContentsMargins(kColumnPadding, 0, kColumnPadding, 0);
        m_titles << title;
    }

    // Read once, when the page is made. It decides the button's width, text, arrow and action
    // together, so a later change of the execution mode does not reach an existing page.
    m_commissionButton = session.executionMode() == QLatin1String("ticket");
    m_summaryButton = new QPushButton;
    m_summaryButton->setObjectName(QStringLiteral("accountSummaryButton"));
    m_summaryButton->setFixedHeight(32);
    m_summaryButton->setCursor(Qt::PointingHandCursor);
    if (m_commissionButton) {
        m_summaryButton->setFixedWidth(150);
    }
    connect(m_summaryButton, &QPushButton::clicked, this, &AccountPageView::onSummaryButton);

    m_gauge = new AccountProgressWidget(m_manager);

    m_switchSlot = new QWidget;
    auto *slotRow = new QHBoxLayout(m_switchSlot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    // The switch is deleted and made again on each language change, so the lambda looks up the
    // current one through the page instead of capturing a pointer that would go stale.
    connect(m_manager.get(), &AccountPageDataManager::showSummaryHeaderChanged, this, [this] {
        if (m_summarySwitch) {
            m_summarySwitch->setSelected(m_manager->showSummaryHeader());
        }
    });

    // The button sits at the start in the page's direction whatever its own
    // (the statement button is laid out mirrored to put its arrow last).
    auto *buttonSlot = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttonSlot);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_summaryButton);
    buttonRow->addStretch(1);

    // The order matters: titles and columns are matched by index, and retranslate takes the titles
    // from the manager's sections() in that same order. The button, gauge and switch slot get
    // their parents here, as footers.
    m_columns << new AccountItemWidget(m_manager->summaryCells(), buttonSlot, m_content)
              << new AccountItemWidget(m_manager->marginCells(), m_gauge, m_content)
              << new AccountItemWidget(m_manager->profitLossCells(), m_switchSlot, m_content)
              << new AccountItemWidget(m_manager->statisticsCells(), nullptr, m_content);
    // The gauge spans its column.
    if (QLayout *layout = m_columns.at(1)->layout()) {
        // Clears the leading and bottom alignment that AccountItemWidget gave its footer, which
        // would hold the gauge to its preferred width. It still sits at the bottom, because of the
        // stretch above it and its fixed height.
        layout->setAlignment(m_gauge, Qt::Alignment());
    }
    // A text that grew (a value, another language) may need a wider column.
    for (AccountItemWidget *column : std::as_const(m_columns)) {
        column->installEventFilter(this);
    }

    connect(&Message::instance(), &Message::languageChanged, this, &AccountPageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &AccountPageView::applyTheme);
    retranslate();
    applyTheme();
}

AccountPageView::~AccountPageView()
{
    // The shared manager is released only if the global data still holds the very one this page
    // used. If another has taken its place since, that one is left alone.
    if (!m_global.keepPageManagers && m_manager &&
        m_global.heldItem(GlobalDataManager::Item::accountPageDataManager) == m_manager) {
        m_global.releaseAccountPageDataManager();
    }
}

bool AccountPageView::eventFilter(QObject *watched, QEvent *event)
{
    // Several rows may change in one go, each causing a request. The flag folds them into a single
    // pass, and queuing it lets the current event finish first, so the columns are not moved while
    // their own layout is still handling it.
    if (event->type() == QEvent::LayoutRequest && !m_relayoutPending) {
        m_relayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_relayoutPending = false;
                layoutContent();
            },
            Qt::QueuedConnection);
    }
    // The request is only observed, not consumed: the column's layout still has to receive it to
    // arrange its rows.
    return QWidget::eventFilter(watched, event);
}

void AccountPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void AccountPageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Quotes refresh the cells only while this tab is current: catch up now.
    if (m_manager) {
        m_manager->updateAccountDataInfo();
    }
}

void AccountPageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The button has a direction of its own and so does not inherit the page's new one; it has to
    // be turned by hand, as do the columns, which no layout manages.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applySummaryArrow();
        layoutContent();
    }
}

QList<int> AccountPageView::columnNeeds() const
{
    QList<int> needs;
    for (int i = 0; i < m_columns.size(); ++i) {
        int need = m_columns.at(i)->minimumSizeHint().width();
        if (i < m_titles.size()) {
            // The title's size hint includes its side padding, so a long title widens its column
            // just as a long row does.
            need = std::max(need, m_titles.at(i)->sizeHint().width());
        }
        needs << need;
    }
    return needs;
}

QList<int> AccountPageView::columnWidthsFor(const QList<int> &needs, int available)
{
    // A column is as wide as its texts need at least. When all of them fit,
    // they share the width: the columns that need less get equal parts of
    // what the others leave, so that at most widths every column is a quarter.
    // When they do not, each takes its need (at least kMinColumnWidth) and the
    // page scrolls.
    QList<int> widths = needs;
    int total = 0;
    for (int need : needs) {
        total += need;
    }
    if (needs.isEmpty()) {
        return widths;
    }
    // In this branch the widths add up to more than the available width, and in the other one
    // never to more. layoutContent relies on that when it compares the sum with the page's width
    // to decide on the scroll bar.
    if (total > available) {
        for (int &width : widths) {
            width = std::max(width, int(kMinColumnWidth));
        }
        return widths;
    }
    QList<bool> fixed(needs.size(), false);
    int room = available;
    int shares = int(needs.size());
    // Fixing a wide column lowers the share of the rest, which may make another one too wide, so
    // passes repeat until none is fixed. Needs of 400, 200, 200 and 200 in 1200 start with a share
    // of 300: the first is fixed at 400, and the others then share 800, or 266 each. At least one
    // column always stays unfixed, since needs that fit together cannot all exceed their average
    // share.
    for (bool changed = true; changed && shares > 0;) {
        changed = false;
        const int share = room / shares;
        for (int i = 0; i < needs.size(); ++i) {
            if (!fixed.at(i) && needs.at(i) > share) {
                fixed[i] = true;
                room -= needs.at(i);
                --shares;
                changed = true;
            }
        }
    }
    for (int i = 0; i < needs.size(); ++i) {
        if (!fixed.at(i)) {
            // Whole-number division can leave a few pixels unused: in the example above the widths
            // add up to 1198 of 1200.
            widths[i] = room / std::max(1, shares);
        }
    }
    return widths;
}

void AccountPageView::layoutContent()
{
    const int available = width();
    m_columnWidths = columnWidthsFor(columnNeeds(), available);
    int contentWidth = 0;
    for (int width : std::as_const(m_columnWidths)) {
        contentWidth += width;
    }
    // The narrowest column. An empty list, as on a page without a manager, must not reach
    // min_element, whose result could not be dereferenced.
    m_columnWidth = m_columnWidths.isEmpty()
                        ? kMinColumnWidth
                        : *std::min_element(m_columnWidths.cbegin(), m_columnWidths.cend());
    // The horizontal bar takes its own height under the columns.
    const int bar = std::max(int(kScrollAllowance), m_scroll->horizontalScrollBar()->sizeHint().height());
    m_scrollAllowance = contentWidth > available ? bar : 0;
    int tallest = 0;
    for (const AccountItemWidget *column : std::as_const(m_columns)) {
        tallest = std::max(tallest, column->minimumSizeHint().height());
    }
    // The page height includes the room for the horizontal bar, the column height does not. With
    // 500 under the titles, a tallest column of 480 and a bar of 8, 488 fits, so the page height
    // is 500 (if kMinPageHeight is no larger) and the columns get 492. Taller columns make the
    // content outgrow the page, which then scrolls vertically.
    const int pageHeight =
        std::max({int(kMinPageHeight), height() - kTitleRowHeight, tallest + m_scrollAllowance});
    m_columnHeight = pageHeight - m_scrollAllowance;
    m_content->setFixedSize(std::max(contentWidth, 1), m_columnHeight + kTitleRowHeight);
    // The constructor always makes m_content a PageContent, so the cast holds.
    auto *content = static_cast<PageContent *>(m_content);
    content->columnWidths = m_columnWidths;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int start = 0;
    for (int i = 0; i < m_columnWidths.size(); ++i) {
        const int w = m_columnWidths.at(i);
        // Right-to-left places the first column at the right end: widths of 300 and 400 give x 400
        // for the first and 0 for the second.
        const int x = rtl ? contentWidth - start - w : start;
        if (i < m_titles.size()) {
            m_titles.at(i)->setGeometry(x, 0, w, kTitleRowHeight - 1);
        }
        if (i < m_columns.size()) {
            m_columns.at(i)->setGeometry(x, kTitleRowHeight, w, m_columnHeight);
        }
        start += w;
    }
    // Set outright rather than left to the scroll area, so that the bar shows exactly when its
    // height was taken off the columns above.
    m_scroll->setHorizontalScrollBarPolicy(m_scrollAllowance > 0 ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
    // The widths can change while the content's total size stays the same, and then nothing else
    // would redraw the lines.
    m_content->update();
}

void AccountPageView::retranslate()
{
    if (!m_manager) {
        return;
    }
    const QList<AccountTableTitleType> &sections = m_manager->sections();
    for (int i = 0; i < m_titles.size() && i < sections.size(); ++i) {
        m_titles.at(i)->setText(AccountTableTitle::value(sections.at(i)));
    }
    if (m_commissionButton) {
        m_summaryButton->setText(Message::text(QStringLiteral("commission_rates")));
    } else {
        m_summaryButton->setText(Message::text(QStringLiteral("account_statement")));
    }
    // The switch paints its title itself: it is made again in the new language.
    delete m_summarySwitch;
    m_summarySwitch =
        new CommonRadioWidget({.title = Message::text(QStringLiteral("wallet_show_summary_header")),
                               .selected = m_manager->showSummaryHeader(),
                               .onChanged =
                                   [manager = std::weak_ptr<AccountPageDataManager>(m_manager)](bool) {
                                       if (const auto held = manager.lock()) {
                                           held->toggleSummaryHeader();
                                       }
                                   }},
                              m_switchSlot);
    m_summarySwitch->setObjectName(QStringLiteral("accountSummaryHeaderSwitch"));
    // Its column is as wide as its texts need: the title counts among them.
    m_summarySwitch->setMinimumWidth(m_summarySwitch->sizeHint().width());
    m_switchSlot->layout()->addWidget(m_summarySwitch);
    layoutContent();
}

void AccountPageView::applyTheme()
{
    // There is no button on a page without a manager.
    if (m_summaryButton) {
        m_summaryButton->setStyleSheet(buttonStyle());
        applySummaryArrow();
    }
    m_content->update();
}

// The statement button shows its arrow after the text in reading order,
// pointing onward: the button is laid out against the page's direction (its
// icon comes first), and in a right-to-left page the arrow points left.
void AccountPageView::applySummaryArrow()
{
    if (!m_summaryButton || m_commissionButton) {
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_summaryButton->setLayoutDirection(rightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    // The arrow is loaded afresh on each call, so the mirroring below never builds on an already
    // mirrored picture.
    QPixmap arrow = AssetImage::pixmap(DesktopImages::pageIndicatorNext(), QSize(12, 12));
    if (rightToLeft) {
        arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
    }
    m_summaryButton->setIcon(QIcon(arrow));
}

void AccountPageView::onSummaryButton()
{
    if (m_commissionButton) {
        // Without an opener the commission button does nothing when clicked.
        if (m_openCommission) {
            m_openCommission(this);
        }
        return;
    }
    // The address is built from the session at the moment of the click, not when the page is made.
    SystemUtils::launchUrlInBrowser(AFUrl::accountStatementUrl(m_session), m_openUrl);
}
