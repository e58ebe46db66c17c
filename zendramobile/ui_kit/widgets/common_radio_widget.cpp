/*
 * Paints a selectable row and reports taps without changing its own state. A tap passes the wanted
 * flag to onChanged, and the row looks the same until its owner calls setSelected(). Image and
 * title positions are computed from the leading edge and passed through RtlGeometry, so both
 * layout directions share one calculation.
 */
#include "ui_kit/widgets/common_radio_widget.h"

#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QFontMetricsF>
#include <QPainter>

CommonRadioWidget::CommonRadioWidget(CommonRadioWidgetArgs args, QWidget *parent)
    : HoverWidget(parent)
    , m_args(std::move(args))
{
    // Its painted title is its name; a row without one is named by its owner.
    setAccessibleName(m_args.title);
    setOnTap([this] {
        if (m_args.onChanged) {
            // Calling a local copy keeps the callable alive even if the handler deletes this row.
            // The new flag is worked out before the call, and no member is touched after it.
            const std::function<void(bool)> onChanged = m_args.onChanged;
            onChanged(!m_args.selected);
        }
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        // The default title style comes from the theme, so a new theme can change the text's
        // measurements and with them sizeHint(). A repaint alone would leave the layout with the
        // old size.
        updateGeometry();
        update();
    });
}

void CommonRadioWidget::setSelected(bool selected)
{
    m_args.selected = selected;
    update();
}

QString CommonRadioWidget::imagePath() const
{
    return m_args.selected ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect();
}

TextStyle CommonRadioWidget::titleStyle() const
{
    if (m_args.textStyle) {
        return *m_args.textStyle;
    }
    return CurrentTheme::data()
        .textTheme.titleSmall.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoRegular);
}

QRectF CommonRadioWidget::imageRect() const
{
    // Centres the image vertically: in a row 30 high, y is (30 - 18) / 2 = 6.
    const double y = (height() - kImageSize) / 2;
    return RtlGeometry::rect(this, QRectF(0, y, kImageSize, kImageSize));
}

QRectF CommonRadioWidget::titleRect() const
{
    const double start = kImageSize + kGap;
    // The title starts at 18 + 8 = 26, so a row 100 wide leaves it 74. A row narrower than 26
    // gives it width 0, not a negative one.
    return RtlGeometry::rect(this, QRectF(start, 0, std::max(0.0, width() - start), height()));
}

QSize CommonRadioWidget::sizeHint() const
{
    const QFontMetricsF metrics(titleStyle().font(font()));
    // Rounded up so the title is not short of a fraction of a pixel: an advance of 40.3 gives
    // 66.3, hence 67.
    return QSize(qCeil(kImageSize + kGap + metrics.horizontalAdvance(m_args.title)),
                 qCeil(std::max(kImageSize, metrics.height())));
}

void CommonRadioWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AssetImageOptions options;
    options.mirrored = isRightToLeft();
    AssetImage::paint(painter, imageRect(), imagePath(), options);
    const TextStyle style = titleStyle();
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    // Left is the leading edge for a painter on a right-to-left view.
    painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeft, m_args.title);
}
