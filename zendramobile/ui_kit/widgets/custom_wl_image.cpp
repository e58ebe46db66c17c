/*
 * Wraps the asset painting functions in a widget: the stored arguments are turned into paint
 * options on each repaint, and AssetImage does the resolving and drawing. A dimension given in the
 * arguments is fixed at construction, while a missing one is left to the layout, with the file's
 * natural size as the hint.
 */
#include "ui_kit/widgets/custom_wl_image.h"

#include <QPainter>

CustomWlImage::CustomWlImage(CustomWlImageArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    if (m_args.width) {
        setFixedWidth(qRound(*m_args.width));
    }
    if (m_args.height) {
        setFixedHeight(qRound(*m_args.height));
    }
}

QString CustomWlImage::getImageProvider(const QString &path)
{
    return AssetImage::resolve(path);
}

QString CustomWlImage::getAssetImageProvider(const QString &path)
{
    return AssetImage::resolve(path);
}

void CustomWlImage::setPath(const QString &path)
{
    if (m_args.path == path) {
        return;
    }
    m_args.path = path;
    // A new file can have another natural size, which sizeHint() uses for a missing dimension, so
    // the layout has to ask again. A new colour needs only a repaint.
    updateGeometry();
    update();
}

void CustomWlImage::setColor(const std::optional<QColor> &color)
{
    m_args.color = color;
    update();
}

bool CustomWlImage::isVector() const
{
    return AssetImage::isVector(m_args.path);
}

AssetImageOptions CustomWlImage::paintOptions() const
{
    AssetImageOptions options;
    options.fit = m_args.fit;
    options.color = m_args.color;
    options.circle = m_args.circle;
    // Mirroring needs both the caller's request and a right-to-left layout, and the direction is
    // read afresh on each paint.
    options.mirrored = m_args.mirrorInRtl && isRightToLeft();
    return options;
}

QSize CustomWlImage::sizeHint() const
{
    const QSize natural = AssetImage::naturalSize(m_args.path);
    // Each dimension falls back on its own, without keeping proportions: width 40 given for a 120
    // x 60 file hints 40 x 60.
    return QSize(m_args.width ? qRound(*m_args.width) : natural.width(),
                 m_args.height ? qRound(*m_args.height) : natural.height());
}

void CustomWlImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AssetImage::paint(painter, QRectF(rect()), m_args.path, paintOptions());
}
