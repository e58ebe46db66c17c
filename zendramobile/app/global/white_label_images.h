#pragma once

#include <QString>

// Asset paths of the edition's logos and backgrounds for the current theme,
// and logo sizes scaled by the edition's logo ratios. Paths are computed at
// every call, so a view rebuilt after a theme switch gets the other file.
class WhiteLabelImages
{
public:
    static QString base();
    static QString baseDesktop();
    static QString indexLogo();
    static QString homeNavLogo();
    static QString signinBgImage();
    static QString signLogo();
    static QString commonCircleIcon();

    static double logoHeight(double x);
    static double logoWidth(double x);
    static double indexLogoHeight(double x);
    static double indexLogoWidth(double x);
};
