#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// A movable panel over the window (order entry, the books' operation panels):
// a 400 px frame with a tab per title, a close button and one page per tab,
// 62 px taller than the selected page's content. It is dragged by its frame;
// a press beside it flashes its border instead of closing it. It fills the
// overlay layer it is shown in and closes that layer. Escape closes it as its
// close button does.
class MovableTabPanel : public QWidget
{
    Q_OBJECT
public:
    // A one-pixel line across the panel in the theme's divider colour.
    static QWidget *separator(QWidget *parent = nullptr);

    static constexpr double kPanelWidth = 400;
    static constexpr double kTabRowHeight = 48;
    static constexpr double kChromeHeight = 62;
    static constexpr int kFrameMargin = 6;

    // Object names of the panel's frame and of its close button.
    MovableTabPanel(const QString &frameName, const QString &closeName, QWidget *parent = nullptr);

    // Builds the tab row and one empty page per title (text keys); called once.
    void setTabs(QStringList titles, int selected);

    int tabCount() const { return int(m_titles.size()); }
    QStringList titles() const { return m_titles; }
    int selectedIndex() const { return m_selected; }
    // Selects a tab; a tap on a tab comes here.
    virtual void selectTab(int index);
    // The page of a tab (taken over); replaces an earlier one.
    void setPage(int index, QWidget *page);
    QWidget *page(int index) const;
    // The height of the selected page's content; the frame is 62 px taller.
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double height);
    QWidget *panel() const { return m_frame; }
    bool isHighlighted() const { return m_highlight; }
    QPointF panelPosition() const { return m_position; }
    // Moves the panel by a drag distance, kept inside the area.
    void panBy(const QPointF &delta);
    // A press outside the panel: the frame flashes for 50 ms.
    void flash();
    // Closes the overlay that shows the panel (or the panel alone).
    void closePanel();

Q_SIGNALS:
    void closing();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTabs();
    void relayout();

    QString m_closeName;
    QStringList m_titles;
    int m_selected = 0;
    double m_contentHeight = 0;
    QWidget *m_frame;
    QVBoxLayout *m_column;
    QStackedWidget *m_pages = nullptr;
    QList<QLabel *> m_tabLabels;
    QList<QWidget *> m_tabLines;
    QPointF m_position;
    bool m_placed = false;
    bool m_highlight = false;
    bool m_closing = false;
    std::optional<QPointF> m_dragFrom;
};
