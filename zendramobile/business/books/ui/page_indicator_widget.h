#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

// The numbered pager under a paged table (the trade history uses it).
//
// Use: make one with a callback, then call setData(total records, page size,
// current page index) whenever the owner's numbers change (after each
// answer). The pager shows « 1 2 … 9 10 11 … 29 30 »: the first two and last
// two pages always reachable, up to five pages around the current one and
// ellipses where pages are left out. A tap on a page (or an arrow) makes it
// current and reports (total pages, page index) to the callback, never the
// same pair twice in a row. Page indexes are 0-based; the texts are 1-based.
enum class PagerItemTypes { prev, next, ellipsis, number };

struct PagerIndicatorItem
{
    PagerItemTypes type = PagerItemTypes::number;
    std::optional<int> page; // the page it leads to; none for an inert item
    bool current = false;

    bool operator==(const PagerIndicatorItem &) const = default;
};

class PageIndicatorWidget : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(int totalPages, int pageIndex)>;

    static constexpr int kItemHeight = 30;
    static constexpr int kItemMargin = 4;
    static constexpr int kSideWidth = 2;

    explicit PageIndicatorWidget(Callback callback, QWidget *parent = nullptr);

    // The pager's items for T pages with page c current.
    static QList<PagerIndicatorItem> items(int totalPages, int current);
    // The items as text, for logs and tests: "« 1 2 … 9 10 »", the current
    // page in brackets ("[1]").
    static QString describe(const QList<PagerIndicatorItem> &items);

    // The owner's numbers. The pager starts again from pageIndex (0 when it
    // lies beyond the last page) the first time and whenever the number of
    // pages changes; otherwise the pager keeps its own current page.
    void setData(int totalRecords, int pageSize, int pageIndex);

    int totalPages() const { return m_total; }
    int currentPage() const { return m_current; }
    const QList<PagerIndicatorItem> &shownItems() const { return m_items; }
    // What a tap on the item at position i of shownItems() does.
    void tapItem(int i);
    // The views of the items, in order (tests, screenshots).
    QList<QWidget *> itemViews() const { return m_views; }

private:
    void rebuild();

    Callback m_callback;
    bool m_started = false;
    int m_pageSize = 1;
    int m_total = 0;
    int m_current = 0;
    std::optional<std::pair<int, int>> m_lastReported;
    QList<PagerIndicatorItem> m_items;
    QList<QWidget *> m_views;
};
