#pragma once

#include "res/double_ext.h"

// Size constants of the compact views that grow on wide screens (of the
// primary screen's width unless given).
class Dimens
{
public:
    // Height of the compact title bar without a back button: 54 wide, 44 narrow.
    static double kTitleBarHeight(qreal screenWidth = DoubleExt::screenWidth());
    // Height of the compact app bar's back icon, the compact title bar's
    // connection icon and the symbol settings editor's icons: 26 wide, 22 narrow.
    static double universalIconHeight(qreal screenWidth = DoubleExt::screenWidth());
};
