/*
 * Picks book colours from the caller's arguments alone, without asking for the current theme.
 */
#include "res/colors/book_colors.h"

#include "res/argb.h"

QColor BookColors::amountAbove()
{
    return argbColor(0xFF18B004);
}

QColor BookColors::amountBelow()
{
    return argbColor(0xFFFF0000);
}

QColor BookColors::amountZeroGrey(bool dark)
{
    return argbColor(dark, 0xFFB8B8B8, 0xFF505059);
}

QColor BookColors::amountZeroPlain(bool dark)
{
    return argbColor(dark, 0xFFFFFFFF, 0xFF3C3C42);
}

QColor BookColors::buttonText(bool dark)
{
    return argbColor(dark, 0xFFFFFFFF, 0xFFF7F7F9);
}

QColor BookColors::rowSelectBox(bool dark, bool selected, bool deep)
{
    if (!selected && !deep) {
        return QColor(Qt::transparent);
    }
    if (selected && deep) {
        return argbColor(dark, 0xFF092835, 0xFFD1D1DF);
    }
    // Exactly one flag is set here: a selected row that is not deep and a deep unselected row
    // share this fill.
    return argbColor(dark, 0xFF071B27, 0xFFE3E3E7);
}
