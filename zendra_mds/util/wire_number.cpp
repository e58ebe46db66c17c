#include "zendra_mds/util/wire_number.h"

#include "common/utils/number_format.h"

#include <cmath>

namespace WireNumber {

bool isWritable(double value)
{
    return std::isfinite(value);
}

QByteArray formatDouble(double value)
{
    if (!std::isfinite(value)) {
        return QByteArrayLiteral("null");
    }
    return NumberFormat::shortest(value).toLatin1();
}

QString doubleText(double value)
{
    return std::isfinite(value) ? NumberFormat::shortest(value) : QStringLiteral("null");
}

QByteArray formatInteger(qint64 value)
{
    return NumberFormat::integer(value).toLatin1();
}

QString integerText(qint64 value)
{
    return NumberFormat::integer(value);
}

bool isJsonInteger(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    if (text[i] == u'0') {
        return i + 1 == text.size();
    }
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace WireNumber
