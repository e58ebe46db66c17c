/*
 * Builds one JSON text in a byte buffer, placing the commas itself. Keys, values and opening
 * brackets pass through beforeValue(), which reads two pieces of state: a stack with one flag per
 * open container, and whether a key still waits for its value. A refusal does not stop the chain
 * of calls; it is remembered, and finish() then gives the reason in place of the text.
 */
#include "zendra_mds/util/json_writer.h"

#include "zendra_mds/util/wire_number.h"

#include "core/network/json_variant.h"

#include <charconv>

// After a key this just clears the flag, because the comma went in before the key. Otherwise the
// innermost flag decides: in [1,2] the first value finds true, writes no comma and sets false; the
// second finds false and appends one. Outside any container there is nothing to separate.
void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back()) {
            m_out.append(',');
        }
        m_first.back() = false;
    }
}

JsonWriter &JsonWriter::beginObject()
{
    // Must run before the push, as it settles the comma in the parent container. After the push it
    // would use up the new container's own flag, and the first member would come out as "{,".
    beforeValue();
    m_out.append('{');
    m_first.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    // Refused when nothing is open or a key has no value yet; the buffer and the stack stay as
    // they were.
    if (m_first.empty() || m_afterKey) {
        fail(QStringLiteral("unbalanced object"));
        return *this;
    }
    m_first.pop_back();
    m_out.append('}');
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_first.push_back(true);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    if (m_first.empty() || m_afterKey) {
        fail(QStringLiteral("unbalanced list"));
        return *this;
    }
    m_first.pop_back();
    m_out.append(']');
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    // The comma between members belongs in front of the key, so the key takes it here and
    // m_afterKey keeps the value from adding another.
    beforeValue();
    m_out.append(quoted(name));
    m_out.append(':');
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::string(QStringView value)
{
    beforeValue();
    m_out.append(quoted(value));
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view utf8)
{
    beforeValue();
    m_out.append(quoted(utf8));
    return *this;
}

JsonWriter &JsonWriter::number(double value)
{
    beforeValue();
    // The refusal does not return early: formatDouble gives "null" for such a value, so the buffer
    // keeps its shape until finish() drops it.
    if (!WireNumber::isWritable(value)) {
        fail(QStringLiteral("a number is not finite"));
    }
    m_out.append(WireNumber::formatDouble(value));
    return *this;
}

JsonWriter &JsonWriter::integer(qint64 value)
{
    beforeValue();
    m_out.append(WireNumber::formatInteger(value));
    return *this;
}

JsonWriter &JsonWriter::bareInteger(QStringView text)
{
    beforeValue();
    // Shape is tested first, then range: "007" and "+5" fail the literal test, while
    // 9223372036854775808 passes it and fails in from_chars, being one above the largest qint64.
    bool fits = WireNumber::isJsonInteger(text);
    if (fits) {
        // The peer keeps logins and order ids in 64-bit integers.
        const QByteArray latin = text.toLatin1();
        qint64 parsed = 0;
        const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), parsed);
        fits = result.ec == std::errc() && result.ptr == latin.constData() + latin.size();
    }
    if (!fits) {
        fail(QStringLiteral("\"%1\" is not an integer").arg(text));
        // A placeholder that keeps a value after the key; finish() does not hand it out.
        m_out.append('0');
        return *this;
    }
    // The text itself is written, not the parsed number, so "-0" stays "-0".
    m_out.append(text.toLatin1());
    return *this;
}

JsonWriter &JsonWriter::boolean(bool value)
{
    beforeValue();
    m_out.append(value ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::null()
{
    beforeValue();
    m_out.append("null");
    return *this;
}

JsonWriter &JsonWriter::optional(const std::optional<double> &value)
{
    // Either branch writes exactly one value, so a key before it is completed even when the value
    // is absent.
    return value ? number(*value) : null();
}

JsonWriter &JsonWriter::optional(const std::optional<qint64> &value)
{
    return value ? integer(*value) : null();
}

JsonWriter &JsonWriter::optional(const std::optional<QString> &value)
{
    return value ? string(*value) : null();
}

JsonWriter &JsonWriter::variant(const QVariant &value)
{
    return raw(JsonVariant::write(value));
}

JsonWriter &JsonWriter::raw(QByteArrayView json)
{
    // The bytes count as a single value for the commas, so they must hold exactly one.
    beforeValue();
    m_out.append(json);
    return *this;
}

void JsonWriter::fail(const QString &reason)
{
    if (m_error.isEmpty()) {
        m_error = reason;
    }
}

JsonText JsonWriter::finish() const
{
    // Tested before the balance, so the specific reason is reported even when containers were also
    // left open.
    if (!m_error.isEmpty()) {
        return {QByteArray(), m_error};
    }
    if (!m_first.empty() || m_afterKey) {
        return {QByteArray(), QStringLiteral("unbalanced JSON text")};
    }
    return {m_out, QString()};
}

QByteArray JsonWriter::quoted(QStringView value)
{
    return JsonVariant::write(QVariant(value.toString()));
}

QByteArray JsonWriter::quoted(std::string_view utf8)
{
    // The length is passed along, so the view needs no terminating zero. Invalid UTF-8 turns into
    // replacement characters.
    return quoted(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}
