#pragma once

#include "zendra_mds/business/biz_api_ret3.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The answer to an order request (place, cancel, cancel-replace, close,
// merge): whether the server took it, its words or the client's reason for
// not sending, and the server's error code of a refusal. What became of an
// accepted request arrives later as an execution report.
struct OrderRequestResult
{
    // The own server's "a signed request is required": the certificate
    // handling answers it, not the message box.
    static constexpr qint64 kSignatureRequired = 120;

    bool success = false;
    QString message;
    // The "code" of the reply's "ErrInfo"; none without one (MT gateways
    // answer theirs as "EC", transport failures have none).
    std::optional<qint64> errorCode;
    // The id the own server gave a new order it took; empty otherwise.
    QString clOrdId;

    static OrderRequestResult accepted(const QString &message = {});
    static OrderRequestResult failed(const QString &message, std::optional<qint64> errorCode = std::nullopt);
    // The result of a posted request, from the client's evaluated reply.
    static OrderRequestResult fromReply(const BizApiRet3 &reply);

    bool signatureRequired() const { return errorCode == kSignatureRequired; }
};
