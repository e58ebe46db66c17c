#pragma once

#include "core/storage/record_adapter.h"

#include <QDataStream>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// The record store's own encoding of one typed value: a kind byte, then the
// value (int: 64 bits, floating: a double, bool: one byte, text: the stream's
// text, record: its 32-bit type id followed by its adapter's layout). Layouts
// that may leave a value out, or that number their fields, write every value
// this way so that a reader can tell the kinds apart and step over a field it
// does not know.
enum class RecordValueKind : quint8 {
    null = 0,
    integer = 1,
    floating = 2,
    boolean = 3,
    text = 4,
    record = 7,
};

// A nested record read back: its type id and the record made by its adapter.
struct RecordValueRecord
{
    int typeId = -1;
    std::shared_ptr<void> record;
};

using RecordValue = std::variant<std::monostate, qint64, double, bool, QString, RecordValueRecord>;

class RecordValueWriter
{
public:
    explicit RecordValueWriter(QDataStream &out)
        : m_out(out)
    {}

    void writeNull();
    void writeInt(qint64 value);
    void writeDouble(double value);
    void writeBool(bool value);
    void writeText(const QString &value);

    // The null value for an absent one.
    void writeInt(const std::optional<qint64> &value);
    void writeDouble(const std::optional<double> &value);
    void writeText(const std::optional<QString> &value);

    template<class T>
    void writeRecord(const RecordAdapter<T> &adapter, const T &record)
    {
        m_out << quint8(RecordValueKind::record) << qint32(adapter.typeId());
        adapter.write(m_out, record);
    }

    // A small count or field number, one byte (the numbered layouts).
    void writeByte(quint8 value) { m_out << value; }

private:
    QDataStream &m_out;
};

// Reads typed values back. A short stream, an unknown kind or a nested record
// of a type the lookup does not know stops the reader: the stream's status is
// set, error() says why and every later read fails as well.
class RecordValueReader
{
public:
    static constexpr QLatin1String notEnoughBytes{"Not enough bytes available."};

    // lookup: the adapter of a nested record's type id (nullptr: unknown).
    using AdapterLookup = std::function<const RecordAdapterBase *(int)>;

    explicit RecordValueReader(QDataStream &in, AdapterLookup lookup = {})
        : m_in(in)
        , m_lookup(std::move(lookup))
    {}

    std::optional<RecordValue> read();
    std::optional<quint8> readByte();

    // A value of the expected kind; null gives an empty optional inside.
    // A value of another kind fails the reader.
    std::optional<std::optional<qint64>> readNullableInt();
    std::optional<std::optional<double>> readNullableDouble();
    // An int or a floating number, as a floating number.
    std::optional<std::optional<double>> readNullableNumber();
    std::optional<std::optional<QString>> readNullableText();

    // Marks the reader failed (a wrong kind, an index out of range).
    void fail(const QString &why);
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Kind checks on a value already read.
    static std::optional<std::optional<qint64>> asInt(const RecordValue &value);
    static std::optional<std::optional<double>> asDouble(const RecordValue &value, bool acceptInt);
    static std::optional<std::optional<QString>> asText(const RecordValue &value);

private:
    bool enough();

    QDataStream &m_in;
    AdapterLookup m_lookup;
    QString m_error;
};
