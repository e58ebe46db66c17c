#pragma once

#include <QColor>

// The colour of a signed amount in the account views.
class AssetInfoValueColor
{
public:
    // Red below 0, green above 0 (and for not-a-number), grey for exactly 0
    // in the colour of the theme on show.
    static QColor currentColorDesktop(double amount);
};
