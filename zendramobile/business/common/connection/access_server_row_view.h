#pragma once

#include "business/common/connection/signal_bars_widget.h"
#include "res/text_style.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AccessServerModel;

// How a line of an access-server list looks: its bars, the space after them
// and its text style (asked at every paint, so it follows the theme).
struct AccessServerRowStyle
{
    SignalBarsShape bars;
    double gapAfterBars = 8;
    std::function<TextStyle()> textStyle;
    SignalBarsWidget::Colors barColors;
};

// The contents of one line of an access-server list: at the start the bars
// of its latency and the row's name, at the end the latency, which is always
// written left to right. The line repaints by itself when the row's latency
// changes.
class AccessServerRowView : public QWidget
{
    Q_OBJECT
public:
    AccessServerRowView(std::shared_ptr<AccessServerModel> row, AccessServerRowStyle style,
                        QWidget *parent = nullptr);

    // "Default" for the white-label host's row, else "Access Point" and the name.
    static QString displayName(const AccessServerModel &row);

    const std::shared_ptr<AccessServerModel> &row() const { return m_row; }
    QString nameText() const;
    QString latencyText() const;
    int level() const;

    // Physical places of the three parts.
    QRectF barsRect() const;
    QRectF nameRect() const;
    QRectF latencyRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextStyle textStyle() const;
    double latencyWidth() const;

    std::shared_ptr<AccessServerModel> m_row;
    AccessServerRowStyle m_style;
};
