/*
 * Fills a row with the hover colour or transparency and centres a child whose size hint is also
 * the row's.
 */
#include "ui_kit/widgets/hover_list_item.h"

#include <QPainter>
#include <QStyle>

HoverListItem::HoverListItem(QWidget *child, const QColor &hoverColor, QWidget *parent)
    : HoverWidget(parent)
    , m_child(child)
    , m_hoverColor(hoverColor)
{
    // The child may be null, or be deleted elsewhere later, so each use checks it.
    if (m_child) {
        m_child->setParent(this);
    }
}

QColor HoverListItem::currentBackground() const
{
    return isHovered() ? m_hoverColor : QColor(Qt::transparent);
}

void HoverListItem::setHoverColor(const QColor &color)
{
    m_hoverColor = color;
    update();
}

QSize HoverListItem::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void HoverListItem::placeChild()
{
    if (!m_child) {
        return;
    }
    // Shrinks only when the row is smaller: a 120 by 20 hint in a 300 by 40 row sits at 90, 10.
    const QSize size = m_child->sizeHint().boundedTo(this->size());
    m_child->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, rect()));
}

void HoverListItem::resizeEvent(QResizeEvent *event)
{
    HoverWidget::resizeEvent(event);
    placeChild();
}

void HoverListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentBackground());
}
