#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <string_view>
#include <vector>

// The outcome of writing a request: the JSON text, or why it was refused.
struct JsonText
{
    QByteArray text;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Ordered JSON writer for everything that goes to the trading server. Members
// appear in the order they are written; strings are escaped; doubles take the
// wire's shortest form with ".0" on whole values. A value the peer reads as a
// number but that we only hold as text (a login, an order id) is written bare
// only when it is an integer literal; anything else, like a non-finite
// double, refuses the whole text instead of producing broken JSON.
//
//     JsonWriter w;
//     w.beginObject();
//     w.key("MT").string(u"OrdReq");
//     w.key("login").bareInteger(account);
//     w.endObject();
//     const JsonText out = w.finish();   // out.ok() before sending
class JsonWriter
{
public:
    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();

    // Member name inside an object; the next call writes its value.
    JsonWriter &key(std::string_view name);

    JsonWriter &string(QStringView value);
    JsonWriter &string(std::string_view utf8);
    JsonWriter &string(const char *utf8) { return string(std::string_view(utf8)); }
    JsonWriter &number(double value);
    JsonWriter &integer(qint64 value);
    // Text that must be a JSON integer literal, written without quotes.
    JsonWriter &bareInteger(QStringView text);
    JsonWriter &boolean(bool value);
    JsonWriter &null();
    // The value, or null when absent.
    JsonWriter &optional(const std::optional<double> &value);
    JsonWriter &optional(const std::optional<qint64> &value);
    JsonWriter &optional(const std::optional<QString> &value);
    // Dynamic values (profiles, kept members) in the form of JsonVariant.
    JsonWriter &variant(const QVariant &value);
    // Already-written JSON; the caller vouches for it.
    JsonWriter &raw(QByteArrayView json);

    // Refuses the text with this reason (first reason wins).
    void fail(const QString &reason);
    bool failed() const { return !m_error.isEmpty(); }

    // The text, or the refusal; also refuses unbalanced containers.
    JsonText finish() const;

    // A JSON string literal, quotes and control characters escaped.
    static QByteArray quoted(QStringView value);
    static QByteArray quoted(std::string_view utf8);

private:
    void beforeValue();

    QByteArray m_out;
    QString m_error;
    // One entry per open container: true while no member has been written.
    std::vector<bool> m_first;
    bool m_afterKey = false;
};
