#pragma once

#include <QColor>

// Colours of the main window's title bar, its drop-down menus and the
// Live/Demo badge that the theme record does not hold. Read at the moment of
// use, so a view rebuilt after a theme switch shows the other theme's value.
class TitleBarColors
{
public:
    // The box behind a highlighted button of the bar.
    static QColor hoverBoxBackground();
    // The line along the bottom of that box when no other is given.
    static QColor hoverBoxLine();
    // The lock icon under the pointer while trading is locked.
    static QColor lockedTint();
    // Background of the drop-down menus.
    static QColor menuBackground();
    // Border and text of the badge of a live host.
    static QColor liveBadge();
    // Border and text of the badge of a demo host.
    static QColor demoBadgeBorder();
    static QColor demoBadgeText();
};
