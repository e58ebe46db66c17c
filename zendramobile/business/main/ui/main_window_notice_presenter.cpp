/*
 * Passes trade notices on to the widget helpers that show or play them, and keeps a single hold on
 * the shared loading overlay while an order request runs.
 */
#include "business/main/ui/main_window_notice_presenter.h"

#include "ui_kit/helpers/audio_player_utils.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

void MainWindowNoticePresenter::showRequestOverlay()
{
    // Repeated shows share one hold, so a single hide ends them.
    if (!m_request.isHeld()) {
        m_request = m_overlay.hold();
    }
}

void MainWindowNoticePresenter::hideRequestOverlay()
{
    m_request.release();
}

bool MainWindowNoticePresenter::isRequestOverlayShowing() const
{
    // The overlay alone may be showing for another holder, so the own hold is checked too.
    return m_request.isHeld() && m_overlay.isShowing();
}

void MainWindowNoticePresenter::showToast(const QString &text, int seconds)
{
    UIUtils::showToast(text, seconds);
}

void MainWindowNoticePresenter::showMessageBox(const QString &text)
{
    UIUtils::showPlatformToast(text);
}

void MainWindowNoticePresenter::showTradeMessage(const QString &text)
{
    ToastUtils::show(text, m_turnOffTradeMessages);
}

void MainWindowNoticePresenter::playSound(const QString &assetPath)
{
    AudioPlayerUtils::play(assetPath);
}
