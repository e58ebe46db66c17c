/*
 * Builds the outcome of an order request, either directly from a message or from an evaluated
 * reply. For a reply, success and message are copied, then the order id and error code are picked
 * out of its data when they have the expected type.
 */
#include "zendra_mds/business/order_request_result.h"

#include <QVariant>
#include <QVariantMap>

OrderRequestResult OrderRequestResult::accepted(const QString &message)
{
    return {true, message, std::nullopt, {}};
}

OrderRequestResult OrderRequestResult::failed(const QString &message, std::optional<qint64> errorCode)
{
    return {false, message, errorCode, {}};
}

OrderRequestResult OrderRequestResult::fromReply(const BizApiRet3 &reply)
{
    OrderRequestResult result{reply.success, reply.message, std::nullopt, {}};
    const QVariant clOrdId = reply.data.value(QStringLiteral("clOrdId"));
    if (clOrdId.typeId() == QMetaType::QString) {
        result.clOrdId = clOrdId.toString();
    }
    const QVariant errInfo = reply.data.value(QStringLiteral("ErrInfo"));
    if (errInfo.typeId() == QMetaType::QVariantMap) {
        const QVariant code = errInfo.toMap().value(QStringLiteral("code"));
        // Only integer types count as a code. A code sent as the text "120" leaves errorCode
        // empty, and signatureRequired then returns false.
        switch (code.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            result.errorCode = code.toLongLong();
            break;
        default:
            break;
        }
    }
    return result;
}
