/*
 * Builds, sizes and paints the panel's tabs and passes taps on to the owner's callback. The tabs
 * are made once, in the constructor, and kept in one list, main titles first and right-hand ones
 * after; the cached text widths follow the same order, so a position below the number of main
 * titles means a main tab. measure() caches the text widths, fitPadding() turns them into a side
 * room and group widths, and relayout() places the views from those sums. A resize runs only the
 * last two steps, while a language change starts again at measure().
 */
#include "business/books/ui/book_panel_tab_bar.h"

#include "business/books/ui/common_scroll_indicator.h"
#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The selected title in the theme's bright title style, the others in its
// grey one; both 15 px.
TextStyle tabStyle(bool selected)
{
    const ThemeData &theme = CurrentTheme::data();
    TextStyle style =
        (selected ? theme.textTheme.titleMedium : theme.primaryTextTheme.titleMedium).value_or(TextStyle());
    style.fontSize = 15;
    return style;
}

QFont tabFont(const QFont &base, bool selected)
{
    return tabStyle(selected).font(base);
}

// One tab: its title centred, a 4 px bar under it when selected, the
// outline colour behind it under the pointer.
class BookTabView final : public HoverWidget
{
public:
    BookTabView(const QString &key, QWidget *parent)
        : HoverWidget(parent)
        , m_key(key)
    {
        setObjectName(QStringLiteral("bookPanelTab"));
        setCursor(Qt::PointingHandCursor);
        // Named by its painted title, in the language on show.
        const auto rename = [this] {
            setAccessibleName(Message::text(m_key));
        };
        rename();
        connect(&Message::instance(), &Message::languageChanged, this, rename);
        setFixedHeight(BookPanelTabBar::kHeight);
        // A page tab to assistive tools, the chosen one selected.
        setAccessibleRole(QAccessible::PageTab);
        setAccessibleSelected([this] { return m_selected; });
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemeData &theme = CurrentTheme::data();
        if (isHovered()) {
            painter.fillRect(rect(), theme.colorScheme.outline);
        }
        if (m_selected) {
            painter.fillRect(QRect(0, height() - 4, width(), 4), theme.colorScheme.outline);
        }
        // Text colours from the text styles, never the outline colour the
        // hover and the bar are drawn in: the title stays readable over both.
        const TextStyle style = tabStyle(m_selected);
        painter.setFont(style.font(font()));
        painter.setPen(style.colorOr(m_selected ? theme.primaryColor : theme.colorScheme.secondary));
        // The title's box stops above the bar whether or not the tab is selected, so the title
        // does not jump when the selection changes.
        painter.drawText(QRect(0, 0, width(), height() - 4), Qt::AlignCenter, Message::text(m_key));
    }

private:
    QString m_key;
    bool m_selected = false;
};

