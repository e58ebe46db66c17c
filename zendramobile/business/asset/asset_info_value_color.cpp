#include "business/asset/asset_info_value_color.h"

#include "res/colors/asset_colors.h"
#include "res/current_theme.h"

QColor AssetInfoValueColor::currentColorDesktop(double amount)
{
    if (amount < 0) {
        return AssetColors::amountLoss();
    }
    if (amount == 0) {
        // The theme on show: views recolour while it changes, before the
        // stored preference follows.
        return AssetColors::amountZero(CurrentTheme::isDark());
    }
    return AssetColors::amountProfit();
}
