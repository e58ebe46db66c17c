/*
 * Answers the REST requests and WebSocket frames of a simulated trading server and pushes the
 * engine's events, quotes and depth to the clients. A REST body is parsed, unwrapped if signed,
 * tied to an account and session, put through the fault rules, and then answered by the login or
 * by a route from a table. A login creates a session under a random token; a WebSocket has to log
 * in with that token before pushes can find it. The session table is the shared state: REST
 * checks, pushes, quote markup and invalidation all read it. Everything an account gets is worded
 * by the dialect chosen for it, so the dialect has to be settled before an error is written.
 */
#include "sim_trading_server.h"

#include "sim_crypto.h"
#include "sim_json.h"

#include <QTimer>

#include <cmath>
#include <random>

namespace {

// Request types that an account with requireSignature must send inside a SignedReq wrapper.
// process() lets its other types through unsigned once the session checks pass.
const QStringList kSignedTypes = {QStringLiteral("OrdReq"), QStringLiteral("OrdCxlReq"),
                                  QStringLiteral("OrdCxlRepReq"), QStringLiteral("TktsMergeReq")};

// A missing or non-object UserInfo gives an empty object, so callers find undefined values and
// fail in their own type checks instead of needing a null check here.
QJsonObject userInfoOf(const QJsonObject &message)
{
    return message.value(QLatin1String("UserInfo")).toObject();
}

} // namespace

SimTradingServer::SimTradingServer(SimScenario &scenario, SimQuoteFeed &feed, SimTradingEngine &engine,
                                   SimFaults &faults, Log log, QObject *parent)
    : QObject(parent)
    , m_scenario(scenario)
    , m_feed(feed)
    , m_engine(engine)
    , m_faults(faults)
    , m_log(std::move(log))
{
    // All three dialects work on the same scenario, feed and engine, so an account sees the same
    // state whichever dialect words it. The pointers must be set before any request can arrive.
    for (SimDialect *d : {static_cast<SimDialect *>(&m_native), static_cast<SimDialect *>(&m_mt4),
                          static_cast<SimDialect *>(&m_mt5)}) {
        d->scenario = &m_scenario;
        d->feed = &m_feed;
        d->engine = &m_engine;
    }
    installRoutes();
}

// Native leaves the switch and takes the return at the end, which also gives the function a result
// for a value outside the listed cases.
const SimDialect &SimTradingServer::dialectFor(const SimAccount &account) const
{
    switch (account.dialect) {
    case SimServerDialect::Mt4:
        return m_mt4;
    case SimServerDialect::Mt5:
        return m_mt5;
    case SimServerDialect::Native:
        break;
    }
    return m_native;
}

