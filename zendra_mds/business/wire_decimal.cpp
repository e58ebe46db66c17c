/*
 * Shortens a decimal's text from the right without going through a double, so no digits are lost.
 */
#include "zendra_mds/business/wire_decimal.h"

QString wireDecimalText(const Decimal &value)
{
    QString text = value.text();
    if (!text.contains(u'.')) {
        return text + QStringLiteral(".0");
    }
    qsizetype end = text.size();
    while (text.at(end - 1) == u'0') {
        --end;
    }
    // Puts one zero back when all decimals were zeros: "2000.00" is cut to "2000." and then kept
    // as "2000.0".
    if (text.at(end - 1) == u'.') {
        ++end;
    }
    text.truncate(end);
    return text;
}
