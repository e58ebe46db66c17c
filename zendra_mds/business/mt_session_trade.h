#pragma once

#include <QList>

class JsonValue;

// One MT trading session of a weekday.
struct MTSessionTrade
{
    int openHours = 0;
    int openMinutes = 0;
    int closeHours = 0;
    int closeMinutes = 0;

    // "OpenHours", "OpenMinutes", "CloseHours", "CloseMinutes" (integers, 0
    // when absent); any value that is not an object gives all four 0.
    static MTSessionTrade from(const JsonValue &value);

    bool operator==(const MTSessionTrade &) const = default;
};
