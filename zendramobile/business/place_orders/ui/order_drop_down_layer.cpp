/*
 * Shows one child widget at a wanted place on a transparent layer and reports presses beside it.
 * The wanted corner is kept, so that each resize of the layer can place the child anew.
 */
#include "business/place_orders/ui/order_drop_down_layer.h"

#include <QMouseEvent>

#include <algorithm>

OrderDropDownLayer::OrderDropDownLayer(QWidget *child, std::function<void()> onOutside, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_onOutside(std::move(onOutside))
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_child) {
        m_child->setParent(this);
        m_child->resize(m_child->sizeHint().expandedTo(m_child->minimumSize()));
        m_child->show();
    }
}

void OrderDropDownLayer::placeChild(const QPoint &topLeft)
{
    m_topLeft = topLeft;
    if (!m_child) {
        return;
    }
    // The inner max keeps the range valid when the child is larger than the layer; it then sits at
    // 0. In a layer 300 wide, a child 126 wide asked for x 250 lands at 174.
    const int x = std::clamp(topLeft.x(), 0, std::max(0, width() - m_child->width()));
    const int y = std::clamp(topLeft.y(), 0, std::max(0, height() - m_child->height()));
    m_child->move(x, y);
    m_child->raise();
}

void OrderDropDownLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_child && m_child->geometry().contains(event->position().toPoint())) {
        return;
    }
    if (m_onOutside) {
        m_onOutside();
    }
}

void OrderDropDownLayer::resizeEvent(QResizeEvent *)
{
    placeChild(m_topLeft);
}
