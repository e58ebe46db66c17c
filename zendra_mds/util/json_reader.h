#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <simdjson.h>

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
    explicit JsonValue(simdjson::dom::element element);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isBool() const { return kind() == Kind::Bool; }

    // Each of these fails (WireFormatError naming `context`) when the value is
    // of another kind.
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
    simdjson::dom::element m_element;
    bool m_valid = false;
};

class JsonArray
{
public:
    JsonArray() = default;
    explicit JsonArray(simdjson::dom::array array);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    JsonValue at(qsizetype index) const;

    // Item `index` that must be an object; `context` names the list in errors.
    JsonObject objectAt(qsizetype index, std::string_view context = {}) const;

    // fn applied to every item, each of which must be an object, in order.
    template<typename Fn>
    auto mapObjects(std::string_view context, Fn fn) const -> QList<std::invoke_result_t<Fn, JsonObject>>
    {
        QList<std::invoke_result_t<Fn, JsonObject>> result;
        result.reserve(size());
        for (qsizetype i = 0; i < size(); ++i) {
            result.append(fn(objectAt(i, context)));
        }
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
    simdjson::dom::array m_array;
    bool m_valid = false;
};

class JsonObject
{
public:
    // The empty object: every member is absent.
    JsonObject() = default;
    explicit JsonObject(simdjson::dom::object object);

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
    simdjson::dom::object m_object;
    bool m_valid = false;
};

// Parses frames into DOM trees, reusing its buffers; one per dispatcher.
// What parse() answers stays valid until the next parse().
class JsonParser
{
public:
    JsonParser();
    JsonParser(const JsonParser &) = delete;
    JsonParser &operator=(const JsonParser &) = delete;

    // Fails (WireFormatError) on text that is not JSON, including bad UTF-8.
    JsonValue parse(std::string_view text);
    // As parse(), and the root must be an object.
    JsonObject parseObject(std::string_view text);

private:
    simdjson::dom::parser m_parser;
    std::vector<char> m_buffer;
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
