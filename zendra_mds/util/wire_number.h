#pragma once

#include <QByteArray>
#include <QString>

// Number text of the trading-server wire, on top of the formatting module.
// Doubles are written in their shortest form that reads back to the same
// value, and whole values keep ".0" (the server tells reals from integers by
// the point). Below 1e-6 and from 1e21 up the form has an exponent, which is
// still valid JSON.
namespace WireNumber {

// False for NaN and the infinities, which JSON cannot carry.
bool isWritable(double value);

// 1.0 -> "1.0", 0.1 -> "0.1", 1e21 -> "1e+21", -0.0 -> "-0.0". Callers must
// check isWritable first; a non-finite value gives "null".
QByteArray formatDouble(double value);
QString doubleText(double value);

QByteArray formatInteger(qint64 value);
QString integerText(qint64 value);

// Digits after the point in the shortest text that reads back to the value:
// 0.1 -> 1, 2.25 -> 2, 100.0 -> 0, 1e-7 -> 7; 0 for non-finite values.
int decimalPlaces(double value);

// a + b for quantities the wire carries as decimal text: the exact decimal
// sum rounded to the finer decimal step of the two, so 0.3 - 0.1 - 0.1 - 0.1
// is 0 where double arithmetic leaves 2.8e-17. Non-finite values add as doubles.
double sumInSteps(double a, double b);

// True for a JSON integer literal: an optional "-", then "0" or a digit 1-9
// followed by digits. Leading zeros, "+", blanks and points are refused.
bool isJsonInteger(QStringView text);

} // namespace WireNumber
