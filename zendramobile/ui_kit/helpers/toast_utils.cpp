/*
 * Keeps one process-wide stack of messages and the overlay widget that draws it. Showing a message
 * puts it at the front of the list handed to the widget, creates or rebuilds the widget and starts
 * a fresh timer. The timeout and the link both end in hide(), which takes down widget, timer,
 * texts and callback together.
 */
#include "ui_kit/helpers/toast_utils.h"

#include "core/utils/app_clock.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_desktop_widget.h"

namespace {

struct ToastState
{
    std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
    // Turns null by itself if the widget is deleted elsewhere, so the next message builds a new
    // one.
    QPointer<ToastDesktopWidget> entry;
    std::unique_ptr<AppTimer> timer;
    std::function<void()> turnOff;
};

ToastState &state()
{
    static ToastState toasts;
    return toasts;
}

} // namespace

void ToastUtils::show(const QString &message, std::function<void()> turnOff)
{
    PageNavigator *navigator = PageNavigator::appNavigator();
    if (!navigator || !navigator->isVisible() || !navigator->currentPage()) {
        return;
    }
    ToastState &s = state();
    s.messages->prepend(message);
    s.turnOff = std::move(turnOff);
    if (!s.entry) {
        s.entry = new ToastDesktopWidget(s.messages, &ToastUtils::doNotShowAgain,
                                         &ToastUtils::removeMessageAt, navigator);
        navigator->addOverlay(s.entry);
    } else {
        s.entry->rebuild();
    }
    if (s.timer) {
        s.timer->stop();
    }
    // Replacing the timer restarts the countdown for the whole stack: messages at 0 s and 4 s both
    // go at 10 s.
    s.timer = std::make_unique<AppTimer>();
    s.timer->setSingleShot(true);
    QObject::connect(s.timer.get(), &AppTimer::timeout, &ToastUtils::hide);
    s.timer->start(hideAfterMs);
}

void ToastUtils::hide()
{
    ToastState &s = state();
    if (s.entry) {
        s.entry->hide();
        s.entry->deleteLater();
    }
    s.entry = nullptr;
    if (s.timer) {
        s.timer->stop();
        // hide() may run inside the timer's own signal.
        s.timer.release()->deleteLater();
    }
    s.messages->clear();
    s.turnOff = nullptr;
}

QStringList ToastUtils::messages()
{
    return *state().messages;
}

ToastDesktopWidget *ToastUtils::entry()
{
    return state().entry;
}

void ToastUtils::removeMessageAt(int index)
{
    ToastState &s = state();
    if (index < 0 || index >= s.messages->size()) {
        return;
    }
    s.messages->removeAt(index);
    if (s.entry) {
        s.entry->rebuild();
    }
}

void ToastUtils::doNotShowAgain()
{
    // Called through a copy, because the callback may itself reach show() or hide(), which
    // overwrite the stored one.
    if (const std::function<void()> turnOff = state().turnOff) {
        turnOff();
    }
    hide();
}

void ToastUtils::resetForTest()
{
    hide();
}
