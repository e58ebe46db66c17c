/*
 * Draws one of two images by hover state in a widget fixed at image size plus insets. The base
 * class repaints on each hover change, and the path is looked up again at every paint.
 */
#include "ui_kit/widgets/hover_icon_widget.h"

#include "res/asset_image.h"

#include <QPainter>

HoverIconWidget::HoverIconWidget(HoverIconWidgetArgs args, QWidget *parent)
    : HoverWidget(parent)
    , m_args(std::move(args))
{
    setFixedSize(sizeHint());
    setOnTap(m_args.onTap);
}

void HoverIconWidget::setImagePaths(const QString &imagePath, const QString &hoverImagePath)
{
    // The widget's size comes from the arguments, not from the images, so a repaint is enough.
    m_args.imagePath = imagePath;
    m_args.hoverImagePath = hoverImagePath;
    update();
}

QString HoverIconWidget::currentImagePath() const
{
    return isHovered() ? m_args.hoverImagePath : m_args.imagePath;
}

QRectF HoverIconWidget::imageRect() const
{
    const QRectF area = m_args.insets.deflate(QRectF(rect()), isRightToLeft());
    const QSizeF natural = AssetImage::naturalSize(currentImagePath());
    const QRectF slot(area.topLeft(), m_args.imageSize);
    // Without a usable natural size there is no ratio to keep, so the whole slot is returned.
    if (!natural.isValid() || natural.isEmpty()) {
        return slot;
    }
    // Contain inside the image size, then pinned to the top centre of the area.
    QRectF fitted = AssetImage::fittedRect(natural, slot, ImageFit::contain);
    // A 40 by 20 image in a 20 by 20 slot becomes 20 by 10, with its free space below.
    fitted.moveTop(area.top());
    fitted.moveLeft(area.left() + (area.width() - fitted.width()) / 2);
    return fitted;
}

QSize HoverIconWidget::sizeHint() const
{
    return QSize(qRound(m_args.imageSize.width() + m_args.insets.horizontal()),
                 qRound(m_args.imageSize.height() + m_args.insets.vertical()));
}

void HoverIconWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AssetImage::paint(painter, imageRect(), currentImagePath());
}
