#pragma once

#include "res/text_style.h"

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// Small helpers shared by the sign-in views.
namespace SignViews {

// A label that shows its text as plain text (server texts never become
// markup) in the given style.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// Puts the style's font and colour on a label.
void applyStyle(QLabel *label, const TextStyle &style);

// The start edge of the widget's layout as an absolute alignment. A label
// aligns a leading text by the text's own direction, so a login or a host
// in a right-to-left layout would otherwise stand at the left.
Qt::Alignment startAlignment(const QWidget *widget);

// The primary text theme's role, or an empty style when the theme leaves it unset.
TextStyle primaryRole(const std::optional<TextStyle> &role);

} // namespace SignViews
