#pragma once

#include "res/app_fonts.h"
#include "res/text_style.h"

#include <QColor>
#include <QString>

// Text styles of the desktop layout.
class WindowTextStyles
{
public:
    // Weight 400, no extra letter or word spacing, line height 1.4.
    static TextStyle colorTextStyle(const QColor &color, double size,
                                    const QString &fontFamily = AppFonts::robotoRegular);
    // Size 20 in the body colour of the active theme: the placeholder text of
    // an empty chart area.
    static TextStyle themeTextStyle();

    // Named styles, each made once. The digits of a name are the colour's,
    // except text12GreenFFD91200, which draws in 0xFF33FF00.
    static const TextStyle &text12GreenFFD91200();
    static const TextStyle &text14BlueFF33B5E6();
    static const TextStyle &text14redFFFF0000();
    static const TextStyle &text16redFFFF0000();
    static const TextStyle &text15TrebuchetMSWhiteFFFFFFFF();
};
