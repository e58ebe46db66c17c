#pragma once

#include <QColor>

// Colours of the certificate dialogs, the second-factor code page and the
// forgot-password page that the theme record does not name. Read at the
// moment of use.
class SignDialogColors
{
public:
    // The veil over the window while a certificate dialog is open.
    static QColor dialogVeil();
    // The characters in the boxes of the second-factor code input.
    static QColor codeBoxText();
    // The frame of the code box where the next character goes.
    static QColor codeBoxActiveBorder();
};
