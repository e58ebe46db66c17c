/*
 * Shows a placeholder child at once and replaces it with a downloaded picture when one arrives.
 * The constructor starts the load, whose callbacks end in either showPicture() or finishFailed().
 * The placeholder paints itself as a child widget, and this widget's own painting starts only
 * after the placeholder is hidden.
 */
#include "ui_kit/widgets/custom_network_image.h"

#include "res/asset_image.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/network_image_cache.h"

#include <QPainter>
#include <QSvgRenderer>

CustomNetworkImage::CustomNetworkImage(CustomNetworkImageArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    setFixedSize(qRound(m_args.width), qRound(m_args.height));
    // Must exist before load(), since showPicture() hides it.
    m_placeholder = placeholderWidget(m_args, this);
    load();
}

CustomNetworkImage::~CustomNetworkImage() = default;

CustomWlImage *CustomNetworkImage::placeholderWidget(const CustomNetworkImageArgs &args, QWidget *parent)
{
    CustomWlImageArgs image;
    image.path = args.placeholderPath;
    image.width = args.width;
    image.height = args.height;
    image.fit = ImageFit::contain;
    image.color = args.placeholderColor;
    image.circle = false;
    return new CustomWlImage(image, parent);
}

QSize CustomNetworkImage::sizeHint() const
{
    return QSize(qRound(m_args.width), qRound(m_args.height));
}

void CustomNetworkImage::load()
{
    const QString &url = m_args.url;
    // An address without this prefix, an empty one included, keeps the placeholder. No load
    // starts, so loadFinished is not emitted either.
    if (!url.startsWith(QLatin1String("http"))) {
        return;
    }
    const QUrl address(url);
    // Set before the request is made, so that a callback can clear it no matter how soon it runs.
    m_loading = true;
    // The choice rests on the end of the whole address and is case-sensitive. Anything else is
    // handled as a raster image.
    if (url.endsWith(QLatin1String(".svg"))) {
        NetworkImageCache::instance().fetch(address, this, [this](const std::optional<QByteArray> &body) {
            if (!body) {
                finishFailed();
                return;
            }
            auto *vector = new QSvgRenderer(*body, this);
            // A body can arrive and still not be a readable drawing. That counts as a failed load,
            // and the renderer is deleted here instead of staying with its parent until the widget
            // goes.
            if (!vector->isValid()) {
                delete vector;
                finishFailed();
                return;
            }
            m_vector = vector;
            showPicture(Shown::vector);
        });
        return;
    }
    NetworkImageCache::instance().loadImage(address, this, [this](const QImage &image) {
        if (image.isNull()) {
            finishFailed();
            return;
        }
        m_image = image;
        showPicture(Shown::raster);
    });
}

void CustomNetworkImage::showPicture(Shown shown)
{
    // All state is updated before the signal goes out, so a slot that reads shown() or isLoading()
    // sees the final values.
    m_shown = shown;
    m_loading = false;
    m_placeholder->hide();
    update();
    Q_EMIT loadFinished(true);
}

void CustomNetworkImage::finishFailed()
{
    // m_shown is left alone, so the visible placeholder stays.
    m_loading = false;
    Q_EMIT loadFinished(false);
}

void CustomNetworkImage::paintEvent(QPaintEvent *)
{
    if (m_shown == Shown::placeholder) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    if (m_shown == Shown::vector && m_vector) {
        m_vector->render(&painter, AssetImage::fittedRect(m_vector->defaultSize(), box, ImageFit::contain));
        return;
    }
    // Converts pixels to logical units: an image 100 pixels wide with a device pixel ratio of 2
    // counts as 50 wide when it is fitted.
    const QSizeF natural = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    painter.drawImage(AssetImage::fittedRect(natural, box, ImageFit::scaleDown), m_image);
}
