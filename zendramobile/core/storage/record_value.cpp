/*
 * Turns single typed values into bytes on a QDataStream and back. Each typed write puts a kind
 * byte ahead of the value; read() takes that byte first and lets it choose how the rest is
 * extracted, and the readNullable methods add a kind check on top of read(). Both sides must agree
 * on the layout of a kind, so a change to one needs the same change in the other. After an
 * extraction enough() turns a bad stream status into the reader's error, and the first error
 * sticks.
 */
#include "core/storage/record_value.h"

#include "core/utils/number_format.h"

void RecordValueWriter::writeNull()
{
    m_out << quint8(RecordValueKind::null);
}

void RecordValueWriter::writeInt(qint64 value)
{
    m_out << quint8(RecordValueKind::integer) << value;
}

void RecordValueWriter::writeDouble(double value)
{
    m_out << quint8(RecordValueKind::floating) << value;
}

void RecordValueWriter::writeBool(bool value)
{
    m_out << quint8(RecordValueKind::boolean) << quint8(value ? 1 : 0);
}

void RecordValueWriter::writeText(const QString &value)
{
    // A null QString would read back as null text; the null value says that.
    m_out << quint8(RecordValueKind::text) << (value.isNull() ? QString(QLatin1String("")) : value);
}

void RecordValueWriter::writeInt(const std::optional<qint64> &value)
{
    // The plain qint64 overload is the exact match for *value, so this does not call itself.
    value ? writeInt(*value) : writeNull();
}

void RecordValueWriter::writeDouble(const std::optional<double> &value)
{
    value ? writeDouble(*value) : writeNull();
}

void RecordValueWriter::writeText(const std::optional<QString> &value)
{
    // An absent text becomes the null kind and a present but empty one the text kind, so the two
    // stay apart when read back.
    value ? writeText(*value) : writeNull();
}

// ---- reader ----------------------------------------------------------------------------------

void RecordValueReader::fail(const QString &why)
{
    // Only the first reason is kept. failed() tests this text for emptiness, so a caller must pass
    // a reason that is not empty.
    if (m_error.isEmpty()) {
        m_error = why;
    }
    // A stream that is already bad keeps its own status. Setting it also matters for nested
    // records: their adapters read from the same stream, so a failure inside one shows up in the
    // outer reader's enough().
    if (m_in.status() == QDataStream::Ok) {
        m_in.setStatus(QDataStream::ReadCorruptData);
    }
}

// Must run after an extraction and before its value is used: QDataStream does not throw on short
// input, it sets a status that stays set.
bool RecordValueReader::enough()
{
    if (m_in.status() == QDataStream::ReadPastEnd) {
        fail(notEnoughBytes);
        return false;
    }
    if (m_in.status() != QDataStream::Ok) {
        fail(QStringLiteral("the data cannot be read"));
        return false;
    }
    return true;
}

std::optional<quint8> RecordValueReader::readByte()
{
    if (failed()) {
        return std::nullopt;
    }
    quint8 byte = 0;
    m_in >> byte;
    return enough() ? std::optional<quint8>(byte) : std::nullopt;
}

