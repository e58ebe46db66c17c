#pragma once

#include <QColor>

// Theme-dependent colours of the desktop layout outside the theme record.
// Each is read from the theme on show at the moment of the call.
class ZDColor
{
public:
    static QColor thumbColor();
    static QColor primaryButtonTextColor();
    static QColor expandListHoverColor();
    static QColor primaryGreenColor();
    static QColor orderButtonHoverColor();
    static QColor otherSecondTextColor();
    static QColor otherLineColor();
    static QColor otherThirdTextColor();
    static QColor loadingBackgroundColor();
    static QColor copyrightColor();
    static QColor loadingProgressColor();
};
