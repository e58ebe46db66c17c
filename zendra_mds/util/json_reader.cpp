/*
 * Turns JSON text into typed values by way of simdjson's DOM, and throws WireFormatError when the
 * text or a member breaks the rules. JsonParser copies a frame into its own padded buffer and
 * parses it there; the value it answers is a view into that parser, as are the objects and lists
 * reached from it. The getters of JsonObject go through member(), which folds absent and null into
 * one null value, and then apply a fallback, an empty result or a conversion that checks the kind.
 * Texts, variants and JSON output are copies, so they outlive the next parse.
 */
#include "zendra_mds/util/json_reader.h"

#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

QString contextText(std::string_view context)
{
    return context.empty() ? QStringLiteral("value")
                           : QStringLiteral("member \"%1\"")
                                 .arg(QString::fromUtf8(context.data(), qsizetype(context.size())));
}

[[noreturn]] void throwWrongKind(std::string_view context, const char *expected, JsonValue::Kind got)
{
    // All three parts go into one arg() call, which replaces the placeholders in a single pass, so
    // a key that itself contains "%2" is printed unchanged.
    throw WireFormatError(QStringLiteral("%1: expected %2, got %3")
                              .arg(contextText(context), QLatin1StringView(expected),
                                   QLatin1StringView(JsonValue::kindName(got))));
}

} // namespace

// Reached through JsonRules::required() for a null member as well as an absent one, so {"a":null}
// reports a as required too.
void JsonRules::failMissing(std::string_view key)
{
    throw WireFormatError(QStringLiteral("%1 is required").arg(contextText(key)));
}

// ---- JsonValue --------------------------------------------------------------

void JsonValue::failKind(std::string_view context, const char *expected) const
{
    throwWrongKind(context, expected, kind());
}

const char *JsonValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "bool";
    case Kind::Integer:
        return "integer";
    case Kind::Real:
        return "real";
    case Kind::Text:
        return "text";
    case Kind::Array:
        return "list";
    case Kind::Object:
        return "object";
    }
    // Reached only by a number outside the enumerators. With no default label, compilers can warn
    // when a new Kind lacks its word.
    return "unknown";
}

