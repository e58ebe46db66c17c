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

// True for a JSON integer literal: an optional "-", then "0" or a digit 1-9
// followed by digits. Leading zeros, "+", blanks and points are refused.
bool isJsonInteger(QStringView text);

} // namespace WireNumber
