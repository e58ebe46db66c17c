/*
 * Shows four account figures in one row of labels inside a scroll area without visible bars.
 * refresh() reads the figures, rewrites the labels that changed and calls relayout(), which shares
 * the free width among the gaps and decides whether the arrows show. The account events lead to
 * refresh(), a language change to retranslate() and relayout(), a theme change to applyStyles(),
 * and a resize to relayout() alone. m_shown keeps the figures last coloured, so a theme change
 * recolours them without reading the account again.
 */
#include "business/books/ui/position_summary_widget.h"

#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/books/book_common_function.h"
#include "business/books/ui/common_scroll_indicator.h"
#include "business/place_orders/order_operate_manager.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

namespace {

// Numbers the widgets so that each listens under a key of its own; with a shared key, the
// destructor of one could not name just its own listener.
int g_summaries = 0;

TextStyle summaryStyle(bool bold)
{
    const ThemeData &theme = CurrentTheme::data();
    TextStyle style = theme.textTheme.bodyMedium.value_or(TextStyle{});
    style.fontSize = 14;
    if (bold) {
        style = style.withFontWeight(700);
    }
    return style;
}

// Starts from the label's own font and palette, so only the text colour of the palette changes.
void applyLabelStyle(QLabel *label, const TextStyle &style, const QColor &color)
{
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

PositionSummaryWidget::PositionSummaryWidget(const BusinessManager *business, EventBus &events,
                                             const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_business(business)
    , m_events(events)
    , m_session(session)
    , m_busKey(QStringLiteral("PositionSummaryWidget#%1").arg(++g_summaries))
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_title(new QLabel(m_row))
{
    setObjectName(QStringLiteral("positionSummary"));
    setFixedHeight(kHeight);
    auto *outer = new QHBoxLayout(this);
    // The 1 px bottom margin keeps the children off the line that paintEvent draws there.
    outer->setContentsMargins(0, 0, 0, 1);
    outer->setSpacing(0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Figures to read, not a Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The row fills the viewport while it fits; once the minimum width set in relayout() exceeds
    // the viewport, it scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_scroll->setWidget(m_row);
    outer->addWidget(m_scroll, 1);
    // Works on the hidden scroll bar, which still holds the scroll position. It has to exist
    // before applyStyles() below, whose relayout() shows or hides it.
    m_arrows = new CommonScrollIndicator(m_scroll->horizontalScrollBar(), kArrowStep, kArrowEndInset, this);
    outer->addWidget(m_arrows);

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(kStartPadding, 0, 0, 0);
    row->setSpacing(0);
    m_title->setObjectName(QStringLiteral("summaryTitle"));
    row->addWidget(m_title);
    // Entry 0 of m_gaps is the gap after the title, entries 1 to 4 follow the items; relayout()
    // and contentWidth() rely on this order. The layout owns the spacers, the list only points at
    // them.
    m_gaps.append(new QSpacerItem(int(kTitleGap), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addItem(m_gaps.last());
    for (int i = 0; i < 4; ++i) {
        auto *title = new QLabel(m_row);
        auto *value = new QLabel(m_row);
        title->setObjectName(QStringLiteral("summaryTitle%1").arg(i));
        value->setObjectName(QStringLiteral("summaryValue%1").arg(i));
        // A number keeps its own direction in Arabic: the minus stays in front.
        value->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(title);
        row->addSpacing(int(kValueGap));
        row->addWidget(value);
        m_gaps.append(new QSpacerItem(int(kItemGap), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        row->addItem(m_gaps.last());
        m_titles.append(title);
        m_values.append(value);
    }
    // Takes the width left over, so the items stay together at the start of the row.
    row->addStretch(1);

    retranslate();
    // The labels start with the text for 0, matching the zeros in m_shown, so the first refresh()
    // touches only figures that differ from 0.
    for (int i = 0; i < 4; ++i) {
        m_values.at(i)->setText(StringUtils::getDecimalPrice(2, 0));
    }
    applyStyles();
    refresh();
    PositionSummaryValues::listen(m_events, m_busKey, this, [this] { refresh(); });
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        retranslate();
        relayout();
    });
    // No relayout() call is needed here, since applyStyles() ends with one; update() repaints the
    // bottom line in the new divider colour.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        applyStyles();
        update();
    });
}

// The callback given to listen() captures this widget, so it is taken off the bus under the same
// key before the widget goes.
PositionSummaryWidget::~PositionSummaryWidget()
{
    PositionSummaryValues::stopListening(m_events, m_busKey);
}

// The order must match the figures array in refresh(), because title i and value i share one item.
const std::array<QString, 4> &PositionSummaryWidget::titleKeys()
{
    static const std::array<QString, 4> keys{
        QStringLiteral("net_position_size"), QStringLiteral("wallet_value_open_p&l"),
        QStringLiteral("wallet_value_close_p&l"), QStringLiteral("order_profit")};
    return keys;
}

void PositionSummaryWidget::refresh()
{
    const Values values = PositionSummaryValues::ofCurrentAccount(m_business, m_session);
    const std::array<double, 4> figures{values.netPositionValue, values.openPL, values.closedPL, values.pl};
    bool widthChanged = false;
    for (int i = 0; i < 4; ++i) {
        const QString text = StringUtils::getDecimalPrice(2, figures.at(i));
        QLabel *label = m_values.at(i);
        if (label->text() != text) {
            widthChanged = true;
            label->setText(text);
        }
        // Compared apart from the text: a change too small to alter the shown digits can still
        // move a figure off 0 and so change its colour.
        if (figures.at(i) != m_shown.at(i)) {
            m_shown[i] = figures.at(i);
            applyLabelStyle(label, summaryStyle(false), BookCommonFunction::judgePriceColor(figures.at(i)));
        }
    }
    if (widthChanged) {
        relayout();
    }
}

// An index out of range gives an empty string.
QString PositionSummaryWidget::valueText(int index) const
{
    return index >= 0 && index < m_values.size() ? m_values.at(index)->text() : QString();
}

QString PositionSummaryWidget::titleText(int index) const
{
    return index >= 0 && index < m_titles.size() ? m_titles.at(index)->text() : QString();
}

// Sets texts only; the caller has to run relayout() afterwards because the title widths change.
void PositionSummaryWidget::retranslate()
{
    m_title->setText(Message::text(QStringLiteral("wallet_subtitle_summary")));
    for (int i = 0; i < 4; ++i) {
        m_titles.at(i)->setText(LanguageUtils::upperEngLan(titleKeys().at(i)));
    }
}

// Values are coloured from m_shown, not from a new reading. The closing relayout() is needed
// because a new font changes the size hints.
void PositionSummaryWidget::applyStyles()
{
    const ThemeData &theme = CurrentTheme::data();
    // The titles as the books' column titles.
    const QColor text =
        theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary);
    applyLabelStyle(m_title, summaryStyle(true), text);
    for (QLabel *title : std::as_const(m_titles)) {
        applyLabelStyle(title, summaryStyle(false), text);
    }
    for (int i = 0; i < 4; ++i) {
        applyLabelStyle(m_values.at(i), summaryStyle(false),
                        BookCommonFunction::judgePriceColor(m_shown.at(i)));
    }
    relayout();
}

// Leaves out the gaps that relayout() varies, so the result does not depend on the last layout and
// can be used to choose the next one.
double PositionSummaryWidget::textsWidth() const
{
    double width = kStartPadding + m_title->sizeHint().width();
    for (int i = 0; i < 4; ++i) {
        width += m_titles.at(i)->sizeHint().width() + kValueGap + m_values.at(i)->sizeHint().width();
    }
    return width;
}

// The four item gaps are always equal, so the last one stands for all of them.
double PositionSummaryWidget::contentWidth() const
{
    return textsWidth() + m_gaps.first()->sizeHint().width() + 4 * m_gaps.last()->sizeHint().width();
}

// Asks for the explicit hidden state, as isVisible() would be false while the window itself is not
// shown.
bool PositionSummaryWidget::arrowsShown() const
{
    return !m_arrows->isHidden();
}

void PositionSummaryWidget::relayout()
{
    // The full gaps while the texts leave room for them; narrower ones, down
    // to kMinGap, before the row has to scroll: at the usual window every
    // figure shows whole, however long it grows.
    const double spare = width() - textsWidth();
    const double full = kTitleGap + 4 * kItemGap;
    // The full gaps take 175 + 4 * 64 = 431. With 900 px and texts of 600, spare is 300 and share
    // about 0.696, giving gaps of 121 and 44, 297 in all, so no arrows. With no spare room share
    // is 0, each gap is 16 and the arrows show.
    const double share = std::clamp(spare / full, 0.0, 1.0);
    const int titleGap = int(std::max(kMinGap, std::floor(kTitleGap * share)));
    const int itemGap = int(std::max(kMinGap, std::floor(kItemGap * share)));
    for (int i = 0; i < m_gaps.size(); ++i) {
        m_gaps.at(i)->changeSize(i == 0 ? titleGap : itemGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    // A spacer resized after it was added to a layout takes effect only once the layout is
    // invalidated.
    m_row->layout()->invalidate();
    const double needed = contentWidth();
    m_row->setMinimumWidth(int(std::ceil(needed)));
    // Measured against the whole widget, not the viewport: the arrows narrow the viewport
    // themselves, and would otherwise influence their own visibility.
    m_arrows->setVisible(needed > width());
}

void PositionSummaryWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PositionSummaryWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), CurrentTheme::data().dividerColor);
}
