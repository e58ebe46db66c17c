#pragma once

#include <QFont>

#include <optional>

// Font-family variants of a text style: each answers a copy of the style with
// only the family changed. The families are the names under which the shipped
// fonts are registered.
class TextStyleExtension
{
public:
    static QFont robotoRegular(const QFont &style);
    static QFont robotoMedium(const QFont &style);
    static QFont robotoBold(const QFont &style);
    static QFont trebuchetMS(const QFont &style);
    static QFont trebuchetMSBold(const QFont &style);
    static QFont interMedium(const QFont &style);
};

// The same variant for a style that may be absent at the call site.
class TextStyleExtensionOption
{
public:
    static std::optional<QFont> robotoRegular(const std::optional<QFont> &style)
    {
        if (!style) {
            return std::nullopt;
        }
        return TextStyleExtension::robotoRegular(*style);
    }
};