// A scroll area without frame, background or visible bars. The hidden horizontal bar still holds
// the scroll range, which is what lets the arrows drive the main tabs.
QScrollArea *bareScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The tabs are the stops; the strip that scrolls them is none.
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size relayout() gives it; a resizable area would fit it to the
    // viewport.
    area->setWidgetResizable(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

// Each scroll area's content is made without a parent, as setWidget() takes ownership of it. The
// initialisers rely on the members' declaration order: the strip has to exist before the main area
// and the right-hand box that are its children.
BookPanelTabBar::BookPanelTabBar(QStringList mainTitles, QStringList rightTitles, int selected,
                                 std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_mainTitles(std::move(mainTitles))
    , m_rightTitles(std::move(rightTitles))
    , m_selected(selected)
    , m_onTap(std::move(onTap))
    , m_outer(bareScrollArea(this))
    , m_strip(new QWidget)
    , m_mainArea(bareScrollArea(m_strip))
    , m_mainRow(new QWidget)
    , m_rightBox(new QWidget(m_strip))
    , m_arrows(nullptr)
{
    setObjectName(QStringLiteral("bookPanelTabs"));
    setFixedHeight(kHeight);
    m_outer->setWidget(m_strip);
    m_mainArea->setWidget(m_mainRow);
    // Made before measure() and applyTheme() run below, since both reach the arrows through this
    // pointer.
    m_arrows = new CommonScrollIndicator(m_mainArea->horizontalScrollBar(), 0, 0, m_strip);
    for (int i = 0; i < count(); ++i) {
        auto *tab = new BookTabView(allTitles().at(i), i < m_mainTitles.size() ? m_mainRow : m_rightBox);
        // The first position of the title among all titles.
        const int index = int(allTitles().indexOf(allTitles().at(i)));
        tab->setOnTap([this, index] { tapTab(index); });
        tab->setSelected(i == m_selected);
        m_tabs.append(tab);
    }
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        // Widths first: relayout() works from the cached text widths and does not measure the
        // titles again.
        measure();
        relayout();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &BookPanelTabBar::applyTheme);
    measure();
    applyTheme();
}

BookPanelTabBar::~BookPanelTabBar() = default;

// A sum of 200 gives 270 and a sum of 300 stays 300; 0 stays 0, so a bar without right-hand titles
// keeps no empty box.
double BookPanelTabBar::rightGroupWidth(double titlesSum)
{
    return titlesSum > 0 && titlesSum < kMinRightWidth ? kMinRightWidth : titlesSum;
}

double BookPanelTabBar::textWidth(const QString &key) const
{
    // The wider of the two looks, so that selecting a tab never cuts its title.
    const QString text = Message::text(key);
    return std::max(StringUtils::getSizeWithTextStyle(tabFont(font(), false), text).width(),
                    StringUtils::getSizeWithTextStyle(tabFont(font(), true), text).width());
}

double BookPanelTabBar::titleWidth(const QString &key) const
{
    return std::ceil(textWidth(key) + m_padding);
}

QString BookPanelTabBar::tabText(int index) const
{
    return Message::text(allTitles().value(index));
}

void BookPanelTabBar::measure()
{
    m_textWidths.clear();
    for (const QString &key : allTitles()) {
        m_textWidths.append(textWidth(key));
    }
    fitPadding(availableWidth());
}

// The room left for the tabs: the bar less the trailing view and its 10 px gap, and 0 when the bar
// is narrower than those.
double BookPanelTabBar::availableWidth() const
{
    const int trailingWidth = m_trailing ? m_trailing->width() + 10 : 0;
    return std::max(0, width() - trailingWidth);
}

// Sets the padding, both group widths, the arrows' step and each tab's fixed width, but moves
// nothing; relayout() does that afterwards.
void BookPanelTabBar::fitPadding(double available)
{
    const auto sums = [this](double padding) {
        double main = 0;
        double right = 0;
        for (int i = 0; i < m_textWidths.size(); ++i) {
            (i < m_mainTitles.size() ? main : right) += std::ceil(m_textWidths.at(i) + padding);
        }
        return std::pair{main, right};
    };
    // The full 20 px at each side while every tab fits with it; else less, down
    // to kMinTitlePadding, before the main tabs scroll behind arrows.
    m_padding = kTitlePadding;
    auto [main, right] = sums(m_padding);
    right = rightGroupWidth(right);
    if (main + right > available && !m_textWidths.isEmpty()) {
        double texts = 0;
        for (double text : std::as_const(m_textWidths)) {
            texts += text;
        }
        // A pixel a tab for the rounding up of each tab's width.
        const double tabs = double(m_textWidths.size());
        // For example, eight tabs with 400 px of text need 720 px at full padding. In 640 px,
        // floor((640 - 400 - 8) / 8) gives 29, and the rounded widths then add up to 640 at most.
        m_padding =
            std::clamp(std::floor((available - texts - tabs) / tabs), kMinTitlePadding, kTitlePadding);
        // The right-hand group gives up its 270 px minimum here and gets it back only at the
        // smallest padding. The clamp can return the full padding, when that minimum alone made
        // the row too wide.
        std::tie(main, right) = sums(m_padding);
        if (m_padding == kMinTitlePadding) {
            right = rightGroupWidth(right);
        }
    }
    m_mainWidth = main;
    m_rightWidth = right;
    // One step is the average width of a main tab; without main tabs it is 0, which avoids a
    // division by zero.
    m_arrows->setStep(m_mainTitles.isEmpty() ? 0 : m_mainWidth / m_mainTitles.size());
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Rounded up as in the sums above, so the tabs of a group add up to the width counted for
        // it.
        m_tabs.at(i)->setFixedWidth(qCeil(m_textWidths.value(i) + m_padding));
    }
}

