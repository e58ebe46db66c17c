/*
 * Keeps the open state of the map, the weekday keys and the choice among six cities. The cities
 * sit in one static table shared by all instances, while the choice lives in the account settings
 * as a short zone name. getTimeModel looks the choice up by that short name, but markTimeZone
 * compares the long zone name. Saving a city does not mark it, so the two are separate calls.
 */
#include "business/main/bottom_status_bar_view_model.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"

namespace {

QList<TimeMapModel> initialCities()
{
    return {
        {QStringLiteral("city_san_francisco"), QStringLiteral("PST"), QStringLiteral("America/Los_Angeles"),
         70, 25},
        {QStringLiteral("city_new_york"), QStringLiteral("EST"), QStringLiteral("America/New_York"), 50, 100},
        {QStringLiteral("city_london"), QStringLiteral("GMT"), QStringLiteral("Europe/London"), 40, 210},
        {QStringLiteral("city_hong_kong"), QStringLiteral("HKT"), QStringLiteral("Asia/Hong_Kong"), 95, 410},
        {QStringLiteral("city_tokyo"), QStringLiteral("JST"), QStringLiteral("Asia/Tokyo"), 75, 450},
        {QStringLiteral("city_sydney"), QStringLiteral("AEST"), QStringLiteral("Australia/Sydney"), 205, 470},
    };
}

} // namespace

BottomStatusBarViewModel::BottomStatusBarViewModel(GlobalDataManager &global,
                                                   SettingsDataManager &accountSettings, QObject *parent)
    : QObject(parent)
    , m_global(global)
    , m_accountSettings(accountSettings)
    , m_weekdayKeys{
          {QStringLiteral("1"), QStringLiteral("week_monday")},
          {QStringLiteral("2"), QStringLiteral("week_tuesday")},
          {QStringLiteral("3"), QStringLiteral("week_wednesday")},
          {QStringLiteral("4"), QStringLiteral("week_thursday")},
          {QStringLiteral("5"), QStringLiteral("week_friday")},
          {QStringLiteral("6"), QStringLiteral("week_saturday")},
          {QStringLiteral("7"), QStringLiteral("week_sunday")},
      }
{}

void BottomStatusBarViewModel::setIsMapShown(bool shown)
{
    // An equal value is dropped, so a two-way binding does not loop and clear() on a closed map
    // emits nothing.
    if (m_isMapShown == shown) {
        return;
    }
    m_isMapShown = shown;
    Q_EMIT isMapShownChanged(shown);
}

QList<TimeMapModel> &BottomStatusBarViewModel::timeMapModels()
{
    static QList<TimeMapModel> cities = initialCities();
    return cities;
}

void BottomStatusBarViewModel::markTimeZone(const QString &timeZone)
{
    for (TimeMapModel &city : timeMapModels()) {
        // With "Asia/Tokyo" only Tokyo ends up marked; the short name "JST" matches no timeZone
        // and would unmark all six.
        city.selected = city.timeZone == timeZone;
    }
}

void BottomStatusBarViewModel::resetTimeMapModelsForTest()
{
    timeMapModels() = initialCities();
}

std::optional<TimeMapModel> BottomStatusBarViewModel::getTimeModel() const
{
    const QString stored = m_accountSettings.timeZone.value_or(kDefaultTimeZoneShort);
    for (const TimeMapModel &city : timeMapModels()) {
        if (city.timeZoneShort == stored) {
            // This is a copy, so a change to it does not reach the shared table.
            return city;
        }
    }
    return std::nullopt;
}

void BottomStatusBarViewModel::saveTimeModel(const TimeMapModel &city)
{
    // Stored first, so the new zone is in place when the chart and the settings are told below.
    // The choice is also kept when either of them is missing and its step is skipped.
    m_accountSettings.timeZone = city.timeZoneShort;
    if (const std::shared_ptr<MainDataManager> main = m_global.mainDataManager()) {
        if (MainDataModel *model = main->dataManager()) {
            model->onTimeZoneChanged();
        }
    }
    // The shared pointer stays in a local so that the item lives while the raw pointer taken from
    // it is in use.
    const std::shared_ptr<GlobalDataManagerItem> item = m_global.menuSettingsViewModel();
    if (MenuSettingsViewModelInterface *settings = MenuSettingsViewModelInterface::of(item)) {
        settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), {});
    }
}

void BottomStatusBarViewModel::clear()
{
    // The keys are filled only in the constructor, so this object has no weekday texts from here
    // on.
    m_weekdayKeys.clear();
    setIsMapShown(false);
}
