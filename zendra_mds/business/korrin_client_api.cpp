/*
 * Builds the client's JSON requests, posts them over REST and keeps the session going. Queries
 * pass through postBody and orders through signAndPostBody; both refuse a body that could not be
 * written and end in postRequest, which checks the login state and sorts the reply into success or
 * failure. login fetches a session token, loginSuccessAndInitWS stores it and opens the WebSocket,
 * and loginToWebsocket presents it there. When a reply shows the session is lost,
 * resetDataAndReLogin repeats that path with the credentials kept in loginInfo. Code after a
 * co_await must first check that the object still exists.
 */
#include "zendra_mds/business/korrin_client_api.h"

#include "core/network/http_hooks.h"
#include "core/network/http_log_interceptor.h"
#include "core/network/http_utils_mds.h"
#include "core/network/json_variant.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/encryption.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/trade_history_request.h"
#include "zendra_mds/communication/statistics.h"
#include "zendra_mds/util/gzip_inflater.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include <exception>

namespace {

// Origin tag that reLogin passes to login. postRequest puts it into the "reqFrom" entry given to
// the error handler and into the logged-out message.
const QString kReqFromReLogin = QStringLiteral("re-login");

// Writes a number as a JSON string. A NaN or an infinity marks the writer as failed, so finish()
// reports an error and the whole request is refused instead of going out with a bad quantity.
void putText(JsonWriter &w, const char *key, double value)
{
    if (!WireNumber::isWritable(value)) {
        w.fail(QStringLiteral("request member \"%1\" is not a finite number").arg(QLatin1StringView(key)));
    }
    w.key(key).string(WireNumber::doubleText(value));
}

} // namespace

KorrinClientAPI::KorrinClientAPI(AmsFeed *ams, BasicBizHandler *basicBiz, KorrinClientComm *clientComm,
                                 bool devMode, MarketDataService *mds,
                                 std::shared_ptr<MsgEncryptor> encryptor, QObject *parent)
    : QObject(parent)
    , devMode(devMode)
    , m_clientComm(clientComm)
    , m_basicBiz(basicBiz)
    , m_mds(mds)
    , m_ams(ams)
    , m_encryptor(std::move(encryptor))
{}

KorrinClientAPI::~KorrinClientAPI() = default;

QString KorrinClientAPI::getCurrentUser() const
{
    // Without a handler the answer is an empty string, so callers need no null check of their own.
    return m_basicBiz ? m_basicBiz->currentAccount : QString();
}

void KorrinClientAPI::setSupportsGZip(bool supportsGZip)
{
    if (m_clientComm) {
        m_clientComm->supportsGZip = supportsGZip;
    }
}

bool KorrinClientAPI::reLoginTimerRunning() const
{
    // True only while a retry is scheduled after a failed re-login; an attempt that is under way
    // shows in reLoginInProgress instead.
    return m_reLoginTimer && m_reLoginTimer->isActive();
}

// ---- envelope ------------------------------------------------------------------------

QByteArray KorrinClientAPI::gzipBase64Decode(std::string_view text, GzipInflater *inflater, qsizetype limit)
{
    // fromRawData does not copy, so this array is a view of the caller's text and must not outlive
    // the call.
    const QByteArray base64 = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    // The standard alphabet is tried first, then the URL one. Aborting on errors is what makes the
    // second try work: "-_8=" fails the first pass and decodes to the bytes FB FF in the second,
    // whereas a lenient first pass would skip the foreign characters and return wrong data.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding |
                                                                    QByteArray::AbortOnBase64DecodingErrors);
    const auto urlDecoded =
        decoded ? decoded
                : QByteArray::fromBase64Encoding(base64, QByteArray::Base64UrlEncoding |
                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!urlDecoded) {
        throw WireFormatError(QStringLiteral("\"GZip\" is not Base64"));
    }
    if (!GzipInflater::isGzip(*urlDecoded)) {
        throw WireFormatError(QStringLiteral("\"GZip\" does not inflate: no gzip header"));
    }
    // A caller may pass its own inflater; otherwise one is made here that lives for this call
    // only.
    std::optional<GzipInflater> own;
    if (!inflater) {
        inflater = &own.emplace();
    }
    QString error;
    // A negative limit selects kMaxInflatedFrame, while 0 is taken literally as a limit. The bound
    // keeps a small compressed text from growing without end in memory.
    std::optional<QByteArray> inflated =
        inflater->inflate(*urlDecoded, limit < 0 ? KorrinClientComm::kMaxInflatedFrame : limit, &error);
    if (!inflated) {
        throw WireFormatError(QStringLiteral("\"GZip\" does not inflate: ") + error);
    }
    // simdjson refuses malformed UTF-8, which fails the message as it must.
    return std::move(*inflated);
}

void KorrinClientAPI::ackWebsocketMsg(int delayMs)
{
    if (m_clientComm) {
        m_clientComm->sendAckPacketAfter(delayMs);
    }
}

void KorrinClientAPI::wsCallbackHaveReceivePongMsg()
{
    if (m_clientComm) {
        m_clientComm->markPongReceived();
    }
}

// ---- posting ------------------------------------------------------------------------

