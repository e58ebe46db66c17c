/*
 * Tidies and shows short notices, and supplies two small helpers for views. A toast text gets its
 * capital and full stop first, then goes to the current toast host, while the alert goes through
 * the application navigator with its text unchanged. A mark kept on the view model itself prevents
 * its notices from being connected twice.
 */
#include "ui_kit/widgets/ui_utils.h"

#include "core/utils/log_utils.h"
#include "core/utils/string_utils.h"
#include "res/app_fonts.h"
#include "res/colors/toast_colors.h"
#include "res/text_styles.h"
#include "res/window_text_styles.h"
#include "res/zd_color.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/tap_detector.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/dialog_util.h"

#include <QVariant>
#include <QWidget>

namespace {

// Height of the platform toast's button title.
constexpr double kPlatformToastButtonSize = 13;

} // namespace

QString UIUtils::toastMsgDeal(const QString &text)
{
    if (StringUtils::isOnlyEnglishAndSpaces(text)) {
        return StringUtils::firstLetterCapitalize(text) + QLatin1Char('.');
    }
    if (StringUtils::isOnlyChineseAndSpaces(text)) {
        return text + QStringLiteral("。");
    }
    // This test must come last, or it would also catch purely English texts and they would lose
    // their full stop. "loading 3 files" fails the first test because of the digit and becomes
    // "Loading 3 files".
    if (StringUtils::isFirstCharEnglish(text)) {
        return StringUtils::firstLetterCapitalize(text);
    }
    return text;
}

void UIUtils::showToast(const QString &text, int duration)
{
    if (text.isEmpty()) {
        return;
    }
    ToastHost *host = ToastHost::current();
    if (!host) {
        Log::d(QStringLiteral("Toast not shown, no frame yet: ") + text);
        return;
    }
    // The style is a local copy, so the changes below affect this toast alone.
    ToastStyle style = ToastHost::defaultStyle();
    // The same dark box in both themes.
    style.background = ToastColors::toastBackground();
    style.textStyle = TextStyles::text16WhiteFFF0F4FC();
    host->showToast(toastMsgDeal(text), duration, style);
}

void UIUtils::showPlatformToast(const QString &text)
{
    MovableAlertArgs args;
    args.onlySingle = true;
    args.singleTitleStyle = WindowTextStyles::colorTextStyle(ZDColor::primaryButtonTextColor(),
                                                             kPlatformToastButtonSize, AppFonts::trebuchetMs);
    DialogUtil::showMovableAlertInfoDialog(PageNavigator::appNavigator(), text, std::move(args));
}

bool UIUtils::markNoticesShown(QObject *object)
{
    static const char *const kShown = "_zendraNoticesShown";
    // A property never set reads as an invalid QVariant, which converts to false, so the first
    // call passes.
    if (object->property(kShown).toBool()) {
        return false;
    }
    object->setProperty(kShown, true);
    return true;
}

QWidget *UIUtils::wrapWithGestureDetector(QWidget *view, bool flag, std::function<void()> onTap)
{
    // With a null view or a false flag, onTap is dropped and the view is returned as it came.
    if (view && flag) {
        TapDetector::attach(view, std::move(onTap));
    }
    return view;
}
