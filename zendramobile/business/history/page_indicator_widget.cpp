/*
 * Draws a pager whose number buttons are created once and then relabelled, hidden or checked as
 * the page changes. setPaging() and choose() both update the current index and end in rebuild(),
 * but only choose() reports through onPageChosen. Indexes are 0-based inside, while button numbers
 * are 1-based.
 */
#include "business/history/page_indicator_widget.h"

#include "common/utils/number_format.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

PageIndicatorWidget::PageIndicatorWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("historyPager"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_previous->setObjectName(QStringLiteral("pagerPrevious"));
    m_next->setObjectName(QStringLiteral("pagerNext"));
    m_previous->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    m_next->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
    m_previous->setAutoRaise(true);
    m_next->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this, [this] { choose(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { choose(m_current + 1); });
    m_layout->addWidget(m_previous);
    for (int i = 0; i < kShownNumbers; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("pagerNumber"));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setMinimumWidth(28);
        // The page is read from the button at click time, since rebuild() keeps assigning it new
        // numbers.
        connect(button, &QToolButton::clicked, this,
                [this, button] { choose(button->property("page").toInt() - 1); });
        m_numbers.append(button);
        m_layout->addWidget(button);
    }
    m_layout->addWidget(m_next);
    rebuild();
}

void PageIndicatorWidget::setPaging(qint64 total, qint64 pageSize, int currentIndex)
{
    const qint64 size = pageSize > 0 ? pageSize : 1;
    // Rounds up: 101 records at 20 a page give (101 + 19) / 20 = 6. No records, or a negative
    // total, still give one page.
    m_pageCount = int(std::max<qint64>(1, (std::max<qint64>(total, 0) + size - 1) / size));
    m_current = std::clamp(currentIndex, 0, m_pageCount - 1);
    rebuild();
}

QList<int> PageIndicatorWidget::shownPages() const
{
    const int count = std::min(kShownNumbers, m_pageCount);
    // Centres the window, then keeps it inside the range. Of 20 pages, index 9 gives 10 - 3 = 7,
    // so 7 to 13; index 19 gives 17, cut to 14, so 14 to 20.
    int first = std::clamp(m_current + 1 - count / 2, 1, m_pageCount - count + 1);
    QList<int> pages;
    for (int i = 0; i < count; ++i) {
        pages.append(first + i);
    }
    return pages;
}

void PageIndicatorWidget::rebuild()
{
    const QList<int> pages = shownPages();
    for (int i = 0; i < m_numbers.size(); ++i) {
        QToolButton *button = m_numbers.at(i);
        const bool shown = i < pages.size();
        button->setVisible(shown);
        if (shown) {
            button->setText(NumberFormat::integer(pages.at(i)));
            button->setProperty("page", pages.at(i));
            // A click toggles a checkable button by itself; setting the mark here restores it when
            // the current page is clicked again.
            button->setChecked(pages.at(i) == m_current + 1);
        }
    }
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < m_pageCount);
}

void PageIndicatorWidget::choose(int index)
{
    if (index < 0 || index >= m_pageCount) {
        return;
    }
    // The index is stored before the callback runs, so the callback may call setPaging() itself.
    m_current = index;
    rebuild();
    if (onPageChosen) {
        onPageChosen(index);
    }
}
