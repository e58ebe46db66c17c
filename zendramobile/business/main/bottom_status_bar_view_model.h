#pragma once

#include "business/main/time_map_model.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

// The status bar's model: whether the world-clock map is open, the weekday
// texts, and the six world-clock cities with the stored choice.
class GlobalDataManager;
class SettingsDataManager;

class BottomStatusBarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMapShown READ isMapShown WRITE setIsMapShown NOTIFY isMapShownChanged)
public:
    // The short zone name taken while the trader chose none.
    static inline const QString kDefaultTimeZoneShort = QStringLiteral("EST");

    // The manager (the chart and settings told of a new zone) and the
    // account's preferences (the zone kept) are the session's; they outlive
    // the view model.
    BottomStatusBarViewModel(GlobalDataManager &global, SettingsDataManager &accountSettings,
                             QObject *parent = nullptr);

    bool isMapShown() const { return m_isMapShown; }
    void setIsMapShown(bool shown);

    // "1" (Monday) .. "7" (Sunday) -> the weekday's text key.
    const QMap<QString, QString> &weekdayKeys() const { return m_weekdayKeys; }

    // The six cities, shared by every status bar and map; the map's marks
    // live here, so the last marked city stays marked between openings.
    static QList<TimeMapModel> &timeMapModels();
    // Marks the cities of this zone and unmarks the others.
    static void markTimeZone(const QString &timeZone);
    // Tests only: the table as at start, nothing marked.
    static void resetTimeMapModelsForTest();

    // The city whose short name is the stored choice ("EST" when none is
    // stored); none when no city has it.
    std::optional<TimeMapModel> getTimeModel() const;
    // Stores the city's short name as the choice, tells the main chart its
    // server offset may need sending again, and saves the account
    // preferences (not awaited; a refusal shows its own toast).
    void saveTimeModel(const TimeMapModel &city);

    // Empties the weekday texts and closes the map flag.
    void clear();

Q_SIGNALS:
    void isMapShownChanged(bool shown);

private:
    GlobalDataManager &m_global;
    SettingsDataManager &m_accountSettings;
    bool m_isMapShown = false;
    QMap<QString, QString> m_weekdayKeys;
};
