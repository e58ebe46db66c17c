/*
 * Makes text styles from a colour and a size, either from the caller's options or as fixed named
 * styles.
 */
#include "res/text_styles.h"

#include "res/argb.h"
#include "res/current_theme.h"

namespace {

// Sets three fields only, so merging such a style leaves weight and family as they were.
TextStyle colorSizeLineHeight(QRgb color, double size)
{
    TextStyle style;
    style.color = argbColor(color);
    style.fontSize = size;
    style.height = 1.4;
    return style;
}

} // namespace

TextStyle TextStyles::colorTextStyle(const QColor &color, double size, const ColorOptions &options)
{
    TextStyle style;
    style.color = color;
    style.fontSize = size;
    style.fontWeight = options.isBold ? 600 : 300;
    // Zero is a set value here: it overrides spacing inherited from a base font.
    style.letterSpacing = 0;
    style.wordSpacing = 0;
    style.height = 1.4;
    style.fontFamily = options.fontFamily;
    return style;
}

TextStyle TextStyles::themeTextStyle(double size, const ThemeOptions &options)
{
    TextStyle style;
    // The theme is read at the call; a style kept across a theme switch holds its old colour.
    style.color = CurrentTheme::isDark() ? options.darkColor : options.whiteColor;
    style.fontSize = size;
    style.fontWeight = 400;
    style.height = 1.4;
    style.fontFamily = options.fontFamily;
    return style;
}

const TextStyle &TextStyles::text16WhiteFFF0F4FC()
{
    // Built on the first call, then shared by reference.
    static const TextStyle style = colorSizeLineHeight(0xFFF0F4FC, 16);
    return style;
}

const TextStyle &TextStyles::text14BlueFF196AF1()
{
    static const TextStyle style = colorSizeLineHeight(0xFF196AF1, 14);
    return style;
}

const TextStyle &TextStyles::text18BlueFF196AF1()
{
    static const TextStyle style = colorSizeLineHeight(0xFF196AF1, 18);
    return style;
}
