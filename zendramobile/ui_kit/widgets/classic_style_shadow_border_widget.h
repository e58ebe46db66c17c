#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

struct ClassicStyleShadowBorderArgs
{
    QWidget *child = nullptr; // taken over; fills the inner box
    double width = 0;
    double height = 0;
    // Background of the inner box; the theme's scaffold colour when absent.
    std::optional<QColor> color;
    bool highlighted = false;
};

// The frame that floating windows of the application draw: an outer border 5
// wide with rounded corners, and inside it a box 10 narrower and 10 lower with
// a border 1 wide. Highlighted, the outer border takes the colour scheme's
// primary colour and the inner one the inverse of the shadow colour.
class ClassicStyleShadowBorderWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double outerBorderWidth = 5;
    static constexpr double innerBorderWidth = 1;
    static constexpr double cornerRadius = 5;

    explicit ClassicStyleShadowBorderWidget(ClassicStyleShadowBorderArgs args, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isHighlighted() const { return m_args.highlighted; }
    void setHighlighted(bool highlighted);

    QColor outerBorderColor() const;
    QColor innerBorderColor() const;
    QColor innerBackground() const;
    // The inner box (border included) and the child's area inside its border.
    QRectF innerRect() const;
    QRectF childRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ClassicStyleShadowBorderArgs m_args;
    QPointer<QWidget> m_child;
};