std::optional<RecordValue> RecordValueReader::read()
{
    const std::optional<quint8> kind = readByte();
    if (!kind) {
        return std::nullopt;
    }
    switch (RecordValueKind(*kind)) {
    case RecordValueKind::null:
        // Null has no payload. The result is a filled optional holding std::monostate, which
        // callers must keep apart from std::nullopt, the sign of a failed read.
        return RecordValue{};
    case RecordValueKind::integer: {
        qint64 value = 0;
        m_in >> value;
        return enough() ? std::optional<RecordValue>(value) : std::nullopt;
    }
    case RecordValueKind::floating: {
        double value = 0;
        m_in >> value;
        return enough() ? std::optional<RecordValue>(value) : std::nullopt;
    }
    case RecordValueKind::boolean: {
        quint8 value = 0;
        m_in >> value;
        // The writer puts 1 for true, but any byte other than 0 is accepted as true.
        return enough() ? std::optional<RecordValue>(value != 0) : std::nullopt;
    }
    case RecordValueKind::text: {
        QString value;
        m_in >> value;
        if (!enough()) {
            return std::nullopt;
        }
        return RecordValue(value.isNull() ? QString(QLatin1String("")) : value);
    }
    case RecordValueKind::record: {
        qint32 typeId = -1;
        m_in >> typeId;
        if (!enough()) {
            return std::nullopt;
        }
        // Without a lookup every nested record fails here. No length is stored ahead of a record,
        // so one of an unknown type cannot be stepped over.
        const RecordAdapterBase *adapter = m_lookup ? m_lookup(typeId) : nullptr;
        if (!adapter) {
            fail(QStringLiteral("a nested record of the unknown type id ") + NumberFormat::integer(typeId));
            return std::nullopt;
        }
        // The adapter goes on from the current stream position and has to consume exactly its own
        // layout, or the next kind byte is taken from the wrong place.
        std::shared_ptr<void> record = adapter->readErased(m_in);
        if (!enough()) {
            return std::nullopt;
        }
        return RecordValue(RecordValueRecord{typeId, std::move(record)});
    }
    }
    // Reached by a byte that matches no case, such as 5 or 6. The length of its payload is
    // unknown, so reading cannot go on.
    fail(QStringLiteral("an unknown value kind ") + NumberFormat::integer(*kind));
    return std::nullopt;
}

// The outer optional says whether the kind fits, the inner one whether there is a value: null
// gives a filled outer and an empty inner, while a double, even 3.0, gives std::nullopt.
std::optional<std::optional<qint64>> RecordValueReader::asInt(const RecordValue &value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        return std::optional<qint64>();
    }
    if (const auto *integer = std::get_if<qint64>(&value)) {
        return std::optional<qint64>(*integer);
    }
    return std::nullopt;
}

std::optional<std::optional<double>> RecordValueReader::asDouble(const RecordValue &value, bool acceptInt)
{
    if (std::holds_alternative<std::monostate>(value)) {
        return std::optional<double>();
    }
    if (const auto *floating = std::get_if<double>(&value)) {
        return std::optional<double>(*floating);
    }
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (const auto *integer = std::get_if<qint64>(&value); integer && acceptInt) {
        return std::optional<double>(double(*integer));
    }
    return std::nullopt;
}

std::optional<std::optional<QString>> RecordValueReader::asText(const RecordValue &value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        return std::optional<QString>();
    }
    if (const auto *text = std::get_if<QString>(&value)) {
        return std::optional<QString>(*text);
    }
    return std::nullopt;
}

std::optional<std::optional<qint64>> RecordValueReader::readNullableInt()
{
    const std::optional<RecordValue> value = read();
    if (!value) {
        return std::nullopt;
    }
    auto result = asInt(*value);
    // The bytes of a value of the wrong kind are already consumed, so the reader is failed rather
    // than left to try another kind. When read() itself failed, its own reason stands.
    if (!result) {
        fail(QStringLiteral("a value is not an int"));
    }
    return result;
}

std::optional<std::optional<double>> RecordValueReader::readNullableDouble()
{
    const std::optional<RecordValue> value = read();
    if (!value) {
        return std::nullopt;
    }
    // An integer 5 is refused here, while readNullableNumber() turns it into 5.0.
    auto result = asDouble(*value, false);
    if (!result) {
        fail(QStringLiteral("a value is not a floating number"));
    }
    return result;
}

std::optional<std::optional<double>> RecordValueReader::readNullableNumber()
{
    const std::optional<RecordValue> value = read();
    if (!value) {
        return std::nullopt;
    }
    auto result = asDouble(*value, true);
    if (!result) {
        fail(QStringLiteral("a value is not a number"));
    }
    return result;
}

std::optional<std::optional<QString>> RecordValueReader::readNullableText()
{
    const std::optional<RecordValue> value = read();
    if (!value) {
        return std::nullopt;
    }
    auto result = asText(*value);
    if (!result) {
        fail(QStringLiteral("a value is not a text"));
    }
    return result;
}
