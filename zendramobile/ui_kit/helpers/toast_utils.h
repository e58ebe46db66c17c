#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AppTimer;
class ToastDesktopWidget;

// The stack of trade messages in the top end corner of the main window,
// newest on top. It goes by itself 6 s after the last message was added;
// each message has a close icon and the "don't show again" link.
class ToastUtils
{
public:
    static constexpr int hideAfterMs = 6'000;

    // Adds the message on top and restarts the 6 s timer; dropped when no page
    // is on screen to draw on. The stack's "don't show again" link runs
    // `turnOff` of the latest message, which turns the order-entry message
    // switch off and keeps it so; none: the link only closes the stack.
    static void show(const QString &message, std::function<void()> turnOff = {});
    // Removes the stack, stops the timer and forgets every message.
    static void hide();

    static QStringList messages();
    // The stack on screen, or nullptr.
    static ToastDesktopWidget *entry();

    // Removes one message (its close icon); the timer keeps running.
    static void removeMessageAt(int index);
    // The "don't show again" link: the switch off through the latest
    // message's turnOff, every message closed.
    static void doNotShowAgain();

    static void resetForTest();
};