BizApiRet3 KorrinClientAPI::customErrorBizApiRet3(const QString &error)
{
    // The message is never left empty, so a caller can show it as it is.
    return BizApiRet3{false, error.isEmpty() ? QStringLiteral("Error") : error, {}};
}

BizApiRet3 KorrinClientAPI::customSuccessBizApiRet3()
{
    return BizApiRet3{true, QString(), {}};
}

// Ends a request whose body could not be built. Nothing has been sent at this point; the reason is
// logged and returned as an ordinary failure.
BizApiRet3 KorrinClientAPI::refused(const QString &reason)
{
    Log::e(QStringLiteral("korrin request refused: ") + reason);
    return BizApiRet3{false, reason, {}};
}

// Wraps the request in a "SignedReq" envelope when there is an encryptor, and otherwise posts the
// raw body unchanged, in which case the password argument is not used. A signing failure returns
// the signer's message and posts nothing.
QCoro::Task<BizApiRet3> KorrinClientAPI::signAndPostRequest(QByteArray raw, QString frm,
                                                            std::optional<QString> password,
                                                            bool requiresLoginFirst,
                                                            HttpResponseType responseType)
{
    if (!m_encryptor) {
        BizApiRet3 plain =
            co_await postRequest(std::move(raw), std::move(frm), requiresLoginFirst, responseType);
        co_return plain;
    }
    // The signer is held for the whole call, whatever happens to this object.
    std::shared_ptr<MsgEncryptor> signer = m_encryptor;
    // The object can be destroyed while the coroutine is suspended. The QPointer turns null then,
    // and it has to be tested after the co_await before any member is used, the call to
    // postRequest included.
    QPointer<KorrinClientAPI> self(this);
    const QString rawText = QString::fromUtf8(raw);
    const MsgSignResult signature = co_await signer->sign(rawText);
    if (!self) {
        co_return customErrorBizApiRet3(QStringLiteral("The client has been stopped."));
    }
    if (!signature.success) {
        co_return BizApiRet3{false, signature.message, {}};
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("SignedReq");
    w.key("signerId").string(signer->signerId());
    // This must be the very text that was signed. Formatting it again, even with the same meaning,
    // would no longer match the signature.
    w.key("rawReq").string(rawText);
    w.key("signature").string(signature.signature);
    if (password) {
        w.key("password").string(*password);
    }
    w.endObject();
    const JsonText body = w.finish();
    if (!body.ok()) {
        co_return refused(body.error);
    }
    BizApiRet3 result = co_await postRequest(body.text, std::move(frm), requiresLoginFirst, responseType);
    co_return result;
}

// The one way out to the server for all REST requests. Checks run in order: client present, login
// state, HTTP status, logout meanwhile, reply type, and last "ErrInfo". A reply counts as a
// success only with status 200, a map as its body, and an "ErrInfo" that is either absent or
// reports code 0.
QCoro::Task<BizApiRet3> KorrinClientAPI::postRequest(QByteArray body, QString frm, bool requiresLoginFirst,
                                                     HttpResponseType responseType)
{
    if (!m_basicBiz || !m_clientComm) {
        co_return customErrorBizApiRet3(QStringLiteral("The client has been stopped."));
    }
    const QString bodyText = QString::fromUtf8(body);
    // Login itself passes false here, as it runs before there is a token and would otherwise be
    // refused. For the rest, the connection state is tested before the token, so the caller learns
    // whether to sign in or just to wait.
    if (requiresLoginFirst) {
        const ConnectionStatus state = m_basicBiz->loginStatus;
        // Developers see the refused request, masked as the logs are: it may
        // carry a password, a token or a certificate. Without a poster there
        // is no signed-in state to mask: the login's own secrets still are.
        const HttpUtilsMds *poster = m_clientComm->httpPoster();
        const QString detail =
            devMode ? loginInfo.getProtectedLog(
                          poster ? poster->protectedLog(bodyText)
                                 : HttpLogInterceptor::getProtectedLog(bodyText, HttpHooks(), nullptr))
                    : QString();
        if (state == ConnectionStatus::disconnected || state == ConnectionStatus::loginOut) {
            co_return BizApiRet3{false, QStringLiteral("Requires to login first") + detail, {}};
        }
        if (state == ConnectionStatus::loginInProgress) {
            co_return BizApiRet3{false, QStringLiteral("Data loading...") + detail, {}};
        }
        if (loginInfo.tok.isEmpty()) {
            co_return BizApiRet3{false, QStringLiteral("Session token is empty."), {}};
        }
    }
    Statistics *statistics = m_basicBiz->statistics();
    if (statistics) {
        ++statistics->restRequests;
        statistics->restChars += bodyText.size();
    }
    HttpHeaders headers;
    if (m_clientComm->nonWebClient) {
        // The body goes out uncompressed, so only the reply may be gzip.
        headers.set(QStringLiteral("accept-encoding"), QStringLiteral("gzip"));
    }
    QPointer<KorrinClientAPI> self(this);
    const HttpResponse response = co_await m_clientComm->postRestMsg(bodyText, headers, responseType);
    // Both tests are needed: this object may have been destroyed during the request, or it may
    // live on with its handler gone.
    if (!self || !m_basicBiz) {
        co_return customErrorBizApiRet3(QStringLiteral("The client has been stopped."));
    }

    // A missing status code also compares unequal to 200, so a transport failure without any HTTP
    // answer takes this branch, and its "StatusCode" entry is then a null variant.
    if (response.statusCode != 200) {
        QVariantMap failure;
        failure.insert(QStringLiteral("StatusCode"),
                       response.statusCode ? QVariant(*response.statusCode) : QVariant());
        failure.insert(QStringLiteral("FixLtr"), response.extra.value(HttpResponse::kFixLtrKey));
        failure.insert(HttpResponse::kExceptionTypeKey,
                       response.extra.value(HttpResponse::kExceptionTypeKey));
        co_return BizApiRet3{false,
                             response.statusMessage.isEmpty() ? QStringLiteral("Unknown error.")
                                                              : response.statusMessage,
                             failure};
    }
    // The user may have logged out while the request was under way. The reply is then reported as
    // a failure even if the server accepted the request, though its data is still passed along.
    if (m_basicBiz->loggedOut) {
        co_return BizApiRet3{false, QStringLiteral("The user has logged out.\nReqFrom:") + frm,
                             response.dataMap()};
    }
    const QVariant &reply = response.data;
    const QByteArray replyText = JsonVariant::write(reply);
    if (statistics) {
        statistics->restChars +=
            reply.typeId() == QMetaType::QVariantMap ? replyText.size() : reply.toString().size();
    }
    if (reply.typeId() != QMetaType::QVariantMap) {
        co_return BizApiRet3{false, QStringLiteral("The response is not a Map."),
                             QVariantMap{{QStringLiteral("response"), reply}}};
    }
    const QVariantMap replyMap = reply.toMap();
    // No "ErrInfo" at all means success; from here on the error object decides.
    if (!replyMap.contains(QStringLiteral("ErrInfo"))) {
        co_return BizApiRet3{true, QStringLiteral("Request is sent successfully"), replyMap};
    }

    KorrinErrInfo errInfo;
    bool success = false;
    QString description;
    try {
        // The reply is parsed again from its text so that the error is read through the checking
        // JSON reader. Anything it throws becomes a failed result carrying the exception's
        // message, and no exception leaves the coroutine from here.
        const JsonDocument document(replyText);
        const std::optional<JsonObject> errObject = document.object().optObject("ErrInfo");
        errInfo =
            readsMtErrors() ? KorrinErrInfo::fromKorrinMT(errObject) : KorrinErrInfo::fromKorrin6(errObject);
        description = errInfo.desc.value_or(QString());
        success = errInfo.code == 0;
        // When "EC" is present it alone decides, and it replaces both the verdict and the
        // description taken from errInfo: 0 is a success, 3 a failure. errInfo itself stays as
        // read and is what the error handler receives below.
        if (errObject && errObject->has("EC")) {
            success = errObject->integer("EC", 1) == 0;
            description = errObject->optText("Desc").value_or(QString());
        }
    } catch (const std::exception &failure) {
        co_return BizApiRet3{false, QString::fromUtf8(failure.what()), replyMap};
    }
    if (success) {
        co_return BizApiRet3{true, QStringLiteral("Request is sent successfully"), replyMap};
    }

    // Three states are kept apart: true, false and not stated. Only a real JSON boolean counts, so
    // a text such as "true" is passed on as not stated.
    const QVariant importCert = replyMap.value(QStringLiteral("import_cert"));
    const std::optional<bool> importCertFromKorrin =
        importCert.typeId() == QMetaType::Bool ? std::optional<bool>(importCert.toBool()) : std::nullopt;
    m_basicBiz->dealWithErrInfo(errInfo,
                                QVariantMap{{QStringLiteral("request"), bodyText},
                                            {QStringLiteral("response"), reply},
                                            {QStringLiteral("reqFrom"), frm}},
                                importCertFromKorrin, QStringLiteral("restData"));
    // The handler runs code outside this class, which may destroy this object, so it is checked
    // once more before readsMtErrors and m_clientComm are used.
    if (!self) {
        co_return BizApiRet3{false, description.isEmpty() ? QStringLiteral("Unknown error") : description,
                             replyMap};
    }
    const bool channelOpen = m_clientComm && !m_clientComm->closeCode();
    // Code 12 always counts as a lost session. Code 7 does too with MT errors, but otherwise only
    // if the hint is not "Tok": code 7 with the hint "Tok" just returns the failure, while code 7
    // with another hint starts a re-login.
    const bool sessionLost =
        readsMtErrors()
            ? (errInfo.code == 7 || errInfo.code == 12)
            : ((errInfo.code == 7 && errInfo.hint != QStringLiteral("Tok")) || errInfo.code == 12);
    // A close code means the channel is already closed, and no re-login is started from here. The
    // re-login is not awaited, so the caller gets its failure at once.
    if (channelOpen && sessionLost) {
        resetDataAndReLogin();
    }
    co_return BizApiRet3{false, description.isEmpty() ? QStringLiteral("Unknown error") : description,
                         replyMap};
}

// The writer is taken by reference, so the caller must keep it alive until the text is finished,
// which happens before the first suspension. Callers here await the task with the writer as a
// local variable, which satisfies that.
QCoro::Task<BizApiRet3> KorrinClientAPI::postBody(const JsonWriter &writer, QString frm)
{
    const JsonText body = writer.finish();
    if (!body.ok()) {
        co_return refused(body.error);
    }
    BizApiRet3 result = co_await postRequest(body.text, std::move(frm));
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::signAndPostBody(const JsonWriter &writer)
{
    const JsonText body = writer.finish();
    if (!body.ok()) {
        co_return refused(body.error);
    }
    BizApiRet3 result = co_await signAndPostRequest(body.text);
    co_return result;
}

// ---- login ------------------------------------------------------------------------------

QCoro::Task<BizApiRet3> KorrinClientAPI::login(QString account, QString password, int wlInfoVer, QString frm)
{
    // The credentials are stored before the attempt and stay there if it fails, because reLogin
    // reads them from here for every later try.
    loginInfo.account = account;
    loginInfo.password = password;
    loginInfo.wlInfoVer = wlInfoVer;
    if (m_basicBiz) {
        m_basicBiz->initDone = false;
        m_basicBiz->updateInitSeq(LoginInitSequences::LoginToREST);
    }
    // With an encryptor the signed body carries the password hash, and the password argument goes
    // separately into the envelope. Without one, the body carries the password as entered.
    const QString passwordMember = m_encryptor ? loginInfo.ensurePasswordHash() : password;
    const ClientAppType kind = m_basicBiz ? m_basicBiz->clientAppType : ClientAppType::na;

    JsonWriter w;
    w.beginObject();
    w.key("MT").string("Login");
    w.key("UserInfo").beginObject();
    w.key("login").string(account);
    w.key("password").string(passwordMember);
    w.key("clientType").integer(wireValue(kind));
    w.endObject();
    w.key("WL_info_ver").integer(wlInfoVer);
    w.endObject();
    const JsonText request = w.finish();
    if (!request.ok()) {
        co_return refused(request.error);
    }
    QPointer<KorrinClientAPI> self(this);
    BizApiRet3 result =
        co_await signAndPostRequest(request.text, frm, password, false, HttpResponseType::stream);
    // A failed login is returned unchanged. The same return covers a destroyed object, since the
    // token steps below need its members.
    if (!result.success || !self) {
        co_return result;
    }
    // A token encrypted for the certificate is useless as a session token. It is decrypted and put
    // back under "Tok", so the next step reads the same member in either case; if that fails, the
    // whole login fails.
    if (result.data.value(QStringLiteral("encryption")).toString() == QLatin1String("certificate")) {
        const QString encrypted = result.data.value(QStringLiteral("Tok")).toString();
        BasicBizHandler *dispatcher = m_basicBiz;
        if (!dispatcher || !dispatcher->bizMsgHandler()) {
            co_return BizApiRet3{false, QStringLiteral("Decryption failed"), result.data};
        }
        const std::optional<QString> token = co_await dispatcher->bizMsgHandler()->onDecryptToken(encrypted);
        if (!token) {
            co_return BizApiRet3{false, QStringLiteral("Decryption failed"), result.data};
        }
        result.data.insert(QStringLiteral("Tok"), *token);
    }
    // The token is only returned here, not stored. loginSuccessAndInitWS has to run with this
    // result before other requests can pass the token check.
    co_return BizApiRet3{true, QStringLiteral("Login request is success"), result.data};
}

QCoro::Task<BizApiRet3> KorrinClientAPI::loginSuccessAndInitWS(BizApiRet3 loginResult)
{
    const QVariant token = loginResult.data.value(QStringLiteral("Tok"));
    // A missing or non-text token is refused before loginInfo is touched, so a malformed reply
    // cannot overwrite the token held there.
    if (token.typeId() != QMetaType::QString) {
        co_return BizApiRet3{false, QStringLiteral("The login reply carries no session token."),
                             loginResult.data};
    }
    loginInfo.tok = token.toString();
    if (!m_basicBiz || !m_clientComm) {
        co_return customErrorBizApiRet3(QStringLiteral("The client has been stopped."));
    }
    m_basicBiz->updateInitSeq(LoginInitSequences::LoginToWebsocket);
    // A logout can arrive while the login is still waiting for its reply. The socket is then never
    // opened, and the handler is told that the state is loginOut.
    if (m_basicBiz->loggedOut) {
        m_basicBiz->onWsLogout();
        m_basicBiz->onWebsocketStatus(
            ConnectionStatus::disconnected, ConnectionStatus::loginOut,
            QStringLiteral("----loginSuccessAndInitWS()---The user has logged out"));
        co_return BizApiRet3{false, QStringLiteral("The user has logged out."), loginResult.data};
    }
    QPointer<KorrinClientAPI> self(this);
    const CommResult connected = co_await m_clientComm->connect();
    if (!self || !m_basicBiz) {
        co_return customErrorBizApiRet3(QStringLiteral("The client has been stopped."));
    }
    // Only an opened channel is reported; a failed one is retried by the
    // transport, which reports the connection when it opens.
    if (connected.success && connected.text.isEmpty()) {
        m_basicBiz->onWebsocketStatus(ConnectionStatus::disconnected, ConnectionStatus::connected,
                                      QStringLiteral("----loginSuccessAndInitWS()---initialed in api.login"));
    }
    // This is reached even if the connect failed: success means that the REST login went through,
    // not that the channel is open.
    co_return BizApiRet3{true, QStringLiteral("Login request is sent and response is pending"),
                         loginResult.data};
}

// Writes only the value, so the caller must have written the key just before.
void KorrinClientAPI::writeLogin(JsonWriter &writer, const QString &login) const
{
    writer.string(login);
}

// Sends the stored token over the socket as a second login. The result tells only whether the
// message could be sent; the server's answer is not waited for. An empty token is refused first,
// so loginSuccessAndInitWS has to come before this.
CommResult KorrinClientAPI::loginToWebsocket()
{
    if (loginInfo.tok.isEmpty()) {
        return {false, QStringLiteral("Session token is empty.")};
    }
    if (!m_clientComm) {
        return {false, QStringLiteral("not connected")};
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("Login");
    w.key("Tok").string(loginInfo.tok);
    w.key("UserInfo").beginObject();
    w.key("login");
    writeLogin(w, loginInfo.account);
    w.key("password").string(loginInfo.password);
    w.endObject();
    w.key("client_transfer_encoding").beginArray().string("gzip").endArray();
    w.endObject();
    const JsonText text = w.finish();
    if (!text.ok()) {
        return {false, text.error};
    }
    return m_clientComm->sendToWebsocket(QString::fromUtf8(text.text));
}

QCoro::Task<BizApiRet3> KorrinClientAPI::reLogin()
{
    QPointer<KorrinClientAPI> self(this);
    // login takes its arguments by value, so it can assign them back to loginInfo without reading
    // from strings it is overwriting.
    BizApiRet3 result =
        co_await login(loginInfo.account, loginInfo.password, loginInfo.wlInfoVer, kReqFromReLogin);
    if (!self || !result.success) {
        co_return result;
    }
    BizApiRet3 initialised = co_await postReLoginResult(std::move(result));
    co_return initialised;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::postReLoginResult(BizApiRet3 result)
{
    // The token is taken out before the result is moved into the next call. The handler hears of
    // it before the socket is opened.
    const QString token = result.data.value(QStringLiteral("Tok")).toString();
    loginInfo.tok = token;
    if (m_basicBiz) {
        m_basicBiz->onReLoginToREST(token);
    }
    BizApiRet3 initialised = co_await loginSuccessAndInitWS(std::move(result));
    co_return initialised;
}

// Drops the session and signs in again: disconnect, clear the token, notify the message handler,
// log in. On failure it reports the state and may schedule itself once more, so attempts follow
// one another and do not overlap.
QCoro::Task<> KorrinClientAPI::resetDataAndReLogin()
{
    if (reLoginInProgress || !m_basicBiz || !m_clientComm) {
        co_return;
    }
    // Claimed before the first suspension, so a second call meanwhile is ignored.
    reLoginInProgress = true;
    QPointer<KorrinClientAPI> self(this);
    m_basicBiz->needSymbolList = true;
    co_await m_clientComm->disconnect(true, true);
    if (!self || !m_basicBiz) {
        co_return;
    }
    if (m_basicBiz->loggedOut) {
        m_basicBiz->onWsLogout();
    }
    // With the token empty, postRequest refuses requests that need a login, so none goes out with
    // the old token while the new login is pending.
    loginInfo.tok.clear();
    if (m_basicBiz->bizMsgHandler()) {
        m_basicBiz->bizMsgHandler()->onReconnectingWebsocket();
    }
    const BizApiRet3 result = co_await reLogin();
    if (!self || !m_basicBiz || !m_clientComm) {
        co_return;
    }
    // The claim is released after success and failure alike. If it stayed set, the retry scheduled
    // below would return at its first line.
    reLoginInProgress = false;
    m_reLoginTimer.reset();
    if (result.success) {
        co_return;
    }
    m_clientComm->keepConnection = true;
    m_basicBiz->onWebsocketStatus(ConnectionStatus::disconnected, ConnectionStatus::multipleReconnectFail,
                                  QStringLiteral("re-login fail"));
    // Without background reconnecting the failure has been reported above and no further attempt
    // is scheduled.
    if (!m_clientComm->reconnectInBackground) {
        co_return;
    }
    if (m_basicBiz->loggedOut) {
        m_basicBiz->onWsLogout();
        co_return;
    }
    // One shot per failure: each failed attempt arms a new timer, with the shorter delay of 3000
    // while the client is in the foreground and 10000 otherwise. The chain ends with a success or
    // a logout, which is tested again when the timer fires.
    m_reLoginTimer = std::make_unique<AppTimer>();
    m_reLoginTimer->setSingleShot(true);
    QObject::connect(m_reLoginTimer.get(), &AppTimer::timeout, this, [this]() {
        if (m_basicBiz && !m_basicBiz->loggedOut) {
            resetDataAndReLogin();
        }
    });
    m_reLoginTimer->start(m_clientComm->atForeground ? 3000 : 10000);
}

// ---- orders ---------------------------------------------------------------------------

QCoro::Task<OrderRequestResult> KorrinClientAPI::postOrderRequest(const JsonWriter &writer)
{
    const BizApiRet3 reply = co_await signAndPostBody(writer);
    co_return OrderRequestResult::fromReply(reply);
}

// Sends an order in the native format. The symbol must be set, since its name overwrites
// order.sym, and the order is serialised with the exact decimals and checked before the envelope
// is built.
QCoro::Task<OrderRequestResult> KorrinClientAPI::placeNative(Order order, ExactOrderNumbers exact)
{
    if (!order.symbol) {
        co_return OrderRequestResult::failed(QStringLiteral("Symbol is required"));
    }
    order.sym = order.symbol->sym;
    const JsonText orderText = order.toString(exact);
    if (!orderText.ok()) {
        co_return OrderRequestResult::fromReply(refused(orderText.error));
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("OrdReq");
    w.key("Tok").string(loginInfo.tok);
    // orderText is already JSON, so it goes in raw; string() would quote it and the server would
    // see a text instead of an object.
    w.key("OrdReq").raw(orderText.text);
    w.endObject();
    OrderRequestResult result = co_await postOrderRequest(w);
    co_return result;
}

QCoro::Task<OrderRequestResult> KorrinClientAPI::placeOrder(OrderDraft draft)
{
    // The draft's decimals go on the wire as they are; the order's doubles
    // are only what the rest of the client reads of it.
    ExactOrderNumbers exact;
    exact.qty = draft.quantity;
    exact.sl = draft.stopLoss.price;
    exact.tp = draft.takeProfit.price;
    Order order;
    order.ordUser = loginInfo.account;
    order.acct = draft.acct;
    order.side = draft.side;
    order.ordType = draft.type;
    order.symbol = draft.symbol;
    order.execDst = draft.execDst;
    order.tif = draft.tif;
    order.execInst = draft.execInst;
    order.tktId = draft.tktId;
    order.tktType = draft.tktType;
    // The type decides which prices of the draft are used; the others are ignored, so a limit
    // price left in a market draft does not reach the wire.
    switch (draft.type) {
    case OrderType::market:
        exact.slpg = draft.slippage;
        // A market order refers to a ticket only when it closes one, whereas limit and threshold
        // orders take over the draft's ticket id in every case.
        if (draft.tktType == TicketType::toClose) {
            order.refTktId = draft.tktId;
        }
        break;
    case OrderType::limit:
        exact.px = draft.limitPrice;
        exact.slpg = draft.slippage;
        order.refTktId = draft.tktId;
        break;
    case OrderType::stop:
        exact.stopPx = draft.stopPrice;
        break;
    case OrderType::threshold: {
        // px is the bound the price breaks through in the order's direction.
        const bool buy = draft.side == OrderSide::buy;
        // With bounds 1.10 and 1.20, a buy gets px 1.20 and px2 1.10, and a sell gets px 1.10 and
        // px2 1.20.
        exact.px = buy ? draft.upperBound : draft.lowerBound;
        exact.px2 = buy ? draft.lowerBound : draft.upperBound;
        order.refTktId = draft.tktId;
        order.prnAgc = true;
        break;
    }
    case OrderType::na:
        co_return OrderRequestResult::failed(QStringLiteral("An order needs a type"));
    }
    // An absent decimal becomes 0.0 in the order, which therefore cannot tell "not given" from
    // zero. The exact numbers keep that difference and go along to the serialiser.
    const auto held = [](const std::optional<Decimal> &value) {
        return value ? value->toDouble() : 0.0;
    };
    order.ordQty = held(exact.qty);
    order.px = held(exact.px);
    order.px2 = held(exact.px2);
    order.stopPx = held(exact.stopPx);
    order.sl = held(exact.sl);
    order.tp = held(exact.tp);
    order.slpg = held(exact.slpg);
    OrderRequestResult result = co_await placeNative(std::move(order), exact);
    co_return result;
}

QCoro::Task<OrderRequestResult> KorrinClientAPI::cancelOrder(CancelOrderRequest request)
{
    // These references point into the request parameter, which was taken by value and lives in the
    // coroutine frame, so they stay valid across the co_await below.
    const QString &acct = request.acct;
    const QString &origOrdUser = request.origOrdUser;
    const QString &origClOrdId = request.origClOrdId;
    const OrderType ordType = request.ordType;
    const OrderSide side = request.side;
    const double ordQty = request.ordQty;
    const SymbolPtr &symbol = request.symbol;
    const QString &execDst = request.execDst;
    const QString &orgTag = request.orgTag;
    const TimeInForce tif = request.tif;
    if (!symbol) {
        co_return OrderRequestResult::failed(QStringLiteral("Symbol is required"));
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("OrdCxlReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("OrdCxlReq").beginObject();
    w.key("user").string(loginInfo.account);
    w.key("acct").string(acct);
    w.key("orgUser").string(origOrdUser);
    w.key("orgClOrdId").string(origClOrdId);
    w.key("type").string(wireCode(ordType));
    w.key("side").string(wireCode(side));
    putText(w, "qty", ordQty);
    w.key("sym").string(symbol->sym);
    w.key("secType").string(securityClassText(symbol->secType));
    w.key("execDst").string(execDst);
    w.key("orgOrdTag").string(orgTag);
    w.key("txTime").string(Util::formatTime(AppClock::current().currentDateTimeUtc(), true));
    w.key("tif").string(wireCode(tif));
    w.endObject();
    w.endObject();
    OrderRequestResult result = co_await postOrderRequest(w);
    co_return result;
}

// Changes the caller's order in place and reads it only before the first suspension. The changes
// remain even if the request is refused or fails, so the same object must not be passed again
// without restoring its ids and quantity.
QCoro::Task<OrderRequestResult> KorrinClientAPI::replaceOrder(QString acct, Order *order)
{
    if (!order || !order->symbol) {
        co_return OrderRequestResult::failed(QStringLiteral("Symbol is required"));
    }
    // Each old value is saved before its field is overwritten or cleared; the other way round, the
    // request would lose the user, id and tag of the order it replaces.
    order->origOrdUser = order->ordUser;
    order->ordUser = loginInfo.account;
    order->acct = acct;
    order->origClOrdId = order->clOrdId;
    order->clOrdId.clear();
    order->orgTag = order->tag;
    order->tag.clear();
    if (order->ordType == OrderType::market && order->px == 0) {
        order->refTktId = order->tktId;
    }
    // The quantity sent includes cumQty: an ordQty of 3 with a cumQty of 2 goes out as 5.
    order->ordQty = order->ordQty + order->cumQty;
    order->txTime = AppClock::current().currentDateTimeUtc();
    const JsonText orderText = order->toString();
    if (!orderText.ok()) {
        co_return OrderRequestResult::fromReply(refused(orderText.error));
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("OrdCxlRepReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("OrdCxlRepReq").raw(orderText.text);
    w.endObject();
    OrderRequestResult result = co_await postOrderRequest(w);
    co_return result;
}

QCoro::Task<OrderRequestResult> KorrinClientAPI::mergeTickets(QString acct, SymbolPtr symbol,
                                                              QStringList tktIds)
{
    if (!symbol) {
        co_return OrderRequestResult::failed(QStringLiteral("Symbol is required"));
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("TktsMergeReq");
    w.key("Tok").string(loginInfo.tok);
    w.key("TktsMergeReq").beginObject();
    w.key("acct").string(acct);
    w.key("sym").string(symbol->sym);
    // The ticket ids travel as one text, so "11" and "12" become "11,12".
    w.key("tktNo").string(tktIds.join(QLatin1Char(',')));
    w.endObject();
    w.endObject();
    OrderRequestResult result = co_await postOrderRequest(w);
    co_return result;
}

// ---- queries ----------------------------------------------------------------------------

namespace {
// Opens the envelope and leaves it open: the caller adds its own members and must call endObject
// before the writer is finished.
void beginRequest(JsonWriter &w, const char *type, const QString &token)
{
    w.beginObject();
    w.key("MT").string(type);
    w.key("Tok").string(token);
}

void userInfo(JsonWriter &w, const QString &login)
{
    w.key("UserInfo").beginObject();
    w.key("login").string(login);
    w.endObject();
}
} // namespace

QCoro::Task<BizApiRet3> KorrinClientAPI::querySymbolList()
{
    JsonWriter w;
    beginRequest(w, "SymListReq", loginInfo.tok);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryOpenOrders(QString login)
{
    JsonWriter w;
    beginRequest(w, "OpenOrdReq", loginInfo.tok);
    userInfo(w, login);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryNetPosition(QString login)
{
    JsonWriter w;
    beginRequest(w, "NetPosReq", loginInfo.tok);
    userInfo(w, login);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryAccountInfo(QString login)
{
    if (m_basicBiz) {
        // Lowered before the request goes out, so an earlier answer no longer counts while this
        // one is pending.
        m_basicBiz->accountInfoQueried = false;
    }
    JsonWriter w;
    w.beginObject();
    w.key("read_profile_from_bo_tbl").boolean(true);
    w.key("MT").string("GetAcctInfo");
    w.key("Tok").string(loginInfo.tok);
    userInfo(w, login);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryTickets(QString login, QString closedUntil)
{
    JsonWriter w;
    beginRequest(w, "GetTickets", loginInfo.tok);
    userInfo(w, login);
    w.key("GetTickets").beginObject();
    w.key("inclOp").boolean(true);
    w.key("inclCls").boolean(false);
    w.key("clsFrom").string("1970/01/01");
    w.key("clsTo").string(closedUntil);
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryTradeHistory(TradeHistoryRequest request)
{
    // The request is serialised and checked on its own first, because its text is inserted raw and
    // a failed one would spoil the envelope.
    const JsonText requestText = request.toString();
    if (!requestText.ok()) {
        co_return refused(requestText.error);
    }
    JsonWriter w;
    beginRequest(w, "TradeHisReq", loginInfo.tok);
    userInfo(w, loginInfo.account);
    w.key("TradeHisReq").raw(requestText.text);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::queryChart(ChartRequest request, QString orgTag, bool)
{
    JsonWriter w;
    beginRequest(w, "ChartHisReq", loginInfo.tok);
    w.key("ChartHisReq").raw(request.toString());
    w.endObject();
    BizApiRet3 result = co_await postBody(w, orgTag + QStringLiteral(", ZendraMode-ChartHisReq"));
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::subscribeNews()
{
    JsonWriter w;
    beginRequest(w, "SubsNews", loginInfo.tok);
    w.key("Subscribe").boolean(true);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::subscribeEconomicCalendar()
{
    JsonWriter w;
    beginRequest(w, "SubsCalendar", loginInfo.tok);
    w.key("Subscribe").boolean(true);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::changePricingDomain(QString domain)
{
    // Checked here before anything is sent. Without a handler the list is empty, so every domain
    // is refused.
    const QStringList domains =
        m_basicBiz ? m_basicBiz->getAvailableDomainsForAccount(loginInfo.account) : QStringList();
    if (!domains.contains(domain)) {
        co_return BizApiRet3{false,
                             QStringLiteral("Permission violation, user ") + loginInfo.account +
                                 QStringLiteral(" does not allowed to access domain ") + domain,
                             {}};
    }
    JsonWriter w;
    beginRequest(w, "SubscribeToDomain", loginInfo.tok);
    w.key("domain").string(domain);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::transferCertificate(QString certificate, QString transferPassword)
{
    JsonWriter w;
    beginRequest(w, "TransferCert", loginInfo.tok);
    w.key("login").string(loginInfo.account);
    w.key("transfer_pwd").string(transferPassword);
    w.key("cert_b64").string(certificate);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::importCertificate(QString transferPassword)
{
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("ImportCert");
    w.key("login").string(loginInfo.account);
    w.key("transfer_pwd").string(transferPassword);
    w.endObject();
    const JsonText body = w.finish();
    if (!body.ok()) {
        co_return refused(body.error);
    }
    // Posted directly with the login check off and without a "Tok" member, so a certificate can be
    // imported before there is a session.
    BizApiRet3 result = co_await postRequest(body.text, QString(), false);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::changePassword(QString current, QString newPassword, bool investor)
{
    JsonWriter w;
    beginRequest(w, "ChgPwd", loginInfo.tok);
    w.key("ChgPwd").beginObject();
    // This member holds the login as an unquoted number, unlike the other requests here, which
    // send it as text.
    w.key("Login").bareInteger(loginInfo.account);
    w.key("CurPwd").string(current);
    w.key("NewPwd").string(newPassword);
    w.key("IsInvst").boolean(investor);
    w.endObject();
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

QCoro::Task<BizApiRet3> KorrinClientAPI::subscribeMarketData(SymbolPtr symbol, bool toUnsubscribe)
{
    if (!symbol) {
        co_return customErrorBizApiRet3(QStringLiteral("Symbol is required"));
    }
    // L2 subscriptions are counted per symbol, and a request goes out only at the edges. The first
    // subscription gives 1 and is sent, a second gives 2 and is answered here; the first
    // unsubscription gives 1 and is answered here, and the last gives 0 and is sent. Without a
    // market data service the count is 0 and every call is sent.
    const int count =
        m_mds ? m_mds->updateSubscriptionCnt(*symbol, MarketDataType::L2, toUnsubscribe ? -1 : 1) : 0;
    if (toUnsubscribe && count > 0) {
        co_return BizApiRet3{true,
                             QStringLiteral("There are still ") + QString::number(count) +
                                 QStringLiteral(" subscriptions for L2"),
                             {}};
    }
    if (!toUnsubscribe && count >= 2) {
        co_return BizApiRet3{true,
                             QStringLiteral("L2 for ") + symbol->fullName() +
                                 QStringLiteral(" is already subscribed"),
                             {}};
    }
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("QReq");
    w.key("QReq").beginObject();
    w.key("sym").beginArray().string(symbol->sym).endArray();
    // sub_type 1 subscribes and 2 unsubscribes. quote_type is 2 for this L2 request and 1 in the
    // batch request below.
    w.key("sub_type").integer(toUnsubscribe ? 2 : 1);
    w.key("quote_type").integer(2);
    w.endObject();
    w.key("Tok").string(loginInfo.tok);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

// Handles many names in one request. Unlike subscribeMarketData it keeps no count, so an
// unsubscription is sent even if another user of the name remains; the caller has to know that.
QCoro::Task<BizApiRet3> KorrinClientAPI::subscribeMarketDataBatchRequest(QStringList names,
                                                                         bool toUnsubscribe)
{
    if (names.isEmpty()) {
        co_return BizApiRet3{false, QStringLiteral("Symbols is empty"), {}};
    }
    // Names go out as JSON strings: a list of single-quoted texts is no JSON
    // and a strict reader refuses the whole request.
    JsonWriter w;
    w.beginObject();
    w.key("MT").string("QReq");
    w.key("QReq").beginObject();
    w.key("sym").beginArray();
    for (const QString &name : std::as_const(names)) {
        w.string(name);
    }
    w.endArray();
    w.key("sub_type").integer(toUnsubscribe ? 2 : 1);
    w.key("quote_type").integer(1);
    w.endObject();
    w.key("Tok").string(loginInfo.tok);
    w.endObject();
    BizApiRet3 result = co_await postBody(w);
    co_return result;
}

void KorrinClientAPI::reSubscribeSym()
{
    if (!m_basicBiz) {
        return;
    }
    QStringList names;
    for (const SymbolPtr &symbol : m_basicBiz->symbolDict()->allSymbols()) {
        names.append(symbol->sym);
    }
    // An empty dictionary sends nothing, as the batch request would only answer with a failure.
    if (!names.isEmpty()) {
        // Started without waiting, and the outcome is ignored. Passing this as the context ties
        // the callback to the object's lifetime.
        QCoro::connect(subscribeMarketDataBatchRequest(names, false), this, [](const BizApiRet3 &) {});
    }
}
