#pragma once

#include <QColor>

// Colours of the movable alert box.
class DialogColors
{
public:
    static QColor alertBoxBackground();
    // The veil over the window while an alert box is open.
    static QColor alertVeil();
};
