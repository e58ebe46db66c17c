/*
 * Builds readable log texts from requests, responses and failures, and hands them to Log with
 * sensitive values replaced. Masking has two layers: maskValue and mapToString replace values by
 * member name while the data is still structured, then protectText replaces the login, tokens and
 * passwords wherever they stand in the finished text. The three entry builders join their lines
 * and end with that second layer; write() repeats it, drops black-listed entries and picks the log
 * level. No state is kept between calls: hooks and session are passed down each time, and the
 * session may be null.
 */
#include "core/network/http_log_interceptor.h"

#include "core/network/http_hooks.h"
#include "core/network/json_variant.h"
#include "core/storage/session.h"
#include "core/utils/list_string.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QUrlQuery>

namespace {

// Matches the exact layout mapToString gives a member, with a blank on both sides of the colon.
// Changing that separator, or the quoting of scalars, would let these entries into the log.
const QString kBlackList = QStringLiteral("\"MT\" : \"Echo\"");

QString scalarText(const QVariant &value)
{
    // An invalid variant would otherwise fall through to toString() and print as nothing.
    if (value.isNull()) {
        return QStringLiteral("null");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return NumberFormat::integer(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberFormat::shortest(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        // A map has no text form in QVariant and would come out empty here, which is why
        // mapToString and parseDynamic branch on maps and lists before calling this.
        return value.toString();
    }
}

bool isList(const QVariant &value)
{
    // Header values arrive as a QStringList, which toList() converts just like a QVariantList, so
    // both count as lists.
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// JSON objects and arrays held as text, read back so their members can be masked.
std::optional<QVariant> embeddedJson(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only texts in a matching pair of braces or brackets go to the parser. A text such as 12 or
    // "abc" is valid JSON too, but has no members to mask and stays as it is.
    if (!(trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}'))) &&
        !(trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))) {
        return std::nullopt;
    }
    return JsonVariant::parse(trimmed);
}

QString listText(const QVariantList &list, int indentation)
{
    // Maps inside the list go back to mapToString, so lists and maps nested in each other are
    // masked by name at every level where a map turns up.
    return ListString::listToString(list, indentation, [](const QVariantMap &map, int nested) {
        return HttpLogInterceptor::mapToString(map, nested);
    });
}

HttpLogInterceptor::Entries entriesOf(const QVariantMap &map)
{
    HttpLogInterceptor::Entries entries;
    // A QVariantMap iterates in key order, so a map's members are logged sorted by key and not in
    // the order they were sent.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        entries.append({it.key(), it.value()});
    }
    return entries;
}

HttpLogInterceptor::Entries headerEntries(const HttpHeaders &headers)
{
    HttpLogInterceptor::Entries entries;
    for (const auto &[name, value] : headers.entries()) {
        entries.append({name, value});
    }
    return entries;
}

HttpLogInterceptor::Entries headerEntries(const QList<std::pair<QString, QStringList>> &headers)
{
    HttpLogInterceptor::Entries entries;
    for (const auto &[name, values] : headers) {
        // The values stay a list, so mapToString lays them out through listText unless the
        // header's name is sensitive.
        entries.append({name, values});
    }
    return entries;
}

QString maskedQuery(const QVariantMap &parameters)
{
    QUrlQuery query;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // The name decides before the value becomes text: a parameter pin with the value 1234 is
        // added as ***.
        query.addQueryItem(it.key(), HttpLogInterceptor::isSensitiveName(it.key())
                                         ? HttpLogInterceptor::kMasked
                                         : scalarText(*it));
    }
    return query.toString(QUrl::FullyEncoded);
}

QString join(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The final masking of a whole entry (rules that work on the text itself).
QString protectText(QString text, const HttpHooks &hooks, const Session *session)
{
    if (text.isEmpty()) {
        return text;
    }
    QStringList secrets;
    // The hook may be unset and may also answer with no login; either way the session's secrets
    // below are still replaced.
    if (const auto &source = hooks.loginCredentials) {
        if (const auto credentials = source()) {
            // Account, password and hash are taken together, and only when account and password
            // are both filled.
            if (!credentials->account.isEmpty() && !credentials->password.isEmpty()) {
                secrets << credentials->account << credentials->password << credentials->passwordHash;
            }
        }
    }
    if (session) {
        const UserInfo &user = session->userInfo();
        secrets << user.token << user.boToken << user.password << user.pfxPassword;
    }
    for (const QString &secret : std::as_const(secrets)) {
        // Replacing an empty text would insert *** between all characters of the entry, so secrets
        // that are not set must be skipped.
        if (!secret.isEmpty()) {
            text.replace(secret, HttpLogInterceptor::kMasked);
        }
    }
    return text;
}

void write(const QString &entry, bool error, const HttpHooks &hooks, const Session *session)
{
    // The entry builders have already run this pass, so it normally finds nothing new; it keeps
    // write() to masked text whatever its caller built.
    const QString masked = protectText(entry, hooks, session);
    // Tested before the level is chosen, so a failure entry that holds the echo pair is dropped as
    // well.
    if (HttpLogInterceptor::onBlackList(masked)) {
        return;
    }
    if (error) {
        Log::e(masked);
    } else {
        Log::d(masked);
    }
}

} // namespace

bool HttpLogInterceptor::isSensitiveName(const QString &name)
{
    // Matched anywhere in the name, so boToken and Set-Cookie are caught, and so is a harmless
    // name such as keyboard.
    static const QStringList contained{QStringLiteral("password"),  QStringLiteral("pwd"),
                                       QStringLiteral("token"),     QStringLiteral("pincode"),
                                       QStringLiteral("key"),       QStringLiteral("cert"),
                                       QStringLiteral("signature"), QStringLiteral("cookie")};
    // Compared as whole names, because as a part pin would also hit shipping or opinion.
    static const QStringList exact{QStringLiteral("tok"), QStringLiteral("pin"),
                                   QStringLiteral("authorization")};
    // The personal members of the back office's user record: identity,
    // birthday, address and contact never reach the log.
    static const QStringList personal{
        QStringLiteral("firstname"),      QStringLiteral("middlename"),  QStringLiteral("lastname"),
        QStringLiteral("birthday"),       QStringLiteral("ssn"),         QStringLiteral("nfa_id"),
        QStringLiteral("phone"),          QStringLiteral("email"),       QStringLiteral("street"),
        QStringLiteral("city"),           QStringLiteral("state"),       QStringLiteral("zip"),
        QStringLiteral("country"),        QStringLiteral("nationality"), QStringLiteral("idtype_p"),
        QStringLiteral("issuecountry_p"), QStringLiteral("idtype_s"),    QStringLiteral("idno_s"),
        QStringLiteral("issuecountry_s")};
    // Names are compared in lower case, so entries added to the three lists must be lower case
    // too; one with a capital could not match.
    const QString lower = name.toLower();
    // The ending catches names such as userPin, while spinner, with pin in the middle, stays
    // readable.
    if (exact.contains(lower) || personal.contains(lower) || lower.endsWith(QLatin1String("pin"))) {
        return true;
    }
    for (const QString &part : contained) {
        if (lower.contains(part)) {
            return true;
        }
    }
    return false;
}

// Walks the value recursively and returns a masked copy; the caller's value is untouched, since Qt
// containers detach when written to. A sensitive name replaces its whole value, even a nested map
// or list. For example {"user": {"pwd": "x", "id": 7}} comes back with pwd as *** and id still 7.
QVariant HttpLogInterceptor::maskValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            *it = isSensitiveName(it.key()) ? QVariant(kMasked) : maskValue(*it);
        }
        return map;
    }
    if (isList(value)) {
        // A QStringList comes back as a QVariantList, so callers should test the result with
        // isList() and not for one list type.
        QVariantList list = value.toList();
        for (QVariant &item : list) {
            item = maskValue(item);
        }
        return list;
    }
    if (value.typeId() == QMetaType::QString) {
        // JSON held in a text is parsed, masked and written back as text, so the member keeps its
        // string type though its spacing may change. The recursion also reaches JSON texts inside
        // that JSON.
        if (const auto json = embeddedJson(value.toString())) {
            return QString::fromUtf8(JsonVariant::write(maskValue(*json)));
        }
    }
    return value;
}

