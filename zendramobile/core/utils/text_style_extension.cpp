/*
 * Builds each variant through one helper that copies the style and swaps its family list; size,
 * weight and the other attributes carry over, and the caller's font stays as it was.
 */
#include "core/utils/text_style_extension.h"

#include <QStringList>

namespace {

QFont withFamily(const QFont &style, const QString &family)
{
    QFont font = style;
    // The one-name list replaces the whole family list, so fallback families set on the incoming
    // style are not kept.
    font.setFamilies(QStringList{family});
    return font;
}

} // namespace

QFont TextStyleExtension::robotoRegular(const QFont &style)
{
    return withFamily(style, QStringLiteral("Roboto_Regular"));
}

QFont TextStyleExtension::robotoMedium(const QFont &style)
{
    return withFamily(style, QStringLiteral("Roboto_Medium"));
}

QFont TextStyleExtension::robotoBold(const QFont &style)
{
    return withFamily(style, QStringLiteral("Roboto_Bold"));
}

QFont TextStyleExtension::trebuchetMS(const QFont &style)
{
    return withFamily(style, QStringLiteral("Trebuchet_MS"));
}

QFont TextStyleExtension::trebuchetMSBold(const QFont &style)
{
    return withFamily(style, QStringLiteral("Trebuchet_MS_Bold"));
}

QFont TextStyleExtension::interMedium(const QFont &style)
{
    return withFamily(style, QStringLiteral("Inter_Medium"));
}
