#pragma once

#include <QDateTime>

// Whole-unit differences "self minus other", truncated toward zero; an invalid
// other (none) gives 0.
class DateTimeExtension
{
public:
    static qint64 hoursDifference(const QDateTime &self, const QDateTime &other);
    static qint64 minutesDifference(const QDateTime &self, const QDateTime &other);
    static qint64 secondsDifference(const QDateTime &self, const QDateTime &other);
    static qint64 millisecondsDifference(const QDateTime &self, const QDateTime &other);
};
