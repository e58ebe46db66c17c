/*
 * Forwards the notices of trading to the shared desktop helpers: the loading overlay, two kinds of
 * toast, the trade message and the sound player. None of the methods reads a member. Showing,
 * hiding and querying the request overlay act on the single LoadingOverlay instance, so an overlay
 * raised elsewhere counts as showing here too.
 */
#include "business/main/ui/trade_notice_presenter_desktop.h"

#include "ui_kit/helpers/audio_player_utils.h"
#include "ui_kit/helpers/toast_utils_desktop.h"
#include "ui_kit/helpers/ui_utils.h"
#include "ui_kit/widgets/loading_overlay.h"

void TradeNoticePresenterDesktop::showRequestOverlay()
{
    LoadingOverlay::instance().show();
}

void TradeNoticePresenterDesktop::hideRequestOverlay()
{
    LoadingOverlay::instance().dismiss();
}

bool TradeNoticePresenterDesktop::isRequestOverlayShowing() const
{
    return LoadingOverlay::instance().isShowing();
}

void TradeNoticePresenterDesktop::showToast(const QString &text, int seconds)
{
    UIUtils::showToast(text, seconds);
}

void TradeNoticePresenterDesktop::showMessageBox(const QString &text)
{
    UIUtils::showPlatformToast(text);
}

void TradeNoticePresenterDesktop::showTradeMessage(const QString &text)
{
    ToastUtilsDesktop::show(text);
}

void TradeNoticePresenterDesktop::playSound(const QString &assetPath)
{
    AudioPlayerUtils::play(assetPath);
}
