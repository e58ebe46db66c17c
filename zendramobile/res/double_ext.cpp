#include "res/double_ext.h"

#include "app/global/app_utils.h"

double DoubleExt::fh(double value, double increment)
{
    return isWideScreen() ? value + increment : value;
}

double DoubleExt::fw(double value)
{
    return isWideScreen() ? value * 26.0 / 22.0 : value;
}

bool DoubleExt::isWideScreen()
{
    return AppUtils::instance().isDesktop() || AppUtils::instance().isWeb();
}
