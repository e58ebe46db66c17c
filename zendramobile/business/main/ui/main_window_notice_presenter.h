#pragma once

#include "business/common/trade_notice_presenter.h"

// The main window's TradeNoticePresenter: the application's loading overlay,
// the centred toast, the movable message box, the trade-message stack and the
// order sounds (silent where no audio device exists).
class MainWindowNoticePresenter final : public TradeNoticePresenter
{
public:
    void showRequestOverlay() override;
    void hideRequestOverlay() override;
    bool isRequestOverlayShowing() const override;
    void showToast(const QString &text, int seconds) override;
    void showMessageBox(const QString &text) override;
    void showTradeMessage(const QString &text) override;
    void playSound(const QString &assetPath) override;
};
