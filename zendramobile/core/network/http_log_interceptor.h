#pragma once

#include "core/network/http_response.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class Session;
struct HttpHooks;

// Writes every request, accepted response and client failure of the HTTP layer
// as one multi-line log entry. Credentials never reach the log: the values of
// members that carry a password, PIN, token, key, certificate, signature,
// cookie or the authorization header are written as "***" in every map and
// JSON text (also JSON held inside text members), and the trading login, its
// password and the current tokens are replaced wherever they appear.
// Access-server echoes are left out entirely. The trading login comes from
// the hooks of the client whose traffic is written, the tokens and passwords
// from its signed-in state `session` (none: only the login is replaced).
class HttpLogInterceptor
{
public:
    static inline const QString kMasked = QStringLiteral("***");

    static void onRequest(const HttpRequest &request, const HttpHooks &hooks, const Session *session);
    static void onResponse(const HttpResponse &response, const HttpHooks &hooks, const Session *session);
    static void onError(const HttpException &failure, const HttpHooks &hooks, const Session *session);

    // The entries as written (already masked).
    static QString requestEntry(const HttpRequest &request, const HttpHooks &hooks, const Session *session);
    static QString responseEntry(const HttpResponse &response, const HttpHooks &hooks,
                                 const Session *session);
    static QString errorEntry(const HttpException &failure, const HttpHooks &hooks, const Session *session);

    // Masks a text: JSON in it by member name, then the login and the tokens.
    static QString getProtectedLog(const QString &text, const HttpHooks &hooks, const Session *session);

    using Entries = QList<std::pair<QString, QVariant>>;
    // The indented text of a map, members in order, sensitive values masked.
    static QString mapToString(const Entries &entries, int indentation = 2);
    static QString mapToString(const QVariantMap &map, int indentation = 2);

    static bool isSensitiveName(const QString &name);
    // The value with every sensitive member masked, nested maps, lists and JSON
    // texts included.
    static QVariant maskValue(const QVariant &value);
    // The log text of a body or reply: maps and lists indented, JSON texts read
    // and written as maps, anything else as its text; always masked.
    static QString parseDynamic(const QVariant &value, const HttpHooks &hooks, const Session *session);
    static bool onBlackList(const QString &entry);
};
