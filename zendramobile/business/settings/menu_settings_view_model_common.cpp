/*
 * Decides where the account's first preference record comes from, applies it with the desktop keys
 * and tells the rest of the terminal. Depending on the login process, the record is fetched from
 * the back office or taken from the account information, either already present or arriving as an
 * event. All paths meet in setAccountPreferenceFromData, which keeps what the trader changed since
 * m_baseline, applies the record, lets held saves go and takes a new baseline. afterApply then
 * fires the change events and passes on the price alerts. m_fetching and m_recordMissing decide
 * whether a held save may start a fetch.
 */
#include "business/settings/menu_settings_view_model_common.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/price_alert_setup_interface.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"
#include "zendra_ams/zendra_ams.h"

namespace {

const QString kOn = QStringLiteral("1");

// Only a missing text takes the fallback; a present one is on for "1" and off otherwise. Trade
// levels are thus on when the key is missing but off for "0" or an empty text.
bool switchOn(const std::optional<QString> &text, bool whenMissing)
{
    return text ? *text == kOn : whenMissing;
}

} // namespace

MenuSettingsViewModelCommon::MenuSettingsViewModelCommon(SessionContext &context, QObject *parent)
    : MenuSettingsViewModel(context, parent)
{}

// The listener captures this controller, so it must be gone before the object is, even if clear()
// never ran.
MenuSettingsViewModelCommon::~MenuSettingsViewModelCommon()
{
    session().serverEvents.off(listenerKey());
}

// Built from the object's address, so it stays the same for the controller's life, and two
// controllers alive together cannot remove each other's listener.
QString MenuSettingsViewModelCommon::listenerKey() const
{
    return QStringLiteral("MenuSettingsViewModelCommon#") + NumberFormat::integer(qint64(quintptr(this)));
}

void MenuSettingsViewModelCommon::onInit()
{
    // A repeated call keeps the first token, so requests already out with it can still be
    // cancelled.
    if (!m_cancelToken) {
        m_cancelToken = CancelToken::create();
    }
    // Taken before any record can arrive; what differs from it later counts as the trader's own
    // change.
    m_baseline = getCurrentSettingsPreEntity();
    session().serverEvents.on<AccountInfoPtr>(listenerKey(), this,
                                              [this](const AccountInfoPtr &info) { onAccountInfo(info); });

    if (!signedInState().isNewLoginProcess) {
        getAccountPreference([this] { afterApply(); });
        return;
    }
    // New process: the account information carries the record.
    BusinessManager *business = session().business;
    ZendraAMS *ams = business && business->client() ? business->ams() : nullptr;
    const AccountInfoPtr info =
        ams ? ams->getAccountInfo(signedInState().userInfo().defaultAccount) : AccountInfoPtr();
    // Not there yet: the listener registered above applies the record when the information
    // arrives, and saves are held until then.
    if (!info) {
        return;
    }
    if (!info->profile.personalPreferenceJson) {
        fetchMissingRecord();
        return;
    }
    // Copied, so the delayed apply does not depend on the account information staying as it is.
    // The controller may be cleared during the delay, hence the m_closed test inside.
    const QVariantMap record = *info->profile.personalPreferenceJson;
    AppClock::singleShot(kApplyDelayMs, this, [this, record] {
        if (!m_closed) {
            setAccountPreferenceFromData(record, [this] { afterApply(); });
        }
    });
}

void MenuSettingsViewModelCommon::fetchMissingRecord()
{
    // The account information carries no record: the back office's is the
    // one to apply, never the defaults, which a save would write over it.
    // Saves wait until it is applied; a failed fetch is asked again by the
    // next save.
    m_recordMissing = true;
    // m_recordMissing is raised even when no fetch starts here, since it is what lets onSaveHeld
    // ask again. The tests prevent a second request beside one under way and a fetch after a
    // record was applied.
    if (!m_closed && !m_fetching && !applied()) {
        getAccountPreference([this] { afterApply(); });
    }
}

void MenuSettingsViewModelCommon::onAccountInfo(const AccountInfoPtr &info)
{
    const Session &state = signedInState();
    const UserInfo &user = state.userInfo();
    // Only the signed-in account's own information, and only once: a linked
    // account switched to keeps the signed-in account's preferences.
    if (m_closed || !info || !state.isNewLoginProcess || user.account != user.defaultAccount ||
        info->login != user.account || m_appliedFromAccountInfo) {
        return;
    }
    // Raised before the record is looked at, so information that comes without one also uses up
    // the single turn, and later events are ignored.
    m_appliedFromAccountInfo = true;
    if (!info->profile.personalPreferenceJson) {
        fetchMissingRecord();
        return;
    }
    setAccountPreferenceFromData(*info->profile.personalPreferenceJson, [this] { afterApply(); });
}

