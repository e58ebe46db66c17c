/*
 * Turns a label's role into a font and a colour from the current theme and writes both into the
 * widget, at construction and again on each theme change or change of its own colour. That own
 * colour outranks the role's, which outranks the scheme's secondary colour.
 */
#include "business/asset/ui/account_label.h"

#include "res/current_theme.h"

namespace {

TextStyle roleStyle(AccountLabel::Role role)
{
    const ThemeData &theme = CurrentTheme::data();
    const TextThemeData &text = theme.textTheme;
    switch (role) {
    case AccountLabel::Role::title:
        return text.titleMedium.value_or(TextStyle());
    case AccountLabel::Role::label:
        return text.displayMedium.value_or(TextStyle());
    case AccountLabel::Role::value:
        return text.displayMedium.value_or(TextStyle()).withColor(theme.colorScheme.secondary);
    case AccountLabel::Role::headerValue:
        return text.titleSmall.value_or(TextStyle());
    }
    return {};
}

} // namespace

AccountLabel::AccountLabel(Role role, QWidget *parent)
    : QLabel(parent)
    , m_role(role)
{
    setTextFormat(Qt::PlainText);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &AccountLabel::applyTheme);
    applyTheme();
}

void AccountLabel::setTextColor(std::optional<QColor> color)
{
    // Setting the same colour again costs nothing, so a cell row can pass its colour on every
    // refresh without the font and palette being rebuilt.
    if (color != m_color) {
        m_color = color;
        applyTheme();
    }
}

QColor AccountLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void AccountLabel::applyTheme()
{
    const TextStyle style = roleStyle(m_role);
    setFont(style.font(font()));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     m_color.value_or(style.colorOr(CurrentTheme::data().colorScheme.secondary)));
    setPalette(colours);
}
