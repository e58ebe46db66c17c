#pragma once

#include <QColor>

// Colours of the order-entry views: the panel frame, the price tiles' grey
// look, section titles and estimates.
class PlaceOrderColors
{
public:
    // The panel's outer frame (drawn at 60 % opacity).
    static QColor panelFrame(bool dark);
    // The grey look of the usable tile beside a disabled one, and its hover.
    static QColor tileGrey(bool dark);
    static QColor tileGreyHover(bool dark);
    // Titles of the collapsible sections ("options").
    static QColor sectionTitle(bool dark);
    // Muted texts: the unit after an input, the "≈" and currency of estimates.
    static QColor mutedText(bool dark);
    // Signed amounts of the estimates.
    static QColor amountAbove();
    static QColor amountBelow();
    static QColor amountZero(bool dark);
    // The stepper field's fill.
    static QColor fieldFill(bool dark);
};
