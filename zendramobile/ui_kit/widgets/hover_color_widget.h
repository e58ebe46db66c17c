#pragma once

#include "ui_kit/widgets/edge_insets.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

// A border drawn on some sides of a box.
struct HoverBorder
{
    QColor color;
    double width = 1;
    Qt::Edges sides = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
};

struct HoverColorWidgetArgs
{
    QColor normalColor = Qt::transparent;
    QColor hoverColor = Qt::transparent;
    std::function<void()> onTap;
    std::function<void()> onDoubleTap;
    // The content (taken over); it fills the box unless an alignment is given.
    QWidget *child = nullptr;
    // Shown instead of the child while the pointer is over the box (taken over).
    QWidget *hoverWidget = nullptr;
    // A line of width 1 in the theme's divider colour under the box.
    bool bottomLine = false;
    // Replaces the bottom line.
    std::optional<HoverBorder> border;
    EdgeInsets padding;
    // Space around the box, not painted and not part of the hover area's look.
    EdgeInsets margin;
    Qt::Alignment alignment = {};
    std::optional<double> width;
    std::optional<double> height;
};

// A box whose background follows the pointer: the hover colour while the
// pointer is over it, the normal colour otherwise.
class HoverColorWidget : public HoverWidget
{
    Q_OBJECT
public:
    explicit HoverColorWidget(HoverColorWidgetArgs args, QWidget *parent = nullptr);

    void setNormalColor(const QColor &color);
    void setHoverColor(const QColor &color);
    // Replaces the content (the old one is deleted).
    void setChild(QWidget *child);
    void setHoverWidget(QWidget *hoverWidget);

    QWidget *child() const { return m_child; }
    QWidget *hoverWidget() const { return m_hoverWidget; }
    // The content on show now.
    QWidget *shownContent() const;
    QColor currentBackground() const;
    // The border that is drawn: the given one, else the bottom line, else none.
    std::optional<HoverBorder> effectiveBorder() const;
    // The painted box inside the margins.
    QRectF boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void hoverChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adopt(QWidget *widget);
    void placeContent();
    void applyFixedSize();

    HoverColorWidgetArgs m_args;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_hoverWidget;
};
