/*
 * Gives the sign-in views labels with a common way of setting font and colour.
 */
#include "business/sign/desktop/sign_views.h"

#include <QLabel>

namespace SignViews {

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // QLabel by default guesses whether a text is rich text; fixing the format makes "<b>" show as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyStyle(label, style);
    return label;
}

void applyStyle(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    // The label's present colour is the fallback, so a style without a colour leaves it as it was.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

// An absent theme role becomes a default style, so callers can chain changes without testing for
// it.
TextStyle primaryRole(const std::optional<TextStyle> &role)
{
    return role.value_or(TextStyle());
}

} // namespace SignViews
