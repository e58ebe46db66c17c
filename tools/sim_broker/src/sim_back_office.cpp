/*
 * Answers HTTP requests under "/BOAPI" from a table of routes that the constructor fills and
 * callers may extend or replace. A request goes from the handlers set by install() to handle(),
 * which finds the route, parses the body, checks the token, applies a hold or an injected fault,
 * and then runs the route and sends its answer. Signing in puts a token into the table that
 * handle() later uses to turn the authorization header into a login. The scenario is shared by
 * reference, so a change to it shows in the next answer. Preference records live in memory and are
 * also written to a file once one is named.
 */
#include "sim_back_office.h"

#include "sim_crypto.h"
#include "sim_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <utility>

// The scenario and the faults are kept as references and have to outlive this object. The route
// lambdas capture this, so the object must stay at its address while requests can still arrive.
// The boolean given to addRoute() tells whether handle() demands a token before the route runs;
// routes without one see an empty call.login.
SimBackOffice::SimBackOffice(SimScenario &scenario, SimFaults &faults, Log log, QObject *context)
    : m_context(context)
    , m_scenario(scenario)
    , m_faults(faults)
    , m_log(std::move(log))
{
    addRoute(QStringLiteral("POST"), QStringLiteral("/login"), false, [this](const Call &call) {
        return signIn(call.body.value(QLatin1String("login")).toString(),
                      call.body.value(QLatin1String("password")).toString());
    });
    addRoute(QStringLiteral("POST"), QStringLiteral("/loginsigned"), false,
             [this](const Call &call) -> Answer {
                 // "login" carries the signed message {"uid":..,"pwd":..} as a text, so
                 // the signature is checked over exactly the bytes that were signed.
                 const QString message = call.body.value(QLatin1String("login")).toString();
                 const QByteArray signature = call.body.value(QLatin1String("Signature")).toString().toUtf8();
                 const std::optional<QJsonObject> inner = SimJson::parseObject(message.toUtf8());
                 if (!inner) {
                     return {5, QStringLiteral("Param is invalid."), QJsonValue()};
                 }
                 const QString login = inner->value(QLatin1String("uid")).toString();
                 const SimAccount *account = m_scenario.account(login);
                 // An unknown login, an account without a certificate and a bad signature get the
                 // same answer. The order matters: the pointer is tested before it is used.
                 if (!account || account->certificatePem.isEmpty() ||
                     !SimCrypto::verifySignature(message.toUtf8(), signature, account->certificatePem)) {
                     return {401, QStringLiteral("Unauthorized."), QJsonValue()};
                 }
                 // The signature does not replace the password: signIn() still checks it, and the
                 // second factor too.
                 return signIn(login, inner->value(QLatin1String("pwd")).toString());
             });
    addRoute(QStringLiteral("POST"), QStringLiteral("/logout"), true, [this](const Call &call) -> Answer {
        // Logging out drops each token of this login, not just the one that came with the request,
        // so its other sessions end as well. erase() returns the next position, which is why the
        // loop advances only in the other branch.
        for (auto it = m_tokens.begin(); it != m_tokens.end();) {
            it = it.value() == call.login ? m_tokens.erase(it) : std::next(it);
        }
        return {0, QStringLiteral("success"), QJsonValue()};
    });
    // The preference record of the caller's own account only.
    addRoute(QStringLiteral("GET"), QStringLiteral("/v1/users/accountPreference"), true,
             [this](const Call &call) -> Answer {
                 if (call.http.query.queryItemValue(QStringLiteral("account")) != call.login) {
                     return {403, QStringLiteral("Forbidden."), QJsonValue()};
                 }
                 // A login without a stored record gets an empty object, not null.
                 return {0, QStringLiteral("success"), m_preferences.value(call.login)};
             });
    addRoute(QStringLiteral("PUT"), QStringLiteral("/v1/users/accountPreference"), true,
             [this](const Call &call) -> Answer {
                 if (call.http.query.queryItemValue(QStringLiteral("account")) != call.login) {
                     return {403, QStringLiteral("Forbidden."), QJsonValue()};
                 }
                 // The body replaces the whole record; nothing is merged with the old one. A
                 // request without a body therefore stores an empty record.
                 setAccountPreference(call.login, call.body);
                 return {0, QStringLiteral("success"), QJsonValue()};
             });
    addRoute(QStringLiteral("POST"), QStringLiteral("/v1/about/getAboutInfo"), false,
             [this](const Call &call) -> Answer {
                 // This is a copy, so the inserts below do not alter the scenario's own about
                 // record.
                 QJsonObject data = m_scenario.about;
                 // The contact block of the asked language ("zh_CN", else "zh") and the
                 // logos of the asked theme, when the white label has them.
                 const QString language = call.body.value(QLatin1String("language")).toString();
                 const QJsonObject languages =
                     m_scenario.whiteLabel.value(QLatin1String("language")).toObject();
                 // For "zh_CN" the keys tried are "zh_CN" and then "zh", and the first that holds
                 // an object wins. For "en" both keys are the same. When neither matches, "info"
                 // stays as the about record has it.
                 for (const QString &key : {language, language.section(QLatin1Char('_'), 0, 0)}) {
                     if (!key.isEmpty() && languages.value(key).isObject()) {
                         data.insert(QStringLiteral("info"), languages.value(key));
                         break;
                     }
                 }
                 const QJsonObject theme = m_scenario.whiteLabel.value(QLatin1String("theme"))
                                               .toObject()
                                               .value(call.body.value(QLatin1String("theme")).toString())
                                               .toObject();
                 for (const auto &[from, to] :
                      {std::pair{"Logo", "logo"}, std::pair{"PowerByLogo", "powerByLogo"}}) {
                     const QString logo = theme.value(QLatin1String(from)).toString();
                     if (!logo.isEmpty()) {
                         data.insert(QLatin1String(to), logo);
                     }
                 }
                 QJsonObject settings = m_scenario.whiteLabel.value(QLatin1String("Settings")).toObject();
                 // The scenario's number is sent times ten, so 3 goes out as 30, and it replaces a
                 // "version" already in the settings.
                 settings.insert(QStringLiteral("version"), m_scenario.wlVersion * 10);
                 data.insert(QStringLiteral("Settings"), settings);
                 return {0, QStringLiteral("success"), data};
             });
    addRoute(QStringLiteral("GET"), QStringLiteral("/v1/demousers/islive"), false,
             [this](const Call &) -> Answer {
                 return {0, QStringLiteral("success"), m_scenario.liveHost};
             });
    addRoute(QStringLiteral("GET"), QStringLiteral("/v1/2FA/Enable2FA"), false,
             [this](const Call &) -> Answer {
                 // The flag travels as the text "true" or "false", not as a JSON boolean.
                 return {0, QStringLiteral("success"),
                         QJsonObject{{QStringLiteral("Enabled"), m_scenario.hostRequires2FA
                                                                     ? QStringLiteral("true")
                                                                     : QStringLiteral("false")}}};
             });
    addRoute(QStringLiteral("POST"), QStringLiteral("/v1/2FA/SendPinCode2"), false,
             [this](const Call &call) -> Answer {
                 const QString login = call.body.value(QLatin1String("Account")).toString();
                 const SimAccount *account = m_scenario.account(login);
                 if (!account || call.body.value(QLatin1String("PwdHash")).toString() != account->password) {
                     return {401, QStringLiteral("Unauthorized."), QJsonValue()};
                 }
                 // A new code has to be validated again before the account gets its tokens.
                 m_scenario.secondFactorConfirmed.remove(login);
                 // Deterministic codes keep tests reproducible; tests read them with lastPinCode().
                 const quint64 n = (m_scenario.seed + ++m_pinCounter * 7919) % 1000000;
                 // The counter is shared by the logins and goes up before use. With seed 1 the
                 // first code is (1 + 7919) % 1000000 = 7920, sent as "007920", and the second is
                 // "015839". A new code replaces the login's earlier one.
                 m_pinCodes.insert(login, QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
                 return {0, QStringLiteral("success"),
                         QJsonObject{{QStringLiteral("EmailError"), QString()},
                                     {QStringLiteral("SmsError"), QString()}}};
             });
    addRoute(QStringLiteral("POST"), QStringLiteral("/v1/2FA/ValidatePinCode"), false,
             [this](const Call &call) -> Answer {
                 const QString login = call.body.value(QLatin1String("Account")).toString();
                 const QString code = SimJson::toText(call.body.value(QLatin1String("PinCode")));
                 // Without the contains() test, a login with no code pending would give an empty
                 // string, which equals an empty PinCode and would pass.
                 const bool valid = m_scenario.account(login) && m_pinCodes.contains(login) &&
                                    m_pinCodes.value(login) == code;
                 // A wrong code leaves the pending one in place, so the caller can try again. Both
                 // outcomes answer with code 0, and only "Result" tells them apart.
                 if (valid) {
                     m_scenario.secondFactorConfirmed.insert(login);
                     // One code confirms once.
                     m_pinCodes.remove(login);
                 }
                 return {0, QStringLiteral("success"),
                         QJsonObject{{QStringLiteral("Result"),
                                      valid ? QStringLiteral("true") : QStringLiteral("false")}}};
             });
    addPasswordResetRoute();
}

// Both the PUT route and direct callers come through here, so a change from either side reaches
// the file.
void SimBackOffice::setAccountPreference(const QString &login, const QJsonObject &record)
{
    m_preferences.insert(login, record);
    storePreferences();
}

void SimBackOffice::keepPreferencesIn(const QString &path)
{
    // The path is kept even when the file is missing or unreadable; the next save then creates or
    // replaces it.
    m_preferencesFile = path;
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    QString error;
    const std::optional<QJsonObject> stored =
        file.open(QIODevice::ReadOnly) ? SimJson::parseObject(file.readAll(), &error) : std::nullopt;
    if (!stored) {
        // When the open fails, the parser never ran and its error is empty, so the file's own
        // error is logged instead.
        m_log(QStringLiteral("BO preferences file %1 unreadable: %2")
                  .arg(path, error.isEmpty() ? file.errorString() : error));
        return;
    }
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        // Entries that are not objects are skipped and so vanish from the file at the next save. A
        // record read here replaces one already in memory for the same login.
        if (it.value().isObject()) {
            m_preferences.insert(it.key(), it.value().toObject());
        }
    }
    m_log(QStringLiteral("BO preferences of %1 accounts read from %2").arg(m_preferences.size()).arg(path));
}

