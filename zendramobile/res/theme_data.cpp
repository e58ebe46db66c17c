/*
 * Translates a theme record into a QPalette, so that plain widgets match views that paint from the
 * record directly.
 */
#include "res/theme_data.h"

// Computed anew from the current fields at each call; a palette handed out earlier does not follow
// later changes to the record.
QPalette ThemeData::palette() const
{
    // Plain widgets: page background, text in the stepper/caret colour,
    // placeholders in the body colour, selections as in text fields.
    const QColor text = primaryColor;
    // Two steps can miss: the role may be unset, or set without a colour. Both end in
    // disabledColor.
    const QColor placeholder =
        textTheme.bodyMedium ? textTheme.bodyMedium->colorOr(disabledColor) : disabledColor;
    // Tool tips fall back in the same way, but to the normal text colour.
    const QColor tipText = primaryTextTheme.bodySmall ? primaryTextTheme.bodySmall->colorOr(text) : text;

    QPalette result;
    // QPalette stores its colours per group, so each role is written three times; a group left out
    // would keep the default palette's colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // The only value that differs between groups: the window, input and button texts are
        // dimmed when disabled, while backgrounds and selection colours stay the same.
        const QColor foreground = disabled ? disabledColor : text;
        result.setColor(group, QPalette::Window, scaffoldColor);
        result.setColor(group, QPalette::WindowText, foreground);
        result.setColor(group, QPalette::Base, cardColor);
        result.setColor(group, QPalette::AlternateBase, hoverColor);
        result.setColor(group, QPalette::Text, foreground);
        result.setColor(group, QPalette::PlaceholderText, placeholder);
        result.setColor(group, QPalette::Button, colorScheme.surfaceContainer);
        result.setColor(group, QPalette::ButtonText, foreground);
        result.setColor(group, QPalette::BrightText, colorScheme.onError);
        result.setColor(group, QPalette::Highlight, textSelectionColor);
        result.setColor(group, QPalette::HighlightedText, text);
        result.setColor(group, QPalette::ToolTipBase, dividerColor);
        result.setColor(group, QPalette::ToolTipText, tipText);
        result.setColor(group, QPalette::Link, colorScheme.outline);
        result.setColor(group, QPalette::LinkVisited, colorScheme.outline);
        result.setColor(group, QPalette::Light, colorScheme.outlineVariant);
        result.setColor(group, QPalette::Midlight, dividerColor);
        result.setColor(group, QPalette::Mid, dividerColor);
        result.setColor(group, QPalette::Dark, shadowColor);
        result.setColor(group, QPalette::Shadow, shadowColor);
    }
    return result;
}