// Works in a fixed order: parse, unwrap the signature, find the account and session, apply a
// fault, then hand over to login() or process(). A request that fails in parsing or signature
// checking is answered at once and never reaches the fault rules.
void SimTradingServer::handleRest(const SimHttpRequest &http,
                                  const std::shared_ptr<SimHttpExchange> &exchange)
{
    // The tap gets the body exactly as received, before parsing, so it also sees broken messages
    // and the outer wrapper of signed ones.
    if (m_requestTap) {
        m_requestTap(http.body);
    }
    Request request;
    request.exchange = exchange;
    // The native dialect stands in until an account is known, so errors raised before that are
    // worded its way.
    request.dialect = &m_native;
    request.host = QString::fromUtf8(http.header("host"));
    QString error;
    const std::optional<QJsonObject> parsed = SimJson::parseObject(http.body, &error);
    if (!parsed) {
        m_log(QStringLiteral("REST %1 -> broken message: %2").arg(http.path, error));
        // The request type is read only further down, so this reply carries an empty MT.
        fail(request, SimError::BrokenMessage, error);
        return;
    }
    request.message = *parsed;
    QString wrapperPassword;
    if (request.message.value(QLatin1String("MT")).toString() == QLatin1String("SignedReq")) {
        const QString signer = request.message.value(QLatin1String("signerId")).toString();
        const QString raw = request.message.value(QLatin1String("rawReq")).toString();
        const QByteArray signature = request.message.value(QLatin1String("signature")).toString().toUtf8();
        wrapperPassword = request.message.value(QLatin1String("password")).toString();
        const SimAccount *account = m_scenario.account(signer);
        // Set before the certificate check so that even a missing certificate is reported in the
        // signer's own dialect.
        if (account) {
            request.dialect = &dialectFor(*account);
        }
        if (!account || account->certificatePem.isEmpty()) {
            fail(request, SimError::CertificateMissing, signer);
            return;
        }
        // The signature covers the raw text as it was sent. It is checked before that text is
        // parsed, because writing the parsed object out again could change spacing or key order
        // and so the signed bytes.
        if (!SimCrypto::verifySignature(raw.toUtf8(), signature, account->certificatePem)) {
            m_log(QStringLiteral("REST SignedReq signer=%1 -> signature invalid").arg(signer));
            fail(request, SimError::SignatureInvalid);
            return;
        }
        const std::optional<QJsonObject> inner = SimJson::parseObject(raw.toUtf8(), &error);
        if (!inner) {
            fail(request, SimError::BrokenMessage, error);
            return;
        }
        // From here the inner message takes the wrapper's place: MT, Tok and UserInfo are read
        // from it. Of the wrapper only its password is kept, for login().
        request.message = *inner;
        request.isSigned = true;
    }
    request.type = request.message.value(QLatin1String("MT")).toString();
    // A login has no token yet, so its dialect comes from the login it names. The value is turned
    // into text first, so a login sent in the wrong JSON form can still be refused in the right
    // dialect.
    if (request.type == QLatin1String("Login")) {
        if (const SimAccount *a = m_scenario.account(
                SimJson::toText(userInfoOf(request.message).value(QLatin1String("login"))))) {
            request.dialect = &dialectFor(*a);
        }
    } else {
        const QString token = request.message.value(QLatin1String("Tok")).toString();
        auto it = m_sessions.find(token);
        // An unknown token is not refused here: the session stays null and process() decides,
        // since a few request types are allowed without one.
        if (it != m_sessions.end()) {
            request.session = &*it;
            request.account = m_scenario.account(it->login);
            if (request.account) {
                request.dialect = &dialectFor(*request.account);
            }
        }
    }

    const std::optional<SimFaultRule> fault = m_faults.take(QStringLiteral("rest"), request.type);
    if (fault) {
        switch (fault->action) {
        case SimFaultRule::Delay:
            m_log(QStringLiteral("REST %1 delayed %2 ms").arg(request.type).arg(fault->value));
            // The request is copied into the timer, and its shared exchange stays alive with it.
            // With this object as context, the timer does not fire once the server is destroyed.
            QTimer::singleShot(fault->value, this, [this, request, wrapperPassword]() mutable {
                // Told apart from the answer's own line, which tests count.
                m_log(QStringLiteral("a delayed answer goes out"));
                // The session may have gone meanwhile; look it up again.
                const QString token = request.message.value(QLatin1String("Tok")).toString();
                auto it = m_sessions.find(token);
                // The copied session pointer leads into m_sessions and may no longer be good after
                // the wait, so it is replaced by a fresh lookup, or by null if the token is gone.
                request.session = it == m_sessions.end() ? nullptr : &*it;
                if (request.type == QLatin1String("Login")) {
                    login(request, wrapperPassword);
                } else {
                    process(request);
                }
            });
            return;
        case SimFaultRule::Refuse:
            m_log(QStringLiteral("REST %1 refused: connection dropped").arg(request.type));
            exchange->abort();
            return;
        // Breaks instead of returning: the request still runs below and changes the engine or the
        // sessions, while the client gets no answer. This is how a client's handling of an
        // uncertain outcome can be tried.
        case SimFaultRule::LoseAnswer:
            m_log(QStringLiteral("REST %1 carried out, its answer lost").arg(request.type));
            exchange->loseAnswer();
            break;
        // The injected number and text go out as given, without passing through errInfo(), so only
        // the key names have to follow the dialect: EC and Desc for MT, code and desc for native.
        // The HTTP status stays 200, and the request is not carried out.
        case SimFaultRule::ErrorCode: {
            m_log(QStringLiteral("REST %1 -> injected error %2").arg(request.type).arg(fault->value));
            QJsonObject info = request.dialect->isMt() ? QJsonObject{{QStringLiteral("EC"), fault->value},
                                                                     {QStringLiteral("Desc"), fault->text}}
                                                       : QJsonObject{{QStringLiteral("code"), fault->value},
                                                                     {QStringLiteral("desc"), fault->text}};
            exchange->reply(200, SimJson::text(QJsonObject{{QStringLiteral("MT"), request.type},
                                                           {QStringLiteral("ErrInfo"), info}}));
            return;
        }
        // Here the fault value is the HTTP status itself, sent with an empty body, and the request
        // is not carried out.
        case SimFaultRule::HttpStatus:
            m_log(QStringLiteral("REST %1 -> injected HTTP %2").arg(request.type).arg(fault->value));
            exchange->reply(fault->value, QByteArray());
            return;
        }
    }
    if (request.type == QLatin1String("Login")) {
        login(request, wrapperPassword);
        return;
    }
    process(request);
}

