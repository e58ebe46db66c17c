#pragma once

#include "ui_kit/widgets/edge_insets.h"

#include <QColor>
#include <QWidget>

#include <optional>

struct CommonLineArgs
{
    // Start and end shorten the line; top and bottom add space around it.
    EdgeInsets margin;
    double thickness = 1;
    // Default: the theme's divider colour.
    std::optional<QColor> lineColor;
};

// A divider: a strip thickness + top + bottom high holding a line with
// corners of radius 0.5 between the start and end margins.
class CommonLine : public QWidget
{
    Q_OBJECT
public:
    explicit CommonLine(CommonLineArgs args = {}, QWidget *parent = nullptr);

    double stripHeight() const { return m_args.thickness + m_args.margin.vertical(); }
    QColor lineColor() const;
    QRectF lineRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CommonLineArgs m_args;
};
