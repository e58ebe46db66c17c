/*
 * Fills in the flat blue and grey button looks of the desktop layout for the theme that
 * CurrentTheme reports during the call. Both builders read the theme once, pick colours through
 * argbColor with the dark value before the light one, and share one private label style. The
 * result is a value with the colours already resolved, so after a theme switch the caller has to
 * ask for a new one.
 */
#include "res/window_button_styles.h"

#include "res/app_fonts.h"
#include "res/argb.h"
#include "res/current_theme.h"

namespace {

TextStyle buttonTextStyle(const QColor &color)
{
    TextStyle style;
    style.color = color;
    style.fontSize = 16;
    style.height = 1.25;
    style.fontFamily = AppFonts::robotoMedium;
    return style;
}

} // namespace

ButtonStyle WindowButtonStyles::blueButtonStyle(double width, const BlueButtonStyleOptions &options)
{
    const bool dark = CurrentTheme::isDark();
    ButtonStyle style;
    style.background = argbColor(dark, 0xFF115877, options.isGrayNormal ? 0xFFB6B6D0 : 0xFF1DA2BB);
    style.backgroundPressed = style.background;
    style.backgroundDisabled = argbColor(dark, 0xFF003D52, 0xFFC0C0D4);
    style.foreground = argbColor(dark, 0xFFFFFFFF, 0xFFF7F7F9);
    style.foregroundDisabled = argbColor(dark, 0xFF777777, 0xFFFFFFFF);
    // The overlay repeats the background: hovering and pressing show no change.
    style.overlay = style.background;
    // A caller's text style replaces the default whole, its colour included; it is not merged with
    // the foreground chosen above.
    style.textStyle = options.btnTextStyle.value_or(buttonTextStyle(style.foreground));
    style.elevation = 0;
    style.fixedSize = QSizeF(width, options.height);
    style.borderRadius = options.borderRadius;
    return style;
}

ButtonStyle WindowButtonStyles::greyButtonStyle()
{
    const bool dark = CurrentTheme::isDark();
    ButtonStyle style;
    style.background = argbColor(dark, 0xFF7C7C7C, 0xFFC0C0D4);
    style.backgroundPressed = style.background;
    // One colour for both themes. It equals the light theme's normal background, so there only the
    // label colour tells a disabled button apart.
    style.backgroundDisabled = argbColor(0xFFC0C0D4);
    style.foreground = argbColor(dark, 0xFFFFFFFF, 0xFFF7F7F9);
    style.foregroundDisabled = argbColor(0xFFFFFFFF);
    style.overlay = style.background;
    style.textStyle = buttonTextStyle(style.foreground);
    style.elevation = 0;
    style.fixedSize = QSizeF(207, 47);
    style.borderRadius = 8;
    return style;
}
