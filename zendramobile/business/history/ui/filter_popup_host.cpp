/*
 * Lays one pop-up at a time over a page's window and decides when it goes. open() gives the
 * content to the window, places it and starts watching the whole application for mouse presses;
 * close() undoes this and reports the id through onClosed. Events of the page itself either close
 * the pop-up or place it afresh, and the filter lets every event travel on.
 */
#include "business/history/ui/filter_popup_host.h"

#include "ui_kit/widgets/rtl_geometry.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

FilterPopupHost::FilterPopupHost(QWidget *page)
    : QObject(page)
    , m_page(page)
{
    m_page->installEventFilter(this);
}

FilterPopupHost::~FilterPopupHost()
{
    qApp->removeEventFilter(this);
    delete m_content;
}

void FilterPopupHost::open(int id, QWidget *content, QWidget *anchor, int top)
{
    // The pop-up open before reports its own id to onClosed here, so this must come before m_id is
    // overwritten.
    close();
    QWidget *window = m_page->window();
    m_id = id;
    m_anchor = anchor;
    m_top = top;
    m_content = content;
    content->setParent(window);
    // Opaque over the page: views without a fill of their own take the window colour.
    content->setAutoFillBackground(true);
    content->adjustSize();
    place();
    content->show();
    content->raise();
    qApp->installEventFilter(this);
}

void FilterPopupHost::replace(QWidget *content)
{
    if (!m_content) {
        delete content;
        return;
    }
    delete m_content;
    m_content = content;
    content->setParent(m_page->window());
    content->setAutoFillBackground(true);
    content->adjustSize();
    place();
    content->show();
    content->raise();
}

void FilterPopupHost::close()
{
    if (!m_content) {
        return;
    }
    qApp->removeEventFilter(this);
    const int id = m_id;
    QWidget *content = m_content;
    // Cleared before onClosed runs, so the callback sees openId() as -1 and a nested close()
    // returns at once. The content may be running the handler that led here, hence deleteLater()
    // instead of delete.
    m_content = nullptr;
    content->hide();
    content->deleteLater();
    if (onClosed) {
        onClosed(id);
    }
}

void FilterPopupHost::place()
{
    if (!m_content) {
        return;
    }
    QWidget *window = m_page->window();
    const bool rtl = RtlGeometry::isRtl(m_page);
    int start = 0;
    if (m_anchor) {
        const QPoint anchorAt = m_anchor->mapTo(m_page, QPoint(0, 0));
        start = rtl ? anchorAt.x() + m_anchor->width() - m_content->width() : anchorAt.x();
    }
    QPoint at = m_page->mapTo(window, QPoint(start, m_top));
    // Keeps the pop-up inside the window: one 120 wide at x 750 in a window 800 wide moves to 680.
    // One wider than the window gets an upper bound of 0, since std::clamp needs its bounds in
    // order.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - m_content->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - m_content->height())));
    m_content->move(at);
}

bool FilterPopupHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page) {
        switch (event->type()) {
        case QEvent::Hide:
            close();
            break;
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutDirectionChange:
            place();
            break;
        default:
            break;
        }
        return false;
    }
    if (m_content && event->type() == QEvent::MouseButtonPress) {
        if (!watched->isWindowType()) {
            // A press is seen once at its window, then again at every view it reaches.
            return false;
        }
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const auto inside = [&global](const QWidget *view) {
            return view && view->isVisible() && view->rect().contains(view->mapFromGlobal(global));
        };
        // A press on the anchor is the button's own: it toggles the pop-up.
        if (!inside(m_content) && !inside(m_anchor)) {
            close();
        }
    }
    return false;
}
