#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

// How a picture fills its box (centred in every case).
enum class ImageFit {
    contain,   // as large as fits inside, aspect kept
    cover,     // covers the box, aspect kept, the overflow cut off
    fill,      // stretched to the box
    fitWidth,  // as wide as the box, aspect kept
    fitHeight, // as high as the box, aspect kept
    none,      // natural size
    scaleDown, // natural size, or contain when that is smaller
};

struct AssetImageOptions
{
    ImageFit fit = ImageFit::contain;
    std::optional<QColor> color; // painted wherever the picture has coverage (source-in)
    bool circle = false;         // clipped to the oval of the box
    bool mirrored = false;       // turned about the vertical axis (right-to-left layouts)
};

// Finds and draws the application's image assets by their asset path
// ("assets/images/desktop_images/common_close_dark.png"). Assets are Qt
// resources under ":/" + asset path. A raster path (".png", ".jpg", ".webp")
// whose raster file is not shipped resolves to the vector file of the same
// name with ".svg", so every documented path keeps working while the shipped
// icons are vector drawings; an edition may still ship a raster file in its place.
class AssetImage
{
public:
    // The resource path to read for an asset path, or "" when neither the file
    // nor its vector stand-in is shipped. Accepts paths with or without ":/".
    static QString resolve(const QString &assetPath);
    static bool exists(const QString &assetPath);
    // Whether the file that resolve() finds is an SVG drawing.
    static bool isVector(const QString &assetPath);
    // Natural size of the picture in logical pixels (an invalid size when the
    // asset is missing or unreadable).
    static QSize naturalSize(const QString &assetPath);

    // The picture drawn into a transparent image of `size` logical pixels at
    // the given device pixel ratio. A missing or unreadable asset gives a
    // transparent image (and one log line per path).
    static QImage render(const QString &assetPath, const QSize &size, qreal devicePixelRatio = 1.0,
                         const AssetImageOptions &options = {});
    // render() as a pixmap, kept in QPixmapCache.
    static QPixmap pixmap(const QString &assetPath, const QSize &size, qreal devicePixelRatio = 1.0,
                          const AssetImageOptions &options = {});
    // Draws the picture into `rect` of a painter at the painter's device pixel ratio.
    static void paint(QPainter &painter, const QRectF &rect, const QString &assetPath,
                      const AssetImageOptions &options = {});

    // The target rectangle of a picture of natural size `source` in a box.
    static QRectF fittedRect(const QSizeF &source, const QRectF &box, ImageFit fit);
};
