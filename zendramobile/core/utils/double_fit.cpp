/*
 * Rounds by writing a number as decimal text and parsing it back, keeping the input where that
 * text does not parse.
 */
#include "core/utils/double_fit.h"

#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

double DoubleFit::precision(double value, std::optional<int> decimals)
{
    const int n = decimals.value_or(6);
    const double threshold =
        NumberFormat::parseDouble(NumberFormat::fixed(std::pow(0.1, n), 2)).value_or(0.0);
    // The cut comes before rounding: with 1 decimal, 0.06 gives 0, not 0.1.
    if (value < threshold) {
        return 0;
    }
    const std::optional<double> rounded = NumberFormat::parseDouble(NumberFormat::fixed(value, n));
    if (!rounded) {
        return value;
    }
    // Turns a negative zero into a plain one.
    return *rounded == 0 ? 0.0 : *rounded;
}

double DoubleFit::deBurring(double value, int decimal)
{
    return NumberFormat::parseDouble(StringUtils::getDecimalPrice(decimal, value, false)).value_or(value);
}

bool DoubleFit::isZero(double value)
{
    // denorm_min() is the smallest positive double, so only a zero lies below it.
    return std::abs(value) < std::numeric_limits<double>::denorm_min();
}

double DoubleFit::swing(double value, double min, double max)
{
    const double u = QRandomGenerator::system()->generateDouble();
    return precision(value + u * (max - min) + min, 2);
}
