/*
 * Checks that the image paths given by the theme's and the white label's getters resolve to
 * bundled SVG drawings, and that rendering honours size, fit, tint, circle, mirroring and pixel
 * ratio. A path test first sets the shared theme or the configuration's dark flag, then asks a
 * getter for its path and passes that to AssetImage. checkDrawable is where the loops over paths
 * end: it resolves, parses and renders one path. Slots ending in _data supply rows for the slot of
 * the same name, and cleanup undoes theme and configuration changes between runs.
 */
#include "app/global/app_configs.h"
#include "app/global/white_label_images.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <functional>

using PathGetter = std::function<QString()>;
// Test columns carry their values through Qt's meta-type system, which these declarations make the
// two types known to. The macro has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(PathGetter)
Q_DECLARE_METATYPE(ImageFit)

namespace {

// Whether any pixel of the image is not fully transparent.
bool hasInk(const QImage &image)
{
    // Stops at the first visible pixel. An image without an alpha channel reads as alpha 255, so
    // it counts as ink; an empty image has no pixels to visit and gives false.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

// The largest difference of one channel between two images of one size.
int maxDifference(const QImage &a, const QImage &b)
{
    // The loops take their bounds from the first image, so the second must be at least as large.
    // Alpha counts like a colour: 0xFF100000 against 0xFF140000 gives 4, and an opaque pixel
    // against a fully transparent one gives 255.
    int result = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            result = qMax(result, qMax(qAbs(qAlpha(p) - qAlpha(q)), qAbs(qRed(p) - qRed(q))));
            result = qMax(result, qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
        }
    }
    return result;
}

// A failed QVERIFY2 marks the running test as failed but returns from this helper only, so a
// caller's loop still goes on to its next path.
void checkDrawable(const QString &path)
{
    const QString file = AssetImage::resolve(path);
    QVERIFY2(!file.isEmpty(), qPrintable(path + QStringLiteral(" does not resolve")));
    // Paths ending in .png must pass here too, since a raster name is expected to lead to the .svg
    // of the same stem.
    QVERIFY2(file.endsWith(QLatin1String(".svg")), qPrintable(file));
    QSvgRenderer renderer(file);
    QVERIFY2(renderer.isValid(), qPrintable(file + QStringLiteral(" is not a valid SVG")));
    QVERIFY2(!renderer.defaultSize().isEmpty(), qPrintable(file));
    // A file can be valid SVG and still show nothing, hence the look at the pixels. The unresolved
    // path is passed on purpose, so that render's own lookup is covered as well.
    QVERIFY2(hasInk(AssetImage::render(path, QSize(24, 24))),
             qPrintable(file + QStringLiteral(" draws nothing")));
}

// Image paths that views of other parts of the program name literally.
const QStringList kLiteralPaths{
    QStringLiteral("assets/images/desktop_images/choice_up.png"),
    QStringLiteral("assets/images/desktop_images/choice_down.png"),
    QStringLiteral("assets/images/desktop_images/choice_left.png"),
    QStringLiteral("assets/images/desktop_images/choice_right.png"),
    QStringLiteral("assets/images/desktop_images/input_error_tip.png"),
    QStringLiteral("assets/images/desktop_images/home_nav_lock_ban.svg"),
    QStringLiteral("assets/images/desktop_images/home_nav_lock_lock.svg"),
    QStringLiteral("assets/images/desktop_images/home_nav_lock_open.svg"),
    QStringLiteral("assets/images/desktop_images/trade_list_arrow_up.png"),
    QStringLiteral("assets/images/desktop_images/trade_list_arrow_down.png"),
    QStringLiteral("assets/images/desktop_images/bottom_timezone_image.png"),
    QStringLiteral("assets/images/desktop_images/access_points_rescan.png"),
    QStringLiteral("assets/images/desktop_images/market_inCollection_icon.png"),
    QStringLiteral("assets/images/desktop_images/symbol_arrow.png"),
    QStringLiteral("assets/images/desktop_images/price_alert_check.png"),
    QStringLiteral("assets/images/desktop_images/price_alert_notification.png"),
    QStringLiteral("assets/images/desktop_images/price_alert_notification_off.png"),
    QStringLiteral("assets/images/desktop_images/price_alert_delete.png"),
    QStringLiteral("assets/images/app_images/return.png"),
    QStringLiteral("assets/images/app_images/about_bg.png"),
    QStringLiteral("assets/images/app_images/ws_connecting.png"),
    QStringLiteral("assets/images/app_images/order_history_menu_arrow_up.png"),
    QStringLiteral("assets/images/app_images/order_history_menu_arrow_down.png"),
};

} // namespace

