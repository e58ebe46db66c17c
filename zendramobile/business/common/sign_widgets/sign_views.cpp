/*
 * Builds and styles labels for the sign-in views; plainLabel() passes its new label through
 * applyStyle(), so a later restyle takes the same path.
 */
#include "business/common/sign_widgets/sign_views.h"

#include <QLabel>
#include <QWidget>

namespace SignViews {

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, because QLabel's default format guesses whether a text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyStyle(label, style);
    return label;
}

void applyStyle(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

Qt::Alignment startAlignment(const QWidget *widget)
{
    const bool rtl = widget->layoutDirection() == Qt::RightToLeft;
    // Without AlignAbsolute Qt would mirror AlignRight back to the left in a right-to-left layout.
    return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

TextStyle primaryRole(const std::optional<TextStyle> &role)
{
    return role.value_or(TextStyle());
}

} // namespace SignViews
