#pragma once

#include <QString>

class AppConfigs;

// Asset paths of the edition's logos and backgrounds for the theme of
// `configs`, and logo sizes scaled by its logo ratios. Paths are computed at
// every call, so a view rebuilt after a theme switch gets the other file.
class WhiteLabelImages
{
public:
    static QString base();
    static QString baseDesktop();
    static QString indexLogo(const AppConfigs &configs);
    static QString homeNavLogo(const AppConfigs &configs);
    static QString signinBgImage(const AppConfigs &configs);
    static QString signLogo(const AppConfigs &configs);
    static QString commonCircleIcon(const AppConfigs &configs);

    static double logoHeight(const AppConfigs &configs, double x);
    static double logoWidth(const AppConfigs &configs, double x);
    static double indexLogoHeight(const AppConfigs &configs, double x);
    static double indexLogoWidth(const AppConfigs &configs, double x);
};
