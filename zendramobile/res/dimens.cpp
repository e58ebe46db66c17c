#include "res/dimens.h"

#include "res/double_ext.h"

double Dimens::kTitleBarHeight()
{
    return DoubleExt::fh(44);
}

double Dimens::universalIconHeight()
{
    return DoubleExt::fh(22, 4);
}
