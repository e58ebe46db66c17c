#pragma once

#include <QString>

// How the order-request cycle and the trade messages reach the trader. The
// request slot and the message managers only announce through it; the main
// window's registration sets the presenter that draws (the loading overlay,
// the centred toast, the message box, the trade-message stack) and plays the
// sounds on the session's order-request slot (OrderRequestSlot::notices),
// where every order surface reads it, and start-up hands it to the trade
// messages. Without one nothing is shown or played and no overlay counts as
// showing. Tests set a recorder.
class TradeNoticePresenter
{
public:
    virtual ~TradeNoticePresenter() = default;

    // The application's one input-blocking loading overlay, without text.
    virtual void showRequestOverlay() = 0;
    virtual void hideRequestOverlay() = 0;
    virtual bool isRequestOverlayShowing() const = 0;
    // A centred toast that goes by itself after `seconds`.
    virtual void showToast(const QString &text, int seconds) = 0;
    // The movable message box with one button.
    virtual void showMessageBox(const QString &text) = 0;
    // The stack of trade messages in the window's top end corner.
    virtual void showTradeMessage(const QString &text) = 0;
    // A short sound of the application's assets ("assets/sounds/...").
    virtual void playSound(const QString &assetPath) = 0;
};
