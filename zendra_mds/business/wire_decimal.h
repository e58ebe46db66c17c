#pragma once

#include "zendra_mds/business/decimal.h"

#include <QString>

// A decimal in the trading server's number form: the digits it holds, trailing
// zeros after the point dropped, and a whole value keeps ".0" (the server
// tells reals from integers by the point): 1.10020 -> "1.1002", 2000 ->
// "2000.0", -3 -> "-3.0". The same text the shortest form of the double
// would give, but every digit of the decimal, however many it has.
QString wireDecimalText(const Decimal &value);