// Writes the records of all logins each time. QSaveFile works on a temporary file and puts it in
// place only at commit(), so a failed write leaves the previous file whole. A failure is only
// logged, and the record in memory stays as changed.
void SimBackOffice::storePreferences()
{
    if (m_preferencesFile.isEmpty()) {
        return;
    }
    QJsonObject all;
    for (auto it = m_preferences.cbegin(); it != m_preferences.cend(); ++it) {
        all.insert(it.key(), it.value());
    }
    QSaveFile file(m_preferencesFile);
    const QByteArray text = QJsonDocument(all).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_log(QStringLiteral("BO preferences not written to %1: %2")
                  .arg(m_preferencesFile, file.errorString()));
    }
}

// Replacing keeps the entry's place in the list. An exact route and a prefix route may share the
// same path text, as each function looks only at entries of its own kind.
void SimBackOffice::addRoute(const QString &method, const QString &path, bool needsToken, Route route)
{
    for (Entry &e : m_routes) {
        if (e.method == method && e.path == path && !e.prefix) {
            e = {method, path, needsToken, std::move(route)};
            return;
        }
    }
    m_routes.append({method, path, needsToken, std::move(route)});
}

// Order counts among prefixes, because handle() takes the first that matches. With "/v1/a/" added
// before "/v1/a/b/", a request for "/v1/a/b/1" goes to the shorter one, so the longer has to be
// added first.
void SimBackOffice::addPrefixRoute(const QString &method, const QString &prefix, bool needsToken, Route route)
{
    for (Entry &e : m_routes) {
        if (e.method == method && e.path == prefix && e.prefix) {
            e = {method, prefix, needsToken, std::move(route), true};
            return;
        }
    }
    m_routes.append({method, prefix, needsToken, std::move(route), true});
}

