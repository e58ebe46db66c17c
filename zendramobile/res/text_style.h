#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// One text style of the design tables. Every field may be unset; an unset field
// takes the value of the text around it (in practice the widget's font), so a
// style like "size 16, line height 1.4" keeps the inherited weight and family.
// Families are the application's registered names ("Roboto_Medium", see
// AppFonts); each names one face, so the face decides the weight drawn.
struct TextStyle
{
    std::optional<QColor> color;
    std::optional<double> fontSize; // logical pixels
    std::optional<int> fontWeight;  // 100 (thin) .. 900 (black), 400 regular
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<double> height; // line height as a multiple of the size
    std::optional<QString> fontFamily;
    QStringList fontFamilyFallback;

    TextStyle withColor(const QColor &value) const;
    TextStyle withFontSize(double value) const;
    TextStyle withFontWeight(int value) const;
    TextStyle withFontFamily(const QString &value) const;
    TextStyle withHeight(double value) const;
    TextStyle withFontFamilyFallback(const QStringList &value) const;

    // The fields set in `other` replace those of this style.
    TextStyle merge(const TextStyle &other) const;

    // The font to draw with: `base` supplies what this style leaves unset.
    QFont font(const QFont &base = QFont()) const;
    // The colour to draw with, or `inherited` when the style names none.
    QColor colorOr(const QColor &inherited) const { return color.value_or(inherited); }
    // Height of one line in logical pixels (size x line height); `baseSize`
    // stands in for an unset size.
    double lineHeight(double baseSize = 14) const;

    bool operator==(const TextStyle &other) const = default;
};