// The session is checked before the route, so an unknown type with a bad token is answered as an
// invalid token, and only a logged-in caller learns that the type is unsupported.
void SimTradingServer::process(Request request)
{
    const auto route = m_routes.constFind(request.type);
    const bool open = request.type == QLatin1String("GetAccessServerInfo") ||
                      request.type == QLatin1String("Echo") ||
                      request.type == QLatin1String("ImportCert"); // asked before the login
    if (!open) {
        // A session can be found and still be unusable: invalidateSessions() clears its valid flag
        // but keeps the entry. The account is null when the scenario has none for the session's
        // login.
        if (!request.session || !request.session->valid || !request.account) {
            m_log(QStringLiteral("REST %1 -> invalid session token").arg(request.type));
            fail(request, SimError::InvalidToken);
            return;
        }
        // The client gets the same error as for a bad token; only the log tells the two cases
        // apart.
        if (m_scenario.secondFactorPending(*request.account)) {
            m_log(QStringLiteral("REST %1 -> second factor not confirmed").arg(request.type));
            fail(request, SimError::InvalidToken);
            return;
        }
        if (request.account->requireSignature && !request.isSigned && kSignedTypes.contains(request.type)) {
            fail(request, SimError::SignatureRequired);
            return;
        }
    }
    if (route == m_routes.constEnd()) {
        m_log(QStringLiteral("REST %1 -> unsupported")
                  .arg(request.type.isEmpty() ? QStringLiteral("(no MT)") : request.type));
        fail(request, SimError::UnsupportedMessage, request.type);
        return;
    }
    (*route)(*this, request);
    // A handler may put its answer off, as answerEcho() does for a delayed host; such a request is
    // logged as pending because no status exists yet.
    m_log(QStringLiteral("REST %1 login=%2 -> %3")
              .arg(request.type, request.session ? request.session->login : QStringLiteral("-"),
                   request.exchange->answered() ? QString::number(request.exchange->status())
                                                : QStringLiteral("pending")));
}

// MT is inserted after the extra fields, so the request's own type wins over an MT that a caller
// left in them. Needs no dialect, unlike fail().
void SimTradingServer::ok(Request &request, const QJsonObject &extra)
{
    QJsonObject reply = extra;
    reply.insert(QStringLiteral("MT"), request.type);
    request.exchange->reply(200, SimJson::text(reply));
}

// Errors travel in ErrInfo under HTTP 200. The request's dialect must be set, because it shapes
// ErrInfo.
void SimTradingServer::fail(Request &request, SimError error, const QString &detail)
{
    const QJsonObject reply{{QStringLiteral("MT"), request.type},
                            {QStringLiteral("ErrInfo"), request.dialect->errInfo(error, detail)}};
    request.exchange->reply(200, SimJson::text(reply));
}

// Builds the settings block for one account from a copy of the scenario's. The version is
// wlVersion times ten plus the MT version: with wlVersion 3 an MT4 account gets 34 and an MT5
// account 35. login() compares this number with the one the client sends.
QJsonObject SimTradingServer::wlInfo(const SimAccount &account) const
{
    QJsonObject info = m_scenario.whiteLabel;
    QJsonObject settings = info.value(QLatin1String("Settings")).toObject();
    settings.insert(QStringLiteral("ServerVersion"), account.mtVersion() == 4   ? QStringLiteral("MT4")
                                                     : account.mtVersion() == 5 ? QStringLiteral("MT5")
                                                                                : QStringLiteral("KORRIN"));
    // The version differs per dialect so a client that switches between an
    // own-server and an MT account on one host gets the right settings again.
    settings.insert(QStringLiteral("version"), m_scenario.wlVersion * 10 + account.mtVersion());
    // toObject() returned a copy, so the changed settings must be put back or the two inserts
    // above would be lost.
    info.insert(QStringLiteral("Settings"), settings);
    return info;
}

