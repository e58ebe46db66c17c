#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The date ranges of the history and messages pages, in their index order.
enum class DateRangeType { all, day, week, month, custom };

namespace DateRanges {

// "order_time_menu_all_time", "order_time_menu_today", "order_time_menu_last_week",
// "order_time_menu_last_month", "order_history_custom".
QString labelKey(DateRangeType range);
// The range whose label key is the text; none for another text.
std::optional<DateRangeType> fromLabel(const QString &labelKey);
// What the pages offer: day, week, month, custom.
QList<DateRangeType> offered();

// A local date-time moved to the trading server's wall clock: taken in UTC
// and moved by the server's whole offset in minutes (+5:30 moves by 5 hours
// 30 minutes, -3:30 by -3 hours 30), as the status bar's clock does.
QDateTime toServerClock(const QDateTime &local, int offsetMinutes);

} // namespace DateRanges
