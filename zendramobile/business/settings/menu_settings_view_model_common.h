#pragma once

#include "business/settings/menu_settings_view_model.h"

#include "zendra_mds/business/account_info.h"

#include <optional>

// The account-preference controller the desktop terminal runs: the shared
// controller plus the window's keys of SettingsDataManager, the
// announcement on the settings bus after each apply, and the chart's theme
// on a theme switch. GlobalDataManager makes it through the factory that
// SettingsRegistration installs and calls onInit:
//
//     auto settings = context.globalData.menuSettingsViewModel();
//     MenuSettingsViewModelInterface::of(settings)->chooseThemeAction(false);
class MenuSettingsViewModelCommon final : public MenuSettingsViewModel
{
    Q_OBJECT
public:
    // The delay before the preferences that came with the account
    // information are applied (new sign-in process).
    static constexpr int kApplyDelayMs = 500;

    explicit MenuSettingsViewModelCommon(SessionContext &context, QObject *parent = nullptr);
    ~MenuSettingsViewModelCommon() override;

    // Old sign-in process: fetches the record from the back office. New one:
    // applies the record of the account information once it is there, and
    // again (once) on the first account information of the signed-in account;
    // an account information without a record has it fetched instead.
    void onInit();

    // Fetches and, on code 0, applies the record, then runs callBack; any
    // other code shows its message (except the HTTP layer's own failures)
    // and applies nothing.
    void getAccountPreference(std::function<void()> callBack, CancelTokenPtr cancelToken = nullptr,
                              bool isShowDialog = false);
    // Applies a record object; an empty object applies the default record
    // (which is not saved back).
    void setAccountPreferenceFromData(const QVariantMap &json, std::function<void()> callBack);

    using MenuSettingsViewModel::chooseThemeAction;
    // Also tells the main chart's page when the theme really changed.
    void chooseThemeAction(bool dark, bool updateChart) override;

    // Shared keys, desktop keys, then callBack.
    void setAccountPreForEach(const SettingsPreRecord &entity, std::function<void()> callBack = {}) override;
    void setAccountPreForEachDesktop(const SettingsPreRecord &entity);
    SettingsPreRecord getCurrentSettingsPreEntity() const override;

    // Fires the after-apply events on the preferences' bus.
    void notify();

    // Ends the account-information subscription and every pending request.
    void clear() override;

    QString listenerKey() const;

protected:
    // A save waits for a record that was not read: the back office is asked
    // again unless a fetch is under way (new process: only where the account
    // information came without a record).
    void onSaveHeld() override;

private:
    void onAccountInfo(const AccountInfoPtr &info);
    // New process, the account information without a record: fetch it.
    void fetchMissingRecord();
    // notify, then the price alerts from the applied text.
    void afterApply();

    // Puts what the trader changed since m_baseline over a record about to
    // be applied; answers whether there was any such change.
    bool keepTraderChanges(SettingsPreRecord &record) const;

    bool m_appliedFromAccountInfo = false;
    bool m_fetching = false;
    // The account information came without a record (new process).
    bool m_recordMissing = false;
    // The settings when the record being applied was asked for (the start,
    // a fetch, or the last apply).
    std::optional<SettingsPreRecord> m_baseline;
};
