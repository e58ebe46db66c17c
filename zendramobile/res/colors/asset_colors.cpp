/*
 * Gives fixed, opaque colours. Only amountZero() varies, and it goes by the theme the caller
 * passes instead of asking for the current one.
 */
#include "res/colors/asset_colors.h"

#include "res/argb.h"

QColor AssetColors::gaugeSafe()
{
    return argbColor(0xFF008000);
}

QColor AssetColors::gaugeCaution()
{
    return argbColor(0xFFFFFF00);
}

QColor AssetColors::gaugeWarning()
{
    return argbColor(0xFFFFA500);
}

QColor AssetColors::gaugeDanger()
{
    return argbColor(0xFFFF0000);
}

QColor AssetColors::amountProfit()
{
    return argbColor(0xFF18B004);
}

QColor AssetColors::amountLoss()
{
    return argbColor(0xFFFF0000);
}

QColor AssetColors::amountZero(bool dark)
{
    return argbColor(dark, 0xFFB8B8B8, 0xFF505059);
}
