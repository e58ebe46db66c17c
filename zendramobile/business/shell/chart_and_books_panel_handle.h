#pragma once

#include "business/shell/chart_books_panel_model.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

// One drag handle of the chart-and-books panel: the row-resize handle between
// the chart and the books, or the column-resize handle between the market
// watch and the chart. Pressing starts its drag, moving resizes by the
// pointer's delta, releasing (after moving or not) ends the drag. It is drawn
// in the divider colour while its drag runs, and is transparent otherwise.
class ChartAndBooksPanelHandle : public QWidget
{
    Q_OBJECT
public:
    using DragHandle = ChartAndBooksPanelModel::DragHandle;

    ChartAndBooksPanelHandle(std::weak_ptr<ChartAndBooksPanelModel> model, DragHandle kind,
                             QWidget *parent = nullptr);

    DragHandle kind() const { return m_kind; }
    bool dragging() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A handle hidden in the middle of a drag cancels it.
    void hideEvent(QHideEvent *event) override;

private:
    void endDrag();

    std::weak_ptr<ChartAndBooksPanelModel> m_model;
    DragHandle m_kind;
    std::optional<QPointF> m_lastGlobal;
};
