/*
 * Supplies the veil and the code-box colours of the sign-in dialogs, with the theme read at the
 * call.
 */
#include "res/colors/sign_dialog_colors.h"

#include "res/argb.h"
#include "res/current_theme.h"

QColor SignDialogColors::dialogVeil()
{
    // Black at 30 %, as under the alert box.
    return argbColor(0x4D000000);
}

QColor SignDialogColors::codeBoxText()
{
    return argbColor(CurrentTheme::isDark(), 0xFFFFFFFF, 0xFF3C3C42);
}

QColor SignDialogColors::codeBoxActiveBorder()
{
    // Both themes get the same value here.
    return argbColor(CurrentTheme::isDark(), 0xFF1DA2BB, 0xFF1DA2BB);
}