QString HttpLogInterceptor::mapToString(const Entries &entries, int indentation)
{
    const QString blanks(indentation, QLatin1Char(' '));
    QStringList members;
    for (const auto &[key, raw] : entries) {
        // The whole value is masked before it is laid out. Nested calls mask again, which changes
        // nothing, because *** is not JSON and passes through as it is.
        const QVariant value = isSensitiveName(key) ? QVariant(kMasked) : maskValue(raw);
        QString part;
        if (value.typeId() == QMetaType::QVariantMap) {
            part = mapToString(value.toMap(), indentation + 2);
        } else if (isList(value)) {
            part = listText(value.toList(), indentation + 2);
        } else {
            // Every scalar is quoted, so the number 7 prints as "7" and a null as "null". The
            // result is meant for reading, not for parsing back.
            part = QLatin1Char('"') + scalarText(value) + QLatin1Char('"');
        }
        members << blanks + QLatin1Char('"') + key + QStringLiteral("\" : ") + part;
    }
    // With indentation 2, one member id of 7 gives an opening brace, a line with two blanks and
    // "id" : "7", and a closing brace at the line start. An empty map gives just the two braces on
    // separate lines.
    QString text = QStringLiteral("{");
    if (!members.isEmpty()) {
        text += QLatin1Char('\n') + members.join(QStringLiteral(",\n"));
    }
    // Nested maps close one blank short of their members, as the log has always shown them.
    const QString closing = indentation == 2 ? QString() : QString(indentation - 1, QLatin1Char(' '));
    return text + QLatin1Char('\n') + closing + QLatin1Char('}');
}

