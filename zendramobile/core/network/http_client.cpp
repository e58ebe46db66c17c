#include "core/network/http_client.h"

#include "core/network/gzip_decoder.h"
#include "core/network/json_variant.h"
#include "core/network/zendra_http_overrides.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>

#include <qcoro/qcorosignal.h>

#include <cstring>
#include <memory>

namespace {

// The body of a request that must reach the server at most once (an order, a
// password change). The network stack sends a request again by itself when
// its connection drops before the answer; for these it cannot read the body a
// second time and fails the request instead, since the server may already
// have carried it out.
class SendOnceBody : public QIODevice
{
public:
    explicit SendOnceBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_data.size()) - m_read);
        if (count <= 0) {
            return m_read >= m_data.size() ? -1 : 0;
        }
        std::memcpy(data, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Requests the protocol allows to repeat; any other is sent once.
bool repeatable(const QString &method)
{
    return method == QLatin1String("GET") || method == QLatin1String("HEAD") ||
           method == QLatin1String("PUT") || method == QLatin1String("DELETE") ||
           method == QLatin1String("OPTIONS");
}

enum class AbortReason { none, connectTimeout, receiveTimeout, cancelled, tooLarge };

class ReplyWatch;

// Every reply whose caller still waits for it, for cancelAll().
QList<ReplyWatch *> &watches()
{
    static QList<ReplyWatch *> all;
    return all;
}

// Watches one reply: runs the two time-outs, collects the body under the size
// limit and aborts the reply for a time-out, a cancellation or an oversized body.
class ReplyWatch : public QObject
{
    Q_OBJECT
public:
    ReplyWatch(QNetworkReply *reply, const CancelTokenPtr &cancelToken, int connectTimeoutMs,
               int receiveTimeoutMs)
        : m_reply(reply)
        , m_receiveTimeoutMs(receiveTimeoutMs)
    {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        connect(&m_connectTimer, &AppTimer::timeout, this, [this]() { abort(AbortReason::connectTimeout); });
        connect(&m_receiveTimer, &AppTimer::timeout, this, [this]() { abort(AbortReason::receiveTimeout); });
        // The connection stands once TLS is up (or the request went out on a plain one).
        connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::connected);
        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::connected);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) {
                connected();
            }
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::dataArrived);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::dataArrived);
        connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
            // Recorded for the failure text only; verification is never relaxed.
            for (const QSslError &error : errors) {
                m_sslErrors << error.errorString();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this]() {
            m_connectTimer.stop();
            m_receiveTimer.stop();
            collect();
        });
        if (cancelToken) {
            connect(cancelToken.get(), &CancelToken::cancelled, this,
                    [this]() { abort(AbortReason::cancelled); });
        }
        m_connectTimer.start(connectTimeoutMs);
        watches().append(this);
    }
    ~ReplyWatch() override { watches().removeOne(this); }

    void cancel() { abort(AbortReason::cancelled); }
    AbortReason reason() const { return m_reason; }
    QByteArray body() const { return m_body; }
    QStringList sslErrors() const { return m_sslErrors; }

private:
    void connected()
    {
        if (m_connectTimer.isActive()) {
            m_connectTimer.stop();
            m_receiveTimer.start(m_receiveTimeoutMs);
        }
    }

    void dataArrived()
    {
        // The deadline stays where it is: a byte now and then must not keep the caller waiting.
        connected();
        collect();
    }

    void collect()
    {
        // A reply ended before its request went out (a refused peer) was never opened.
        if (!m_reply || m_reason != AbortReason::none || !m_reply->isOpen()) {
            return;
        }
        m_body += m_reply->readAll();
        if (m_body.size() > GzipDecoder::kDefaultLimit) {
            abort(AbortReason::tooLarge);
        }
    }

    void abort(AbortReason reason)
    {
        if (m_reason != AbortReason::none || !m_reply || m_reply->isFinished()) {
            return;
        }
        m_reason = reason;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_body.clear();
        m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    AppTimer m_connectTimer;
    AppTimer m_receiveTimer;
    int m_receiveTimeoutMs;
    AbortReason m_reason = AbortReason::none;
    QByteArray m_body;
    QStringList m_sslErrors;
};

