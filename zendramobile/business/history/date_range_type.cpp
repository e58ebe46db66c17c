#include "business/history/date_range_type.h"

#include <QTimeZone>

#include <cstdlib>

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
    return {DateRangeType::day, DateRangeType::week, DateRangeType::month, DateRangeType::custom};
}

QDateTime DateRanges::toServerClock(const QDateTime &local, int offsetMinutes)
{
    const int hours = std::abs(offsetMinutes) / 60;
    const QDateTime utc = local.toUTC();
    // The wall-clock reading of the server, kept as a plain local reading.
    const QDateTime moved = utc.addSecs(qint64(offsetMinutes >= 0 ? hours : -hours) * 3600);
    return QDateTime(moved.date(), moved.time());
}
