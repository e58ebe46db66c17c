#include "app/global/white_label_images.h"

#include "app/global/app_configs.h"
#include "app/global/app_images.h"

QString WhiteLabelImages::base()
{
    return QStringLiteral("assets/images/white_label_images/");
}

QString WhiteLabelImages::baseDesktop()
{
    return base() + QStringLiteral("desktop/");
}

QString WhiteLabelImages::indexLogo()
{
    return baseDesktop() + QStringLiteral("home_index_logo_") + AppImages::themeMode() + QLatin1Char('.') +
           AppConfigs::instance().whiteLabelConfigs.wlHomeLogoFormat;
}

QString WhiteLabelImages::homeNavLogo()
{
    return baseDesktop() + QStringLiteral("home_nav_logo_") + AppImages::themeMode() + QLatin1Char('.') +
           AppConfigs::instance().whiteLabelConfigs.wlHomeLogoFormat;
}

QString WhiteLabelImages::signinBgImage()
{
    return baseDesktop() + QStringLiteral("signin_bg_") + AppImages::themeMode() + QStringLiteral(".png");
}

QString WhiteLabelImages::signLogo()
{
    return base() + QStringLiteral("sign_logo_icon_") + AppImages::themeMode() + QStringLiteral(".png");
}

QString WhiteLabelImages::commonCircleIcon()
{
    return base() + QStringLiteral("common_circle_") + AppImages::themeMode() + QStringLiteral(".png");
}

double WhiteLabelImages::logoHeight(double x)
{
    return x * AppConfigs::instance().signInLogoHeightRatio;
}

double WhiteLabelImages::logoWidth(double x)
{
    return x * AppConfigs::instance().signInLogoWidthRatio;
}

double WhiteLabelImages::indexLogoHeight(double x)
{
    return x * AppConfigs::instance().indexLogoHeightRatio;
}

double WhiteLabelImages::indexLogoWidth(double x)
{
    return x * AppConfigs::instance().indexLogoWidthRatio;
}
