#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// The content of an overlay that shows one drop-down: a transparent layer
// holding the list at a given place; a press anywhere outside the list only
// calls onOutside (which closes the overlay).
class OrderDropDownLayer : public QWidget
{
    Q_OBJECT
public:
    OrderDropDownLayer(QWidget *child, std::function<void()> onOutside, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // The list's top-left corner in the layer, kept inside the layer.
    void placeChild(const QPoint &topLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_child;
    std::function<void()> m_onOutside;
    QPoint m_topLeft;
};
