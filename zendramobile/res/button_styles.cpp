/*
 * Builds a button's look from fixed colours, the caller's width and options, and the theme on show
 * at the time of the call. The theme is read once, so a style built before a theme switch keeps
 * the old colours until it is built again.
 */
#include "res/button_styles.h"

#include "res/app_fonts.h"
#include "res/argb.h"
#include "res/current_theme.h"
#include "res/text_styles.h"

ButtonStyle ButtonStyles::blueButtonStyle(double width, const CompactBlueButtonStyleOptions &options)
{
    const bool dark = CurrentTheme::isDark();
    ButtonStyle style;
    style.background = argbColor(0xFF196AF1);
    style.backgroundPressed = argbColor(0x802755A1);
    style.backgroundDisabled = argbColor(dark, 0xFF2A2C35, 0xFFECF1F9);
    style.foreground = argbColor(dark, 0xFFF0F4FC, 0xFFF8F9FC);
    style.foregroundDisabled = argbColor(dark, 0xFF999CA4, 0xFF95979B);
    style.overlay = argbColor(0x802755A1);
    // Needs style.foreground set above, as the text takes its colour from it.
    style.textStyle = TextStyles::colorTextStyle(style.foreground, options.btnTextSize,
                                                 {.fontFamily = AppFonts::interMedium})
                          .withHeight(1.25);
    style.elevation = 0;
    style.fixedSize = QSizeF(width, 47);
    style.borderRadius = options.borderRadius;
    return style;
}
