#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <simdjson.h>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

class JsonObject;
class JsonArray;

// Typed readers over the simdjson DOM. A frame is parsed once; the record
// parsers then read their members straight from the DOM elements. The rules
// are those of every trading-server record: an absent member (or null) leaves
// the field at its initial value, a member of the wrong JSON type fails the
// whole message (WireFormatError), and integers are told apart from reals.
//
// Values, objects and arrays are views into the parser that produced them and
// stay valid until that parser parses again.
class JsonValue
{
public:
    enum class Kind { Null, Bool, Integer, Real, Text, Array, Object };

    JsonValue() = default;
    explicit JsonValue(simdjson::dom::element element)
        : m_element(element)
        , m_valid(true)
    {}

    Kind kind() const
    {
        if (!m_valid) {
            return Kind::Null;
        }
        switch (m_element.type()) {
        case simdjson::dom::element_type::ARRAY:
            return Kind::Array;
        case simdjson::dom::element_type::OBJECT:
            return Kind::Object;
        case simdjson::dom::element_type::INT64:
        case simdjson::dom::element_type::UINT64:
            return Kind::Integer;
        case simdjson::dom::element_type::DOUBLE:
            return Kind::Real;
        case simdjson::dom::element_type::STRING:
            return Kind::Text;
        case simdjson::dom::element_type::BOOL:
            return Kind::Bool;
        case simdjson::dom::element_type::NULL_VALUE:
            break;
        }
        return Kind::Null;
    }
    // Straight tests of the element type: these run for every member read.
    bool isNull() const { return !m_valid || m_element.type() == simdjson::dom::element_type::NULL_VALUE; }
    bool isText() const { return is(simdjson::dom::element_type::STRING); }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }
    bool isObject() const { return is(simdjson::dom::element_type::OBJECT); }
    bool isArray() const { return is(simdjson::dom::element_type::ARRAY); }
    bool isBool() const { return is(simdjson::dom::element_type::BOOL); }

    // Each of these fails (WireFormatError naming `context`) when the value is
    // of another kind. The ones the quote path calls are inline, below.
    QString toText(std::string_view context = {}) const;
    std::string_view toUtf8(std::string_view context = {}) const;
    qint64 toInteger(std::string_view context = {}) const;
    // An integer taken as the equal real, or a real.
    double toNumber(std::string_view context = {}) const;
    bool toBool(std::string_view context = {}) const;
    JsonObject toObject(std::string_view context = {}) const;
    JsonArray toArray(std::string_view context = {}) const;

    // The value written as text: a text as it is, an integer in decimal, a
    // real in its shortest form, true/false, null as "null", containers as JSON.
    QString textForm() const;
    // The value as JSON text (minified).
    QByteArray toJsonText() const;
    // Dynamic form for records that keep a member as received: integers as
    // qint64, reals as double, objects as QVariantMap, arrays as QVariantList.
    QVariant toVariant() const;

    static const char *kindName(Kind kind);

private:
    bool is(simdjson::dom::element_type type) const { return m_valid && m_element.type() == type; }
    [[noreturn]] void failKind(std::string_view context, const char *expected) const;

    simdjson::dom::element m_element;
    bool m_valid = false;
};

class JsonArray
{
public:
    JsonArray() = default;
    explicit JsonArray(simdjson::dom::array array)
        : m_array(array)
        , m_valid(true)
    {}

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    JsonValue at(qsizetype index) const;

    // Item `index` that must be an object; `context` names the list in errors.
    JsonObject objectAt(qsizetype index, std::string_view context = {}) const;

    // fn called with every item, each of which must be an object, in order.
    // Walks the list once (at() counts from the start every time).
    template<typename Fn>
    void forEachObject(std::string_view context, Fn fn) const;

    // fn applied to every item, each of which must be an object, in order.
    template<typename Fn>
    auto mapObjects(std::string_view context, Fn fn) const -> QList<std::invoke_result_t<Fn, JsonObject>>
    {
        QList<std::invoke_result_t<Fn, JsonObject>> result;
        result.reserve(size());
        forEachObject(context, [&result, &fn](const JsonObject &item) { result.append(fn(item)); });
        return result;
    }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JsonValue;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JsonValue;

        const_iterator() = default;
        explicit const_iterator(simdjson::dom::array::iterator it)
            : m_it(it)
        {}
        JsonValue operator*() const { return JsonValue(*m_it); }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return !(m_it != other.m_it); }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

    private:
        simdjson::dom::array::iterator m_it;
    };
    const_iterator begin() const;
    const_iterator end() const;

private:
    [[noreturn]] static void failItem(std::string_view context, qsizetype index, JsonValue::Kind got);

    simdjson::dom::array m_array;
    bool m_valid = false;
};

class JsonObject
{
public:
    // The empty object: every member is absent.
    JsonObject() = default;
    explicit JsonObject(simdjson::dom::object object)
        : m_object(object)
        , m_valid(true)
    {}

    bool isEmpty() const;
    qsizetype size() const;

