#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// The shape of a row of latency bars: bar i (from 0) is barWidth wide and
// baseHeight + step x i high; the bars stand on one base line, gap apart.
struct SignalBarsShape
{
    int count = 5;
    double barWidth = 2.5;
    double baseHeight = 2;
    double step = 2.5;
    double gap = 1.5;

    double width() const { return count * barWidth + (count - 1) * gap; }
    double height() const { return baseHeight + step * (count - 1); }

    // The status bar's five bars, the desktop list's five, the small list's four.
    static SignalBarsShape statusBar() { return {5, 2.5, 2, 2.5, 1.5}; }
    static SignalBarsShape desktopList() { return {5, 1.5, 2, 1.5, 1}; }
    static SignalBarsShape compactList() { return {4, 2, 3, 2, 1.5}; }
};

// Bars that show the signal level of a latency (AccessServerModel::signalLevel):
// the bars below the level are lit. In right-to-left layout the row runs from
// the right. Colours are asked at every paint, so they follow the theme.
class SignalBarsWidget : public QWidget
{
    Q_OBJECT
public:
    struct Colors
    {
        std::function<QColor()> unlit;
        std::function<QColor()> lit;

        // The colours asked now; a missing one is the status bar's: the
        // theme's disabled colour unlit, the signal green lit.
        QColor unlitNow() const;
        QColor litNow() const;
    };

    SignalBarsWidget(SignalBarsShape shape, Colors colors, QWidget *parent = nullptr);

    int level() const { return m_level; }
    void setLevel(int level);
    const SignalBarsShape &shape() const { return m_shape; }

    // Paints the bars of `level` with their bottom on the box's bottom edge,
    // from the box's start edge.
    static void paint(QPainter &painter, const QRectF &box, const SignalBarsShape &shape, int level,
                      const QColor &unlit, const QColor &lit, bool rtl);
    // Bar i inside a box (physical), as paint() draws it.
    static QRectF barRect(const QRectF &box, const SignalBarsShape &shape, int index, bool rtl);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SignalBarsShape m_shape;
    Colors m_colors;
    int m_level = 0;
};
