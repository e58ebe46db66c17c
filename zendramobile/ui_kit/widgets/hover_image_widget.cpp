/*
 * Draws one image over a fixed-size widget and works out tint and mirroring anew at each paint, so
 * hover, theme and path changes need only a repaint.
 */
#include "ui_kit/widgets/hover_image_widget.h"

#include "res/asset_image.h"
#include "res/current_theme.h"

#include <QPainter>

HoverImageWidget::HoverImageWidget(HoverImageWidgetArgs args, QWidget *parent)
    : HoverWidget(parent)
    , m_args(std::move(args))
{
    setFixedSize(sizeHint());
    setOnTap(m_args.onTap);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void HoverImageWidget::setImagePath(const QString &path)
{
    m_args.imagePath = path;
    update();
}

std::optional<QColor> HoverImageWidget::currentTint() const
{
    // No value leaves the image untinted; the theme's colour stands in only when hovered without a
    // given tint.
    if (!isHovered()) {
        return std::nullopt;
    }
    return m_args.hoverTint.value_or(CurrentTheme::data().colorScheme.onTertiaryContainer);
}

bool HoverImageWidget::drawsMirrored() const
{
    // Both are needed: the image must be marked as directional and the layout must run right to
    // left.
    return m_args.mirrorInRtl && isRightToLeft();
}

QSize HoverImageWidget::sizeHint() const
{
    return QSize(qRound(m_args.width), qRound(m_args.height));
}

void HoverImageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AssetImageOptions options;
    options.color = currentTint();
    options.mirrored = drawsMirrored();
    AssetImage::paint(painter, QRectF(rect()), m_args.imagePath, options);
}
