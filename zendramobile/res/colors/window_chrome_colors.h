#pragma once

#include <QColor>

// Colours of the window buttons and of the frame of floating panels.
class WindowChromeColors
{
public:
    // Minimise and maximise/restore buttons under the pointer.
    static QColor windowButtonHover();
    // The close button under the pointer, and its cross then.
    static QColor closeButtonHover();
    static QColor closeIconHover();
    // Outer border of a floating panel's frame when it is not highlighted
    // (already at its 60 % opacity).
    static QColor frameBorder();
};
