/*
 * Builds text styles in two ways, depending on whether the colour follows the theme. The
 * fixed-colour ones are made by colorTextStyle on their first call and then handed out by
 * reference from a function-local static. themeTextStyle returns a new value each time, because
 * its colour is chosen for the theme at the moment of the call.
 */
#include "res/window_text_styles.h"

#include "res/argb.h"
#include "res/current_theme.h"

TextStyle WindowTextStyles::colorTextStyle(const QColor &color, double size, const QString &fontFamily)
{
    TextStyle style;
    style.color = color;
    style.fontSize = size;
    style.fontWeight = 400;
    style.letterSpacing = 0;
    style.wordSpacing = 0;
    style.height = 1.4;
    style.fontFamily = fontFamily;
    return style;
}

TextStyle WindowTextStyles::themeTextStyle()
{
    // Letter and word spacing keep the defaults of TextStyle here, while colorTextStyle sets both
    // to 0.
    TextStyle style;
    style.color = argbColor(CurrentTheme::isDark(), 0xFF777777, 0xFF79798E);
    style.fontSize = 20;
    style.fontWeight = 400;
    style.height = 1.4;
    style.fontFamily = AppFonts::robotoRegular;
    return style;
}

const TextStyle &WindowTextStyles::text12GreenFFD91200()
{
    // The name's digits say 0xFFD91200; the colour drawn has always been green.
    static const TextStyle style = colorTextStyle(argbColor(0xFF33FF00), 12);
    return style;
}

const TextStyle &WindowTextStyles::text14BlueFF33B5E6()
{
    // Later calls return this same object, so a caller may hold the reference instead of copying
    // the style.
    static const TextStyle style = colorTextStyle(argbColor(0xFF33B5E6), 14);
    return style;
}

const TextStyle &WindowTextStyles::text14redFFFF0000()
{
    static const TextStyle style = colorTextStyle(argbColor(0xFFFF0000), 14);
    return style;
}

const TextStyle &WindowTextStyles::text16redFFFF0000()
{
    static const TextStyle style = colorTextStyle(argbColor(0xFFFF0000), 16);
    return style;
}

const TextStyle &WindowTextStyles::text15TrebuchetMSWhiteFFFFFFFF()
{
    static const TextStyle style = colorTextStyle(argbColor(0xFFFFFFFF), 15, AppFonts::trebuchetMs);
    return style;
}
