#pragma once

#include <QString>

// Number texts of the trade messages and the trade history: fixed decimals
// with the integer part grouped in threes with "," (minus sign not counted).
class MessageHistoryValueDoubleFormat
{
public:
    // 0 -> "0.00" (with `decimal` places); 1234.5 -> "1,234.50"; -0.004 -> "-0.00".
    static QString formatValue(double value, int decimal = 2);
    // A whole value as an integer text (100000.0 -> "100,000"); otherwise its
    // own decimals, at most `maxDecimals` (1.25 with 4 -> "1.25", 1.23456 with
    // 2 -> "1.23", 1500.5 with 2 -> "1,500.5").
    static QString formatQuantity(double value, int maxDecimals);
};

class MessageHistoryValueIntFormat
{
public:
    // 12345 -> "12,345"; -999 -> "-999".
    static QString formatValue(qint64 value);
};
