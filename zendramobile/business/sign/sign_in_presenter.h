#pragma once

#include <QString>

#include <memory>

// What the sign-in asks of the views around it beyond its models' signals:
// the loading overlay over the window while a sign-in runs, quiet from the
// HTTP layer's own failure toasts while a request is made whose failures the
// sign-in reports itself, the chart server's check once the main page is
// up, and a web address opened in the browser. The sign-in's registration
// makes the desktop presenter (SignInRegistration) and the pages hand it to
// their view models and steps, so those reach no widget; tests hand one that
// records. Where none was handed nothing is shown and the address is only
// logged.
class SignInPresenter
{
public:
    virtual ~SignInPresenter() = default;

    virtual void setLoadingShown(bool shown) = 0;
    // Off while such a request is made, on again right after it.
    virtual void setRequestErrorToastsShown(bool shown) = 0;
    // The stored chart address against the running chart server (the flags
    // of the check are the server's defaults).
    virtual void checkChartServer(const QString &reason) = 0;
    // An http or https address the view model has checked.
    virtual void openInBrowser(const QString &url) = 0;

    // Each through `presenter`; without one nothing happens (an address that
    // is not opened is logged).
    static void loadingShown(SignInPresenter *presenter, bool shown);
    static void requestErrorToastsShown(SignInPresenter *presenter, bool shown);
    static void chartServerChecked(SignInPresenter *presenter, const QString &reason);
    static void browserOpened(SignInPresenter *presenter, const QString &url);
};
