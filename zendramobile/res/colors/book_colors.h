#pragma once

#include <QColor>

// Colours of the trading books: signed amounts, the buttons of the book
// pages and the selection box of a table row.
class BookColors
{
public:
    static QColor amountAbove();
    static QColor amountBelow();
    // An amount of exactly 0: the grey variant, or the plain one.
    static QColor amountZeroGrey(bool dark);
    static QColor amountZeroPlain(bool dark);
    static QColor buttonText(bool dark);
    // The fill behind the selection box of a data row (transparent for an
    // unselected row that is not deep).
    static QColor rowSelectBox(bool dark, bool selected, bool deep);
};