// This is the retry after a failed fetch: m_fetching is down again by then, so the next held save
// asks once more. While a fetch is out, further saves just join the queue.
void MenuSettingsViewModelCommon::onSaveHeld()
{
    // New process: the account information brings the record, unless it came
    // without one.
    if (m_closed || m_fetching || (signedInState().isNewLoginProcess && !m_recordMissing)) {
        return;
    }
    getAccountPreference([this] { afterApply(); });
}

// Runs once the settings hold the new record, because listeners read them when told. Without a
// price-alert view model the alert text simply stays in the settings.
void MenuSettingsViewModelCommon::afterApply()
{
    notify();
    const QString alerts = accountSettings().priceAlertText.value_or(QString());
    if (PriceAlertSetupInterface *setup =
            PriceAlertSetupInterface::of(session().globalData.priceAlertViewModel())) {
        setup->setupPriceAlertFromData(alerts);
    }
}

void MenuSettingsViewModelCommon::getAccountPreference(std::function<void()> callBack,
                                                       CancelTokenPtr cancelToken, bool isShowDialog)
{
    m_fetching = true;
    // Renewed for each request, so that only changes made while this one is out are kept over its
    // answer.
    m_baseline = getCurrentSettingsPreEntity();
    getAccountPreferenceRequest(
        [this, callBack = std::move(callBack)](const PreferenceAnswer &answer) {
            // Lowered before the code is examined, so a refusal does not block the next attempt.
            // On refusal callBack is not run and nothing is applied; before the first record, held
            // saves therefore go on waiting.
            m_fetching = false;
            if (answer.code != 0) {
                Log::e(QStringLiteral("account preferences not read, code ") +
                       NumberFormat::integer(answer.code) +
                       QStringLiteral(": nothing is saved until they are"));
                toastRefusal(answer);
                return;
            }
            setAccountPreferenceFromData(answer.data, callBack);
        },
        std::move(cancelToken), isShowDialog);
}

void MenuSettingsViewModelCommon::setAccountPreferenceFromData(const QVariantMap &json,
                                                               std::function<void()> callBack)
{
    SettingsPreRecord entity = json.isEmpty()
                                   ? SettingsPreRecord::getDefaultEntity(configs(), signedInState())
                                   : SettingsPreRecord::fromJson(json);
    // A switch the trader turned while the record was on its way keeps the
    // trader's value, and the record with it is saved (a save held until now
    // goes out with it anyway).
    const bool wasApplied = applied();
    // Must precede the apply, which overwrites the settings that hold the trader's changes.
    // wasApplied is likewise read earlier, because applying raises that flag.
    const bool traderChanged = keepTraderChanges(entity);
    setAccountPreForEach(entity, std::move(callBack));
    // Read back from the settings instead of copied from the record, because missing keys have
    // been filled with fallbacks and would otherwise look like changes next time.
    m_baseline = getCurrentSettingsPreEntity();
    if (traderChanged && wasApplied) {
        setAccountPreference(*m_baseline, [] {});
    }
}

// Compares the settings with the baseline by position and lays only the differences over the
// record. If the toast duration was 5 at the baseline, is 10 now and the record says 7, the result
// is 10; had it stayed 5, the 7 would win. Without a difference the record is left untouched.
bool MenuSettingsViewModelCommon::keepTraderChanges(SettingsPreRecord &record) const
{
    if (!m_baseline) {
        return false;
    }
    const SettingsPreEntity::Members now = getCurrentSettingsPreEntity().members();
    const SettingsPreEntity::Members before = m_baseline->members();
    QVariantMap merged;
    for (const auto &[key, value] : record.members()) {
        merged.insert(key, value ? QVariant(*value) : QVariant());
    }
    bool changed = false;
    for (qsizetype i = 0; i < now.size() && i < before.size(); ++i) {
        if (now.at(i).second != before.at(i).second) {
            const SettingsPreEntity::Field &value = now.at(i).second;
            merged.insert(now.at(i).first, value ? QVariant(*value) : QVariant());
            changed = true;
        }
    }
    if (changed) {
        record = SettingsPreRecord::fromJson(merged);
    }
    return changed;
}

