#pragma once

#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

struct HoverImageWidgetArgs
{
    QString imagePath; // an application asset
    double width = 0;
    double height = 0;
    bool mirrorInRtl = false;
    // Default: the colour scheme's on tertiary container colour.
    std::optional<QColor> hoverTint;
    std::function<void()> onTap;
};

// An image button that is tinted while the pointer is over it.
class HoverImageWidget : public HoverWidget
{
    Q_OBJECT
public:
    explicit HoverImageWidget(HoverImageWidgetArgs args, QWidget *parent = nullptr);

    void setImagePath(const QString &path);
    QString imagePath() const { return m_args.imagePath; }
    // The tint the image is drawn with now; none while not hovered.
    std::optional<QColor> currentTint() const;
    bool drawsMirrored() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverImageWidgetArgs m_args;
};
