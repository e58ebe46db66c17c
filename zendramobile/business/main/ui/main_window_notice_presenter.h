#pragma once

#include "business/common/trade_notice_presenter.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <functional>

// The main window's TradeNoticePresenter: the window's loading overlay,
// the centred toast, the movable message box, the trade-message stack and the
// order sounds (silent where no audio device exists).
class MainWindowNoticePresenter final : public TradeNoticePresenter
{
public:
    // The overlay and `turnOffTradeMessages`, the trade-message stack's
    // "don't show again" (the session context's, which the settings'
    // registration may set after the presenter is made; none: the link only
    // closes the stack), outlive the presenter.
    MainWindowNoticePresenter(LoadingOverlay &overlay, const std::function<void()> &turnOffTradeMessages)
        : m_overlay(overlay)
        , m_turnOffTradeMessages(turnOffTradeMessages)
    {}

    void showRequestOverlay() override;
    void hideRequestOverlay() override;
    bool isRequestOverlayShowing() const override;
    void showToast(const QString &text, int seconds) override;
    void showMessageBox(const QString &text) override;
    void showTradeMessage(const QString &text) override;
    void playSound(const QString &assetPath) override;

private:
    LoadingOverlay &m_overlay;
    // The order requests' claim on the overlay: their end leaves the claims
    // of other requests standing.
    LoadingOverlay::Hold m_request;
    const std::function<void()> &m_turnOffTradeMessages;
};
