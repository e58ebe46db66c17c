#pragma once

#include <QColor>

class ColorUtils
{
public:
    // Red, green and blue each replaced by 255 minus their value; alpha kept.
    static QColor getColorInverse(const QColor &color);
};
