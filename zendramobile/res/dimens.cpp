/*
 * Gives two compact-view heights, each raised by a fixed step on wide screens.
 */
#include "res/dimens.h"

double Dimens::kTitleBarHeight(qreal screenWidth)
{
    return DoubleExt::fh(44, 10, screenWidth);
}

double Dimens::universalIconHeight(qreal screenWidth)
{
    return DoubleExt::fh(22, 4, screenWidth);
}