// The host the client used comes first, followed by the added servers in the order they were
// added. An added server that equals the host apart from letter case is left out, so the host is
// not listed twice.
QJsonArray SimTradingServer::accessServers(const QString &host) const
{
    QJsonArray list{
        QJsonObject{{QStringLiteral("ip"), host}, {QStringLiteral("name"), QStringLiteral("Simulator")}}};
    for (const auto &[ip, name] : m_accessServers) {
        if (ip.compare(host, Qt::CaseInsensitive) != 0) {
            list.append(QJsonObject{{QStringLiteral("ip"), ip}, {QStringLiteral("name"), name}});
        }
    }
    return list;
}

void SimTradingServer::addAccessServer(const QString &ip, const QString &name)
{
    m_accessServers.append({ip, name});
}

// Hosts are stored in lower case because answerEcho() looks them up that way. Delay and refusal
// share one entry per host, so setting one leaves the other as it was.
void SimTradingServer::setEchoDelay(const QString &host, int milliseconds)
{
    m_echoBehaviour[host.toLower()].delayMs = milliseconds;
}

void SimTradingServer::setEchoRefused(const QString &host, bool refused)
{
    m_echoBehaviour[host.toLower()].refused = refused;
}

void SimTradingServer::answerEcho(Request &request)
{
    const QString host = request.host.toLower();
    // Counted before the refusal check, so dropped echoes are included.
    ++m_echoCounts[host];
    // A host nobody configured gets a default behaviour, and the lookup adds no entry for it.
    const EchoBehaviour behaviour = m_echoBehaviour.value(host);
    if (behaviour.refused) {
        m_log(QStringLiteral("REST Echo on %1 refused: connection dropped").arg(host));
        request.exchange->abort();
        return;
    }
    const QJsonValue sendTime = request.message.value(QLatin1String("SendTime"));
    // Captures the exchange, type and send time by value, since the request reference may be gone
    // when a delayed answer runs. RecvTime is read inside, so it is the moment of answering and
    // includes the delay.
    const auto answer = [this, exchange = request.exchange, type = request.type, sendTime]() {
        // This request has no dialect, account or session; that is enough for ok(), but fail()
        // must not be called with it.
        Request late;
        late.exchange = exchange;
        late.type = type;
        ok(late, QJsonObject{{QStringLiteral("SendTime"), sendTime},
                             {QStringLiteral("RecvTime"), QDateTime::currentMSecsSinceEpoch()}});
    };
    // Zero or a negative delay answers within the call. Otherwise an installed scheduler takes
    // over the timing, and a timer is used only when there is none.
    if (behaviour.delayMs <= 0) {
        answer();
    } else if (m_echoScheduler) {
        m_echoScheduler(host, behaviour.delayMs, this, answer);
    } else {
        QTimer::singleShot(behaviour.delayMs, this, answer);
    }
}

