/*
 * Derives text styles from one another and turns them into a QFont. Styles are values: the
 * with-functions and merge return changed copies and leave the original alone. Unset fields
 * survive each of these steps and are settled only at the end, by the base font or base size the
 * caller passes.
 */
#include "res/text_style.h"

#include <QtMath>

namespace {

// T is deduced from the field and from the value, and both must agree. That is why callers wrap a
// plain value in std::optional, while the fallback list is passed as it is.
template<typename T>
TextStyle copyWith(const TextStyle &style, T TextStyle::*field, const T &value)
{
    TextStyle copy = style;
    copy.*field = value;
    return copy;
}

// Set is what counts, not the value: a letter spacing of 0 in the source still replaces 2 in the
// target.
template<typename T>
void takeIfSet(TextStyle &target, const TextStyle &source, std::optional<T> TextStyle::*field)
{
    if (source.*field) {
        target.*field = source.*field;
    }
}

} // namespace

TextStyle TextStyle::withColor(const QColor &value) const
{
    return copyWith(*this, &TextStyle::color, std::optional<QColor>(value));
}

TextStyle TextStyle::withFontSize(double value) const
{
    return copyWith(*this, &TextStyle::fontSize, std::optional<double>(value));
}

TextStyle TextStyle::withFontWeight(int value) const
{
    return copyWith(*this, &TextStyle::fontWeight, std::optional<int>(value));
}

TextStyle TextStyle::withFontFamily(const QString &value) const
{
    return copyWith(*this, &TextStyle::fontFamily, std::optional<QString>(value));
}

TextStyle TextStyle::withHeight(double value) const
{
    return copyWith(*this, &TextStyle::height, std::optional<double>(value));
}

TextStyle TextStyle::withFontFamilyFallback(const QStringList &value) const
{
    return copyWith(*this, &TextStyle::fontFamilyFallback, value);
}

TextStyle TextStyle::merge(const TextStyle &other) const
{
    TextStyle result = *this;
    takeIfSet(result, other, &TextStyle::color);
    takeIfSet(result, other, &TextStyle::fontSize);
    takeIfSet(result, other, &TextStyle::fontWeight);
    takeIfSet(result, other, &TextStyle::letterSpacing);
    takeIfSet(result, other, &TextStyle::wordSpacing);
    takeIfSet(result, other, &TextStyle::height);
    takeIfSet(result, other, &TextStyle::fontFamily);
    // The list has no unset state, so empty means "keep"; merging cannot clear the fallbacks.
    if (!other.fontFamilyFallback.isEmpty()) {
        result.fontFamilyFallback = other.fontFamilyFallback;
    }
    return result;
}

// Colour and line height have no place in a QFont; they are read through colorOr() and
// lineHeight().
QFont TextStyle::font(const QFont &base) const
{
    QFont result = base;
    if (fontFamily || !fontFamilyFallback.isEmpty()) {
        QStringList families;
        if (fontFamily) {
            families.append(*fontFamily);
        } else {
            // setFamilies() replaces the whole list, so the base's own families go first or text
            // would be drawn in a fallback face.
            families = base.families().isEmpty() ? QStringList{base.family()} : base.families();
        }
        // Glyphs the family lacks (Chinese, Thai, Arabic) come from the fallbacks, in order.
        families.append(fontFamilyFallback);
        result.setFamilies(families);
    }
    if (fontWeight) {
        // QFont accepts weights from 1 to 1000; 1200 becomes 1000.
        result.setWeight(static_cast<QFont::Weight>(qBound(1, *fontWeight, 1000)));
    }
    if (fontSize && *fontSize > 0) {
        // Pixel sizes are whole and positive: 14.6 becomes 15, and 0.3 is raised to 1. A size of 0
        // or less keeps the base's size.
        result.setPixelSize(qMax(1, qRound(*fontSize)));
    }
    if (letterSpacing) {
        result.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    }
    if (wordSpacing) {
        result.setWordSpacing(*wordSpacing);
    }
    return result;
}

double TextStyle::lineHeight(double baseSize) const
{
    // Uses the unrounded size: 16 at 1.4 gives 22.4.
    return fontSize.value_or(baseSize) * height.value_or(1.0);
}
