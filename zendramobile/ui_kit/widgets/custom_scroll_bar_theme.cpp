/*
 * Replaces the geometry and painting of scroll bars with a flat track and a rounded thumb. apply()
 * finds the bars of a view and gives them one shared proxy style, which handles scroll bars itself
 * and passes other controls on to Fusion. Painting takes the thumb from subControlRect(), so the
 * drawn thumb matches the area the style reports. The shared style is parented to the application
 * object, so that object must exist before apply() or style() is used.
 */
#include "ui_kit/widgets/custom_scroll_bar_theme.h"

#include "res/colors/common_widgets_colors.h"
#include "res/current_theme.h"
#include "res/zd_color.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {

constexpr int kMinimumThumb = 24;

class ScrollBarStyle : public QProxyStyle
{
public:
    ScrollBarStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
            return CustomScrollBarTheme::kThickness;
        case PM_ScrollBarSliderMin:
            return kMinimumThumb;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ScrollBar_ContextMenu) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Divides the bar into the part before the thumb, the thumb and the part after it. With length
    // 200, range 0 to 300 and page step 100, the thumb is 200 * 100 / 400 = 50. At value 150 it
    // starts at 75, leaving 75 on each side.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            return QProxyStyle::subControlRect(control, option, sub, widget);
        }
        const QRect all = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? all.width() : all.height();
        // Computed in 64 bits, because the difference of two ints, and the product with the length
        // below, can overflow an int.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // With nothing to scroll the thumb fills the bar, and the division below, whose divisor
        // could then be 0, is skipped.
        int thumb = length;
        if (range > 0) {
            thumb = int(qint64(length) * bar->pageStep / (range + bar->pageStep));
            // Keeps the thumb large enough to grab: length 200, range 10000 and page step 100
            // would give 1, which is raised to 24. On a bar shorter than 24 the lower bound drops
            // to the length, since std::clamp needs its lower bound not to exceed the upper.
            thumb = std::clamp(thumb, std::min(kMinimumThumb, length), length);
        }
        // The thumb's start can travel only over the length it does not cover itself. With
        // upsideDown the position is counted from the other end.
        const int position = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                     length - thumb, bar->upsideDown);
        const auto along = [&](int from, int size) {
            const QRect rect = horizontal ? QRect(all.x() + from, all.y(), size, all.height())
                                          : QRect(all.x(), all.y() + from, all.width(), size);
            // Mirrors a horizontal bar in right-to-left layout. A vertical bar's parts span its
            // full width, so mirroring leaves them unchanged.
            return visualRect(bar->direction, all, rect);
        };
        switch (sub) {
        case SC_ScrollBarGroove:
            return all;
        case SC_ScrollBarSlider:
            return along(position, thumb);
        case SC_ScrollBarSubPage:
            return along(0, position);
        case SC_ScrollBarAddPage:
            return along(position + thumb, length - position - thumb);
        default:
            // The arrow buttons get an empty rectangle, which is why the groove and thumb can use
            // the full length.
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(option->rect, CommonWidgetsColors::scrollBarTrack());
        const QRectF thumb =
            QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(1, 1, -1, -1);
        const double radius = std::min(thumb.width(), thumb.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ZDColor::thumbColor());
        painter->drawRoundedRect(thumb, radius, radius);
        painter->restore();
    }
};

} // namespace

QStyle *CustomScrollBarTheme::style()
{
    // Becomes null when the application object deletes the style, so no dangling pointer is left
    // behind.
    static QPointer<QStyle> shared;
    if (!shared) {
        shared = new ScrollBarStyle;
        // Goes with the application object.
        shared->setParent(qApp);
    }
    return shared;
}

void CustomScrollBarTheme::apply(QWidget *view)
{
    if (!view) {
        return;
    }
    // findChildren() does not return the view itself, so a view that is a scroll bar is added
    // separately. Bars created after this call are not covered until apply() runs again.
    QList<QScrollBar *> bars = view->findChildren<QScrollBar *>();
    if (auto *self = qobject_cast<QScrollBar *>(view)) {
        bars.append(self);
    }
    for (QScrollBar *bar : std::as_const(bars)) {
        // Makes repeated calls on one view harmless: a bar that has the style already is not
        // connected to the theme signal a second time.
        if (bar->style() == style()) {
            continue;
        }
        bar->setStyle(style());
        QObject::connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, bar,
                         qOverload<>(&QWidget::update));
    }
}