class TestResImages : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private Q_SLOTS:
    // Qt Test calls this after each data row as well as after each plain test. The last row of
    // pathRule, for one, leaves the light theme on show.
    void cleanup()
    {
        CurrentTheme::resetForTest();
        m_configs = AppConfigs();
    }

    // The rows hold getters, not paths, because a path depends on the theme on show when the
    // getter is called, and pathRule sets that theme only later.
    void pathRule_data()
    {
        QTest::addColumn<PathGetter>("get");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("path");
        const QString folder = QStringLiteral("assets/images/desktop_images/");
        QTest::addRow("commonClose dark") << PathGetter(&DesktopImages::commonClose) << true
                                          << folder + QStringLiteral("common_close_dark.png");
        QTest::addRow("hover vector member, light")
            << PathGetter(&DesktopImages::homeNavPlaceOrderHover) << false
            << folder + QStringLiteral("home_nav_place_order_hover_light.svg");
        QTest::addRow("vector member") << PathGetter(&DesktopImages::homeNavLogoAvatar) << true
                                       << folder + QStringLiteral("home_nav_avatar_dark.svg");
        QTest::addRow("radio select stem is not the member's name")
            << PathGetter(&DesktopImages::commonRadioSelect) << true
            << folder + QStringLiteral("common_selected_dark.png");
        QTest::addRow("radio unselect") << PathGetter(&DesktopImages::commonRadioUnSelect) << false
                                        << folder + QStringLiteral("common_unselected_light.png");
        QTest::addRow("stepper hover has hover in the stem")
            << PathGetter(&DesktopImages::numAddHoverImage) << true
            << folder + QStringLiteral("num_add_hover_dark.png");
        QTest::addRow("hover member takes the hover word")
            << PathGetter(&DesktopImages::symbolAddHover) << true
            << folder + QStringLiteral("symbol_add_hover_dark.png");
        QTest::addRow("price up") << PathGetter(&DesktopImages::marketPriceUp) << false
                                  << folder + QStringLiteral("symbol_price_up_light.png");
        QTest::addRow("powered by") << PathGetter(&DesktopImages::poweredByLogo) << false
                                    << folder + QStringLiteral("powered_by_light.svg");
        QTest::addRow("hoverMode dark")
            << PathGetter(&DesktopImages::hoverMode) << true << QStringLiteral("hover_dark");
        // hoverPath needs an argument, so a lambda binds the stem. The parts join as
        // "common_close_" + "hover_light" + ".png" behind the folder; the row above checks the
        // middle part alone.
        QTest::addRow("hover path of another view")
            << PathGetter([] { return DesktopImages::hoverPath(QStringLiteral("common_close_")); }) << false
            << folder + QStringLiteral("common_close_hover_light.png");
    }
    void pathRule()
    {
        QFETCH(PathGetter, get);
        QFETCH(bool, dark);
        QFETCH(QString, path);
        CurrentTheme::instance().show(dark);
        QCOMPARE(get(), path);
    }

    void everyMemberIsDrawnInBothThemes()
    {
        // The loop below can't notice a member that dropped out of the table, so the count is
        // pinned and has to change along with the table. Each theme checks 55 members and 3 extra
        // paths, 116 drawings in both.
        QCOMPARE(DesktopImages::members().size(), 55);
        for (const bool dark : {true, false}) {
            CurrentTheme::instance().show(dark);
            for (const DesktopImages::Member &member : DesktopImages::members()) {
                checkDrawable(member.path());
            }
            for (const char *stem : {"common_close_", "symbol_price_none_"}) {
                checkDrawable(DesktopImages::themedPath(QLatin1String(stem)));
            }
            checkDrawable(DesktopImages::hoverPath(QStringLiteral("common_close_")));
        }
    }

    void themesDrawDifferentFiles()
    {
        CurrentTheme::instance().show(true);
        const QString dark = AssetImage::resolve(DesktopImages::marketSearch());
        CurrentTheme::instance().show(false);
        const QString light = AssetImage::resolve(DesktopImages::marketSearch());
        QVERIFY(dark != light);
        QFile darkFile(dark);
        QFile lightFile(light);
        QVERIFY(darkFile.open(QIODevice::ReadOnly) && lightFile.open(QIODevice::ReadOnly));
        // Different names alone would also pass for one drawing saved twice, so the contents are
        // compared too.
        QVERIFY(darkFile.readAll() != lightFile.readAll());
    }

    void literalPathsOfOtherViews()
    {
        // These names carry no theme suffix, so no theme is shown first.
        for (const QString &path : kLiteralPaths) {
            checkDrawable(path);
        }
    }

    void whiteLabelImagesInBothThemes()
    {
        AppConfigs &configs = m_configs;
        for (const bool dark : {true, false}) {
            // These getters are handed the configuration, so the flag is switched there and not
            // through CurrentTheme. The path list below is built anew on each turn, after the flag
            // is set.
            configs.isDark = dark;
            for (const QString &path :
                 {WhiteLabelImages::indexLogo(configs), WhiteLabelImages::homeNavLogo(configs),
                  WhiteLabelImages::signinBgImage(configs), WhiteLabelImages::signLogo(configs),
                  WhiteLabelImages::commonCircleIcon(configs)}) {
                checkDrawable(path);
            }
        }
        // A raster logo format still finds the shipped drawing.
        configs.whiteLabelConfigs.wlHomeLogoFormat = QStringLiteral("png");
        // The loop ended with isDark false, so the logo asked for here is the light one.
        checkDrawable(WhiteLabelImages::indexLogo(configs));
    }

    void resolving_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        const QString close = QStringLiteral(":/assets/images/desktop_images/common_close_dark.svg");
        QTest::addRow("raster name finds the drawing")
            << QStringLiteral("assets/images/desktop_images/common_close_dark.png") << close;
        QTest::addRow("vector name") << QStringLiteral("assets/images/desktop_images/common_close_dark.svg")
                                     << close;
        QTest::addRow("resource path") << close << close;
        // The slash must not be doubled behind the ":" prefix: this spelling has to give the same
        // resource path as the one without it.
        QTest::addRow("leading slash")
            << QStringLiteral("/assets/images/desktop_images/common_close_dark.png") << close;
        QTest::addRow("missing") << QStringLiteral("assets/images/desktop_images/no_such_icon_dark.png")
                                 << QString();
        QTest::addRow("empty") << QString() << QString();
        // The .svg of this stem exists, yet a .txt name must not lead to it; the change of
        // extension is for image names.
        QTest::addRow("other extension has no stand-in")
            << QStringLiteral("assets/images/desktop_images/common_close_dark.txt") << QString();
    }
    void resolving()
    {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QCOMPARE(AssetImage::resolve(path), file);
        QCOMPARE(AssetImage::exists(path), !file.isEmpty());
    }

    void missingImageDrawsNothing()
    {
        const QImage image =
            AssetImage::render(QStringLiteral("assets/images/nothing_here.png"), QSize(10, 10));
        // A missing picture still gives an image of the requested size, fully transparent, and not
        // a null one.
        QCOMPARE(image.size(), QSize(10, 10));
        QVERIFY(!hasInk(image));
        // An invalid size tells "no picture" apart from an empty one, because Qt counts 0 x 0 as
        // valid.
        QVERIFY(!AssetImage::naturalSize(QStringLiteral("assets/images/nothing_here.png")).isValid());
    }

    void tintPaintsOneColour()
    {
        const QString path = QStringLiteral("assets/images/desktop_images/alert_ask_icon_dark.svg");
        AssetImageOptions options;
        options.color = QColor(0x12, 0x34, 0x56);
        const QImage image = AssetImage::render(path, QSize(24, 24), 1.0, options);
        // On a blank image the loop below would compare nothing and pass.
        QVERIFY(hasInk(image));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Anti-aliased edge pixels are skipped, since the colour of a partly transparent
                // pixel can come back rounded.
                if (qAlpha(pixel) == 255) {
                    QCOMPARE(pixel, QColor(0x12, 0x34, 0x56).rgba());
                }
            }
        }
    }

    void circleAndMirror()
    {
        const QString path = QStringLiteral("assets/images/white_label_images/sign_logo_icon_dark.png");
        const QImage square = AssetImage::render(path, QSize(40, 40), 1.0, {.fit = ImageFit::fill});
        QVERIFY(qAlpha(square.pixel(5, 5)) > 0);
        const QImage round =
            AssetImage::render(path, QSize(40, 40), 1.0, {.fit = ImageFit::fill, .circle = true});
        // The circle has radius 20 around (20, 20). Pixel (1, 1) lies about 26 from that centre,
        // so it must be clear, while the centre stays drawn.
        QCOMPARE(qAlpha(round.pixel(1, 1)), 0);
        QVERIFY(qAlpha(round.pixel(20, 20)) > 0);

        // A left-pointing chevron turned about its vertical axis points right.
        const QString left = QStringLiteral("assets/images/desktop_images/choice_left.png");
        const QImage plain = AssetImage::render(left, QSize(24, 24));
        const QImage mirrored = AssetImage::render(left, QSize(24, 24), 1.0, {.mirrored = true});
        // Edge pixels may round apart by a step or two of anti-aliasing.
        QVERIFY(maxDifference(mirrored, plain.mirrored(true, false)) <= 8);
        // Shows that the chevron isn't symmetric. With a symmetric drawing the check above would
        // pass even if the option did nothing.
        QVERIFY(maxDifference(mirrored, plain) > 100);

        // Twice the pixels at twice the ratio, same logical size.
        const QImage sharp = AssetImage::render(left, QSize(24, 24), 2.0);
        QCOMPARE(sharp.size(), QSize(48, 48));
        // Qt divides the pixel size by the image's ratio, 48 / 2 = 24, so this fails if render
        // forgets to set the ratio on its result.
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(24, 24));
    }

    void fittedRect_data()
    {
        QTest::addColumn<ImageFit>("fit");
        QTest::addColumn<QRectF>("expected");
        // A 20 x 10 picture in a 40 x 40 box.
        QTest::addRow("contain") << ImageFit::contain << QRectF(0, 10, 40, 20);
        // Cover takes the larger scale, max(40 / 20, 40 / 10) = 4, giving 80 x 40 and x = (40 -
        // 80) / 2 = -20. The result overhangs the box and isn't clipped. Contain takes the smaller
        // scale, 2, giving 40 x 20 at y = 10.
        QTest::addRow("cover") << ImageFit::cover << QRectF(-20, 0, 80, 40);
        QTest::addRow("fill") << ImageFit::fill << QRectF(0, 0, 40, 40);
        QTest::addRow("fit width") << ImageFit::fitWidth << QRectF(0, 10, 40, 20);
        QTest::addRow("fit height") << ImageFit::fitHeight << QRectF(-20, 0, 80, 40);
        QTest::addRow("none") << ImageFit::none << QRectF(10, 15, 20, 10);
        // The picture already fits, so it keeps its size as with none, centred at (40 - 20) / 2 =
        // 10 and (40 - 10) / 2 = 15.
        QTest::addRow("scale down keeps a small picture") << ImageFit::scaleDown << QRectF(10, 15, 20, 10);
    }
    void fittedRect()
    {
        QFETCH(ImageFit, fit);
        QFETCH(QRectF, expected);
        QCOMPARE(AssetImage::fittedRect(QSizeF(20, 10), QRectF(0, 0, 40, 40), fit), expected);
    }

    void pixmapsAreCachedPerLook()
    {
        const QString path = DesktopImages::commonClose();
        const QPixmap first = AssetImage::pixmap(path, QSize(20, 20));
        // Copies of one pixmap share a cache key, so equal keys mean the second call drew nothing
        // new. The tinted call below must get another key, or it would show the untinted picture.
        QCOMPARE(AssetImage::pixmap(path, QSize(20, 20)).cacheKey(), first.cacheKey());
        AssetImageOptions tinted;
        tinted.color = QColor(Qt::white);
        QVERIFY(AssetImage::pixmap(path, QSize(20, 20), 1.0, tinted).cacheKey() != first.cacheKey());

        QImage canvas(30, 30, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so without this fill the ink checks below would
        // mean nothing.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        AssetImage::paint(painter, QRectF(5, 5, 20, 20), path);
        painter.end();
        QVERIFY(hasInk(canvas));
        // The target rectangle starts at (5, 5), so paint must leave this pixel alone.
        QCOMPARE(qAlpha(canvas.pixel(1, 1)), 0);
    }
};

// Creates the application object that pixmaps need. The moc output is included after the class
// because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestResImages)
#include "tst_res_images.moc"