bool BookPanelTabBar::arrowsShown() const
{
    // isHidden() tells what relayout() last set, even while the bar itself is not on screen;
    // isVisible() would be false then.
    return !m_arrows->isHidden();
}

void BookPanelTabBar::setTrailing(QWidget *view)
{
    m_trailing = view;
    if (view) {
        // Changing the parent hides a widget, hence the show() after it.
        view->setParent(this);
        view->show();
    }
    relayout();
}

// Changes only the look and the stored index and does not call the tap callback, so the owner can
// use it without a loop. An index outside the list leaves no tab selected.
void BookPanelTabBar::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_tabs.size(); ++i) {
        // The cast holds because the constructor puts nothing but BookTabView objects in this
        // list.
        static_cast<BookTabView *>(m_tabs.at(i))->setSelected(i == index);
    }
}

void BookPanelTabBar::tapTab(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }
    // Selected before the callback runs: BookPanelMainView::selectTab() then finds the index
    // already set and does not set it again.
    setSelectedIndex(index);
    if (m_onTap) {
        m_onTap(index);
    }
}

void BookPanelTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Works out each position from the reading start and mirrors it by hand for right to left, because
// move() and setGeometry() take physical coordinates.
void BookPanelTabBar::relayout()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int trailingWidth = m_trailing ? m_trailing->width() + 10 : 0;
    const double available = availableWidth();
    fitPadding(available);
    // The main tabs keep at least 100 px, arrows included. With 300 px available and a right-hand
    // group of 270, the strip becomes 370 wide and runs past the outer area, which clips it.
    const double stripWidth = std::max(available, m_rightWidth + kMinMainRoom);
    const int h = kHeight;
    m_outer->setGeometry(rtl ? trailingWidth : 0, 0, qRound(available), h);
    m_strip->resize(qRound(stripWidth), h);

    // Main tabs in their own row, start-aligned.
    double x = 0;
    for (int i = 0; i < m_mainTitles.size(); ++i) {
        QWidget *tab = m_tabs.at(i);
        tab->move(qRound(rtl ? m_mainWidth - x - tab->width() : x), 0);
        x += tab->width();
    }
    // The row has its full width even when the main area is narrower; the excess is what scrolls.
    m_mainRow->resize(qCeil(m_mainWidth), h);

    const double mainRoom = stripWidth - m_rightWidth;
    const bool arrows = m_mainWidth > std::max(available - m_rightWidth, 0.0);
    m_arrows->setVisible(arrows);
    const double arrowsWidth = arrows ? m_arrows->width() : 0;
    const double mainArea = std::max(0.0, mainRoom - arrowsWidth);
    // Turns a start measured in reading direction into an x: in a 600 px strip, a 200 px view at
    // start 0 goes to 400 when right to left.
    const auto physical = [&](double start, double w) {
        return rtl ? stripWidth - start - w : start;
    };
    m_mainArea->setGeometry(qRound(physical(0, mainArea)), 0, qRound(mainArea), h);
    if (arrows) {
        m_arrows->move(qRound(physical(mainArea, arrowsWidth)), (h - m_arrows->height()) / 2);
    }
    m_rightBox->setGeometry(qRound(physical(stripWidth - m_rightWidth, m_rightWidth)), 0, qCeil(m_rightWidth),
                            h);
    // The right-hand titles stand at the end of their box.
    double used = 0;
    for (int i = int(m_mainTitles.size()); i < m_tabs.size(); ++i) {
        used += m_tabs.at(i)->width();
    }
    // The spare room goes before the first title: tabs of 200 px in a 270 px box start at 70.
    double rx = m_rightWidth - used;
    for (int i = int(m_mainTitles.size()); i < m_tabs.size(); ++i) {
        QWidget *tab = m_tabs.at(i);
        tab->move(qRound(rtl ? m_rightWidth - rx - tab->width() : rx), 0);
        rx += tab->width();
    }
    if (m_trailing) {
        // The 10 px gap lies on the outer side of the view, at the bar's very end in either
        // direction.
        m_trailing->move(rtl ? 10 : width() - trailingWidth, 0);
    }
}

void BookPanelTabBar::applyTheme()
{
    for (QWidget *tab : m_tabs) {
        // A tab reads its colours from the theme as it paints, so a repaint is enough.
        tab->update();
    }
    m_arrows->update();
}
