/*
 * Lays eight invisible child widgets over the borders of a window and turns a left press on one
 * into a resize. The platform is asked first; when it refuses, the grip computes the geometry
 * itself from the state saved at the press. An event filter on the window places, shows or hides
 * the grips again whenever its size, state or children change. Grips and their manager are
 * children of the window and go with it.
 */
#include "ui_kit/chrome/window_resize_grips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// Corners are tested before single edges, since a corner has a horizontal edge too and would
// otherwise get the plain horizontal cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    if ((top && left) || (bottom && right)) {
        return Qt::SizeFDiagCursor;
    }
    if ((top && right) || (bottom && left)) {
        return Qt::SizeBDiagCursor;
    }
    return (left || right) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// One grip: invisible, it only takes the press and starts the resize.
class Grip : public QWidget
{
public:
    Grip(Qt::Edges edges, QWidget *window)
        : QWidget(window)
        , m_edges(edges)
    {
        setObjectName(QStringLiteral("windowResizeGrip"));
        setCursor(cursorFor(edges));
        // Presses the grip ignores, such as a right click, stop here instead of reaching the
        // window below.
        setAttribute(Qt::WA_NoMousePropagation);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        event->accept();
        QWidget *target = window();
        QWindow *handle = target->windowHandle();
        // When the platform accepts, m_manual stays empty and the move handler does nothing.
        if (handle && handle->startSystemResize(m_edges)) {
            return;
        }
        m_manual = Manual{event->globalPosition().toPoint(), target->geometry()};
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_manual) {
            return;
        }
        event->accept();
        QWidget *target = window();
        const QPoint delta = event->globalPosition().toPoint() - m_manual->pressGlobal;
        // Worked out from the geometry at the press and the whole pointer travel, not from the
        // last step. An edge held at the minimum size therefore stays put until the pointer comes
        // back to it.
        QRect geometry = m_manual->startGeometry;
        // Takes the larger of the set minimum and the layout's hint. The 1 x 1 floor covers a hint
        // that is invalid, which Qt gives as negative sizes.
        const QSize minimum =
            target->minimumSize().expandedTo(target->minimumSizeHint()).expandedTo(QSize(1, 1));
        if (m_edges.testFlag(Qt::LeftEdge)) {
            // QRect::right() is left + width - 1, hence the + 1. With left 100, right 499 and a
            // minimum width of 300, left stops at 499 - 300 + 1 = 200, which leaves exactly 300.
            // setLeft keeps the right edge where it is.
            geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() - minimum.width() + 1));
        }
        if (m_edges.testFlag(Qt::RightEdge)) {
            // The mirror case: with left 100 and a minimum of 300, right stops at 100 + 300 - 1 =
            // 399.
            geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum.width() - 1));
        }
        if (m_edges.testFlag(Qt::TopEdge)) {
            geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() - minimum.height() + 1));
        }
        if (m_edges.testFlag(Qt::BottomEdge)) {
            geometry.setBottom(
                std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height() - 1));
        }
        target->setGeometry(geometry);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        m_manual.reset();
    }

private:
    struct Manual
    {
        QPoint pressGlobal;
        QRect startGeometry;
    };

    Qt::Edges m_edges;
    std::optional<Manual> m_manual;
};

const char *const kInstalledProperty = "_windowResizeGrips";

} // namespace

WindowResizeGrips *WindowResizeGrips::install(QWidget *window)
{
    if (!window) {
        return nullptr;
    }
    // A window without the property yields a null pointer here, so the first call goes on to
    // create the grips.
    if (auto *existing = window->property(kInstalledProperty).value<WindowResizeGrips *>()) {
        return existing;
    }
    auto *grips = new WindowResizeGrips(window);
    window->setProperty(kInstalledProperty, QVariant::fromValue(grips));
    return grips;
}

WindowResizeGrips::WindowResizeGrips(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    const QList<Qt::Edges> edges{
        Qt::LeftEdge,
        Qt::RightEdge,
        Qt::TopEdge,
        Qt::BottomEdge,
        Qt::TopEdge | Qt::LeftEdge,
        Qt::TopEdge | Qt::RightEdge,
        Qt::BottomEdge | Qt::LeftEdge,
        Qt::BottomEdge | Qt::RightEdge,
    };
    // The grips are created before the filter is installed, so their own ChildAdded events do not
    // queue extra calls of place().
    for (const Qt::Edges edge : edges) {
        m_grips.append(new Grip(edge, window));
    }
    window->installEventFilter(this);
    place();
}

QList<QWidget *> WindowResizeGrips::grips() const
{
    return m_grips;
}

QWidget *WindowResizeGrips::grip(Qt::Edges edges) const
{
    for (QWidget *widget : m_grips) {
        // The cast holds because the constructor puts nothing but Grip objects in the list. The
        // match is exact: asking for the left edge does not find a left corner.
        if (static_cast<Grip *>(widget)->edges() == edges) {
            return widget;
        }
    }
    return nullptr;
}

// Strips stop kCorner short of each end to leave the corners free. In an 800 x 600 window the
// right strip is at (795, 10), 5 wide and 580 high, and the bottom right corner is the 10 x 10
// square at (790, 590).
void WindowResizeGrips::place()
{
    if (!m_window) {
        return;
    }
    const int w = m_window->width();
    const int h = m_window->height();
    const bool resizable = !(m_window->isMaximized() || m_window->isFullScreen());
    for (QWidget *widget : std::as_const(m_grips)) {
        const Qt::Edges edges = static_cast<Grip *>(widget)->edges();
        const bool corner = (edges.testFlag(Qt::LeftEdge) || edges.testFlag(Qt::RightEdge)) &&
                            (edges.testFlag(Qt::TopEdge) || edges.testFlag(Qt::BottomEdge));
        QRect area;
        if (corner) {
            const int x = edges.testFlag(Qt::LeftEdge) ? 0 : w - kCorner;
            const int y = edges.testFlag(Qt::TopEdge) ? 0 : h - kCorner;
            area = QRect(x, y, kCorner, kCorner);
        } else if (edges == Qt::LeftEdge) {
            area = QRect(0, kCorner, kEdge, h - 2 * kCorner);
        } else if (edges == Qt::RightEdge) {
            area = QRect(w - kEdge, kCorner, kEdge, h - 2 * kCorner);
        } else if (edges == Qt::TopEdge) {
            area = QRect(kCorner, 0, w - 2 * kCorner, kEdge);
        } else {
            area = QRect(kCorner, h - kEdge, w - 2 * kCorner, kEdge);
        }
        widget->setGeometry(area);
        widget->setVisible(resizable);
        widget->raise();
    }
}

// Only observes: the base class answers false, so the window still handles each of these events
// itself.
bool WindowResizeGrips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Show:
            place();
            break;
        case QEvent::ChildAdded:
            // Content added later is stacked above older children: raise the
            // grips again once it is in place.
            QMetaObject::invokeMethod(this, &WindowResizeGrips::place, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