// toUtf8() does the kind check and answers a view into the parser; the QString is a copy and stays
// usable after the next parse.
QString JsonValue::toText(std::string_view context) const
{
    const std::string_view utf8 = toUtf8(context);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

qint64 JsonValue::toInteger(std::string_view context) const
{
    // A default-constructed value has no element behind it, so its type must not be asked; it is
    // reported as null.
    if (!m_valid) {
        throwWrongKind(context, "integer", Kind::Null);
    }
    switch (m_element.type()) {
    case simdjson::dom::element_type::INT64:
        return m_element.get_int64().value_unsafe();
    // simdjson uses UINT64 only for integers above the qint64 maximum, so none of them fits:
    // 9223372036854775807 is returned above, 9223372036854775808 throws here, although isInteger()
    // is true for both.
    case simdjson::dom::element_type::UINT64:
        throw WireFormatError(QStringLiteral("%1: integer out of range").arg(contextText(context)));
    default:
        throwWrongKind(context, "integer", kind());
    }
}

bool JsonValue::toBool(std::string_view context) const
{
    if (kind() != Kind::Bool) {
        throwWrongKind(context, "bool", kind());
    }
    // value_unsafe() skips simdjson's error check, which is sound only because the kind was tested
    // first.
    return m_element.get_bool().value_unsafe();
}

// A text comes out without quotes here, while toJsonText() keeps them: the member "abc" gives abc
// in one and "abc" in the other.
QString JsonValue::textForm() const
{
    if (!m_valid) {
        return QStringLiteral("null");
    }
    switch (m_element.type()) {
    case simdjson::dom::element_type::STRING:
        return toText();
    case simdjson::dom::element_type::INT64:
        return WireNumber::integerText(m_element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        // Integers beyond qint64 still have a text form, although toInteger() refuses them.
        return QString::fromStdString(std::to_string(m_element.get_uint64().value_unsafe()));
    case simdjson::dom::element_type::DOUBLE:
        return WireNumber::doubleText(m_element.get_double().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return m_element.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case simdjson::dom::element_type::NULL_VALUE:
        return QStringLiteral("null");
    case simdjson::dom::element_type::ARRAY:
    case simdjson::dom::element_type::OBJECT:
        break;
    }
    return QString::fromUtf8(toJsonText());
}

QByteArray JsonValue::toJsonText() const
{
    if (!m_valid) {
        return QByteArrayLiteral("null");
    }
    const std::string text = simdjson::minify(m_element);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Recurses through lists here and through objects by way of toVariantMap(); the parser's nesting
// limit bounds the depth.
QVariant JsonValue::toVariant() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return toBool();
    case Kind::Integer:
        // kind() reports both integer forms as Integer, so they are told apart here; reading a
        // UINT64 element as int64 would fail, and value_unsafe() would hide that.
        if (m_element.type() == simdjson::dom::element_type::UINT64) {
            return QVariant::fromValue(quint64(m_element.get_uint64().value_unsafe()));
        }
        return QVariant::fromValue(qint64(m_element.get_int64().value_unsafe()));
    case Kind::Real:
        return m_element.get_double().value_unsafe();
    case Kind::Text:
        return toText();
    case Kind::Array: {
        QVariantList list;
        for (JsonValue item : toArray()) {
            list.append(item.toVariant());
        }
        return list;
    }
    case Kind::Object:
        return toObject().toVariantMap();
    }
    return {};
}

// ---- JsonArray --------------------------------------------------------------

qsizetype JsonArray::size() const
{
    return m_valid ? qsizetype(m_array.size()) : 0;
}

JsonValue JsonArray::at(qsizetype index) const
{
    // The sign is tested before the cast, since -1 would turn into a huge size_t.
    if (!m_valid || index < 0) {
        return {};
    }
    auto result = m_array.at(size_t(index));
    if (result.error()) {
        return {};
    }
    return JsonValue(result.value_unsafe());
}

// An index past the end reads as a null value, so it fails with "got null" just like a null item.
JsonObject JsonArray::objectAt(qsizetype index, std::string_view context) const
{
    const JsonValue item = at(index);
    if (!item.isObject()) {
        failItem(context, index, item.kind());
    }
    return item.toObject();
}

void JsonArray::failItem(std::string_view context, qsizetype index, JsonValue::Kind got)
{
    throw WireFormatError(QStringLiteral("%1: item %2 must be an object, got %3")
                              .arg(contextText(context))
                              .arg(index)
                              .arg(QLatin1StringView(JsonValue::kindName(got))));
}

JsonArray::const_iterator JsonArray::begin() const
{
    // Without an array behind it, begin() and end() both answer default iterators, which compare
    // equal, so a loop over an absent list ends at once.
    return m_valid ? const_iterator(m_array.begin()) : const_iterator();
}

JsonArray::const_iterator JsonArray::end() const
{
    return m_valid ? const_iterator(m_array.end()) : const_iterator();
}

// ---- JsonObject -------------------------------------------------------------

bool JsonObject::isEmpty() const
{
    return size() == 0;
}

qsizetype JsonObject::size() const
{
    return m_valid ? qsizetype(m_object.size()) : 0;
}

bool JsonObject::containsKey(std::string_view key) const
{
    // Tests only whether the lookup succeeded: for {"a":null} this is true while has("a") is
    // false.
    return m_valid && !m_object.at_key(key).error();
}

bool JsonObject::has(std::string_view key) const
{
    return !member(key).isNull();
}

// Every call scans the object from its first member, and the first match wins: {"a":1,"a":2} reads
// as 1. Records read often can use JsonMembers, which makes one pass.
JsonValue JsonObject::member(std::string_view key) const
{
    if (!m_valid) {
        return {};
    }
    auto result = m_object.at_key(key);
    if (result.error()) {
        return {};
    }
    // A null member reads as a null value, the same as an absent one.
    return JsonValue(result.value_unsafe());
}

std::optional<JsonValue> JsonObject::value(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return std::nullopt;
    }
    return found;
}

QString JsonObject::text(std::string_view key) const
{
    return JsonRules::text(member(key), key);
}

std::optional<QString> JsonObject::optText(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return std::nullopt;
    }
    return found.toText(key);
}

QString JsonObject::requiredText(std::string_view key) const
{
    // required() hands back a reference to the temporary from member(), which lives until the end
    // of this full expression; keeping that reference in a variable would leave it dangling.
    return JsonRules::required(member(key), key).toText(key);
}

QString JsonObject::textForm(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? QStringLiteral("null") : found.textForm();
}

double JsonObject::number(std::string_view key, double fallback) const
{
    return JsonRules::number(member(key), key, fallback);
}

std::optional<double> JsonObject::optNumber(std::string_view key) const
{
    return JsonRules::optNumber(member(key), key);
}

double JsonObject::requiredNumber(std::string_view key) const
{
    return JsonRules::required(member(key), key).toNumber(key);
}

qint64 JsonObject::requiredInteger(std::string_view key) const
{
    return JsonRules::required(member(key), key).toInteger(key);
}

// The fallback covers absent and null only. A member of another kind throws, and that includes
// 5.0, which simdjson reads as a real.
qint64 JsonObject::integer(std::string_view key, qint64 fallback) const
{
    const JsonValue found = member(key);
    return found.isNull() ? fallback : found.toInteger(key);
}

std::optional<qint64> JsonObject::optInteger(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return std::nullopt;
    }
    return found.toInteger(key);
}

