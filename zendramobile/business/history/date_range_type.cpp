/*
 * Ties each date range to its label key and back, lists the ranges on offer and moves local times
 * to the server's clock. The label key also serves as the stored choice:
 * HistoryPageDataManager::searchAction() turns the tab model's rangeLabel back into a range here.
 */
#include "business/history/date_range_type.h"

#include "core/utils/time_utils.h"

#include <QTimeZone>

QString DateRanges::labelKey(DateRangeType range)
{
    switch (range) {
    case DateRangeType::all:
        return QStringLiteral("order_time_menu_all_time");
    case DateRangeType::day:
        return QStringLiteral("order_time_menu_today");
    case DateRangeType::week:
        return QStringLiteral("order_time_menu_last_week");
    case DateRangeType::month:
        return QStringLiteral("order_time_menu_last_month");
    case DateRangeType::custom:
        return QStringLiteral("order_history_custom");
    }
    return {};
}

std::optional<DateRangeType> DateRanges::fromLabel(const QString &labelKey)
{
    // Compares against labelKey() itself, so both directions share one table; a range left out of
    // this list would never be found.
    for (DateRangeType range : {DateRangeType::all, DateRangeType::day, DateRangeType::week,
                                DateRangeType::month, DateRangeType::custom}) {
        if (DateRanges::labelKey(range) == labelKey) {
            return range;
        }
    }
    return std::nullopt;
}

QList<DateRangeType> DateRanges::offered()
{
    // The view uses positions in this list: 0 is day, 3 is custom.
    return {DateRangeType::day, DateRangeType::week, DateRangeType::month, DateRangeType::custom};
}

QDateTime DateRanges::toServerClock(const QDateTime &local, int offsetMinutes)
{
    // The whole offset, minutes included, as the status bar's server clock
    // takes it: a server in UTC+5:30 reads 5 hours 30 minutes ahead of UTC.
    return TimeUtils::serverWallClock(local, offsetMinutes);
}