// Opens a session in this order: form, password, signature, token. The session is stored only
// after the last check that can fail, so a refused login leaves nothing behind.
void SimTradingServer::login(Request &request, const QString &wrapperPassword)
{
    const QJsonObject user = userInfoOf(request.message);
    const QJsonValue loginValue = user.value(QLatin1String("login"));
    const QString login = loginValue.toString();
    const QString password = user.value(QLatin1String("password")).toString();
    // Both values must be JSON texts for REST, also for MT accounts: a login sent as the number
    // 1001 is malformed here, while onWsText() demands a number from those accounts.
    if (!loginValue.isString() || login.isEmpty() || !user.value(QLatin1String("password")).isString()) {
        m_log(QStringLiteral("REST Login -> malformed"));
        fail(request, SimError::WrongValue, QStringLiteral("UserInfo.login and UserInfo.password are texts"));
        return;
    }
    const SimAccount *account = m_scenario.account(login);
    // Three forms are accepted: the plain password, its hash, or the plain password carried in the
    // wrapper. The last one counts only when the request came through the signature check.
    const bool passwordOk =
        account && (password == account->password || password == SimCrypto::passwordHash(account->password) ||
                    (request.isSigned && wrapperPassword == account->password));
    if (!passwordOk) {
        m_log(QStringLiteral("REST Login login=%1 -> refused").arg(login));
        fail(request, SimError::InvalidLoginPassword);
        return;
    }
    // Comes after the password check, so a wrong password is reported as such even when the
    // signature is missing too.
    if (account->requireSignature && !request.isSigned) {
        fail(request, SimError::SignatureRequired);
        return;
    }
    SimSession session;
    session.token = SimCrypto::randomToken();
    session.login = account->login;
    session.lessAck = account->lessAck;
    QString sentToken = session.token;
    // Only the copy sent to the client is encrypted. The session stays keyed by the plain token,
    // so the client has to decrypt it before sending it back as Tok. An empty result means the
    // encryption failed.
    if (account->encryptToken) {
        sentToken = SimCrypto::encryptToCertificate(session.token.toUtf8(), account->certificatePem);
        if (sentToken.isEmpty()) {
            m_log(QStringLiteral("REST Login login=%1 -> cannot encrypt the token to the certificate")
                      .arg(login));
            fail(request, SimError::CertificateMissing, login);
            return;
        }
    }
    m_sessions.insert(session.token, session);

    QJsonObject userRecord{{QStringLiteral("login"), account->login}};
    // The legacy form leaves these fields out altogether instead of sending defaults, so a client
    // can be tried against a reply without them. MT accounts report ticket mode whatever their
    // execMode holds.
    if (!m_scenario.legacyLoginReply) {
        userRecord.insert(QStringLiteral("svrExecMode"),
                          account->isMt() ? QStringLiteral("ticket") : account->execMode);
        userRecord.insert(QStringLiteral("Enable2FA"), account->enable2FA);
        userRecord.insert(QStringLiteral("viewonly"), account->viewOnly);
        userRecord.insert(QStringLiteral("EnableKYC"), account->enableKYC);
        userRecord.insert(QStringLiteral("demo"), account->demo);
        userRecord.insert(QStringLiteral("viewonlypwd"), false);
    }
    // Sent to MT accounts even in the legacy form, and as the number 1 or 0 instead of a boolean.
    if (account->isMt()) {
        userRecord.insert(QStringLiteral("enable_read_only"), account->viewOnly ? 1 : 0);
    }
    QJsonObject reply{{QStringLiteral("MT"), QStringLiteral("Login")},
                      {QStringLiteral("Tok"), sentToken},
                      {QStringLiteral("UserInfo"), userRecord},
                      {QStringLiteral("LessAck"), account->lessAck},
                      {QStringLiteral("AccessServerList"), accessServers(request.host)}};
    if (account->encryptToken) {
        reply.insert(QStringLiteral("encryption"), QStringLiteral("certificate"));
    }
    const QJsonObject wl = wlInfo(*account);
    // The settings go out only when the client's version differs. A client holding 34 from an MT4
    // login gets nothing on the next one, but gets them again on an MT5 login, where the version
    // is 35. A missing version reads as 0.
    const int sentVersion = request.message.value(QLatin1String("WL_info_ver")).toInt();
    if (sentVersion !=
        wl.value(QLatin1String("Settings")).toObject().value(QLatin1String("version")).toInt()) {
        reply.insert(QStringLiteral("WL_info"), wl);
    }
    request.exchange->reply(200, SimJson::text(reply));
    m_log(QStringLiteral("REST Login login=%1 dialect=%2 -> 200 session opened")
              .arg(login, account->isMt() ? QStringLiteral("MT%1").arg(account->mtVersion())
                                          : QStringLiteral("native")));
}

// The server is the parent of the connection, so connections still open are destroyed with it. Ids
// count up and are not reused, which keeps log lines distinct.
void SimTradingServer::addWebSocket(QWebSocket *socket, const SimHttpLimits &limits)
{
    auto *connection = new SimWsConnection(socket, m_nextConnectionId++, limits, this);
    m_connections.append(connection);
    m_log(QStringLiteral("WS #%1 connected from %2")
              .arg(connection->id())
              .arg(socket->peerAddress().toString()));
    connect(connection, &SimWsConnection::textReceived, this, &SimTradingServer::onWsText);
    connect(connection, &SimWsConnection::limitReached, this,
            [this](SimWsConnection *c, const QString &reason) {
                m_log(QStringLiteral("WS #%1 closing: %2").arg(c->id()).arg(reason));
            });
    connect(connection, &SimWsConnection::closed, this, [this](SimWsConnection *c) {
        m_log(QStringLiteral("WS #%1 closed (login %2)")
                  .arg(c->id())
                  .arg(c->login().isEmpty() ? QStringLiteral("-") : c->login()));
        // Taken off the list first so that later pushes cannot reach it. Deletion waits for the
        // event loop because the connection is still emitting this signal.
        m_connections.removeAll(c);
        c->deleteLater();
    });
}

