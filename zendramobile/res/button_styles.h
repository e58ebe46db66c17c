#pragma once

#include "res/button_style.h"

// Named arguments of ButtonStyles::blueButtonStyle.
struct CompactBlueButtonStyleOptions
{
    double borderRadius = 10;
    double btnTextSize = 18;
};

// Button styles of the compact layout (the second-factor pages).
class ButtonStyles
{
public:
    static ButtonStyle blueButtonStyle(double width, const CompactBlueButtonStyleOptions &options = {});
};
