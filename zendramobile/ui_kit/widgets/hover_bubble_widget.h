#pragma once

#include "ui_kit/widgets/hover_widget.h"

#include <QPointer>
#include <QString>

// A text with a bubble above it while the pointer is over it. The bubble goes
// on the top overlay of the window (entering twice shows one bubble), leaves
// with the pointer, and goes with the view.
class HoverBubbleWidget : public HoverWidget
{
    Q_OBJECT
public:
    // Bubble text padding: 10 across in total, 5 above and below.
    static constexpr double kHorizontalPadding = 20;
    static constexpr double kVerticalPadding = 5;
    static constexpr double kPointerWidth = 16;
    static constexpr double kPointerHeight = 8;
    // The bubble's top lies this far above the child's.
    static constexpr double kRaise = 40;

    HoverBubbleWidget(QWidget *child, const QString &bubbleText, QWidget *parent = nullptr);
    ~HoverBubbleWidget() override;

    QWidget *child() const { return m_child; }
    QString bubbleText() const { return m_bubbleText; }
    void setBubbleText(const QString &text);
    // The bubble on show, or nullptr.
    QWidget *bubble() const { return m_bubble; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void hoverChanged() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showBubble();
    void removeBubble();

    QPointer<QWidget> m_child;
    QString m_bubbleText;
    QPointer<QWidget> m_bubble;
};
