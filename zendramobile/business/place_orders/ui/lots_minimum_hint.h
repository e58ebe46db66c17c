#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>

// The outline of the minimum-size bubble of width w and height h: a rectangle
// h - 10 high with a downward arrow 10 high and 20 wide in the middle of its
// lower edge.
QPainterPath lotsAlertPath(double w, double h);

// The text of the bubble: "lots_less_hint" with the minimum in its plain
// number form (a whole number keeps its ".0": 1 gives "1.0").
QString lotsLessHintText(double minimum);

// The small bubble over a lots field that reminds the trader of the smallest
// size. It may stand outside the field's bounds, so it lives on the field's
// window as a top child that lets the pointer through; it goes with its field.
class LotsMinimumHintBubble : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBeforeStart = 30;
    static constexpr int kAbove = 35;
    static constexpr int kArrowHeight = 10;

    explicit LotsMinimumHintBubble(QWidget *field);
    ~LotsMinimumHintBubble() override;

    // Shows the text over the field, or hides the bubble when the text is empty.
    void showText(const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_field;
    QString m_text;
};