// The handlers capture this, so the back office has to outlive the server's use of them.
void SimBackOffice::install(SimHttpServer &server)
{
    for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
        server.addPrefixRoute(
            QString::fromLatin1(method), QStringLiteral("/BOAPI/"),
            [this](const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange) {
                handle(request, exchange);
            });
    }
}

// An empty login marks the tokens of all logins. They stay in m_tokens and are only noted in
// m_expired, which lets handle() answer "expired" instead of "unauthorized". A later sign-in gets
// a new token that is not affected.
void SimBackOffice::expireTokens(const QString &login)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it) {
        if (login.isEmpty() || it.value() == login) {
            m_expired.insert(it.key());
        }
    }
}

// The second factor is looked at only after the password matches, so a wrong password never
// reveals that a code is pending. Earlier tokens of the login stay valid, so several sessions can
// exist side by side.
SimBackOffice::Answer SimBackOffice::signIn(const QString &login, const QString &password)
{
    const SimAccount *account = m_scenario.account(login);
    if (!account || password != account->password) {
        return {401, QStringLiteral("Unauthorized."), QJsonValue()};
    }
    if (m_scenario.secondFactorPending(*account)) {
        return {403, QStringLiteral("The second factor is not confirmed."), QJsonValue()};
    }
    const QString token = SimCrypto::randomToken();
    m_tokens.insert(token, login);
    return {0, QStringLiteral("success"),
            QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("login"), login}}};
}