HttpExceptionType kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpExceptionType::badCertificate;
    case QNetworkReply::TimeoutError:
        return HttpExceptionType::connectionTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpExceptionType::cancel;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ContentReSendError:
        return HttpExceptionType::connectionError;
    default:
        return HttpExceptionType::unknown;
    }
}

QList<std::pair<QString, QStringList>> headersOf(const QNetworkReply *reply)
{
    QList<std::pair<QString, QStringList>> headers;
    for (const auto &[rawName, rawValue] : reply->rawHeaderPairs()) {
        const QString name = QString::fromLatin1(rawName).toLower();
        const QString value = QString::fromLatin1(rawValue);
        auto it = std::find_if(headers.begin(), headers.end(),
                               [&](const auto &entry) { return entry.first == name; });
        if (it == headers.end()) {
            headers.append({name, QStringList{value}});
        } else {
            it->second.append(value);
        }
    }
    return headers;
}

// The body as the caller asked for it; none (with the reason) when it cannot be decoded.
std::optional<QVariant> decodeBody(const QByteArray &bytes, HttpResponseType type, QString *error)
{
    if (type == HttpResponseType::bytes) {
        return QVariant(bytes);
    }
    const auto text = GzipDecoder::decode(bytes, GzipDecoder::kDefaultLimit, error);
    if (!text) {
        return std::nullopt;
    }
    if (type == HttpResponseType::json) {
        const QString trimmed = text->trimmed();
        if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
            if (auto json = JsonVariant::parse(trimmed)) {
                return *json;
            }
        }
    }
    return QVariant(*text);
}

HttpException failure(const HttpRequest &request, HttpExceptionType type, const QString &message,
                      std::optional<HttpResponse> response = std::nullopt)
{
    return HttpException{type, message, request, std::move(response)};
}

} // namespace

QByteArray HttpClient::bodyBytes(const QVariant &body)
{
    if (body.isNull()) {
        return {};
    }
    switch (body.typeId()) {
    case QMetaType::QByteArray:
        return body.toByteArray();
    case QMetaType::QString:
        return body.toString().toUtf8();
    default:
        return JsonVariant::write(body);
    }
}

void HttpClient::cancelAll()
{
    // An aborted reply finishes at once, but its caller resumes through the
    // event loop (the end of the reply is delivered queued). At exit that
    // loop may never turn again: the posted events are delivered here until
    // every caller has resumed, and a request a caller starts on the way is
    // cancelled in the next round.
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds && !watches().isEmpty(); ++round) {
        const QList<ReplyWatch *> now = watches();
        for (ReplyWatch *watch : now) {
            if (watches().contains(watch)) {
                watch->cancel();
            }
        }
        if (!QCoreApplication::instance()) {
            return;
        }
        QCoreApplication::sendPostedEvents();
    }
}

void HttpClient::shutDown()
{
    cancelAll();
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ZendraHttpOverrides::deleteClients();
}

