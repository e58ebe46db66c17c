// Renders the application icon's drawing to square PNG files at build time:
//   icon_render icon.svg out_dir size...   (writes out_dir/<size>x<size>/zendra.png)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Sizes are handled one by one in the order given, so a bad size ends the run with 2 while files
// for the sizes before it are already written.
int main(int argc, char *argv[])
{
    // No display at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked while this object is built, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() < 4) {
        err << "usage: icon_render icon.svg out_dir size...\n";
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        err << "icon_render: cannot read " << arguments.at(1) << "\n";
        return 1;
    }
    // Only the last suffix is dropped: "zendra.svg" gives "zendra.png".
    const QString name = QFileInfo(arguments.at(1)).completeBaseName() + QStringLiteral(".png");
    for (const QString &text : arguments.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0 || size > 4096) {
            err << "icon_render: bad size " << text << "\n";
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; without the fill, whatever the drawing leaves
        // uncovered would show garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting has to end before the image is saved.
        painter.end();
        // One argument fills both places: 48 gives "48x48".
        const QString folder = QDir(arguments.at(2)).filePath(QStringLiteral("%1x%1").arg(size));
        if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath(name), "PNG")) {
            err << "icon_render: cannot write into " << folder << "\n";
            return 1;
        }
    }
    return 0;
}
