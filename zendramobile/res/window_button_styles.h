#pragma once

#include "res/button_style.h"
#include "res/text_style.h"

#include <optional>

// Named arguments of WindowButtonStyles::blueButtonStyle.
struct BlueButtonStyleOptions
{
    double borderRadius = 8;
    std::optional<TextStyle> btnTextStyle;
    double height = 47;
    bool isGrayNormal = false; // grey normal background, light theme only
};

// Button styles of the desktop layout; each call builds the style for the
// theme on show.
class WindowButtonStyles
{
public:
    static ButtonStyle blueButtonStyle(double width, const BlueButtonStyleOptions &options = {});
    static ButtonStyle greyButtonStyle();
};
