#pragma once

#include <QWidget>

// The grab handle of a bottom sheet: a bar 50 x 4 with corners of radius 2
// in the colour scheme's secondary colour, centred 15 below the top. Taps on
// it do nothing (with `absorbTaps` they also go no further).
class OperateGestureWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kBarWidth = 50;
    static constexpr double kBarHeight = 4;
    static constexpr double kBarTop = 15;

    explicit OperateGestureWidget(bool absorbTaps = true, QWidget *parent = nullptr);

    QRectF barRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_absorbTaps;
};
