/*
 * Picks the fixed tints of the market-watch and symbol-detail views. The caller passes the dark
 * flag in, so nothing here reads the theme on show.
 */
#include "res/colors/market_watch_colors.h"

#include "res/argb.h"

#include <array>

QColor MarketWatchColors::tabAccent(bool dark)
{
    return argbColor(dark, 0xFF33B5E6, 0xFF1DA2BB);
}

QColor MarketWatchColors::trendUp()
{
    return argbColor(0xFF18B004);
}

QColor MarketWatchColors::trendDown()
{
    return argbColor(0xFFFE0000);
}

QColor MarketWatchColors::trendZero(bool dark)
{
    return argbColor(dark, 0xFF3C3C42, 0xFF444444);
}

QColor MarketWatchColors::depthLevel(bool dark, int level)
{
    static constexpr std::array<QRgb, 5> kDark{0xFF003D52, 0xFF002E3E, 0xFF011F29, 0xFF01161D, 0xFF020D11};
    static constexpr std::array<QRgb, 5> kLight{0xFFD3D3E0, 0xFFC9C9D9, 0xFFBFBFD2, 0xFFB5B5CB, 0xFFABABC4};
    // Levels count from 1 and the tables from 0: level 1 reads index 0 and level 5 index 4, while
    // 0 or 6 leaves here before at() could throw.
    if (level < 1 || level > int(kDark.size())) {
        return Qt::transparent;
    }
    return argbColor(dark, kDark.at(level - 1), kLight.at(level - 1));
}

QColor SymbolDetailColors::oddRow(bool dark)
{
    return argbColor(dark, 0xFF111111, 0xFFE4E4EB);
}
