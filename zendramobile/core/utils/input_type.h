#pragma once

#include <Qt>

class InputType
{
public:
    // Numeric keyboard that also offers a sign and a decimal point.
    static constexpr Qt::InputMethodHints decimal() { return Qt::ImhFormattedNumbersOnly; }
};
