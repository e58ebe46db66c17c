/*
 * Builds each themed path from a folder, a base name, the theme word of AppImages and an
 * extension, and scales a caller's base length by the ratios in AppConfigs.
 */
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

// The dark theme with the format "png" gives
// "assets/images/white_label_images/desktop/home_index_logo_dark.png"; a record that names another
// format needs a file with that extension.
QString WhiteLabelImages::indexLogo(const AppConfigs &configs)
{
    return baseDesktop() + QStringLiteral("home_index_logo_") + AppImages::themeMode(configs) +
           QLatin1Char('.') + configs.whiteLabelConfigs.wlHomeLogoFormat;
}

QString WhiteLabelImages::homeNavLogo(const AppConfigs &configs)
{
    return baseDesktop() + QStringLiteral("home_nav_logo_") + AppImages::themeMode(configs) +
           QLatin1Char('.') + configs.whiteLabelConfigs.wlHomeLogoFormat;
}

// The extension is fixed here; the record's logo format applies to the two home logos.
QString WhiteLabelImages::signinBgImage(const AppConfigs &configs)
{
    return baseDesktop() + QStringLiteral("signin_bg_") + AppImages::themeMode(configs) +
           QStringLiteral(".png");
}

QString WhiteLabelImages::signLogo(const AppConfigs &configs)
{
    return base() + QStringLiteral("sign_logo_icon_") + AppImages::themeMode(configs) +
           QStringLiteral(".png");
}

QString WhiteLabelImages::commonCircleIcon(const AppConfigs &configs)
{
    return base() + QStringLiteral("common_circle_") + AppImages::themeMode(configs) + QStringLiteral(".png");
}

double WhiteLabelImages::logoHeight(const AppConfigs &configs, double x)
{
    return x * configs.signInLogoHeightRatio;
}

double WhiteLabelImages::logoWidth(const AppConfigs &configs, double x)
{
    return x * configs.signInLogoWidthRatio;
}

// Height and width each scale their own x, so the ratios set the shape: "1:3" with 40 for both
// gives 40 by 120.
double WhiteLabelImages::indexLogoHeight(const AppConfigs &configs, double x)
{
    return x * configs.indexLogoHeightRatio;
}

double WhiteLabelImages::indexLogoWidth(const AppConfigs &configs, double x)
{
    return x * configs.indexLogoWidthRatio;
}
