#pragma once

#include <optional>

// Rounding helpers for quantities, volumes and prices before they are compared
// or shown.
class DoubleFit
{
public:
    // The value rounded to `decimals` places (6 when none). Values below 1, 0.1
    // or 0.01 (for 0, 1 or 2 decimals; below 0 for more) give 0, so a negative
    // value always gives 0.
    static double precision(double value, std::optional<int> decimals = 6);
    // Removes the noise of binary arithmetic: 0.1 + 0.2 gives 0.3.
    static double deBurring(double value, int decimal = 14);
    // True for positive and negative zero only.
    static bool isZero(double value);
    // The value moved by a random amount in [min, max), rounded to 2 decimals;
    // the random part comes from the system's secure generator.
    static double swing(double value, double min = -0.05, double max = 0.05);
};
