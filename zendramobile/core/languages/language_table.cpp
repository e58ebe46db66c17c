/*
 * Turns a JSON data file into a lookup table from key to text. load() reads the file and hands its
 * bytes to fromJson(), which fills the key order, the set of held keys and the texts. A deferred
 * table starts with its path alone; its first read() goes through readDeferred(), which runs
 * load() and moves the result into the mutable members.
 */
#include "core/languages/language_table.h"

#include "core/utils/log_utils.h"

#include <QFile>

#include <simdjson.h>

#include <string_view>
#include <utility>

namespace {

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

LanguageTable LanguageTable::fromJson(const QByteArray &json, QStringList *problems)
{
    LanguageTable table;
    const auto report = [problems](const QString &problem) {
        if (problems) {
            problems->append(problem);
        }
    };

    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // simdjson may read a little past the end of its input, so the bytes are copied into a buffer
    // with the padding it needs.
    const simdjson::padded_string padded(json.constData(), size_t(json.size()));
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS) {
        report(QStringLiteral("not valid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
        return table;
    }
    simdjson::dom::object members;
    if (root.get(members) != simdjson::SUCCESS) {
        report(QStringLiteral("the top level is not a JSON object"));
        return table;
    }

    // The DOM keeps members in file order and keeps repeated keys, which is
    // what lets a repeated key be caught here instead of silently replaced.
    for (const simdjson::dom::key_value_pair member : members) {
        const QString key = toQString(member.key);
        // The check uses m_held, not m_texts, so a key first given as null also blocks a later
        // text: after "a": null, a second "a": "x" is reported and "a" stays without a text.
        if (table.m_held.contains(key)) {
            report(QStringLiteral("key \"%1\" occurs more than once").arg(key));
            continue;
        }
        std::string_view text;
        if (member.value.get(text) == simdjson::SUCCESS) {
            table.m_texts.insert(key, toQString(text));
        } else if (!member.value.is_null()) {
            report(QStringLiteral("key \"%1\" has a value that is neither a text nor null").arg(key));
        }
        // Reached for null and wrongly typed values too: such a key counts as held although no
        // text was inserted.
        table.m_keys.append(key);
        table.m_held.insert(key);
    }
    return table;
}

LanguageTable LanguageTable::load(const QString &path, QStringList *problems)
{
    // Problems go to a local list first, so they are logged even when the caller passes no list.
    QStringList found;
    LanguageTable table;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        table = fromJson(file.readAll(), &found);
    } else {
        found.append(QStringLiteral("cannot be read: ") + file.errorString());
    }
    for (const QString &problem : std::as_const(found)) {
        Log::e(QStringLiteral("language table ") + path, problem);
    }
    if (problems) {
        problems->append(found);
    }
    return table;
}

LanguageTable LanguageTable::deferred(const QString &path)
{
    LanguageTable table;
    table.m_deferredPath = path;
    return table;
}

void LanguageTable::readDeferred() const
{
    // The path is emptied as it is handed over, so read() takes the table as done from here on. A
    // file that cannot be read is therefore not tried again, and the table stays empty.
    LanguageTable table = load(std::exchange(m_deferredPath, QString()));
    m_keys = std::move(table.m_keys);
    m_held = std::move(table.m_held);
    m_texts = std::move(table.m_texts);
}

const QString *LanguageTable::find(const QString &key) const
{
    read();
    const auto it = m_texts.constFind(key);
    // The pointer leads into m_texts, so it is good only while this table lives and is not filled
    // anew.
    return it == m_texts.cend() ? nullptr : &it.value();
}

QString LanguageTable::textOrKey(const QString &key) const
{
    const QString *text = find(key);
    return text ? *text : key;
}
