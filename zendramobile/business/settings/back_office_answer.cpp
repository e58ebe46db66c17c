/*
 * Picks a whole number out of an answer by its stored type, so a number sent as text yields none.
 */
#include "business/settings/back_office_answer.h"

#include <cmath>

std::optional<qint64> backOfficeWholeMember(const QVariantMap &body, const QString &key)
{
    const QVariant value = body.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double real = value.toDouble();
        // 2.0 gives 2; 2.5, NaN and 1e15 give none.
        if (std::isfinite(real) && real == std::trunc(real) && std::abs(real) < 1e15) {
            return qint64(real);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
