#pragma once

#include "business/common/settings_data/settings_pre_record.h"
#include "business/shell/account_preference_store_interface.h"
#include "business/shell/global_data_manager_item.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "core/network/cancel_token.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class AppConfigs;
class HttpUtils;
class MenuSettingsNotices;
class SettingsDataManager;
class SettingsPresenter;
class QWidget;
class Session;
class SpUtils;
struct SessionContext;

// The controller of the signed-in account's preferences, the part the
// terminal family shares: fetches and saves the whole preference record,
// applies its shared keys to SettingsDataManager, the interface language and
// the theme, switches theme and language on request, saves the price-alert
// list, and logs out. The instance that runs is MenuSettingsViewModelCommon,
// which adds the desktop keys; GlobalDataManager holds it from the main
// window's first use until log-out, which tears it down through clear().
class MenuSettingsViewModel : public GlobalDataManagerItem,
                              public MenuSettingsViewModelInterface,
                              public AccountPreferenceStoreInterface
{
    Q_OBJECT
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
public:
    // The context is the session's; it outlives the view model.
    explicit MenuSettingsViewModel(SessionContext &context, QObject *parent = nullptr);
    ~MenuSettingsViewModel() override;

    // The theme on show, for views that follow it.
    bool isDarkMode() const { return m_isDarkMode; }

    // GET the signed-in login's record; the callback gets the answer unless
    // the controller was cleared meanwhile. Without a token, the controller's own.
    void getAccountPreferenceRequest(std::function<void(const PreferenceAnswer &)> callBack,
                                     CancelTokenPtr cancelToken = nullptr,
                                     bool isShowDialog = false) override;

    // PUT the record for the signed-in login (loading overlay on). onSuccess
    // runs on code 0; any other code shows its message as a toast (except
    // for the HTTP layer's own failures). Changes no setting: callers write
    // the setting first, then build the record and save it.
    //
    // Until this session's record has been applied once, the settings may
    // still hold another account's values: a save is held until then and
    // sent as the applied record with the values the caller put over it.
    // Saves go out one at a time: one asked for while another is on its way
    // waits for its answer and goes out on top of the settings it leaves
    // (an Apply writes its values only once answered, and a save built from
    // the settings before that would put the old values back).
    void setAccountPreference(const SettingsPreRecord &entity, std::function<void()> onSuccess) override
    {
        setAccountPreference(entity, std::move(onSuccess), nullptr);
    }
    // `baseline`: the record the caller built `entity` on, when that is not
    // the current settings. A save that waits for another keeps each value
    // that differs from its baseline, so a caller that sets a value itself
    // (the settings window: every value it shows) leaves that one unset in
    // the baseline and it is kept even where it puts back what the save on
    // its way changes.
    void setAccountPreference(const SettingsPreRecord &entity, std::function<void()> onSuccess,
                              CancelTokenPtr cancelToken, std::function<void()> onFailure = {},
                              std::optional<SettingsPreRecord> baseline = std::nullopt);

    // Applies the shared keys (missing ones take their fallbacks), then runs callBack.
    virtual void setAccountPreForEach(const SettingsPreRecord &entity, std::function<void()> callBack = {});

    // The record of the current settings; here only the shared keys are filled.
    SettingsPreRecord getCurrentSettingsPreEntity() const override;

    // Saves the current record with this "price_alert" text; only after the
    // back office accepted it, keeps the text and runs callBack. onRefused
    // runs when the save failed (refused, transport, cancelled).
    void savePriceAlert(const QString &encoded, std::function<void()> callBack,
                        std::function<void()> onRefused = {}) override;

    // Shows the dark or light theme, stores the preference "theme", sets
    // AppConfigs' flag and the loading overlay's style. Saves nothing.
    void chooseThemeAction(bool dark) override { chooseThemeAction(dark, true); }
    virtual void chooseThemeAction(bool dark, bool updateChart);

    void chooseLanguage(int position, std::function<void()> completion) override
    {
        chooseLanguage(position, std::move(completion), nullptr);
    }
    void chooseLanguage(int position, std::function<void()> completion, CancelTokenPtr cancelToken);

    // Ends the session: the back-office log-out when a back-office token is
    // held, then, whatever it answered, the teardown once. Calls made while
    // a log-out runs, or after the controller was cleared, are ignored.
    void logout(QWidget *context, bool userPwdChanged) override;
    // POST "/logout" to the back office with transport toasts off; onFailure
    // gets the message of a refusal (code not 0 and status not 200) or of a
    // failed request, else onCompleted runs. Toasts come back on when the
    // request ends, answered or not; `presenter` turns them (none: left
    // alone). The request goes through http to the back office of the
    // signed-in state `session`.
    static QCoro::Task<> logOutBO(HttpUtils &http, const Session &session,
                                  std::shared_ptr<SettingsPresenter> presenter,
                                  std::function<void(const QString &)> onFailure,
                                  std::function<void()> onCompleted);
    // The teardown of every session object, then the sign-in page (with the
    // password-changed notice when asked) asked for through
    // MenuSettingsNotices::signInPageRequested with the context. The session
    // is the one whose hooks and managers end.
    static void logOutBOSucceed(QWidget *context, bool userPwdChanged, SessionContext &session);

    void clear() override;
    bool isCleared() const { return m_closed; }
    // Saves waiting for the first apply of this session's record or for
    // the answer to the save on its way.
    int heldSaves() const { return int(m_heldSaves.size()); }
    // This session's record is applied; a save is on its way.
    bool recordApplied() const { return m_applied; }
    bool saving() const { return m_saving; }
    // The session's preferences store (the settings window remembers a new
    // language there when its save is through).
    SpUtils &preferencesStore() const;

Q_SIGNALS:
    void isDarkModeChanged(bool dark);

protected:
    // This session's record is applied: held saves go out now.
    void markApplied();
    // Sends the held saves, each as the current settings with the values its
    // caller set over them.
    void releaseHeld();
    bool applied() const { return m_applied; }
    SessionContext &session() const { return m_session; }
    // The session's configuration and account preferences.
    AppConfigs &configs() const;
    SettingsDataManager &accountSettings() const;
    // The session's signed-in state.
    Session &signedInState() const;
    // A save was held; the controller may ask for the record again.
    virtual void onSaveHeld() {}
    CancelTokenPtr tokenOr(const CancelTokenPtr &cancelToken) const;
    // Shows a refusal's message; the HTTP layer's own failures (cancelled,
    // transport) are not shown.
    void toastRefusal(const PreferenceAnswer &answer) const;
    // A whole number from a record text; the fallback for a missing or
    // unreadable one ("2.0" reads as 2).
    static int wholeNumber(const std::optional<QString> &text, int fallback);

    CancelTokenPtr m_cancelToken; // made in onInit; the requests' default
    bool m_closed = false;

private:
    QCoro::Task<> fetch(std::function<void(const PreferenceAnswer &)> callBack, CancelTokenPtr cancelToken,
                        bool isShowDialog);
    QCoro::Task<> save(QByteArray record, std::function<void()> onSuccess, CancelTokenPtr cancelToken,
                       std::function<void()> onFailure);
    // The session outlives the teardown.
    static QCoro::Task<> logOutThenTearDown(QPointer<QWidget> context, bool userPwdChanged,
                                            SessionContext &session);

    struct HeldSave
    {
        SettingsPreRecord entity;
        // The record of the settings when the save was asked for: what the
        // caller changed on top of it is kept.
        SettingsPreRecord baseline;
        std::function<void()> onSuccess;
        CancelTokenPtr cancelToken;
        std::function<void()> onFailure;
    };

    SessionContext &m_session;
    bool m_isDarkMode = true;
    bool m_loggingOut = false;
    bool m_applied = false;
    // A save is on its way.
    bool m_saving = false;
    std::vector<HeldSave> m_heldSaves;
};
