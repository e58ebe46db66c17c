/*
 * Variants are sorted by their stored type, so the text "12" is no number to isNumber, yet
 * parseToDouble still reads it.
 */
#include "core/utils/number_util.h"

#include "core/utils/number_format.h"

bool NumberUtil::isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<double> NumberUtil::parseToDouble(const QVariant &value)
{
    if (isNumber(value)) {
        // A 64-bit integer beyond 2^53 may be rounded here, as a double cannot hold every such
        // value.
        return value.toDouble();
    }
    if (value.metaType().id() == QMetaType::QString) {
        return NumberFormat::parseDouble(value.toString());
    }
    return std::nullopt;
}