// Handles Ack, ping and Login; other types are logged and ignored without an answer. A frame that
// is not a JSON object is still counted as received, and the connection stays open.
void SimTradingServer::onWsText(SimWsConnection *connection, const QString &text)
{
    connection->countReceived();
    const std::optional<QJsonObject> parsed = SimJson::parseObject(text.toUtf8());
    if (!parsed) {
        m_log(QStringLiteral("WS #%1 received a frame that is not a JSON object").arg(connection->id()));
        return;
    }
    const QString type = parsed->value(QLatin1String("MT")).toString();
    if (type == QLatin1String("Ack")) {
        connection->countAck();
        return;
    }
    if (type == QLatin1String("ping")) {
        connection->countPing();
        // With answers switched off the ping is still counted, so a test can watch how a client
        // reacts to a missing pong.
        if (m_faults.answerPings()) {
            connection->send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("pong")}});
        }
        return;
    }
    if (type != QLatin1String("Login")) {
        m_log(QStringLiteral("WS #%1 ignored \"%2\"").arg(connection->id()).arg(type));
        return;
    }
    const QString token = parsed->value(QLatin1String("Tok")).toString();
    const auto it = m_sessions.constFind(token);
    // The account is null for an unknown token and also for a session whose login the scenario
    // lacks. The iterator may be used further down only after the account has been found non-null.
    const SimAccount *account = it == m_sessions.constEnd() ? nullptr : m_scenario.account(it->login);
    const SimDialect &dialect = account ? dialectFor(*account) : m_native;
    // Answers with the error and leaves the socket open and unbound, so the client may try again
    // on the same connection.
    auto refuse = [&](SimError error, const QString &detail) {
        m_log(QStringLiteral("WS #%1 Login refused: %2")
                  .arg(connection->id())
                  .arg(SimErrors::text(error, false)));
        connection->send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("Login")},
                                     {QStringLiteral("ErrInfo"), dialect.errInfo(error, detail)}});
    };
    if (!account || !it->valid) {
        refuse(SimError::InvalidToken, {});
        return;
    }
    if (m_scenario.secondFactorPending(*account)) {
        refuse(SimError::InvalidToken, QStringLiteral("second factor not confirmed"));
        return;
    }
    const QJsonObject user = userInfoOf(*parsed);
    const QJsonValue loginValue = user.value(QLatin1String("login"));
    // The gateway reads the login as a number, the own server as a text.
    const bool loginForm = account->isMt() ? loginValue.isDouble() : loginValue.isString();
    // The JSON form is checked first, then the value is compared as text, so the number 1001
    // matches the MT account "1001". This also stops a token from being used with another login.
    if (!loginForm || SimJson::toText(loginValue) != account->login) {
        refuse(SimError::WrongValue, QStringLiteral("UserInfo.login"));
        return;
    }
    // Only the plain password matches here; the hash that login() takes as well does not.
    if (user.value(QLatin1String("password")).toString() != account->password) {
        refuse(SimError::InvalidLoginPassword, {});
        return;
    }
    bool askedGzip = false;
    for (const QJsonValue &v : parsed->value(QLatin1String("client_transfer_encoding")).toArray()) {
        askedGzip = askedGzip || v.toString() == QLatin1String("gzip");
    }
    // Compression needs both sides: the client must list gzip and the scenario must allow it. The
    // reply below names the outcome, so the client knows what to expect.
    const bool gzip = askedGzip && m_scenario.gzipFrames;
    // Ties the socket to the token, by which pushToSession() and publishQuotes() find it.
    connection->bind(token, account->login, gzip, m_scenario.gzipThreshold);
    connection->send(QJsonObject{
        {QStringLiteral("MT"), QStringLiteral("Login")},
        {QStringLiteral("server_transfer_encoding"), gzip ? QStringLiteral("gzip") : QStringLiteral("none")},
        {QStringLiteral("ErrInfo"), dialect.errInfo(SimError::None)}});
    connection->send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("ServerStatus")},
                                 {QStringLiteral("ServerStatus"),
                                  QJsonObject{{QStringLiteral("Quote"), QStringLiteral("Connected")},
                                              {QStringLiteral("Trade"), QStringLiteral("Connected")}}}});
    m_log(
        QStringLiteral("WS #%1 Login login=%2 gzip=%3").arg(connection->id()).arg(account->login).arg(gzip));
}

