#pragma once

#include <QtGlobal>

// Sizes that grow on wide screens: the desktop and web width classes (800
// logical pixels wide or more). Unless given, the width is the primary
// screen's, read at every call.
class DoubleExt
{
public:
    // The primary screen's logical width; 0 without a GUI application or a screen.
    static qreal screenWidth();

    // value + increment on a wide screen, value otherwise.
    static double fh(double value, double increment = 10, qreal width = screenWidth());
    // The width counterpart of fh for icons: 22 becomes 26 on a wide screen;
    // every other width grows in the same proportion.
    static double fw(double value, qreal width = screenWidth());
    static bool isWideScreen(qreal width = screenWidth());
};
