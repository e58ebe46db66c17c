/*
 * Turns an asset path into pixels. resolve() settles which resource file is read, and the other
 * methods that take a path reach it directly or through one another. paint() asks pixmap() for the
 * picture, which looks in QPixmapCache and calls render() on a miss; render() draws the SVG or
 * raster file into a transparent image, placed by fittedRect(). The state kept between calls is
 * that cache and the set of paths already logged.
 */
#include "res/asset_image.h"

#include "core/utils/log_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

namespace {

const QString kSvgSuffix = QStringLiteral(".svg");

// Brings three spellings to one: ":/a.png" stays, "/a.png" gains ":", and "a.png" gains ":/".
QString resourceOf(const QString &assetPath)
{
    if (assetPath.startsWith(QLatin1String(":/"))) {
        return assetPath;
    }
    if (assetPath.startsWith(QLatin1Char('/'))) {
        return QLatin1Char(':') + assetPath;
    }
    return QStringLiteral(":/") + assetPath;
}

bool isRasterSuffix(const QString &path)
{
    static const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                      QStringLiteral(".webp"), QStringLiteral(".gif")};
    for (const QString &suffix : suffixes) {
        if (path.endsWith(suffix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// The set is keyed by path alone, so a path logged for one reason stays silent for the others.
// Without it, render() could log on every repaint.
void logMissingOnce(const QString &assetPath, const char *what)
{
    static QSet<QString> reported;
    if (reported.contains(assetPath)) {
        return;
    }
    reported.insert(assetPath);
    Log::e(QStringLiteral("Image asset ") + QLatin1String(what) + QStringLiteral(": ") + assetPath);
}

// rgba() keeps the alpha, so tints differing only in opacity get different keys. "-" is no hex
// number: no tint stays distinct from transparent black, which gives "0".
QString colorKey(const std::optional<QColor> &color)
{
    return color ? QString::number(color->rgba(), 16) : QStringLiteral("-");
}

} // namespace

QString AssetImage::resolve(const QString &assetPath)
{
    if (assetPath.isEmpty()) {
        return {};
    }
    const QString resource = resourceOf(assetPath);
    if (QFile::exists(resource)) {
        return resource;
    }
    // ":/assets/a.png" becomes ":/assets/a.svg". The suffix test guarantees a dot, so
    // lastIndexOf() cannot give -1 here.
    if (isRasterSuffix(resource)) {
        const QString vector = resource.left(resource.lastIndexOf(QLatin1Char('.'))) + kSvgSuffix;
        if (QFile::exists(vector)) {
            return vector;
        }
    }
    return {};
}

bool AssetImage::exists(const QString &assetPath)
{
    return !resolve(assetPath).isEmpty();
}

bool AssetImage::isVector(const QString &assetPath)
{
    return resolve(assetPath).endsWith(kSvgSuffix, Qt::CaseInsensitive);
}

QSize AssetImage::naturalSize(const QString &assetPath)
{
    const QString file = resolve(assetPath);
    if (file.isEmpty()) {
        return {};
    }
    if (file.endsWith(kSvgSuffix, Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    QImageReader reader(file);
    return reader.size();
}

// A 200x100 source in a 100x100 box has scales 0.5 and 1.0: contain gives 100x50, cover 200x100.
QRectF AssetImage::fittedRect(const QSizeF &source, const QRectF &box, ImageFit fit)
{
    // An empty source would divide by zero below.
    if (source.isEmpty() || box.isEmpty()) {
        return box;
    }
    QSizeF size = source;
    const double widthScale = box.width() / source.width();
    const double heightScale = box.height() / source.height();
    switch (fit) {
    case ImageFit::contain:
        size = source * qMin(widthScale, heightScale);
        break;
    case ImageFit::cover:
        size = source * qMax(widthScale, heightScale);
        break;
    case ImageFit::fill:
        size = box.size();
        break;
    case ImageFit::fitWidth:
        size = source * widthScale;
        break;
    case ImageFit::fitHeight:
        size = source * heightScale;
        break;
    case ImageFit::none:
        break;
    case ImageFit::scaleDown:
        // The cap of 1.0 keeps a small picture from being enlarged.
        size = source * qMin(1.0, qMin(widthScale, heightScale));
        break;
    }
    QRectF result(QPointF(), size);
    // A picture larger than the box gets a corner outside it: 200 wide in a box 100 wide at x 0
    // starts at -50.
    result.moveCenter(box.center());
    return result;
}

QImage AssetImage::render(const QString &assetPath, const QSize &size, qreal devicePixelRatio,
                          const AssetImageOptions &options)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The image is allocated in device pixels: 24x24 at ratio 1.5 gives 36x36. An empty size gives
    // a null image, returned as it is.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    // From here the painter works in logical pixels, so the box below needs no scaling.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels; the tint below also relies on alpha 0 wherever
    // nothing is drawn.
    image.fill(Qt::transparent);

    const QString file = resolve(assetPath);
    if (file.isEmpty()) {
        logMissingOnce(assetPath, "not found");
        return image;
    }

    const QRectF box{QPointF(), QSizeF(size)};
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (options.circle) {
        QPainterPath oval;
        oval.addEllipse(box);
        painter.setClipPath(oval);
    }
    if (options.mirrored) {
        // Together these map x to width - x: in a box 24 wide, 4 lands on 20. The shift comes
        // first, or the picture would land left of the image.
        painter.translate(box.width(), 0);
        painter.scale(-1, 1);
    }
    if (file.endsWith(kSvgSuffix, Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid()) {
            logMissingOnce(assetPath, "is not a valid SVG drawing");
            return image;
        }
        renderer.render(&painter, fittedRect(renderer.defaultSize(), box, options.fit));
    } else {
        QImageReader reader(file);
        const QImage source = reader.read();
        if (source.isNull()) {
            logMissingOnce(assetPath, "is not a readable image");
            return image;
        }
        painter.drawImage(fittedRect(source.size(), box, options.fit), source);
    }
    if (options.color) {
        // SourceIn replaces the drawn colours but scales the tint by the alpha already there, so
        // this must follow the drawing. The oval clip still holds.
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(box, *options.color);
    }
    return image;
}

QPixmap AssetImage::pixmap(const QString &assetPath, const QSize &size, qreal devicePixelRatio,
                           const AssetImageOptions &options)
{
    // The key carries every input of render(). A new option must join it, or two different looks
    // would share one cached pixmap.
    const QString key = QStringLiteral("asset|%1|%2x%3|%4|%5|%6|%7|%8")
                            .arg(assetPath)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(static_cast<int>(options.fit))
                            .arg(colorKey(options.color))
                            .arg(options.circle)
                            .arg(options.mirrored);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    cached = QPixmap::fromImage(render(assetPath, size, devicePixelRatio, options));
    // The transparent picture of a missing asset is cached too.
    QPixmapCache::insert(key, cached);
    return cached;
}

void AssetImage::paint(QPainter &painter, const QRectF &rect, const QString &assetPath,
                       const AssetImageOptions &options)
{
    // Rounded to whole logical pixels, so the picture is drawn at this size from the top left
    // corner, not stretched to a fractional rect.
    const QSize size = rect.size().toSize();
    if (size.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(rect.topLeft(), pixmap(assetPath, size, ratio, options));
}