// A session sees its own login, and a native one also the logins linked to its account. The link
// works one way: if A links B, A's session sees B, but B's does not see A unless B links A. MT
// sessions see only themselves.
bool SimTradingServer::sees(const SimSession &session, const QString &login) const
{
    if (session.login == login) {
        return true;
    }
    const SimAccount *own = m_scenario.account(session.login);
    return own && !own->isMt() && own->linkedLogins.contains(login);
}

// A request without a session may act for no login.
bool SimTradingServer::mayAct(const Request &request, const QString &login) const
{
    return request.session && sees(*request.session, login);
}

// Several sockets can be bound to one token and each gets the message. With none bound the message
// is dropped, not kept for later.
void SimTradingServer::pushToSession(const SimSession &session, const QJsonObject &message, bool expectsAck)
{
    for (SimWsConnection *c : std::as_const(m_connections)) {
        if (c->token() == session.token) {
            c->send(message, expectsAck);
        }
    }
}

// Reaches the sessions of the login itself and those of native accounts linked to it, so one event
// may go out to several clients.
void SimTradingServer::pushTo(const QString &login, const QJsonObject &message)
{
    for (const SimSession &session : std::as_const(m_sessions)) {
        if (session.valid && sees(session, login)) {
            pushToSession(session, message);
        }
    }
}

void SimTradingServer::publishEvents(const QList<SimEvent> &events, const QJsonObject &requestInfo)
{
    for (const SimEvent &event : events) {
        const SimAccount *account = m_scenario.account(event.login);
        if (!account) {
            continue;
        }
        // These are the engine's values at the time of publishing. When one call brought several
        // events, the earlier ones therefore carry the balances left after the last.
        const SimAccountValues values = m_engine.values(event.login);
        for (const QJsonObject &message :
             dialectFor(*account).eventMessages(event, *account, values, requestInfo)) {
            pushTo(event.login, message);
        }
    }
}

// Widens the quote by one pip on each side for every step the session's domain lies above the
// account's. With pip 4 and two steps the markup is 0.0002: 1.1000 / 1.1002 becomes 1.0998 /
// 1.1004. An equal or lower domain gets the feed's quote unchanged.
SimQuote SimTradingServer::sessionQuote(const SimSession &session, const QString &sym) const
{
    SimQuote quote = m_feed.quote(sym);
    const SimAccount *account = m_scenario.account(session.login);
    const SimSymbol *symbol = m_scenario.symbol(sym);
    if (!account || !symbol || session.domain <= account->domain) {
        return quote;
    }
    // The symbol's pip is a count of decimal places, so 4 divides 1 by ten four times and gives
    // 0.0001; 0 leaves a pip of 1.
    double pip = 1;
    for (int i = 0; i < symbol->pip; ++i) {
        pip /= 10;
    }
    const double markup = (session.domain - account->domain) * pip;
    quote.bid -= markup;
    quote.ask += markup;
    return quote;
}

void SimTradingServer::publishQuotes(const QStringList &symbols)
{
    // The engine runs over all symbols first, so fills and stops caused by a quote are pushed
    // before the quote itself.
    for (const QString &sym : symbols) {
        publishEvents(m_engine.onQuote(sym));
    }
    for (SimWsConnection *c : std::as_const(m_connections)) {
        const auto it = m_sessions.constFind(c->token());
        if (!c->loggedIn() || it == m_sessions.constEnd() || !it->valid) {
            continue;
        }
        const SimAccount *account = m_scenario.account(it->login);
        if (!account) {
            continue;
        }
        const SimDialect &dialect = dialectFor(*account);
        QList<QJsonObject> quotes;
        for (const QString &sym : symbols) {
            // The markup depends on the session, so each quote is built anew per connection
            // instead of once for all.
            if (it->level1.contains(sym)) {
                quotes.append(dialect.quote(sessionQuote(*it, sym)));
            }
        }
        if (quotes.isEmpty()) {
            continue;
        }
        const int batch = m_scenario.quoteBatchSize;
        // Batches are cut in order: five quotes with a batch size of 2 give frames of 2, 2 and 1.
        // A single quote is wrapped in an array too, so the client meets one form only.
        if (batch > 1) {
            for (int i = 0; i < quotes.size(); i += batch) {
                QJsonArray items;
                for (int j = i; j < qMin(int(quotes.size()), i + batch); ++j) {
                    items.append(quotes[j]);
                }
                c->send(QJsonObject{{QStringLiteral("MT"), QStringLiteral("MsgAry")},
                                    {QStringLiteral("MsgAry"), items}});
            }
            continue;
        }
        for (int i = 0; i < quotes.size(); ++i) {
            QJsonObject q = quotes[i];
            const bool last = i == quotes.size() - 1;
            // With lessAck only the final quote is marked and waits for an Ack: of three quotes
            // the third stands for them all. Without it, each one expects its own Ack.
            if (it->lessAck && last) {
                q.insert(QStringLiteral("lastMsg"), true);
            }
            c->send(q, !it->lessAck || last);
        }
    }
}