QString HttpLogInterceptor::mapToString(const QVariantMap &map, int indentation)
{
    return mapToString(entriesOf(map), indentation);
}

QString HttpLogInterceptor::parseDynamic(const QVariant &value, const HttpHooks &hooks,
                                         const Session *session)
{
    // A null value gives an empty text here, not the word null that scalarText would write.
    if (value.isNull()) {
        return QString();
    }
    QVariant shown = value;
    // Bytes are tried as well: scalarText decodes them as UTF-8, so a JSON reply kept as bytes is
    // still laid out as a map or list.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        if (const auto json = embeddedJson(scalarText(value))) {
            shown = *json;
        }
    }
    if (shown.typeId() == QMetaType::QVariantMap) {
        return protectText(mapToString(shown.toMap()), hooks, session);
    }
    if (isList(shown)) {
        // The callback in listText covers just the maps, so maskValue has to run first to reach
        // JSON held in the list's text items.
        return protectText(listText(maskValue(shown).toList(), 2), hooks, session);
    }
    return getProtectedLog(scalarText(shown), hooks, session);
}

QString HttpLogInterceptor::getProtectedLog(const QString &text, const HttpHooks &hooks,
                                            const Session *session)
{
    if (text.isEmpty()) {
        return text;
    }
    QString masked = text;
    // JSON is written back as a JSON text here, where parseDynamic would lay it out over indented
    // lines.
    if (const auto json = embeddedJson(text)) {
        masked = QString::fromUtf8(JsonVariant::write(maskValue(*json)));
    }
    return protectText(masked, hooks, session);
}

bool HttpLogInterceptor::onBlackList(const QString &entry)
{
    return entry.contains(kBlackList);
}