qint64 JsonObject::truncated(std::string_view key, qint64 fallback) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return fallback;
    }
    // Integers skip the detour through double, which would lose digits above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    if (found.isInteger()) {
        return found.toInteger(key);
    }
    const double real = found.toNumber(key);
    // Out-of-range reals would be undefined behaviour in the cast.
    if (!(real > -9.2e18 && real < 9.2e18)) {
        // The bounds lie just inside the qint64 range of about 9.223e18, so 1e19 ends here while
        // 2.9 gives 2 and -2.9 gives -2.
        throw WireFormatError(QStringLiteral("%1: number out of range").arg(contextText(key)));
    }
    return qint64(real);
}

bool JsonObject::boolean(std::string_view key, bool fallback) const
{
    const JsonValue found = member(key);
    return found.isNull() ? fallback : found.toBool(key);
}

std::optional<bool> JsonObject::optBool(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return std::nullopt;
    }
    return found.toBool(key);
}

// Since the empty object reads every member as absent, lookups can be chained:
// object("a").number("b") is 0 when a is missing. A member that is present but not an object still
// throws.
JsonObject JsonObject::object(std::string_view key) const
{
    const JsonValue found = member(key);
    return found.isNull() ? JsonObject() : found.toObject(key);
}

std::optional<JsonObject> JsonObject::optObject(std::string_view key) const
{
    return JsonRules::optObject(member(key), key);
}

JsonObject JsonObject::requiredObject(std::string_view key) const
{
    return JsonRules::required(member(key), key).toObject(key);
}

JsonArray JsonObject::array(std::string_view key) const
{
    return JsonRules::array(member(key), key);
}

std::optional<JsonArray> JsonObject::optArray(std::string_view key) const
{
    const JsonValue found = member(key);
    if (found.isNull()) {
        return std::nullopt;
    }
    return found.toArray(key);
}

QByteArray JsonObject::toJsonText() const
{
    if (!m_valid) {
        return QByteArrayLiteral("{}");
    }
    const std::string text = simdjson::minify(m_object);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The map orders members by key, not as received, and insert() replaces, so of two members with
// one name the last stays, unlike in member().
QVariantMap JsonObject::toVariantMap() const
{
    QVariantMap map;
    forEachMember([&map](std::string_view key, JsonValue member) {
        map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), member.toVariant());
    });
    return map;
}

// ---- JsonParser -------------------------------------------------------------

JsonParser::JsonParser() = default;

// Invalidates every value of the last parse, since the DOM they point into goes with the old
// parser.
void JsonParser::release()
{
    m_parser = simdjson::dom::parser();
    // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
    std::vector<char>().swap(m_buffer);
    m_capacity = 0;
}

JsonValue JsonParser::parse(std::string_view text)
{
    // Buffers grown by a large text are not kept for the small frames after it.
    if (m_capacity > kKeptCapacity && text.size() <= kKeptCapacity) {
        release();
    }
    // simdjson reads a little past the end; copying into our own padded
    // buffer avoids a fresh allocation for every frame.
    const size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
    // The buffer only grows here, so frames of similar length reuse it without allocating.
    if (m_buffer.size() < needed) {
        m_buffer.resize(needed);
    }
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) {
        std::memcpy(m_buffer.data(), text.data(), text.size());
    }
    // The padding is cleared each time because a shorter frame would otherwise be followed by
    // bytes of an earlier, longer one.
    std::memset(m_buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    // The false tells simdjson that the padding is already there, so it does not make a padded
    // copy of its own.
    auto result = m_parser.parse(m_buffer.data(), text.size(), false);
    // Recorded before the error check, so a large text that fails to parse still counts as having
    // grown the buffers. After a text of 200000 bytes, one of 300 first releases, then leaves 300
    // here.
    m_capacity = std::max(m_capacity, text.size());
    if (result.error()) {
        throw WireFormatError(QStringLiteral("not valid JSON: %1")
                                  .arg(QLatin1StringView(simdjson::error_message(result.error()))));
    }
    return JsonValue(result.value_unsafe());
}

JsonObject JsonParser::parseObject(std::string_view text)
{
    // "message" takes the place of a key in the error, so the text [1] fails with: member
    // "message": expected object, got list.
    return parse(text).toObject("message");
}

// ---- JsonDocument -----------------------------------------------------------

JsonDocument::JsonDocument(std::string_view text)
{
    // parse() copies the text, so the caller's bytes may go afterwards. The root points into
    // m_parser, which lives as long as this document and cannot be copied away from it.
    m_root = m_parser.parse(text);
}

JsonDocument::JsonDocument(const QByteArray &text)
    : JsonDocument(std::string_view(text.constData(), size_t(text.size())))
{}

JsonObject JsonDocument::object() const
{
    // The root's kind is checked at this call, not on construction, so a document holding a list
    // can still be read through root().
    return m_root.toObject("message");
}
