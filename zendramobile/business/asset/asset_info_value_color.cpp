#include "business/asset/asset_info_value_color.h"

#include "app/global/app_configs.h"
#include "res/colors/asset_colors.h"

QColor AssetInfoValueColor::currentColorDesktop(double amount)
{
    if (amount < 0) {
        return AssetColors::amountLoss();
    }
    if (amount == 0) {
        return AssetColors::amountZero(AppConfigs::instance().isDark);
    }
    return AssetColors::amountProfit();
}
