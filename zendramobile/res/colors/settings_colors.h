#pragma once

#include <QColor>

// Colours of the settings window and its panels. Read at the moment of use.
class SettingsColors
{
public:
    // The apply button while there is something to apply.
    static QColor applyActive();
    // The apply button's caption.
    static QColor buttonText();
    // Texts of the panel headings and of the side menu's items not selected.
    static QColor greyText();
    // The side menu's selected item.
    static QColor menuSelectedBackground();
    // The border of the number stepper.
    static QColor stepperBorder();
    // The slider's track and thumb.
    static QColor sliderTrack();
    static QColor sliderThumb();
};
