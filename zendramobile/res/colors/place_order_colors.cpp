/*
 * Supplies the order-entry colours, mostly as a dark and a light value chosen by the caller's
 * flag; amounts above and below zero look the same in both themes.
 */
#include "res/colors/place_order_colors.h"

#include "res/argb.h"

QColor PlaceOrderColors::panelFrame(bool dark)
{
    // The same pair as WindowChromeColors::frameBorder(), but returned opaque, so the 60 % is left
    // to the drawing code.
    return argbColor(dark, 0xFF575757, 0xFFE7E7EE);
}

QColor PlaceOrderColors::tileGrey(bool dark)
{
    return argbColor(dark, 0xFF071B27, 0xFFE4E4EB);
}

QColor PlaceOrderColors::tileGreyHover(bool dark)
{
    return argbColor(dark, 0xFF092835, 0xFFD1D1DF);
}

QColor PlaceOrderColors::sectionTitle(bool dark)
{
    return argbColor(dark, 0xFF666666, 0xFF79798E);
}

QColor PlaceOrderColors::mutedText(bool dark)
{
    return argbColor(dark, 0xFF8A8A99, 0xFF79798E);
}

QColor PlaceOrderColors::amountAbove()
{
    return argbColor(0xFF18B004);
}

QColor PlaceOrderColors::amountBelow()
{
    return argbColor(0xFFFF0000);
}

QColor PlaceOrderColors::amountZero(bool dark)
{
    return argbColor(dark, 0xFFB8B8B8, 0xFF505059);
}

QColor PlaceOrderColors::fieldFill(bool dark)
{
    return argbColor(dark, 0xFF0C2230, 0xFFEDEDF2);
}
