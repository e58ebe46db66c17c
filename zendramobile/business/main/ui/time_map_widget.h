#pragma once

#include "business/main/time_map_model.h"

#include <QWidget>

#include <functional>
#include <optional>

// The world map of the status bar's world clock: a card-coloured panel with
// the map and one dot per city of BottomStatusBarViewModel::timeMapModels().
// The marked city's dot is green and carries its name and current time. A
// tap on a dot marks that city and hands it to the choose callback. The map
// is always laid out left to right, whatever the language, and does not
// tick: the label's time is taken when the map is drawn.
class TimeMapWidget : public QWidget
{
    Q_OBJECT
public:
    using ChooseCallback = std::function<void(const TimeMapModel &city)>;

    static constexpr double kWidth = 627;
    static constexpr double kHeight = 294;
    static constexpr double kInsetX = 47;
    static constexpr double kInsetY = 20;
    static constexpr double kDotSize = 12;

    TimeMapWidget(const std::optional<TimeMapModel> &chosen, ChooseCallback onChoose,
                  QWidget *parent = nullptr);

    // The dot of city i of the table, in the widget's coordinates.
    static QRectF dotRect(int index);
    // The label of the marked city: its name, a line break, its time "HH:mm"
    // and its short zone name; "" for a city that is not marked.
    static QString labelText(const TimeMapModel &city);
    // Where the label of a dot goes for a label of this size: the dot's box
    // aligned at (-1.6, -0.8).
    static QPointF labelOffset(const QSizeF &labelSize);

    QSize sizeHint() const override { return QSize(int(kWidth), int(kHeight)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int dotAt(const QPointF &point) const;

    ChooseCallback m_onChoose;
    int m_pressedDot = -1;
};
