#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the application frame hands its first page, the desktop sign-in page.
struct SignInPageArgs
{
    // Shows the notice after a password change (false at start-up).
    bool userPwdChanged = false;
    bool isFirst = false;
    // Asks the application frame to rebuild (theme or language changed).
    std::function<void()> rebuild;
    // The page hands over how to redraw it (the version is known later); the
    // call does nothing once the page has gone.
    std::function<void(std::function<void()> refresh)> signInRefresh;
    // Picks a certificate file for an import (tests hand one that answers a
    // path); none: the system file dialog.
    std::function<QString(QWidget *context)> chooseCertificateFile;
};

// The frame's first page, the sign-in page, made by the maker start-up hands
// the application root and the log-out.
class FirstRoutePage
{
public:
    using Factory = std::function<QWidget *(const SignInPageArgs &args)>;

    // A new first page from `factory`; an empty page when there is none or it
    // made none (the navigator needs a bottom page).
    static QWidget *make(const Factory &factory, const SignInPageArgs &args);
};
