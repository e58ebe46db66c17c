/*
 * Runs a message stack with state of its own: a text list, one overlay widget and one timer,
 * replaced on each new message. Unlike the texts, the turn-off callback is set separately and
 * outlives hide(), so one registration serves every later stack until it is replaced or reset.
 */
#include "ui_kit/helpers/toast_utils_desktop.h"

#include "core/utils/app_clock.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_desktop_widget.h"

namespace {

struct ToastState
{
    // The widget is given this same list object, so the list is edited in place and rebuild()
    // follows while a widget exists.
    std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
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

void ToastUtilsDesktop::show(const QString &message)
{
    PageNavigator *navigator = PageNavigator::appNavigator();
    // Checked before the list is touched, so a dropped message does not turn up later with the
    // next one.
    if (!navigator || !navigator->isVisible() || !navigator->currentPage()) {
        return;
    }
    ToastState &s = state();
    s.messages->prepend(message);
    if (!s.entry) {
        s.entry = new ToastDesktopWidget(s.messages, &ToastUtilsDesktop::doNotShowAgain,
                                         &ToastUtilsDesktop::removeMessageAt, navigator);
        navigator->addOverlay(s.entry);
    } else {
        s.entry->rebuild();
    }
    if (s.timer) {
        s.timer->stop();
    }
    s.timer = std::make_unique<AppTimer>();
    s.timer->setSingleShot(true);
    QObject::connect(s.timer.get(), &AppTimer::timeout, &ToastUtilsDesktop::hide);
    s.timer->start(hideAfterMs);
}

void ToastUtilsDesktop::hide()
{
    ToastState &s = state();
    if (s.entry) {
        s.entry->hide();
        s.entry->deleteLater();
    }
    // Deletion is deferred; clearing the pointer now makes a show() before then create a new
    // widget instead of rebuilding the hidden one.
    s.entry = nullptr;
    if (s.timer) {
        s.timer->stop();
        // hide() may run inside the timer's own signal.
        s.timer.release()->deleteLater();
    }
    s.messages->clear();
}

QStringList ToastUtilsDesktop::messages()
{
    return *state().messages;
}

ToastDesktopWidget *ToastUtilsDesktop::entry()
{
    return state().entry;
}

void ToastUtilsDesktop::setTurnOffOrderEntryMessages(std::function<void()> turnOff)
{
    state().turnOff = std::move(turnOff);
}

void ToastUtilsDesktop::removeMessageAt(int index)
{
    ToastState &s = state();
    if (index < 0 || index >= s.messages->size()) {
        return;
    }
    // Removing the last text leaves the empty widget and its timer in place until hide().
    s.messages->removeAt(index);
    if (s.entry) {
        s.entry->rebuild();
    }
}

void ToastUtilsDesktop::doNotShowAgain()
{
    if (state().turnOff) {
        state().turnOff();
    }
    hide();
}

void ToastUtilsDesktop::resetForTest()
{
    hide();
    state().turnOff = nullptr;
}
