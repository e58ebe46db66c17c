/*
 * Writes a list as bracketed text with one element a line, calling itself for nested lists. Maps
 * go to the caller's writer or, without one, become compact JSON in quotes; other values are put
 * in quotes as plain text.
 */
#include "core/utils/list_string.h"

#include "core/utils/number_format.h"
#include "core/utils/number_util.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString elementText(const QVariant &value)
{
    // The caller adds quotes to this as well, so a null shows as "null" in quotes.
    if (value.isNull()) {
        return QStringLiteral("null");
    }
    if (value.metaType().id() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    const int typeId = value.metaType().id();
    // Split from the integers because toLongLong() would lose the fraction.
    if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        return NumberFormat::shortest(value.toDouble());
    }
    if (NumberUtil::isNumber(value)) {
        return NumberFormat::integer(value.toLongLong());
    }
    return value.toString();
}

} // namespace

QString ListString::listToString(const QVariantList &list, int indentation, const MapWriter &mapWriter)
{
    // A negative indentation counts as none. Elements share the column of their brackets, and only
    // nested lists move in by 2. An empty list still gives two lines, "[" and "]".
    const QString pad(std::max(indentation, 0), QLatin1Char(' '));
    QString out = pad + QLatin1Char('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant &element = list.at(i);
        out += QLatin1Char('\n');
        const int typeId = element.metaType().id();
        // A QStringList is accepted too, as toList() converts it.
        if (typeId == QMetaType::QVariantList || typeId == QMetaType::QStringList) {
            // A nested list starts with its own blanks.
            out += listToString(element.toList(), indentation + 2, mapWriter);
        } else if (typeId == QMetaType::QVariantMap || typeId == QMetaType::QVariantHash) {
            out += pad;
            out += mapWriter
                       ? mapWriter(element.toMap(), indentation + 2)
                       : quoted(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(element.toMap()))
                                                      .toJson(QJsonDocument::Compact)));
        } else {
            out += pad + quoted(elementText(element));
        }
        // The last element gets no comma.
        if (i + 1 < list.size()) {
            out += QLatin1Char(',');
        }
    }
    out += QLatin1Char('\n') + pad + QLatin1Char(']');
    return out;
}
