#pragma once

#include <QColor>

// Colours of the about view's bottom bar and its button. Read at the moment of use.
class AboutColors
{
public:
    static QColor bottomBar();
    static QColor buttonText();
    static QColor buttonBackground();
};
