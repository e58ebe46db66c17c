#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

// The movable frame of the books' operation panels (an order's modify, a
// ticket's modify and close, a position's close): a 400 px box over the
// window with a tab per title, a close button and one page per tab, 62 px
// taller than the selected page's content. It is dragged by its frame; a
// press beside it flashes its border instead of closing it. It fills the
// overlay layer it is shown in and closes that layer.
class BookOperatePanelFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPanelWidth = 400;
    static constexpr double kTabRowHeight = 48;
    static constexpr double kChromeHeight = 62;
    static constexpr int kFrameMargin = 6;

    // titles: text keys. onTabChanged runs after a tapped tab was selected.
    BookOperatePanelFrame(QStringList titles, int selected, std::function<void(int)> onTabChanged,
                          QWidget *parent = nullptr);

    // Opens a frame on the overlay of the context's window; nullptr when
    // there is none (the frame is then deleted).
    static BookOperatePanelFrame *open(QWidget *context, BookOperatePanelFrame *frame);

    int tabCount() const { return int(m_titles.size()); }
    QStringList titles() const { return m_titles; }
    int selectedIndex() const { return m_selected; }
    // Selects a tab (as a tap does, with the callback).
    void selectTab(int index);
    // The page of a tab (taken over); replaces an earlier one.
    void setPage(int index, QWidget *page);
    QWidget *page(int index) const;
    void setContentHeight(double height);
    double contentHeight() const { return m_contentHeight; }
    QWidget *panel() const { return m_frame; }
    bool isHighlighted() const { return m_highlight; }
    // Moves the panel by a drag distance, kept inside the area.
    void panBy(const QPointF &delta);
    // A press outside the panel: the frame flashes for 50 ms.
    void flash();
    // Closes the overlay that shows the panel (or the frame alone).
    void closePanel();

Q_SIGNALS:
    void closing();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTabs();
    void relayout();

    QStringList m_titles;
    int m_selected = 0;
    std::function<void(int)> m_onTabChanged;
    double m_contentHeight = 0;
    QWidget *m_frame;
    QStackedWidget *m_pages;
    QList<QLabel *> m_tabLabels;
    QList<QWidget *> m_tabLines;
    QPointF m_position;
    bool m_placed = false;
    bool m_highlight = false;
    bool m_closing = false;
    std::optional<QPointF> m_dragFrom;
};
