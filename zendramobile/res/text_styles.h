#pragma once

#include "res/app_fonts.h"
#include "res/text_style.h"

#include <QColor>
#include <QString>

// Named arguments of TextStyles::colorTextStyle.
struct TextStylesColorOptions
{
    QString fontFamily = AppFonts::interRegular;
    bool isBold = false;
};

// Named arguments of TextStyles::themeTextStyle.
struct TextStylesThemeOptions
{
    QColor darkColor = QColor::fromRgba(0xFFF0F4FC);
    QString fontFamily = AppFonts::interRegular;
    QColor whiteColor = QColor::fromRgba(0xFF2A2C35);
};

// Text styles of the compact layout (second-factor pages, the main tab page,
// the compact app bar, toasts and the bottom list sheet).
class TextStyles
{
public:
    using ColorOptions = TextStylesColorOptions;
    using ThemeOptions = TextStylesThemeOptions;

    // Weight 300, or 600 when bold; no extra spacing; line height 1.4.
    static TextStyle colorTextStyle(const QColor &color, double size, const ColorOptions &options = {});
    // darkColor in the dark theme, whiteColor in the light theme; weight 400.
    static TextStyle themeTextStyle(double size, const ThemeOptions &options = {});

    // Named styles, each made once; weight and family come from the text around them.
    static const TextStyle &text16WhiteFFF0F4FC();
    static const TextStyle &text14BlueFF196AF1();
    static const TextStyle &text18BlueFF196AF1();
};
