#pragma once

#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QPointer>

// A row background: transparent, or the hover colour while the pointer is
// over the row. The child (taken over) is centred and handles its own clicks.
class HoverListItem : public HoverWidget
{
    Q_OBJECT
public:
    HoverListItem(QWidget *child, const QColor &hoverColor, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QColor currentBackground() const;
    void setHoverColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChild();

    QPointer<QWidget> m_child;
    QColor m_hoverColor;
};
