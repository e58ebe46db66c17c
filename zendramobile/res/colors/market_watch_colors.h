#pragma once

#include <QColor>

// Colours of the market-watch views: the tab bar's accent, the trend of the
// change text and the tints of the depth levels.
class MarketWatchColors
{
public:
    // Underline of the selected tab and the bar's bottom line.
    static QColor tabAccent(bool dark);
    // The change text: above, below and at zero.
    static QColor trendUp();
    static QColor trendDown();
    static QColor trendZero(bool dark);
    // The tint of the level-th distinct price of a book side (1-based);
    // transparent from the sixth on.
    static QColor depthLevel(bool dark, int level);
};

// Colours of the symbol-detail window.
class SymbolDetailColors
{
public:
    // The tint of every second row of the info table.
    static QColor oddRow(bool dark);
};