// The steps run in a fixed order: route, body, token, hold, fault, answer. A request turned away
// early uses up no fault, and neither does one that is held back.
void SimBackOffice::handle(const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange)
{
    // The slash stays: "/BOAPI/login" becomes "/login", the form in which routes are registered.
    const QString path = request.path.mid(QStringLiteral("/BOAPI").size());
    const Entry *entry = nullptr;
    for (const Entry &e : std::as_const(m_routes)) {
        if (!e.prefix && e.path == path && e.method == request.method) {
            entry = &e;
        }
    }
    for (const Entry &e : std::as_const(m_routes)) {
        // Prefixes count only when no exact path matched, and the test of entry makes the first
        // matching prefix win.
        if (!entry && e.prefix && path.startsWith(e.path) && e.method == request.method) {
            entry = &e;
        }
    }
    // Captures by value because delayed and held answers run after handle() has returned; the
    // shared pointer keeps the exchange alive until then. Raw bytes take precedence over a body of
    // another shape, and that over the usual three fields.
    auto answer = [this, exchange, request, path](const Answer &a) {
        if (a.raw) {
            exchange->reply(200, *a.raw, a.contentType);
            m_log(QStringLiteral("BO %1 %2 -> %3 bytes").arg(request.method, path).arg(a.raw->size()));
            return;
        }
        if (a.body) {
            exchange->reply(200, SimJson::text(*a.body));
            m_log(QStringLiteral("BO %1 %2 -> %3")
                      .arg(request.method, path, QString::fromUtf8(SimJson::text(*a.body))));
            return;
        }
        QJsonObject body{{QStringLiteral("code"), a.code},
                         {QStringLiteral("message"), a.message},
                         {QStringLiteral("data"), a.data}};
        exchange->reply(200, SimJson::text(body));
        m_log(QStringLiteral("BO %1 %2 -> code %3").arg(request.method, path).arg(a.code));
    };
    if (!entry) {
        // An unknown path gets a real HTTP 404, whereas an expired token gets HTTP 200 with code
        // 404 in the body.
        exchange->reply(404, QByteArray("{\"code\":404,\"message\":\"Not found\"}"));
        m_log(QStringLiteral("BO %1 %2 -> HTTP 404").arg(request.method, path));
        return;
    }
    Call call;
    call.http = request;
    // An empty body is no error: call.body stays an empty object and the route finds its fields
    // missing.
    if (!request.body.isEmpty()) {
        const std::optional<QJsonObject> body = SimJson::parseObject(request.body);
        if (!body) {
            answer({3, QStringLiteral("Json Error."), QJsonValue()});
            return;
        }
        call.body = *body;
    }
    if (entry->needsToken) {
        // The whole header value is the token; no scheme word such as "Bearer" is stripped.
        const QString token = QString::fromUtf8(request.header("authorization"));
        // This test has to come first, since an expired token is normally still in m_tokens and
        // would pass the next one.
        if (m_expired.contains(token)) {
            answer({404, QStringLiteral("The token is expired."), QJsonValue()});
            return;
        }
        if (!m_tokens.contains(token)) {
            answer({401, QStringLiteral("Unauthorized."), QJsonValue()});
            return;
        }
        call.login = m_tokens.value(token);
    }
    // A copy, because a held or delayed answer runs later, when addRoute() may have changed the
    // list and entry would no longer be valid.
    const Route route = entry->route;
    if (!m_holdPath.isEmpty() && path == m_holdPath && request.method == m_holdMethod) {
        m_log(QStringLiteral("BO %1 %2 held back").arg(request.method, path));
        // The route itself waits as well, so it works on the state at release. The token was
        // checked on arrival and is not checked again.
        m_held.append([answer, route, call] { answer(route(call)); });
        return;
    }
    // Fault rules see the path without "/BOAPI". Refuse, ErrorCode and HttpStatus return before
    // the route runs, so the request changes nothing.
    const std::optional<SimFaultRule> fault = m_faults.take(QStringLiteral("bo"), path);
    if (fault) {
        switch (fault->action) {
        case SimFaultRule::Delay:
            m_log(QStringLiteral("BO %1 delayed %2 ms").arg(path).arg(fault->value));
            // Tied to m_context, so the timer's call is dropped if that object is destroyed first.
            // The route runs when the time is up, not now.
            QTimer::singleShot(fault->value, m_context, [log = m_log, answer, route, call] {
                // Told apart from the answer's own line, which tests count.
                log(QStringLiteral("a delayed answer goes out"));
                answer(route(call));
            });
            return;
        case SimFaultRule::Refuse:
            m_log(QStringLiteral("BO %1 refused: connection dropped").arg(path));
            exchange->abort();
            return;
        case SimFaultRule::LoseAnswer:
            m_log(QStringLiteral("BO %1 carried out, its answer lost").arg(path));
            exchange->loseAnswer();
            // Leaves the switch instead of returning, so the route below still runs and its
            // effects, such as a saved preference, remain.
            break;
        case SimFaultRule::ErrorCode:
            // The injected code goes into the usual body under HTTP 200; the HttpStatus case sets
            // the status itself and sends no body.
            answer({fault->value, fault->text, QJsonValue()});
            return;
        case SimFaultRule::HttpStatus:
            exchange->reply(fault->value, QByteArray());
            m_log(QStringLiteral("BO %1 -> injected HTTP %2").arg(path).arg(fault->value));
            return;
        }
    }
    answer(route(call));
}

// One method and path can be held at a time. A second call replaces the first, but requests
// already held stay in the list until releaseHeld().
void SimBackOffice::holdAnswers(const QString &method, const QString &path)
{
    m_holdMethod = method;
    m_holdPath = path;
}

void SimBackOffice::releaseHeld()
{
    m_holdMethod.clear();
    m_holdPath.clear();
    // The filter is cleared and the list emptied before the answers run, so a request that arrives
    // as a result is answered normally and cannot change the list being walked.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()> &answer : held) {
        answer();
    }
}
