/*
 * Turns a left-button drag into steps for the model: press starts it, each move passes on the
 * distance since the last one, release or hiding ends it. m_lastGlobal holds a value only during a
 * drag and so doubles as the drag flag. The model is held weakly, and without it the handle does
 * nothing visible.
 */
#include "business/shell/chart_and_books_panel_handle.h"

#include "res/current_theme.h"

#include <QMouseEvent>
#include <QPainter>

ChartAndBooksPanelHandle::ChartAndBooksPanelHandle(std::weak_ptr<ChartAndBooksPanelModel> model,
                                                   DragHandle kind, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_kind(kind)
{
    setObjectName(kind == DragHandle::chartResize ? QStringLiteral("chartResizeHandle")
                                                  : QStringLiteral("marketResizeHandle"));
    setCursor(kind == DragHandle::chartResize ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

bool ChartAndBooksPanelHandle::dragging() const
{
    const std::shared_ptr<ChartAndBooksPanelModel> model = m_model.lock();
    if (!model) {
        return false;
    }
    return m_kind == DragHandle::chartResize ? model->chartResizeDragging() : model->marketResizeDragging();
}

void ChartAndBooksPanelHandle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (dragging()) {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().dividerColor);
    }
}

void ChartAndBooksPanelHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global coordinates are needed because the handle itself moves as the panel is laid out
    // during the drag.
    m_lastGlobal = event->globalPosition();
    if (const std::shared_ptr<ChartAndBooksPanelModel> model = m_model.lock()) {
        model->startDragging(m_kind);
    }
    event->accept();
}

void ChartAndBooksPanelHandle::mouseMoveEvent(QMouseEvent *event)
{
    const std::shared_ptr<ChartAndBooksPanelModel> model = m_model.lock();
    if (!m_lastGlobal || !model) {
        return;
    }
    const QPointF now = event->globalPosition();
    // Steps, not totals: a press at y 400 with moves to 410 and 425 sends 10, then 15.
    const QPointF delta = now - *m_lastGlobal;
    m_lastGlobal = now;
    if (m_kind == DragHandle::chartResize) {
        model->inChartResizeDragging(delta.y());
    } else {
        model->inMarketResizeDragging(delta.x(), isRightToLeft());
    }
    event->accept();
}

void ChartAndBooksPanelHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        endDrag();
    }
    event->accept();
}

void ChartAndBooksPanelHandle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A handle hidden in mid-drag may get no release, which would leave the model dragging.
    endDrag();
}

void ChartAndBooksPanelHandle::endDrag()
{
    if (!m_lastGlobal) {
        return;
    }
    // Cleared before the model is told, so a hide caused by endDragging finds the drag over and
    // does not end it twice.
    m_lastGlobal.reset();
    if (const std::shared_ptr<ChartAndBooksPanelModel> model = m_model.lock()) {
        model->endDragging(m_kind);
    }
}
