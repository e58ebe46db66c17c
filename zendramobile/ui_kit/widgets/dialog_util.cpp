/*
 * Builds and shows a draggable alert box over the window that belongs to a context widget.
 * alertPlacement() measures the message to size and centre the box, then
 * showMovableAlertInfoDialog() fills in default icons and texts, wraps the box in a draggable
 * panel and opens that on an overlay layer. The latest box is remembered through a guarded
 * pointer, so lastShownAlert() never returns a deleted one.
 */
#include "ui_kit/widgets/dialog_util.h"

#include "core/languages/language_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/string_utils.h"
#include "res/app_fonts.h"
#include "res/colors/dialog_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"

#include <QFontMetricsF>
#include <QPointer>

#include <cmath>

namespace {

QPointer<MovableAlertBox> &lastAlert()
{
    static QPointer<MovableAlertBox> box;
    return box;
}

} // namespace

TextStyle DialogUtil::alertTextStyle()
{
    return CurrentTheme::data()
        .primaryTextTheme.displaySmall.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoMedium);
}

QRectF DialogUtil::alertPlacement(QWidget *context, const QString &message)
{
    // The box draws its message in this same style, so the measured width matches the text shown.
    const QFont font = alertTextStyle().font(QFont());
    const double width = StringUtils::getSizeWithTextStyle(font, message).width() + kWidthBesideMessage;
    // Centres the box horizontally: on a screen 1000 wide, a box 400 wide starts at 300.
    const double start = (SystemUtils::getSafeScreenWidth(context) - width) / 2;
    // A message of several lines (a warning above a confirmation) gets the
    // height of its extra lines, so none is cut off.
    const double height = kBoxHeight + std::ceil(message.count(u'\n') * QFontMetricsF(font).lineSpacing());
    const double top = (SystemUtils::getSafeScreenHeight(context) - height) / 2 - kAboveCentre;
    return QRectF(start, top, width, height);
}

void DialogUtil::showMovableAlertInfoDialog(QWidget *context, const QString &message, MovableAlertArgs args)
{
    // A suppressed alert counts as confirmed: the callback runs at once, before this method
    // returns, and no box is created.
    if (!args.showAlert) {
        if (args.okCallBack) {
            args.okCallBack();
        }
        return;
    }
    QWidget *host = OverlayLayer::hostFor(context);
    if (!host) {
        // Unlike a suppressed alert, one without a window does not run the callback, so nothing is
        // confirmed that the user has not seen.
        Log::e(QStringLiteral("Alert not shown, no window to show it on: ") + message);
        return;
    }
    const QRectF place = alertPlacement(host, message);

    MovableAlertBoxContent content;
    content.message = message;
    content.onlySingle = args.onlySingle;
    content.iconPath = args.flagImageName.value_or(args.onlySingle ? DesktopImages::alertWarningIcon()
                                                                   : DesktopImages::alertAskIcon());
    content.confirmText = args.leftText.value_or(
        LanguageUtils::upperEngLan(args.onlySingle ? QStringLiteral("ok") : QStringLiteral("yes")));
    content.cancelText = args.rightText.value_or(LanguageUtils::upperEngLan(QStringLiteral("no")));
    content.textStyle = alertTextStyle();
    content.confirmStyle =
        args.onlySingle ? args.singleTitleStyle.value_or(content.textStyle) : content.textStyle;
    content.okCallBack = std::move(args.okCallBack);
    auto *box = new MovableAlertBox(std::move(content));

    PositionChangeableArgs panelArgs;
    panelArgs.child = box;
    panelArgs.width = place.width();
    panelArgs.height = place.height();
    panelArgs.initialStart = place.x();
    panelArgs.initialTop = place.y();
    panelArgs.veilColor = DialogColors::alertVeil();
    // A click beside the box changes nothing.
    panelArgs.onTap = [](bool) {
    };
    auto *panel = new PositionChangeableByDraggingWidget(panelArgs);
    OverlayLayer *layer = OverlayLayer::open(host, panel);
    if (!layer) {
        return;
    }
    layer->setObjectName(QStringLiteral("movableAlertLayer"));
    // The box can be told its holders only now, because the layer does not exist until the panel
    // has been opened on it.
    box->setHolders(layer, panel);
    lastAlert() = box;
}

MovableAlertBox *DialogUtil::lastShownAlert()
{
    MovableAlertBox *box = lastAlert();
    // A box that has closed may not be deleted yet, so its open state is checked besides the
    // pointer.
    return box && box->isOpen() ? box : nullptr;
}
