#pragma once

#include <QColor>

// Colours of the design tables are written 0xAARRGGBB, alpha first, which is
// exactly QRgb; this keeps the tables readable as the design gives them.
inline QColor argbColor(QRgb value)
{
    return QColor::fromRgba(value);
}

// A colour that depends on the theme: the first value while the dark theme is
// on show, the second otherwise.
inline QColor argbColor(bool dark, QRgb darkValue, QRgb lightValue)
{
    return QColor::fromRgba(dark ? darkValue : lightValue);
}
