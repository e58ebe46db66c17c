#pragma once

#include <QObject>

class QWidget;

// What the preference controller announces to the pages. The session
// context holds it, as a log-out ends after the controller that started it is
// torn down. The settings' registration shows the notices and opens the
// sign-in page.
class MenuSettingsNotices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A notice for the trader (shown as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);
    // The session is torn down: the desktop sign-in page (its
    // password-changed notice on when userPwdChanged) replaces every page of
    // the context's navigator (the application's when the context is gone).
    void signInPageRequested(QWidget *context, bool userPwdChanged);
};