void MenuSettingsViewModelCommon::setAccountPreForEach(const SettingsPreRecord &entity,
                                                       std::function<void()> callBack)
{
    // The callback is kept back from the base call, which would run it before the desktop keys are
    // in place.
    MenuSettingsViewModel::setAccountPreForEach(entity);
    setAccountPreForEachDesktop(entity);
    // Must follow both apply steps: it sends the held saves, which are built from the settings and
    // would otherwise carry desktop values from before this record.
    markApplied();
    if (callBack) {
        callBack();
    }
}

// A key the record lacks is set to its fallback instead of keeping the present value: without a
// toast duration the setting becomes 5, even if it was 10.
void MenuSettingsViewModelCommon::setAccountPreForEachDesktop(const SettingsPreRecord &entity)
{
    SettingsDataManager &desktop = accountSettings();
    desktop.numberOfDays = wholeNumber(entity.numberDays, 2);
    desktop.showTradeLevels = switchOn(entity.showTradeLevels, true);
    desktop.showAskPriceLine = switchOn(entity.showAskPrice, false);
    desktop.showOrderEntryMessage = switchOn(entity.showOrderEntryMessage, false);
    desktop.showBSBtnOnChart = switchOn(entity.showBuySellButton, false);
    desktop.expandBSBtnOnChart = switchOn(entity.expandBuySellButton, true);
    desktop.sound = switchOn(entity.sound, false);
    desktop.showNewsUpdate = switchOn(entity.showNewsUpdate, true);
    desktop.toastDuration = wholeNumber(entity.toastDuration, 5);
    desktop.toastTransparency = wholeNumber(entity.toastTransparency, 20);
    desktop.timeZone = entity.timeZone.value_or(QStringLiteral("EST"));
    desktop.showSummaryHeader = switchOn(entity.showSummaryHeader, true);
}

// Extends the shared record, so a save does not leave the desktop keys out. Unset values are
// written as their defaults, which lets keepTraderChanges compare two such records text by text.
SettingsPreRecord MenuSettingsViewModelCommon::getCurrentSettingsPreEntity() const
{
    SettingsPreRecord entity = MenuSettingsViewModel::getCurrentSettingsPreEntity();
    const SettingsDataManager &desktop = accountSettings();
    const auto text = [](bool on) {
        return SettingsDataManager::switchText(on);
    };
    entity.numberDays = NumberFormat::integer(desktop.numberOfDaysOrDefault());
    entity.showTradeLevels = text(desktop.showTradeLevelsOrDefault());
    entity.showAskPrice = text(desktop.showAskPriceLineOrDefault());
    entity.showOrderEntryMessage = text(desktop.showOrderEntryMessageOrDefault());
    entity.showBuySellButton = text(desktop.showBSBtnOnChartOrDefault());
    entity.expandBuySellButton = text(desktop.expandBSBtnOnChartOrDefault());
    entity.sound = text(desktop.soundOrDefault());
    entity.showNewsUpdate = text(desktop.showNewsUpdateOrDefault());
    entity.toastDuration = NumberFormat::integer(desktop.toastDurationOrDefault());
    entity.toastTransparency = NumberFormat::integer(desktop.toastTransparencyOrDefault());
    entity.timeZone = desktop.timeZoneOrDefault();
    entity.showSummaryHeader = text(desktop.showSummaryHeaderOrDefault());
    return entity;
}

void MenuSettingsViewModelCommon::chooseThemeAction(bool dark, bool updateChart)
{
    // Read before the base call, which changes the current theme; afterwards the comparison would
    // find no difference and the main model would not be told.
    const bool wasDark = CurrentTheme::isDark();
    MenuSettingsViewModel::chooseThemeAction(dark, updateChart);
    if (dark == wasDark || !updateChart) {
        return;
    }
    if (auto main = session().globalData.mainDataModel()) {
        main->onThemeModeChanged();
    }
}

// Fires the same events after each apply, whichever values differ, so listeners must cope with
// being told when nothing changed for them.
void MenuSettingsViewModelCommon::notify()
{
    EventBus &bus = accountSettings().changes();
    bus.fire(SettingsEvent::settingsFetchedFromServer);
    bus.fire(SettingsEvent::settingsChartValueChanged);
    bus.fire(SettingsEvent::settingsOrderEntryValueChanged);
    bus.fire(SettingsEvent::settingsTimeZoneChanged);
    bus.fire(UserSettingsChange::tradeByLot);
}

// The listener goes first, so no account information can reach the controller while the base class
// closes it. The destructor removes it again under the same key.
void MenuSettingsViewModelCommon::clear()
{
    session().serverEvents.off(listenerKey());
    MenuSettingsViewModel::clear();
}
