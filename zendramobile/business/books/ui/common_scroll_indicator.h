#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;
class QVariantAnimation;

// The two arrows at the end of a horizontally scrolling strip whose content
// is wider than the strip (the book panel's tabs, the positions summary, the
// account page's header).
//
// Use: give it the strip's horizontal scroll bar (a QScrollArea's
// horizontalScrollBar()), the step of one tap in pixels and an optional blank
// after the arrows; lay it after the strip. Each arrow scrolls by the step in
// 50 ms. The back arrow is enabled once the strip has scrolled more than
// 1 px, the forward arrow until the strip reaches its end; both follow the
// strip's scroll events. Right to left the forward arrow comes first.
class CommonScrollIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;
    static constexpr int kAnimationMs = 50;

    CommonScrollIndicator(QScrollBar *bar, double step, double endInset = 0, QWidget *parent = nullptr);
    ~CommonScrollIndicator() override;

    bool backEnabled() const { return m_backEnabled; }
    bool forwardEnabled() const { return m_forwardEnabled; }
    void setStep(double step) { m_step = step; }
    double step() const { return m_step; }
    // What a tap on each arrow does.
    void tapBack();
    void tapForward();
    // Where the arrows are drawn, physical (tests).
    QRectF backRect() const;
    QRectF forwardRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onScrolled(int value);
    void scrollBy(double delta);
    // Leading gap of each arrow, by direction.
    double backGap() const;
    double forwardGap() const;

    QPointer<QScrollBar> m_bar;
    double m_step;
    double m_endInset;
    bool m_backEnabled = false;
    bool m_forwardEnabled = true;
    QVariantAnimation *m_animation;
};
