#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The pop-ups of a filter bar (the books' lists and calendar): at most one
// open per page, laid over the window below its button so the page's bounds
// never cut it, and left open while the trader types into the bar (the symbol
// field filters its list as it changes). A press anywhere beside the pop-up
// and its button, hiding the page or opening another pop-up closes it.
//
//     m_popups.open(kRangeList, new BookExpandListWidget(args), m_rangeButton, 44);
class FilterPopupHost : public QObject
{
    Q_OBJECT
public:
    explicit FilterPopupHost(QWidget *page);
    ~FilterPopupHost() override;

    // Opens content (taken over) with its top at `top` of the page and its
    // start edge at the anchor's start edge; the one open before closes.
    void open(int id, QWidget *content, QWidget *anchor, int top);
    // Swaps the open pop-up's content, keeping its place (a list refilled).
    void replace(QWidget *content);
    void close();

    // The id of the open pop-up; -1 when none is open.
    int openId() const { return m_content ? m_id : -1; }
    bool isOpen(int id) const { return openId() == id; }
    QWidget *content() const { return m_content; }

    // Called after the pop-up closed, however it closed.
    std::function<void(int id)> onClosed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_page;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchor;
    int m_id = -1;
    int m_top = 0;
};