QCoro::Task<HttpOutcome> HttpClient::send(QNetworkAccessManager *manager, HttpRequest request,
                                          int connectTimeoutMs, int receiveTimeoutMs)
{
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        co_return failure(request, HttpExceptionType::cancel, QStringLiteral("The request was cancelled."));
    }
    const QUrl url = request.url();
    if (!url.isValid()) {
        co_return failure(request, HttpExceptionType::unknown,
                          QStringLiteral("Invalid address: ") + request.address);
    }
    // Requests carry tokens, passwords and account data: TLS only.
    if (url.scheme() != QLatin1String("https")) {
        co_return failure(request, HttpExceptionType::unknown,
                          QStringLiteral("Only https addresses are requested: ") + request.address);
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setSslConfiguration(ZendraHttpOverrides::sslConfiguration());
    for (const auto &[name, value] : request.headers.entries()) {
        networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    const QByteArray body = bodyBytes(request.body);
    if (request.hasBody()) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 request.contentType.isEmpty()
                                     ? QStringLiteral("application/json; charset=utf-8")
                                     : request.contentType);
    }

    QNetworkReply *rawReply = nullptr;
    if (request.method == QLatin1String("GET") && body.isEmpty()) {
        rawReply = manager->get(networkRequest);
    } else if (request.method == QLatin1String("HEAD")) {
        rawReply = manager->head(networkRequest);
    } else if (repeatable(request.method)) {
        rawReply = manager->sendCustomRequest(networkRequest, request.method.toLatin1(), body);
    } else {
        // Streamed from the device as it is, so the stack keeps no copy to send again.
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *upload = new SendOnceBody(body);
        rawReply = manager->sendCustomRequest(networkRequest, request.method.toLatin1(), upload);
        upload->setParent(rawReply);
    }
    // The reply may finish inside a timer's or a cancel token's signal, and this
    // coroutine then runs on inside that emission: both objects go later.
    const auto later = [](QObject *object) {
        object->deleteLater();
    };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(rawReply, later);
    std::unique_ptr<ReplyWatch, decltype(later)> watchHolder(
        new ReplyWatch(rawReply, request.cancelToken, connectTimeoutMs, receiveTimeoutMs), later);
    const ReplyWatch &watch = *watchHolder;
    if (!reply->isFinished()) {
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    }
    // The caller waits no more; the watch itself goes later.
    watches().removeOne(watchHolder.get());

    switch (watch.reason()) {
    case AbortReason::connectTimeout:
        co_return failure(request, HttpExceptionType::connectionTimeout,
                          QStringLiteral("The connection timed out after ") +
                              NumberFormat::integer(connectTimeoutMs) + QStringLiteral(" ms."));
    case AbortReason::receiveTimeout:
        co_return failure(request, HttpExceptionType::receiveTimeout,
                          QStringLiteral("No data received for ") + NumberFormat::integer(receiveTimeoutMs) +
                              QStringLiteral(" ms."));
    case AbortReason::cancelled:
        co_return failure(request, HttpExceptionType::cancel, QStringLiteral("The request was cancelled."));
    case AbortReason::tooLarge:
        co_return failure(request, HttpExceptionType::unknown, QStringLiteral("The reply is too large."));
    case AbortReason::none:
        break;
    }

    const QVariant refusedPeer = reply->property(ZendraHttpOverrides::kPeerRefusedProperty);
    if (refusedPeer.isValid()) {
        co_return failure(request, HttpExceptionType::badCertificate, refusedPeer.toString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        HttpExceptionType kind = kindOf(reply->error());
        QString message = reply->errorString();
        if (kind == HttpExceptionType::badCertificate && !watch.sslErrors().isEmpty()) {
            message = watch.sslErrors().join(QStringLiteral("; "));
        } else if (kind == HttpExceptionType::badCertificate) {
            // The handshake broke with the certificate unquestioned: the two
            // sides have no version or suite in common.
            kind = HttpExceptionType::protocolRefused;
        } else if (reply->error() == QNetworkReply::ContentReSendError) {
            message =
                QStringLiteral("The connection dropped before the answer; the request may have been carried "
                               "out and was not sent again.");
        }
        co_return failure(request, kind, message);
    }

    HttpResponse response;
    response.request = request;
    response.statusCode = status.toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = headersOf(reply.get());
    QString decodeError;
    const auto data = decodeBody(watch.body(), request.responseType, &decodeError);
    if (!data) {
        co_return failure(request, HttpExceptionType::unknown, decodeError, response);
    }
    response.data = *data;
    if (*response.statusCode < 200 || *response.statusCode > 299) {
        co_return failure(request, HttpExceptionType::badResponse,
                          QStringLiteral("The server answered with status ") +
                              NumberFormat::integer(*response.statusCode) + QLatin1Char('.'),
                          response);
    }
    co_return response;
}

#include "http_client.moc"
