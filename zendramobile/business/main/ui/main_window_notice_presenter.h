#pragma once

#include "business/common/trade_notice_presenter.h"

class LoadingOverlay;

// The main window's TradeNoticePresenter: the window's loading overlay,
// the centred toast, the movable message box, the trade-message stack and the
// order sounds (silent where no audio device exists).
class MainWindowNoticePresenter final : public TradeNoticePresenter
{
public:
    // The overlay outlives the presenter.
    explicit MainWindowNoticePresenter(LoadingOverlay &overlay)
        : m_overlay(overlay)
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
};
