#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DragSymbolToChartGesture;
class GlobalDataManager;
class QWidget;

// Lets the trader drag the symbol of a book row onto the main chart. It
// watches a view's mouse events: a left press on a row followed by a move
// past the platform's drag distance starts the drag with the symbol that row
// shows (the panel draws the name beside the pointer), and the release shows
// that symbol on the chart when it is over the chart area. The moves and the
// release of a running drag go to the drag alone, so the row takes no tap and
// no selection from them; a press, a click or a double click that never
// moves that far reaches the view unchanged.
class BookSymbolDrag final : public QObject
{
    Q_OBJECT
public:
    // symbolAt: the symbol of the row under a point of the view; none or an
    // empty text for a point without a row or a row without a symbol cell.
    // The drag goes to the session's chart-and-books panel, if one is up
    // (none without a session: the drag then shows nothing).
    BookSymbolDrag(QWidget *view, GlobalDataManager *global,
                   std::function<std::optional<QString>(QPoint)> symbolAt);
    // A drag still running (the view goes away under the pointer) is
    // cancelled, so its bubble does not stay.
    ~BookSymbolDrag() override;

    bool dragging() const { return m_drag != nullptr; }
    // Called when a drag starts, before the view sees anything of it again
    // (a view puts back what the press changed).
    std::function<void()> onStarted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF windowPosition(QPoint viewPosition) const;

    QWidget *m_view;
    GlobalDataManager *m_global;
    std::function<std::optional<QString>(QPoint)> m_symbolAt;
    std::optional<QPoint> m_pressAt;
    std::unique_ptr<DragSymbolToChartGesture> m_drag;
};
