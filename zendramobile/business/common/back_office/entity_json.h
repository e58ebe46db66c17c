#pragma once

#include "generated/json/json_convert.h"
#include "zendra_mds/util/json_writer.h"

#include "core/utils/log_utils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

// Reading and writing of the back office's plain JSON records. A record is a
// struct of optional members; a table of Field entries, one per JSON key,
// drives its reader and its writer, so the key order of the written object is
// the table order and stated once. Members read through JsonConvert::convert,
// so a member of an unexpected kind becomes absent instead of an error.
//
// Member kinds and their C++ types:
//   text       std::optional<QString>
//   integer    std::optional<qint64>
//   boolean    std::optional<bool>
//   number     std::optional<double>
//   any        QVariant (invalid = absent; kept exactly as received)
//   texts      std::optional<QStringList>
//   records    std::optional<QList<R>>
//   a record   std::optional<R> (built only from a JSON object)
// where R has `static R fromJson(const QVariantMap &)` (or one answering
// std::optional<R>) and `void writeJson(JsonWriter &) const`.
namespace EntityJson {

// Raised by a reader for input it cannot make a record of (a list member that
// is not a list). Caught by the record's own reader, which answers none.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

namespace detail {

template<class T>
struct IsOptional : std::false_type
{
};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{
    using Inner = T;
};

// Builds one record of a list or a nested member; a reader that answers none
// fails the whole outer record.
template<class R>
R readRecord(const QVariantMap &map)
{
    auto record = R::fromJson(map);
    if constexpr (IsOptional<decltype(record)>::value) {
        if (!record) {
            throw FormatError("a nested record is malformed");
        }
        return *std::move(record);
    } else {
        return record;
    }
}

inline bool isObject(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

inline bool isList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

inline bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace detail

// How one member kind is read, written and tested for presence.
template<class T>
struct Value;

template<>
struct Value<std::optional<QString>>
{
    static std::optional<QString> read(const QVariant &v)
    {
        return JsonConvert::instance().convert<QString>(v);
    }
    static void write(JsonWriter &w, const std::optional<QString> &m)
    {
        m ? w.string(QStringView(*m)) : w.null();
    }
};

template<>
struct Value<std::optional<qint64>>
{
    static std::optional<qint64> read(const QVariant &v)
    {
        return JsonConvert::instance().convert<qint64>(v);
    }
    static void write(JsonWriter &w, const std::optional<qint64> &m) { m ? w.integer(*m) : w.null(); }
};

template<>
struct Value<std::optional<bool>>
{
    static std::optional<bool> read(const QVariant &v) { return JsonConvert::instance().convert<bool>(v); }
    static void write(JsonWriter &w, const std::optional<bool> &m) { m ? w.boolean(*m) : w.null(); }
};

template<>
struct Value<std::optional<double>>
{
    static std::optional<double> read(const QVariant &v)
    {
        const std::optional<double> number = JsonConvert::instance().convert<double>(v);
        // JSON has no infinities; a text such as "inf" is not a number here.
        return number && std::isfinite(*number) ? number : std::nullopt;
    }
    static void write(JsonWriter &w, const std::optional<double> &m)
    {
        if (!m) {
            w.null();
        } else if (*m == std::trunc(*m) && std::abs(*m) < 9007199254740992.0) {
            // Whole numbers go back out as the integers the server sent.
            w.integer(qint64(*m));
        } else {
            w.number(*m);
        }
    }
};

template<>
struct Value<QVariant>
{
    static QVariant read(const QVariant &v) { return detail::isNull(v) ? QVariant() : v; }
    static void write(JsonWriter &w, const QVariant &m) { detail::isNull(m) ? w.null() : w.variant(m); }
};

template<>
struct Value<std::optional<QStringList>>
{
    static std::optional<QStringList> read(const QVariant &v)
    {
        if (detail::isNull(v)) {
            return std::nullopt;
        }
        if (!detail::isList(v)) {
            throw FormatError("a list of texts is not a JSON list");
        }
        QStringList texts;
        for (const QVariant &element : v.toList()) {
            texts.append(JsonConvert::instance().convert<QString>(element).value_or(QString()));
        }
        return texts;
    }
    static void write(JsonWriter &w, const std::optional<QStringList> &m)
    {
        if (!m) {
            w.null();
            return;
        }
        w.beginArray();
        for (const QString &text : *m) {
            w.string(QStringView(text));
        }
        w.endArray();
    }
};

template<class R>
struct Value<std::optional<QList<R>>>
{
    static std::optional<QList<R>> read(const QVariant &v)
    {
        if (detail::isNull(v)) {
            return std::nullopt;
        }
        if (!detail::isList(v)) {
            throw FormatError("a list of records is not a JSON list");
        }
        QList<R> records;
        for (const QVariant &element : v.toList()) {
            // An element that gives no record (null, not an object) stands as an empty one.
            records.append(detail::isObject(element) ? detail::readRecord<R>(element.toMap()) : R{});
        }
        return records;
    }
    static void write(JsonWriter &w, const std::optional<QList<R>> &m)
    {
        if (!m) {
            w.null();
            return;
        }
        w.beginArray();
        for (const R &record : *m) {
            record.writeJson(w);
        }
        w.endArray();
    }
};

template<class R>
struct Value<std::optional<R>>
{
    static std::optional<R> read(const QVariant &v)
    {
        if (!detail::isObject(v)) {
            return std::nullopt;
        }
        return detail::readRecord<R>(v.toMap());
    }
    static void write(JsonWriter &w, const std::optional<R> &m)
    {
        if (m) {
            m->writeJson(w);
        } else {
            w.null();
        }
    }
};

template<class T>
bool isPresent(const T &member)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return !detail::isNull(member);
    } else {
        return member.has_value();
    }
}

// One JSON key of a record and the member behind it.
template<class E>
struct Field
{
    std::string_view key;
    void (*read)(E &, const QVariant &);
    void (*write)(const E &, JsonWriter &);
    bool (*present)(const E &);
    // Written only when the member is present (otherwise always, as null when absent).
    bool onlyWhenPresent = false;
};

template<class M>
struct MemberPointer;
template<class C, class T>
struct MemberPointer<T C::*>
{
    using Class = C;
    using Type = T;
};

template<auto Member>
constexpr Field<typename MemberPointer<decltype(Member)>::Class> field(std::string_view key,
                                                                       bool onlyWhenPresent = false)
{
    using C = typename MemberPointer<decltype(Member)>::Class;
    using T = typename MemberPointer<decltype(Member)>::Type;
    return Field<C>{
        key,
        [](C &entity, const QVariant &value) { entity.*Member = Value<T>::read(value); },
        [](const C &entity, JsonWriter &writer) { Value<T>::write(writer, entity.*Member); },
        [](const C &entity) { return isPresent(entity.*Member); },
        onlyWhenPresent,
    };
}

// Reads every key of the table; keys not in the table are ignored. Throws
// FormatError for malformed list members.
template<class E>
E read(std::span<const Field<E>> table, const QVariantMap &json)
{
    E entity;
    for (const Field<E> &f : table) {
        f.read(entity, json.value(keyText(f.key)));
    }
    return entity;
}

// The reader of a record with list members: none, with a logged line, for
// malformed input, so the caller gets no record and goes on.
template<class E>
std::optional<E> tryRead(std::span<const Field<E>> table, const QVariantMap &json, const char *typeName)
{
    try {
        return read<E>(table, json);
    } catch (const FormatError &error) {
        Log::e(QString::fromLatin1(typeName) + QStringLiteral(": malformed record"),
               QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

template<class E>
void write(std::span<const Field<E>> table, const E &entity, JsonWriter &writer)
{
    writer.beginObject();
    for (const Field<E> &f : table) {
        if (f.onlyWhenPresent && !f.present(entity)) {
            continue;
        }
        writer.key(f.key);
        f.write(entity, writer);
    }
    writer.endObject();
}

// The compact JSON text of a record written by writeJson.
template<class E>
QByteArray text(const E &entity)
{
    JsonWriter writer;
    entity.writeJson(writer);
    const JsonText out = writer.finish();
    if (!out.ok()) {
        // Only records, texts, numbers and kept JSON values are written, so
        // this is a fault of ours; say so rather than hand on broken JSON.
        Log::e(QStringLiteral("record writer: ") + out.error);
        return QByteArrayLiteral("{}");
    }
    return out.text;
}

// Registers E's reader with the converter registry under its type name. A
// reader answering none makes the conversion answer none.
template<class E>
bool registerConverter(const QString &typeName)
{
    return JsonConvert::instance().registerConverter<E>(
        typeName, [](const QVariantMap &json) -> E { return detail::readRecord<E>(json); });
}

} // namespace EntityJson
