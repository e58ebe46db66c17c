#pragma once

#include <QColor>

// Colours of the shared hover views, the list search box and the bottom list
// sheet that the theme record does not hold. Read at the moment of use, so a
// repaint after a theme switch shows the other theme's value.
class CommonWidgetsColors
{
public:
    // Background of a text hover button when no colour is given.
    static QColor hoverButtonNormal();
    // Title of a text hover button when no text style is given.
    static QColor hoverButtonTitle();
    // Background of the chosen row of the list search box.
    static QColor listSearchSelected();
    // Background of a list search row under the pointer: the hover colour of
    // the desktop's expandable lists.
    static QColor listSearchRowHover();
    // The dimmed window behind a bottom sheet.
    static QColor bottomSheetBarrier();
    // The track under scroll-bar thumbs.
    static QColor scrollBarTrack();
    // The ring around the control that has the keyboard focus: clear on the
    // dark and the light backgrounds alike.
    static QColor focusRing();
};
