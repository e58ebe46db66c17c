#include "res/text_style.h"

#include <QtMath>

TextStyle TextStyle::withColor(const QColor &value) const
{
    TextStyle copy = *this;
    copy.color = value;
    return copy;
}

TextStyle TextStyle::withFontSize(double value) const
{
    TextStyle copy = *this;
    copy.fontSize = value;
    return copy;
}

TextStyle TextStyle::withFontWeight(int value) const
{
    TextStyle copy = *this;
    copy.fontWeight = value;
    return copy;
}

TextStyle TextStyle::withFontFamily(const QString &value) const
{
    TextStyle copy = *this;
    copy.fontFamily = value;
    return copy;
}

TextStyle TextStyle::withHeight(double value) const
{
    TextStyle copy = *this;
    copy.height = value;
    return copy;
}

TextStyle TextStyle::withFontFamilyFallback(const QStringList &value) const
{
    TextStyle copy = *this;
    copy.fontFamilyFallback = value;
    return copy;
}

TextStyle TextStyle::merge(const TextStyle &other) const
{
    TextStyle result = *this;
    if (other.color) {
        result.color = other.color;
    }
    if (other.fontSize) {
        result.fontSize = other.fontSize;
    }
    if (other.fontWeight) {
        result.fontWeight = other.fontWeight;
    }
    if (other.letterSpacing) {
        result.letterSpacing = other.letterSpacing;
    }
    if (other.wordSpacing) {
        result.wordSpacing = other.wordSpacing;
    }
    if (other.height) {
        result.height = other.height;
    }
    if (other.fontFamily) {
        result.fontFamily = other.fontFamily;
    }
    if (!other.fontFamilyFallback.isEmpty()) {
        result.fontFamilyFallback = other.fontFamilyFallback;
    }
    return result;
}

QFont TextStyle::font(const QFont &base) const
{
    QFont result = base;
    if (fontFamily || !fontFamilyFallback.isEmpty()) {
        QStringList families;
        if (fontFamily) {
            families.append(*fontFamily);
        } else {
            families = base.families().isEmpty() ? QStringList{base.family()} : base.families();
        }
        // Glyphs the family lacks (Chinese, Thai, Arabic) come from the fallbacks, in order.
        families.append(fontFamilyFallback);
        result.setFamilies(families);
    }
    if (fontWeight) {
        result.setWeight(static_cast<QFont::Weight>(qBound(1, *fontWeight, 1000)));
    }
    if (fontSize && *fontSize > 0) {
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
    return fontSize.value_or(baseSize) * height.value_or(1.0);
}
