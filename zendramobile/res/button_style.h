#pragma once

#include "res/text_style.h"

#include <QColor>
#include <QSizeF>

// The look of a filled text button: per state a background and a text colour,
// an overlay drawn over the background while the button is hovered, focused
// or pressed, the text style, the fixed size and the corner radius. The
// content is centred.
struct ButtonStyle
{
    QColor background; // normal (neither pressed nor disabled)
    QColor backgroundPressed;
    QColor backgroundDisabled;
    QColor foreground;
    QColor foregroundDisabled;
    QColor overlay;
    TextStyle textStyle;
    double elevation = 0;
    QSizeF fixedSize;
    double borderRadius = 0;

    QColor backgroundFor(bool enabled, bool pressed) const;
    QColor foregroundFor(bool enabled) const;
    // The overlay for an enabled button that is hovered, focused or pressed;
    // transparent otherwise.
    QColor overlayFor(bool enabled, bool hoveredFocusedOrPressed) const;
};
