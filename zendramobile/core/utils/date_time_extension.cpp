/*
 * Subtracts two times as milliseconds since the epoch, so their time zones do not matter, and
 * derives the larger units by integer division.
 */
#include "core/utils/date_time_extension.h"

qint64 DateTimeExtension::hoursDifference(const QDateTime &self, const QDateTime &other)
{
    return millisecondsDifference(self, other) / 3'600'000;
}

qint64 DateTimeExtension::minutesDifference(const QDateTime &self, const QDateTime &other)
{
    return millisecondsDifference(self, other) / 60'000;
}

qint64 DateTimeExtension::secondsDifference(const QDateTime &self, const QDateTime &other)
{
    return millisecondsDifference(self, other) / 1'000;
}

qint64 DateTimeExtension::millisecondsDifference(const QDateTime &self, const QDateTime &other)
{
    // An invalid time on either side gives 0, the same as equal times.
    if (!self.isValid() || !other.isValid()) {
        return 0;
    }
    return self.toMSecsSinceEpoch() - other.toMSecsSinceEpoch();
}
