#pragma once

#include <QObject>
#include <QPointer>

class AppTimer;

// The key-press guard of the sign-in forms: an edit of a guarded input is
// accepted only when a key went down (or repeated) since the last accepted
// edit, or when 2 s have passed since it. The page's window-wide key handler
// sets press on every key-down; each accepted edit sets it off, which starts
// the 2-second grace timer.
class SignKeyboardInputModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGraceMs = 2000;

    explicit SignKeyboardInputModel(QObject *parent = nullptr);

    bool press() const { return m_press; }
    // Stores the value and cancels a running timer; false starts the grace timer.
    void setPress(bool value);
    // The page stops the timer when it goes.
    void stop();
    bool timerRunning() const;

private:
    bool m_press = false;
    QPointer<AppTimer> m_timer;
};
