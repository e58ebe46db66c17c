#pragma once

#include "business/common/order_request_slot.h"
#include "business/common/trade_notice_presenter.h"

#include <QString>
#include <QStringList>

#include <memory>

// A TradeNoticePresenter that draws nothing and writes down what it was asked
// to show, with an overlay flag that other code can also take down.
class RecordingTradeNoticePresenter final : public TradeNoticePresenter
{
public:
    struct Toast
    {
        QString text;
        int seconds = 0;
    };

    void showRequestOverlay() override
    {
        overlayShowing = true;
        ++overlayShows;
    }
    void hideRequestOverlay() override { overlayShowing = false; }
    bool isRequestOverlayShowing() const override { return overlayShowing; }
    void showToast(const QString &text, int seconds) override { toasts.append({text, seconds}); }
    void showMessageBox(const QString &text) override { messageBoxes.append(text); }
    void showTradeMessage(const QString &text) override { tradeMessages.append(text); }
    void playSound(const QString &assetPath) override { sounds.append(assetPath); }

    // Sets a fresh recorder on `slot`, for everything handed the slot, and answers it.
    static std::shared_ptr<RecordingTradeNoticePresenter> setOn(OrderRequestSlot &slot)
    {
        auto presenter = std::make_shared<RecordingTradeNoticePresenter>();
        slot.setNotices(presenter);
        return presenter;
    }

    bool overlayShowing = false;
    int overlayShows = 0;
    QList<Toast> toasts;
    QStringList messageBoxes;
    QStringList tradeMessages;
    QStringList sounds;
};