QString HttpLogInterceptor::requestEntry(const HttpRequest &request, const HttpHooks &hooks,
                                         const Session *session)
{
    QStringList lines{
        QStringLiteral("==================== Request ==========================="),
        QStringLiteral("- URL: ") + request.address,
        QStringLiteral("- METHOD: ") + request.method,
        QStringLiteral("- HEADER:"),
        mapToString(headerEntries(request.headers)),
        QStringLiteral("- QUERY: ") + maskedQuery(request.queryParameters),
    };
    if (request.hasBody()) {
        lines << QStringLiteral("- BODY:") << parseDynamic(request.body, hooks, session);
    }
    lines << QStringLiteral("==================== End of Request ====================");
    // The body was protected by parseDynamic; this pass brings the same literal replacement to the
    // address, headers and query.
    return protectText(join(lines), hooks, session);
}

QString HttpLogInterceptor::responseEntry(const HttpResponse &response, const HttpHooks &hooks,
                                          const Session *session)
{
    QStringList lines{
        QStringLiteral("==================== Response ==========================="),
        QStringLiteral("- URL: ") + response.request.url().toString(QUrl::FullyEncoded),
        QStringLiteral("- HEADER:"),
        QStringLiteral("{"),
    };
    // Laid out by hand and not by mapToString: a header's values share one bracketed line, and
    // each line ends in a comma, the last one too. An accept header with gzip and br prints as
    // "accept" : "[gzip, br]",.
    for (const auto &[name, values] : response.headers) {
        const QString shown = isSensitiveName(name)
                                  ? kMasked
                                  : QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
        lines << QStringLiteral("  \"") + name + QStringLiteral("\" : \"") + shown + QStringLiteral("\",");
    }
    lines << QStringLiteral("}");
    lines << QStringLiteral("- STATUS: ") +
                 (response.statusCode ? NumberFormat::integer(*response.statusCode) : QStringLiteral("null"));
    if (!response.data.isNull()) {
        lines << QStringLiteral("- BODY:") << parseDynamic(response.data, hooks, session);
    }
    lines << QStringLiteral("==================== End of Response ====================");
    return protectText(join(lines), hooks, session);
}

QString HttpLogInterceptor::errorEntry(const HttpException &failure, const HttpHooks &hooks,
                                       const Session *session)
{
    // Address and method come from the request but the headers from the reply, so a failure that
    // got no reply prints null for them.
    QStringList lines{
        QStringLiteral("==================== Response ================================="),
        QStringLiteral("- URL: ") + failure.request.address,
        QStringLiteral("- METHOD: ") + failure.request.method,
        QStringLiteral("- HEADER:"),
        failure.response ? mapToString(headerEntries(failure.response->headers)) : QStringLiteral("null"),
    };
    if (failure.request.hasBody()) {
        lines << QStringLiteral("- BODY_REQ:") << parseDynamic(failure.request.body, hooks, session);
    }
    lines << QStringLiteral("- ERROR_TYPE: ") + httpExceptionTypeName(failure.type);
    // The client's own message is written when the reply is missing or has no data; otherwise the
    // reply's data takes its place. The first test also guards the access to the optional
    // response.
    if (!failure.response || failure.response->data.isNull()) {
        lines << QStringLiteral("- ERROR_MSG: ") + failure.message;
    } else {
        lines << QStringLiteral("- ERROR_RSP:") << parseDynamic(failure.response->data, hooks, session);
    }
    lines << QStringLiteral("==================== End of Error Response ====================");
    return protectText(join(lines), hooks, session);
}

void HttpLogInterceptor::onRequest(const HttpRequest &request, const HttpHooks &hooks, const Session *session)
{
    // Entries are only worth building while the log is being saved.
    if (Log::saveEnabled()) {
        write(requestEntry(request, hooks, session), false, hooks, session);
    }
}

void HttpLogInterceptor::onResponse(const HttpResponse &response, const HttpHooks &hooks,
                                    const Session *session)
{
    if (Log::saveEnabled()) {
        // An answered response goes to the debug level whatever its status code; the error level
        // is kept for onError.
        write(responseEntry(response, hooks, session), false, hooks, session);
    }
}

void HttpLogInterceptor::onError(const HttpException &failure, const HttpHooks &hooks, const Session *session)
{
    if (Log::saveEnabled()) {
        write(errorEntry(failure, hooks, session), true, hooks, session);
    }
}
