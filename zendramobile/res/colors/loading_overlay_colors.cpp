/*
 * Goes by the style passed in, not the application's theme; any style but dark gets the light
 * value.
 */
#include "res/colors/loading_overlay_colors.h"

#include "res/argb.h"

QColor LoadingOverlayColors::boxBackground(LoadingOverlayStyle style)
{
    return argbColor(style == LoadingOverlayStyle::dark, 0xE6000000, 0xF2FFFFFF);
}

QColor LoadingOverlayColors::boxBorder(LoadingOverlayStyle style)
{
    // Alpha 0 leaves the dark box without a visible border.
    return argbColor(style == LoadingOverlayStyle::dark, 0x00000000, 0xFFE7E7EE);
}

QColor LoadingOverlayColors::indicator(LoadingOverlayStyle style)
{
    return argbColor(style == LoadingOverlayStyle::dark, 0xFFFFFFFF, 0xFF3C3C42);
}

QColor LoadingOverlayColors::indicatorTrack(LoadingOverlayStyle style)
{
    // The indicator's own colour, at 20 % when dark and about 15 % when light.
    return argbColor(style == LoadingOverlayStyle::dark, 0x33FFFFFF, 0x263C3C42);
}