// Sends the first picture of the subscribed names one slice per event loop turn, so a long list
// does not hold up other work. If a slice held 20, 50 names would go out as 0 to 19, 20 to 39 and
// 40 to 49. The session is looked up by token each time, and the sending ends if it was dropped or
// invalidated between slices.
void SimTradingServer::sendSnapshots(const QString &token, const SimDialect &dialect, int quoteType,
                                     const QStringList &names, qsizetype from)
{
    const auto it = m_sessions.constFind(token);
    if (it == m_sessions.constEnd() || !it->valid) {
        return;
    }
    const SimSession &session = *it;
    const QSet<QString> &subscribed = quoteType == 1 ? session.level1 : session.level2;
    const qsizetype to = std::min(names.size(), from + kSnapshotSlice);
    for (qsizetype i = from; i < to; ++i) {
        const QString &name = names.at(i);
        if (!subscribed.contains(name)) {
            continue; // unsubscribed while earlier slices went out
        }
        if (quoteType == 1) {
            QJsonObject quote = dialect.quote(sessionQuote(session, name));
            // Each snapshot is marked as the last message, because it is sent on its own and not
            // as part of a series as in publishQuotes().
            if (session.lessAck) {
                quote.insert(QStringLiteral("lastMsg"), true);
            }
            pushToSession(session, quote);
        } else if (const SimSymbol *symbol = m_scenario.symbol(name)) {
            QJsonObject md = dialect.depth(*symbol, m_feed.quote(name));
            if (session.lessAck) {
                md.insert(QStringLiteral("lastMsg"), true);
            }
            pushToSession(session, md);
        }
    }
    if (to < names.size()) {
        // The rest in a later turn: what this slice wrote leaves first.
        QMetaObject::invokeMethod(
            this,
            [this, token, dialect = &dialect, quoteType, names, to] {
                // Token and names are copied for the later turn, but the dialect goes by address,
                // so it must be one that lives as long as the server, such as those dialectFor()
                // returns.
                sendSnapshots(token, *dialect, quoteType, names, to);
            },
            Qt::QueuedConnection);
    }
}

// Goes by session and pushes to each of its sockets. An invalidated session counts as having no
// account and is skipped.
void SimTradingServer::publishDepth(const QStringList &symbols)
{
    for (const SimSession &session : std::as_const(m_sessions)) {
        const SimAccount *account = session.valid ? m_scenario.account(session.login) : nullptr;
        if (!account) {
            continue;
        }
        for (const QString &sym : symbols) {
            const SimSymbol *symbol = m_scenario.symbol(sym);
            if (symbol && session.level2.contains(sym)) {
                QJsonObject md = dialectFor(*account).depth(*symbol, m_feed.quote(sym));
                if (session.lessAck) {
                    md.insert(QStringLiteral("lastMsg"), true);
                }
                pushToSession(session, md);
            }
        }
    }
}

// An empty login selects every connection, including those that have not logged in yet.
QList<SimWsConnection *> SimTradingServer::connections(const QString &login) const
{
    QList<SimWsConnection *> out;
    for (SimWsConnection *c : m_connections) {
        if (login.isEmpty() || c->login() == login) {
            out.append(c);
        }
    }
    return out;
}

// Returns copies, invalidated sessions included; changing them does not affect the server.
QList<SimSession> SimTradingServer::sessions() const
{
    return m_sessions.values();
}

// Marks the sessions instead of removing them, so the token is still found but refused. Open
// sockets are not closed: they stop getting events, quotes and depth, and the next REST request
// that needs a session fails with an invalid token. An empty login hits all sessions.
void SimTradingServer::invalidateSessions(const QString &login)
{
    for (SimSession &s : m_sessions) {
        if (login.isEmpty() || s.login == login) {
            s.valid = false;
        }
    }
}
