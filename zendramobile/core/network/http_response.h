#pragma once

#include "core/network/http_request.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The failure kinds of the HTTP client.
enum class HttpExceptionType {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // The server offers no protocol version or cipher suite the TLS policy allows.
    protocolRefused,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

inline QString httpExceptionTypeName(HttpExceptionType type)
{
    switch (type) {
    case HttpExceptionType::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpExceptionType::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpExceptionType::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpExceptionType::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpExceptionType::protocolRefused:
        return QStringLiteral("protocolRefused");
    case HttpExceptionType::badResponse:
        return QStringLiteral("badResponse");
    case HttpExceptionType::cancel:
        return QStringLiteral("cancel");
    case HttpExceptionType::connectionError:
        return QStringLiteral("connectionError");
    case HttpExceptionType::unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

// What every call of the HTTP layer answers. A failure has a negative status
// code for back-office calls (-10000 cancelled, -10001 anything else) and
// carries its kind and text in extra.
struct HttpResponse
{
    static constexpr int kCancelledCode = -10000;
    static constexpr int kFailedCode = -10001;
    static inline const QString kExceptionTypeKey = QStringLiteral("HttpExceptionType");
    static inline const QString kExceptionMessageKey = QStringLiteral("HttpExceptionMessage");
    static inline const QString kFixLtrKey = QStringLiteral("FixLtr");

    QVariant data;
    std::optional<int> statusCode;
    QString statusMessage;
    QVariantMap extra;
    HttpRequest request;
    // Header names in lower case, each with its values in arrival order.
    QList<std::pair<QString, QStringList>> headers;

    QVariantMap dataMap() const { return data.toMap(); }
    bool isClientFailure() const { return statusCode && *statusCode <= -9999; }
    std::optional<HttpExceptionType> exceptionType() const
    {
        const QVariant type = extra.value(kExceptionTypeKey);
        if (!type.isValid()) {
            return std::nullopt;
        }
        return type.value<HttpExceptionType>();
    }
    QString exceptionMessage() const { return extra.value(kExceptionMessageKey).toString(); }
};

// A failure raised inside the client: a kind, the client's own message, the
// request, and the response when one arrived.
struct HttpException
{
    HttpExceptionType type = HttpExceptionType::unknown;
    QString message;
    HttpRequest request;
    std::optional<HttpResponse> response;
};

Q_DECLARE_METATYPE(HttpExceptionType)
