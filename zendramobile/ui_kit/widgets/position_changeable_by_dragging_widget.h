#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

struct PositionChangeableArgs
{
    // The panel's content (taken over); it fills the panel.
    QWidget *child = nullptr;
    double width = 0;
    double height = 0;
    // From the start edge of the layer (the right one in right-to-left layout).
    double initialStart = 0;
    double initialTop = 0;
    // Fills the layer behind the panel.
    std::optional<QColor> veilColor;
    // Every press on the layer, with whether it lies inside the panel.
    std::function<void(bool inside)> onTap;
};

// A panel of fixed size floating over a layer that covers its parent (an
// overlay). Dragging the panel moves it, never beyond the layer's edges; a
// press on the layer is reported with whether it falls inside the panel, so
// that the owner can answer presses beside it. Presses that the content
// handles (buttons, fields) stay with the content.
class PositionChangeableByDraggingWidget : public QWidget
{
    Q_OBJECT
public:
    // Pixels of the panel kept inside the window when the window shrinks.
    static constexpr double kKeepVisible = 120;

    explicit PositionChangeableByDraggingWidget(PositionChangeableArgs args, QWidget *parent = nullptr);

    double start() const { return m_start; }
    double top() const { return m_top; }
    QWidget *panel() const { return m_panel; }
    QWidget *child() const { return m_child; }
    QSizeF panelSize() const { return {m_args.width, m_args.height}; }
    // The panel's rectangle in the layer, physical.
    QRectF panelRect() const;
    // The tap rule: inside when the point (from the layer's top-left corner)
    // lies within the panel, edges included.
    bool isInsidePanel(const QPointF &point) const;

    // One pan update of the panel by a pointer movement (physical pixels).
    void panBy(const QPointF &delta);
    // Pulls the panel back when the window got smaller than start or top + 120.
    void updatePositionByScreenSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placePanel();

    PositionChangeableArgs m_args;
    QWidget *m_panel = nullptr;
    QPointer<QWidget> m_child;
    double m_start = 0;
    double m_top = 0;
    std::optional<QPointF> m_lastPan;
};
