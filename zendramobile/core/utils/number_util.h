#pragma once

#include <QVariant>

#include <optional>

class NumberUtil
{
public:
    // A number as a double; a text read as a C-locale number; anything else none.
    static std::optional<double> parseToDouble(const QVariant &value);
    // Whether the variant holds an integer or floating-point number (not a bool).
    static bool isNumber(const QVariant &value);
};