    // The key is there, whatever its value (null included).
    bool containsKey(std::string_view key) const;
    // The member is there and not null.
    bool has(std::string_view key) const;
    // The member, or nothing when it is absent or null.
    std::optional<JsonValue> value(std::string_view key) const;

    // Text member: the empty text when absent.
    QString text(std::string_view key) const;
    std::optional<QString> optText(std::string_view key) const;
    QString requiredText(std::string_view key) const;
    // The member's text form ("null" when absent).
    QString textForm(std::string_view key) const;

    // Number member: an integer or a real; `fallback` when absent.
    double number(std::string_view key, double fallback = 0) const;
    std::optional<double> optNumber(std::string_view key) const;
    double requiredNumber(std::string_view key) const;
    // Integer member: a real fails.
    qint64 integer(std::string_view key, qint64 fallback = 0) const;
    std::optional<qint64> optInteger(std::string_view key) const;
    qint64 requiredInteger(std::string_view key) const;
    // A number truncated toward zero to an integer (integer or real accepted).
    qint64 truncated(std::string_view key, qint64 fallback = 0) const;

    bool boolean(std::string_view key, bool fallback) const;
    std::optional<bool> optBool(std::string_view key) const;

    // Object member: the empty object when absent.
    JsonObject object(std::string_view key) const;
    std::optional<JsonObject> optObject(std::string_view key) const;
    JsonObject requiredObject(std::string_view key) const;

    // List member: the empty list when absent.
    JsonArray array(std::string_view key) const;
    std::optional<JsonArray> optArray(std::string_view key) const;

    QByteArray toJsonText() const;
    QVariantMap toVariantMap() const;

    // Members in their order in the message.
    template<typename Fn>
    void forEachMember(Fn fn) const
    {
        if (!m_valid) {
            return;
        }
        for (auto field : m_object) {
            fn(field.key, JsonValue(field.value));
        }
    }

private:
    // The member, or a null value when it is absent or null.
    JsonValue member(std::string_view key) const;

    simdjson::dom::object m_object;
    bool m_valid = false;
};

inline std::string_view JsonValue::toUtf8(std::string_view context) const
{
    if (m_valid && m_element.type() == simdjson::dom::element_type::STRING) {
        return m_element.get_string().value_unsafe();
    }
    failKind(context, "text");
}

