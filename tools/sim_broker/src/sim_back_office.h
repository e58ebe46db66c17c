#pragma once

#include "sim_faults.h"
#include "sim_http_server.h"
#include "sim_scenario.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

// The broker's back office under "/BOAPI": sign-in (plain and signed) and
// log-out, the about record, the sign-in queries and the account
// preferences. Every answer is HTTP 200 with the body {"code", "message",
// "data"}; code 0 is success.
class SimBackOffice
{
public:
    using Log = std::function<void(const QString &)>;
    struct Call
    {
        SimHttpRequest http;
        QJsonObject body;
        QString login; // the caller's login when the route needs a token
    };
    struct Answer
    {
        int code = 0;
        QString message;
        QJsonValue data;
        // Sent as it is instead of {"code", "message", "data"} (answers of
        // other shapes that clients must read too).
        std::optional<QJsonObject> body;
        // Sent as these bytes of this content type (files such as workbooks).
        std::optional<QByteArray> raw;
        QByteArray contentType;
    };
    using Route = std::function<Answer(const Call &)>;

    // `context` owns the timers of delayed answers and outlives them.
    SimBackOffice(SimScenario &scenario, SimFaults &faults, Log log, QObject *context);

    // Adds or replaces a route; `path` follows "/BOAPI" ("/v1/users/accountPreference").
    void addRoute(const QString &method, const QString &path, bool needsToken, Route route);
    // A route for every path that starts with `prefix` (a login or id follows);
    // routes of exact paths come first.
    void addPrefixRoute(const QString &method, const QString &prefix, bool needsToken, Route route);
    void install(SimHttpServer &server);

    // Holds back the answers of `method` requests to `path` (after "/BOAPI")
    // until releaseHeld(), which answers them in order as things stand then
    // and holds no more.
    void holdAnswers(const QString &method, const QString &path);
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld();

    void expireTokens(const QString &login = {});
    QString lastPinCode(const QString &login) const { return m_pinCodes.value(login); }

    // The preference record stored for a login ({} when none was saved).
    QJsonObject accountPreference(const QString &login) const { return m_preferences.value(login); }
    void setAccountPreference(const QString &login, const QJsonObject &record);
    // Keeps the preference records in this file, as a back office keeps them
    // over its restarts: reads what the file holds now (an unreadable file
    // is logged and left alone until the next save) and writes it anew after
    // every change.
    void keepPreferencesIn(const QString &path);

private:
    struct Entry
    {
        QString method;
        QString path;
        bool needsToken = false;
        Route route;
        bool prefix = false;
    };
    void addPasswordResetRoute();
    void handle(const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange);
    Answer signIn(const QString &login, const QString &password);

    QObject *m_context;
    SimScenario &m_scenario;
    SimFaults &m_faults;
    Log m_log;
    QList<Entry> m_routes;
    QHash<QString, QString> m_tokens; // token -> login
    QSet<QString> m_expired;
    QHash<QString, QString> m_pinCodes;
    void storePreferences();

    QHash<QString, QJsonObject> m_preferences; // login -> preference record
    QString m_preferencesFile;
    quint64 m_pinCounter = 0;
    QString m_holdMethod;
    QString m_holdPath;
    QList<std::function<void()>> m_held;
};
