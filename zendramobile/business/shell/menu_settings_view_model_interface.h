#pragma once

#include "business/common/settings_data/settings_pre_record.h"

#include <functional>
#include <memory>

class GlobalDataManagerItem;
class QWidget;

// What the title bar and the status bar ask of the settings' account
// preference controller (MenuSettingsViewModelCommon), which
// GlobalDataManager::menuSettingsViewModel() makes through the factory the
// settings install. The controller derives from GlobalDataManagerItem and
// from this interface; while none is installed the bars leave language,
// theme, world-clock saving and log-out alone.
class MenuSettingsViewModelInterface
{
public:
    virtual ~MenuSettingsViewModelInterface() = default;

    // Saves the current preference record with the language at this list
    // position (MultiLanguage order); only when the back office accepted it,
    // switches the interface language and then runs the completion. A
    // refusal shows its own toast and changes nothing.
    virtual void chooseLanguage(int position, std::function<void()> completion) = 0;

    // Shows the dark or the light theme, stores the preference "theme", sets
    // AppConfigs' flag, restyles the loading overlay and, when the theme
    // really changed, tells the main chart's page. No result, no failure.
    virtual void chooseThemeAction(bool dark) = 0;

    // The desktop preference record built from the current settings, with
    // defaults for what is unset ("timeZone" is the world clock's choice).
    virtual SettingsPreRecord getCurrentSettingsPreEntity() const = 0;
    // PUTs the record to the back office for the signed-in login; runs
    // onSuccess when the answer's code is 0, else shows the answer's message
    // (or "request_failed") as a toast. Callers here do not wait for it.
    virtual void setAccountPreference(const SettingsPreRecord &entity, std::function<void()> onSuccess) = 0;

    // The log-out, in its documented order:
    //  1. with a back-office token, POST "/logout" to the back office (loading
    //     overlay on, transport toasts off); whatever the answer, then step 2
    //     once; without a token step 2 at once;
    //  2. TradeManager.clear, BusinessManager.clear, Session.clearUserInfo,
    //     TradeMessageManager.clearAll, PFXFileViewModel.clear,
    //     the session's GlobalDataManager.endSession, the image cache emptied, AppStateUtils.clear,
    //     the session's SignInHelper.clear, LocalWebServerManager.stopServer;
    //  3. the controller asks for the desktop sign-in page (its
    //     password-changed notice on when userPwdChanged) in place of every
    //     page of the context's navigator; the settings' registration opens it;
    //  4. the log line login + "@" + host + " -- logout".
    virtual void logout(QWidget *context, bool userPwdChanged) = 0;

    // The interface of a controller the session's GlobalDataManager holds
    // (menuSettingsViewModel()), or nullptr when none is installed or it does
    // not implement this interface.
    static MenuSettingsViewModelInterface *of(const std::shared_ptr<GlobalDataManagerItem> &item);
};