inline double JsonValue::toNumber(std::string_view context) const
{
    if (m_valid) {
        switch (m_element.type()) {
        case simdjson::dom::element_type::INT64:
            return double(m_element.get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64:
            return double(m_element.get_uint64().value_unsafe());
        case simdjson::dom::element_type::DOUBLE:
            return m_element.get_double().value_unsafe();
        default:
            break;
        }
    }
    failKind(context, "number");
}

inline JsonObject JsonValue::toObject(std::string_view context) const
{
    if (m_valid && m_element.type() == simdjson::dom::element_type::OBJECT) {
        return JsonObject(m_element.get_object().value_unsafe());
    }
    failKind(context, "object");
}

inline JsonArray JsonValue::toArray(std::string_view context) const
{
    if (m_valid && m_element.type() == simdjson::dom::element_type::ARRAY) {
        return JsonArray(m_element.get_array().value_unsafe());
    }
    failKind(context, "list");
}

// The member-reading rules on a member already found, a null value standing
// for an absent member. The getters of JsonObject and JsonMembers share them.
namespace JsonRules {

[[noreturn]] void failMissing(std::string_view key);

inline const JsonValue &required(const JsonValue &member, std::string_view key)
{
    if (member.isNull()) {
        failMissing(key);
    }
    return member;
}

inline QString text(const JsonValue &member, std::string_view key)
{
    return member.isNull() ? QString() : member.toText(key);
}

inline std::string_view utf8(const JsonValue &member, std::string_view key)
{
    return member.isNull() ? std::string_view() : member.toUtf8(key);
}

inline double number(const JsonValue &member, std::string_view key, double fallback)
{
    return member.isNull() ? fallback : member.toNumber(key);
}

inline std::optional<double> optNumber(const JsonValue &member, std::string_view key)
{
    if (member.isNull()) {
        return std::nullopt;
    }
    return member.toNumber(key);
}

inline std::optional<JsonObject> optObject(const JsonValue &member, std::string_view key)
{
    if (member.isNull()) {
        return std::nullopt;
    }
    return member.toObject(key);
}

inline JsonArray array(const JsonValue &member, std::string_view key)
{
    return member.isNull() ? JsonArray() : member.toArray(key);
}

} // namespace JsonRules

template<typename Fn>
void JsonArray::forEachObject(std::string_view context, Fn fn) const
{
    qsizetype index = 0;
    for (const JsonValue item : *this) {
        if (!item.isObject()) {
            failItem(context, index, item.kind());
        }
        fn(item.toObject());
        ++index;
    }
}

// The members of one object that a record parser reads, found in one pass
// over the object instead of one scan per member (a quote reads up to nine
// members of every message). Slot i holds the member named keys[i]; as with
// JsonObject::value, the first member of a name counts and null is absent.
// Each getter applies the rules of the JsonObject getter of the same name.
// The keys must outlive the reader (static tables); the values are views like
// JsonObject's.
// The slot of a key that a JsonMembers reader does not read.
inline constexpr size_t kNoJsonSlot = size_t(-1);

template<size_t N>
class JsonMembers
{
    static_assert(N <= 32, "one bit per key");

public:
    JsonMembers(const JsonObject &object, const std::array<std::string_view, N> &keys)
        : JsonMembers(object, keys, [&keys](std::string_view key) {
            for (size_t slot = 0; slot < N; ++slot) {
                if (keys[slot] == key) {
                    return slot;
                }
            }
            return kNoJsonSlot;
        })
    {}
    // slotOf(key) answers the key's slot in `keys`, or kNoJsonSlot: a parser of
    // frequent messages passes a switch on the key instead of the table scan.
    template<typename SlotOf>
    JsonMembers(const JsonObject &object, const std::array<std::string_view, N> &keys, SlotOf slotOf)
        : m_keys(keys)
    {
        object.forEachMember([this, &slotOf](std::string_view key, const JsonValue &value) {
            const size_t slot = slotOf(key);
            // Only the first member of a name counts, as with JsonObject::value.
            if (slot < N && !(m_found & (1u << slot))) {
                m_found |= 1u << slot;
                m_values[slot] = value;
            }
        });
    }
    JsonMembers(const JsonMembers &) = delete;
    JsonMembers &operator=(const JsonMembers &) = delete;

    bool has(size_t slot) const { return !m_values[slot].isNull(); }
    // The member, or a null value when it is absent or null.
    JsonValue value(size_t slot) const { return m_values[slot]; }

    QString text(size_t slot) const { return JsonRules::text(m_values[slot], m_keys[slot]); }
    // A text member as its UTF-8 bytes; empty when absent.
    std::string_view utf8(size_t slot) const { return JsonRules::utf8(m_values[slot], m_keys[slot]); }
    std::string_view requiredUtf8(size_t slot) const
    {
        return JsonRules::required(m_values[slot], m_keys[slot]).toUtf8(m_keys[slot]);
    }
    double number(size_t slot, double fallback = 0) const
    {
        return JsonRules::number(m_values[slot], m_keys[slot], fallback);
    }
    std::optional<double> optNumber(size_t slot) const
    {
        return JsonRules::optNumber(m_values[slot], m_keys[slot]);
    }
    double requiredNumber(size_t slot) const
    {
        return JsonRules::required(m_values[slot], m_keys[slot]).toNumber(m_keys[slot]);
    }
    std::optional<JsonObject> optObject(size_t slot) const
    {
        return JsonRules::optObject(m_values[slot], m_keys[slot]);
    }
    JsonArray array(size_t slot) const { return JsonRules::array(m_values[slot], m_keys[slot]); }

private:
    const std::array<std::string_view, N> &m_keys;
    std::array<JsonValue, N> m_values;
    unsigned m_found = 0;
};

// Parses frames into DOM trees, reusing its buffers; one per dispatcher.
// What parse() answers stays valid until the next parse() or releaseLarge().
//
// The buffers grow to the largest text parsed; a DOM takes many times its
// text (a symbol list of a few hundred kilobytes holds megabytes). Frames up
// to kKeptCapacity keep reusing the same buffers; after a larger one, the
// buffers go back to the system: at releaseLarge() (the dispatcher calls it
// when it is done with a message) or at the next smaller frame.
class JsonParser
{
public:
    // Text length up to which the buffers stay allocated between frames.
    static constexpr size_t kKeptCapacity = 64 * 1024;

    JsonParser();
    JsonParser(const JsonParser &) = delete;
    JsonParser &operator=(const JsonParser &) = delete;

    // Fails (WireFormatError) on text that is not JSON, including bad UTF-8.
    JsonValue parse(std::string_view text);
    // As parse(), and the root must be an object.
    JsonObject parseObject(std::string_view text);

    // Frees the buffers when a text longer than kKeptCapacity made them grow;
    // the values of the last parse are invalid afterwards. One comparison
    // otherwise.
    void releaseLarge()
    {
        if (m_capacity > kKeptCapacity) {
            release();
        }
    }
    // Text length the buffers hold now (0 before the first parse).
    size_t capacity() const { return m_capacity; }

private:
    void release();

    simdjson::dom::parser m_parser;
    std::vector<char> m_buffer;
    size_t m_capacity = 0;
};

// A parsed text that owns its parser: for tests, caches and one-off reads.
class JsonDocument
{
public:
    explicit JsonDocument(std::string_view text);
    explicit JsonDocument(const QByteArray &text);
    explicit JsonDocument(const char *text)
        : JsonDocument(std::string_view(text))
    {}

    JsonValue root() const { return m_root; }
    JsonObject object() const;

private:
    JsonParser m_parser;
    JsonValue m_root;
};
