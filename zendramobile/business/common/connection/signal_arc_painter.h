#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The signal arcs of the connection-state view: four quarter arcs over one
// centre, from the outside in on circles of diameter h, h - 8, h - 16 and
// h - 24, each the upper quarter from its upper left to its upper right.
// Arc k (0 outermost) is lit when the level exceeds 3 - k, so level 5 lights
// all four, 3 the inner three, 1 the innermost and 0 none.
class SignalArcPainter
{
public:
    static constexpr int kArcs = 4;
    static constexpr double kStrokeWidth = 2;

    SignalArcPainter(QColor backgroundColor, QColor activeColor, int level);

    void paint(QPainter &painter, const QSizeF &size) const;

    // Whether arc k (0 the outermost) is lit.
    bool isLit(int arc) const { return m_level > kArcs - 1 - arc; }
    // The colour arc k is drawn in.
    QColor arcColor(int arc) const { return isLit(arc) ? m_activeColor : m_backgroundColor; }

private:
    QColor m_backgroundColor;
    QColor m_activeColor;
    int m_level = 0;
};
