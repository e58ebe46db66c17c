/*
 * Keeps a flag that permits an edit: setPress(true) grants it, and setPress(false) withdraws it
 * and starts a timer that grants it again after 2000 ms. Until the first setPress() call no timer
 * runs and the flag stays false.
 */
#include "business/common/sign_widgets/sign_keyboard_input_model.h"

#include "core/utils/app_clock.h"

SignKeyboardInputModel::SignKeyboardInputModel(QObject *parent)
    : QObject(parent)
{}

void SignKeyboardInputModel::setPress(bool value)
{
    m_press = value;
    // Cancelled first, or an older timer could grant the press too early.
    stop();
    if (value) {
        return;
    }
    auto *timer = new AppTimer(this);
    timer->setSingleShot(true);
    connect(timer, &AppTimer::timeout, this, [this, timer] {
        m_press = true;
        timer->deleteLater();
    });
    m_timer = timer;
    timer->start(kGraceMs);
}

void SignKeyboardInputModel::stop()
{
    if (AppTimer *timer = m_timer.data()) {
        m_timer.clear();
        timer->stop();
        timer->deleteLater();
    }
}

bool SignKeyboardInputModel::timerRunning() const
{
    return m_timer && m_timer->isActive();
}
