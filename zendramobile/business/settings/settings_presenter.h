#pragma once

#include <memory>

// What the settings ask of the views around them beyond their models'
// signals: quiet from the HTTP layer's own failure toasts while the log-out
// request runs (the terminal logs out whatever the back office answers), and
// the ended session's images and foreground listeners let go. The settings'
// views install the desktop presenter at start-up (SettingsRegistration), so
// the view models reach no widget; tests install one that records. While none
// is installed neither happens.
class SettingsPresenter
{
public:
    virtual ~SettingsPresenter() = default;

    // Off while the log-out request is made, on again right after it.
    virtual void setRequestErrorToastsShown(bool shown) = 0;
    // The session ended: what its views cached and listened to goes with it.
    virtual void clearSessionViews() = 0;

    // The installed presenter, or nullptr.
    static SettingsPresenter *current();
    // Replaces the installed presenter (nullptr removes it); answers the one before.
    static std::shared_ptr<SettingsPresenter> install(std::shared_ptr<SettingsPresenter> presenter);
};
