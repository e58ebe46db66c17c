/*
 * Converts between JSON text and nested QVariant values, reading with simdjson and writing by
 * hand. parse() builds simdjson's document and toVariant() walks it recursively, copying
 * everything out, so the result does not depend on the parser. write() goes the other way:
 * writeValue() recurses through maps and lists, appending to one shared byte array, and leaves
 * keys and text to writeString().
 */
#include "core/network/json_variant.h"

#include "core/utils/number_format.h"

#include <simdjson.h>

#include <cmath>

namespace {

// The type is checked before each conversion because simdjson's casts throw on a mismatch.
// Recursion is as deep as the JSON nests, which the parser limits.
QVariant toVariant(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT: {
        QVariantMap map;
        for (auto field : simdjson::dom::object(element)) {
            // A repeated key overwrites the earlier one, so {"a":1,"a":2} gives a = 2. The map
            // sorts by key, so the order of the text is lost.
            map.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
                       toVariant(field.value));
        }
        return map;
    }
    case Type::ARRAY: {
        QVariantList list;
        for (auto item : simdjson::dom::array(element)) {
            list.append(toVariant(item));
        }
        return list;
    }
    case Type::INT64:
        return QVariant::fromValue(qint64(int64_t(element)));
    // simdjson reports this type only for integers above 9223372036854775807; smaller ones arrive
    // as INT64. The double keeps the size but not every digit.
    case Type::UINT64:
        // Beyond qint64 only a real can hold it.
        return QVariant::fromValue(double(uint64_t(element)));
    case Type::DOUBLE:
        return QVariant::fromValue(double(element));
    case Type::STRING: {
        const std::string_view text(element);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case Type::BOOL:
        return bool(element);
    case Type::NULL_VALUE:
        return QVariant::fromValue(nullptr);
    }
    return {};
}

void writeString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there and be
            // escaped as a control character. Bytes from 0x20 up, multi-byte sequences included,
            // pass unchanged.
            if (quint8(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[(quint8(c) >> 4) & 0xF]);
                out.append(hex[quint8(c) & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeValue(QByteArray &out, const QVariant &value)
{
    // Comes before the type switch so that an invalid variant and a parsed null both become null.
    if (value.isNull()) {
        out.append("null");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.append('{');
        bool first = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first) {
                out.append(',');
            }
            first = false;
            writeString(out, it.key());
            out.append(':');
            writeValue(out, it.value());
        }
        out.append('}');
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out.append('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0) {
                out.append(',');
            }
            writeValue(out, list[i]);
        }
        out.append(']');
        return;
    }
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.append(NumberFormat::integer(value.toLongLong()).toLatin1());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        // JSON has no form for NaN or infinities.
        out.append(std::isfinite(real) ? NumberFormat::shortest(real).toLatin1() : QByteArray("null"));
        return;
    }
    // Types without a case of their own, such as dates, are written as quoted text.
    default:
        writeString(out, value.toString());
    }
}

} // namespace

std::optional<QVariant> JsonVariant::parse(const QByteArray &json, QString *error)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // simdjson reads in blocks past the end of its input, so it needs this padded copy.
    const simdjson::padded_string padded(json.constData(), size_t(json.size()));
    if (const auto code = parser.parse(padded).get(root); code != simdjson::SUCCESS) {
        if (error) {
            *error = QString::fromUtf8(simdjson::error_message(code));
        }
        return std::nullopt;
    }
    // The element points into the parser's document, so it is converted before the parser goes out
    // of scope.
    return toVariant(root);
}

QByteArray JsonVariant::write(const QVariant &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}
