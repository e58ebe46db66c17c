/*
 * Watches one view's mouse events and turns a left press and a long enough move into a symbol drag
 * aimed at the chart. The press only stores its point; a later move looks up the symbol there and
 * creates the gesture, which then takes the moves until the release ends it. The stored point and
 * the gesture are the whole state: no point means no drag can start, and a live gesture means
 * events are kept from the view.
 */
#include "business/books/ui/book_symbol_drag.h"

#include "business/shell/chart_books_panel_symbol_drag.h"
#include "business/shell/global_data_manager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

BookSymbolDrag::BookSymbolDrag(QWidget *view, GlobalDataManager *global,
                               std::function<std::optional<QString>(QPoint)> symbolAt)
    : QObject(view)
    , m_view(view)
    , m_global(global)
    , m_symbolAt(std::move(symbolAt))
{
    view->installEventFilter(this);
}

BookSymbolDrag::~BookSymbolDrag()
{
    if (m_drag) {
        m_drag->onPanCancel();
    }
}

QPointF BookSymbolDrag::windowPosition(QPoint viewPosition) const
{
    return m_view->mapTo(m_view->window(), viewPosition);
}

bool BookSymbolDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        if (m_drag) {
            // The release of the last drag never came (the window lost the
            // mouse): that drag is over.
            const std::unique_ptr<DragSymbolToChartGesture> lost = std::move(m_drag);
            // The member is already empty here, so dragging() answers false while the cancel runs.
            lost->onPanCancel();
        }
        m_pressAt = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressAt || !(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        const QPoint at = mouse->position().toPoint();
        if (!m_drag) {
            // With a drag distance of 10, a move by (6, 3) sums to 9 and stays a click, while (6,
            // 4) sums to 10 and starts the drag.
            if ((at - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
                return false;
            }
            // The row under the press counts, since the pointer may have reached another row by
            // now.
            const std::optional<QString> symbol = m_symbolAt ? m_symbolAt(*m_pressAt) : std::nullopt;
            if (!symbol || symbol->isEmpty()) {
                // A row without a symbol: the view keeps the press as before.
                m_pressAt.reset();
                return false;
            }
            m_drag = std::make_unique<DragSymbolToChartGesture>(
                m_global ? m_global->heldChartAndBooksPanelModel() : nullptr, true, symbol);
            m_drag->onPanStart(windowPosition(*m_pressAt));
            if (onStarted) {
                onStarted();
            }
        }
        m_drag->onPanUpdate(windowPosition(at));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        m_pressAt.reset();
        if (!m_drag) {
            return false;
        }
        const std::unique_ptr<DragSymbolToChartGesture> drag = std::move(m_drag);
        drag->onPanEnd(windowPosition(mouse->position().toPoint()),
                       m_view->layoutDirection() == Qt::RightToLeft);
        return true;
    }
    default:
        return false;
    }
}
