#pragma once

// What the settings ask of the views around them beyond their models'
// signals: quiet from the HTTP layer's own failure toasts while the log-out
// request runs (the terminal logs out whatever the back office answers), and
// the ended session's images and foreground listeners let go. The settings'
// registration makes the desktop presenter and sets it in the session context
// (SessionContext::settingsPresenter), where the view model reads it, so the
// view models reach no widget; tests set one that records. While none is set
// neither happens.
class SettingsPresenter
{
public:
    virtual ~SettingsPresenter() = default;

    // Off while the log-out request is made, on again right after it.
    virtual void setRequestErrorToastsShown(bool shown) = 0;
    // The session ended: what its views cached and listened to goes with it.
    virtual void clearSessionViews() = 0;
};
