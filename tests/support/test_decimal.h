#pragma once

#include "zendra_mds/business/decimal.h"

#include <QString>

// Numbers of tests as the order entry holds them: the shortest decimal of a
// double (1.06 is 1.06 at two decimals), or a decimal text as typed.
inline Decimal dec(double value)
{
    return Decimal::fromDouble(value).value_or(Decimal());
}

inline Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal());
}
