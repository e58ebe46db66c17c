#pragma once

#include "ui_kit/widgets/edge_insets.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QSizeF>
#include <QString>

#include <functional>

struct HoverIconWidgetArgs
{
    QString imagePath;
    QString hoverImagePath;
    QSizeF imageSize;
    EdgeInsets insets;
    std::function<void()> onTap;
};

// An image button that shows another image while the pointer is over it. The
// box is the image size plus the insets; the image is fitted into the image
// size and aligned to the top centre inside the insets.
class HoverIconWidget : public HoverWidget
{
    Q_OBJECT
public:
    explicit HoverIconWidget(HoverIconWidgetArgs args, QWidget *parent = nullptr);

    void setImagePaths(const QString &imagePath, const QString &hoverImagePath);
    QString currentImagePath() const;
    // Where the image is drawn, in the view's coordinates.
    QRectF imageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverIconWidgetArgs m_args;
};
