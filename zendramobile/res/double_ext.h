#pragma once

// Sizes that grow on wide screens: the desktop and web width classes (800
// logical pixels wide or more). The width is read at every call.
class DoubleExt
{
public:
    // value + increment on a wide screen, value otherwise.
    static double fh(double value, double increment = 10);
    // The width counterpart of fh for icons: 22 becomes 26 on a wide screen;
    // every other width grows in the same proportion.
    static double fw(double value);
    static bool isWideScreen();
};
