/*
 * Picks a button's colours from its state. Disabled outranks pressed: a disabled button held down
 * keeps backgroundDisabled and gets a transparent overlay.
 */
#include "res/button_style.h"

QColor ButtonStyle::backgroundFor(bool enabled, bool pressed) const
{
    if (!enabled) {
        return backgroundDisabled;
    }
    return pressed ? backgroundPressed : background;
}

QColor ButtonStyle::foregroundFor(bool enabled) const
{
    return enabled ? foreground : foregroundDisabled;
}

QColor ButtonStyle::overlayFor(bool enabled, bool hoveredFocusedOrPressed) const
{
    return enabled && hoveredFocusedOrPressed ? overlay : QColor(Qt::transparent);
}
