#pragma once

#include <QString>

#include <memory>
#include <utility>

// How the order-request cycle and the trade messages reach the trader. The
// request slot and the message managers only announce through it; the main
// window installs the presenter that draws (the loading overlay, the centred
// toast, the message box, the trade-message stack) and plays the sounds.
// Without one installed nothing is shown or played and no overlay counts as
// showing. Tests install a recorder.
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

    // The installed presenter, or nullptr.
    static TradeNoticePresenter *current() { return slot().get(); }
    static void install(std::shared_ptr<TradeNoticePresenter> presenter) { slot() = std::move(presenter); }

private:
    static std::shared_ptr<TradeNoticePresenter> &slot()
    {
        static std::shared_ptr<TradeNoticePresenter> presenter;
        return presenter;
    }
};
