// Draws every image asset of the application onto one sheet, each on the page
// colour of its theme (untinted assets on both), at two sizes, with its name.
// A tool for looking at the icon set after changing it:
//   icon_contact_sheet [output.png] [name filter] [scale]
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/themes_utils.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>

namespace {

// An upper bound: with fewer images the sheet becomes narrower.
constexpr int kColumns = 8;
// Cell sizes are in unscaled units and are multiplied by the scale when drawn.
constexpr int kCellWidth = 150;
constexpr int kCellHeight = 96;

void drawCell(QPainter &painter, const QRect &cell, const QString &path, const QString &name, int scale)
{
    const ThemeData dark = ThemesUtils::darkTheme();
    const ThemeData light = ThemesUtils::lightTheme();
    // The theme is read from the file name alone, so an asset without either mark counts as
    // untinted.
    const bool isDark = name.contains(QLatin1String("_dark"));
    const bool isLight = name.contains(QLatin1String("_light"));
    if (isDark || isLight) {
        painter.fillRect(cell, isDark ? dark.scaffoldColor : light.scaffoldColor);
    } else {
        // The halves meet without a gap even at odd widths: in a cell 149 wide, 74 is taken off
        // each side, giving two parts of 75 that share one column.
        painter.fillRect(cell.adjusted(0, 0, -cell.width() / 2, 0), dark.scaffoldColor);
        painter.fillRect(cell.adjusted(cell.width() / 2, 0, 0, 0), light.scaffoldColor);
    }
    const QSize natural = AssetImage::naturalSize(path);
    // Wide means more than one and a half times as wide as high: 121x80 is wide, 120x80 is not.
    // Such an image gets one large box instead of three square ones.
    const bool wide = natural.width() > natural.height() * 3 / 2;
    // Turns unscaled positions within the cell into sheet pixels.
    const auto at = [&](double x, double y, double w, double h) {
        return QRectF(cell.left() + x * scale, cell.top() + y * scale, w * scale, h * scale);
    };
    if (wide) {
        AssetImage::paint(painter, at(8, 8, kCellWidth - 16, 52), path);
    } else {
        // Large, title-bar and list sizes: small sizes show blurred or crowded strokes.
        AssetImage::paint(painter, at(14, 12, 40, 40), path);
        AssetImage::paint(painter, at(66, 24, 24, 24), path);
        AssetImage::paint(painter, at(102, 28, 16, 16), path);
    }
    QFont font(AppFonts::robotoRegular);
    font.setPixelSize(10 * scale);
    painter.setFont(font);
    painter.setPen(isLight ? light.textTheme.bodySmall->colorOr(Qt::gray)
                           : dark.textTheme.bodySmall->colorOr(Qt::gray));
    // Pictures end at 60 units, so the name starts just below them. File names often have no
    // spaces, hence the wrapping at any character.
    painter.drawText(cell.adjusted(4, 62 * scale, -4, -2),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, name);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    AppFonts::registerApplicationFonts();
    const QString output =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("icon_contact_sheet.png");
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Text that is not a number reads as 0 and is raised to 1.
    const int scale = argc > 3 ? qBound(1, QString::fromLocal8Bit(argv[3]).toInt(), 8) : 1;

    QStringList paths;
    QDirIterator it(QStringLiteral(":/assets/images"), QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The filter looks at the whole resource path, folders included, and is case sensitive.
        if (it.fileInfo().isFile() && path.contains(filter)) {
            paths.append(path);
        }
    }
    // Directory iteration promises no order; sorting keeps sheets comparable between runs.
    std::sort(paths.begin(), paths.end());

    // At least one column, as the next lines divide by it.
    const int columns = qBound(1, int(paths.size()), kColumns);
    // Rounds up: 17 images in 8 columns give (17 + 7) / 8 = 3 rows.
    const int rows = (int(paths.size()) + columns - 1) / columns;
    // With no images there are 0 rows, but one is still allotted, since an image of zero height
    // could not be saved.
    QImage sheet(columns * kCellWidth * scale, qMax(1, rows) * kCellHeight * scale,
                 QImage::Format_ARGB32_Premultiplied);
    // Shows through as grid lines, because each cell is drawn one pixel short.
    sheet.fill(ThemesUtils::darkTheme().dividerColor);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < paths.size(); ++i) {
        const QRect cell((i % columns) * kCellWidth * scale, (i / columns) * kCellHeight * scale,
                         kCellWidth * scale - 1, kCellHeight * scale - 1);
        const QString name = paths.at(i).section(QLatin1Char('/'), -1);
        drawCell(painter, cell, paths.at(i), name, scale);
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    const bool saved = sheet.save(output);
    QTextStream(stdout) << paths.size() << " images -> " << output << (saved ? "" : " (not written)")
                        << Qt::endl;
    return saved ? 0 : 1;
}
