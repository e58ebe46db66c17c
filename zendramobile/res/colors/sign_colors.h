#pragma once

#include <QColor>

// Colours of the sign-in views that the theme record does not name: the
// loading panel, the outlines of the sign-in inputs, the error red and the
// apply button of the sign-in settings. Read at the moment of use.
class SignColors
{
public:
    // The loading panel's own box, its border and its texts.
    static QColor loadingPanelBackground();
    static QColor loadingPanelBorder();
    static QColor loadingPanelText();
    // The box around the progress bar.
    static QColor loadingBarBorder();
    // The outline of the sign-in inputs in every state but the focused error one.
    static QColor inputOutline();
    // Texts and titles of inputs in error.
    static QColor errorRed();
    // The apply button of the sign-in settings while there is something to apply.
    static QColor settingsApplyActive();
};
