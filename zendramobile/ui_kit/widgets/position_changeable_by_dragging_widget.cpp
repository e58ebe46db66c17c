/*
 * Keeps a panel's position as a distance from the layer's start edge and top, and turns it into
 * pixels in one place, placePanel(). Drags come in through an event filter on the panel, which
 * feeds pointer steps to panBy() to be clamped and placed. Presses that neither the content nor
 * the filter consumes end in mousePressEvent(), which reports them to the owner. A change of size
 * or direction places the panel again from the stored distances.
 */
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include "ui_kit/widgets/rtl_geometry.h"
#include "ui_kit/widgets/system_utils.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// m_args is declared first, so start and top can read from it after the move. Only a negative
// start is corrected at this point.
PositionChangeableByDraggingWidget::PositionChangeableByDraggingWidget(PositionChangeableArgs args,
                                                                       QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_start(std::max(m_args.initialStart, 0.0))
    , m_top(m_args.initialTop)
{
    setObjectName(QStringLiteral("positionChangeableLayer"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("positionChangeablePanel"));
    m_panel->setFixedSize(qRound(m_args.width), qRound(m_args.height));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_child = m_args.child;
    m_args.child = nullptr;
    if (m_child) {
        layout->addWidget(m_child);
    }
    m_panel->installEventFilter(this);
    placePanel();
}

QRectF PositionChangeableByDraggingWidget::panelRect() const
{
    return RtlGeometry::rect(RtlGeometry::isRtl(this), width(),
                             QRectF(m_start, m_top, m_args.width, m_args.height));
}

bool PositionChangeableByDraggingWidget::isInsidePanel(const QPointF &point) const
{
    const QRectF panel = panelRect();
    return point.x() >= panel.left() && point.x() <= panel.left() + m_args.width && point.y() >= m_top &&
           point.y() <= m_top + m_args.height;
}

void PositionChangeableByDraggingWidget::panBy(const QPointF &delta)
{
    const double maxStart = width() - m_args.width;
    const double maxTop = height() - m_args.height;
    // In right-to-left layout the start distance grows towards the left, so a pointer step to the
    // right lessens it.
    const double dx = RtlGeometry::isRtl(this) ? -delta.x() : delta.x();
    // The upper limit is applied first and 0 last: with a layer 300 wide and a panel 360 wide,
    // maxStart is -60 and the start still ends at 0.
    m_start = std::max(0.0, std::min(m_start + dx, maxStart));
    m_top = std::max(0.0, std::min(m_top + delta.y(), maxTop));
    placePanel();
}

// Looser than the clamp in panBy(): with a safe width of 600 a start of 700 becomes 480, so a
// panel wider than 120 can overhang until the next drag pulls it in.
void PositionChangeableByDraggingWidget::updatePositionByScreenSize()
{
    bool changed = false;
    const double widthLimit = SystemUtils::getSafeScreenWidth(this) - kKeepVisible;
    if (m_start > widthLimit) {
        m_start = std::max(widthLimit, 0.0);
        changed = true;
    }
    const double heightLimit = SystemUtils::getSafeScreenHeight(this) - kKeepVisible;
    if (m_top > heightLimit) {
        m_top = std::max(heightLimit, 0.0);
        changed = true;
    }
    if (changed) {
        placePanel();
    }
}

void PositionChangeableByDraggingWidget::placePanel()
{
    m_panel->move(panelRect().topLeft().toPoint());
}

bool PositionChangeableByDraggingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panel) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates, because the panel moves under the pointer and positions local to
            // it would shift along.
            m_lastPan = mouse->globalPosition();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_lastPan && mouse->buttons().testFlag(Qt::LeftButton)) {
            const QPointF now = mouse->globalPosition();
            panBy(now - *m_lastPan);
            m_lastPan = now;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // m_lastPan doubles as the sign that a drag is on; releasing any button ends it.
        if (m_lastPan) {
            m_lastPan.reset();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PositionChangeableByDraggingWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_args.onTap) {
        // Runs a copy, so the function object lives through the call even if the owner deletes
        // this layer in it; nothing of the layer is read afterwards.
        const std::function<void(bool)> onTap = m_args.onTap;
        onTap(isInsidePanel(event->position()));
    }
}

void PositionChangeableByDraggingWidget::paintEvent(QPaintEvent *)
{
    if (!m_args.veilColor) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), *m_args.veilColor);
}

void PositionChangeableByDraggingWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
    // The window's size changed: fit the panel once this round of layout is done.
    QMetaObject::invokeMethod(
        this, [this] { updatePositionByScreenSize(); }, Qt::QueuedConnection);
}

void PositionChangeableByDraggingWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placePanel();
    }
}
