#pragma once

#include "business/common/buses/user_settings_change.h"

#include <QString>

// What travels on the bus on which changes of the account preferences are
// announced (SettingsDataManager::changes()). Two kinds of event: the group
// texts below (listen with on<QString>) and UserSettingsChange values (listen
// with on<UserSettingsChange>); a listener of one kind never sees the other.

namespace SettingsEvent {
// The preferences were fetched and applied.
inline const QString settingsFetchedFromServer = QStringLiteral("settingsFetchedFromServer");
// A chart setting changed.
inline const QString settingsChartValueChanged = QStringLiteral("settingsChartValueChanged");
// An order-entry setting changed.
inline const QString settingsOrderEntryValueChanged = QStringLiteral("settingsOrderEntryValueChanged");
// A news or desktop-alert setting changed.
inline const QString settingsNewsValueChanged = QStringLiteral("settingsNewsValueChanged");
// The clock's time zone may have changed.
inline const QString settingsTimeZoneChanged = QStringLiteral("settingsTimeZoneChanged");
// The market-watch symbol choice was applied.
inline const QString settingsMarketWatchChanged = QStringLiteral("settingsMarketWatchChanged");
} // namespace SettingsEvent
