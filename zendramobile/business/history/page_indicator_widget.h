#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QToolButton;

// A numbered pager: previous, up to seven page numbers around the current
// one (with the first and last always reachable) and next.
class PageIndicatorWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShownNumbers = 7;

    explicit PageIndicatorWidget(QWidget *parent = nullptr);

    // total records, records per page, current page index (0-based).
    void setPaging(qint64 total, qint64 pageSize, int currentIndex);
    int pageCount() const { return m_pageCount; }
    int currentIndex() const { return m_current; }
    // The page numbers on the buttons, in order.
    QList<int> shownPages() const;

    std::function<void(int index)> onPageChosen;

private:
    void rebuild();
    void choose(int index);

    QHBoxLayout *m_layout;
    QToolButton *m_previous;
    QToolButton *m_next;
    QList<QToolButton *> m_numbers;
    int m_pageCount = 1;
    int m_current = 0;
};
