/*
 * Builds the pending message for a cancel or replace by copying the working order, laying the
 * requested changes over the copy and letting the native dialect turn it into JSON. The caller's
 * order is not touched, so the message may show values that are not yet in force.
 */
#include "sim_order_acks.h"

#include "sim_json.h"
#include "sim_native_dialect.h"

#include <QDateTime>

namespace SimOrderAcks {

std::optional<QJsonObject> pendingRequest(const SimNativeDialect &dialect, const SimOrderRequest &request,
                                          const std::optional<SimOrder> &working)
{
    const bool cancel = request.kind == SimOrderRequest::Cancel;
    if (!working || (!cancel && request.kind != SimOrderRequest::Replace)) {
        return std::nullopt;
    }
    SimOrder asked = *working;
    asked.txTime = QDateTime::currentDateTimeUtc();
    if (!cancel) {
        // What the replacement asks for, as the engine will apply it.
        if (!request.type.isEmpty()) {
            asked.type = request.type;
            asked.px = request.px;
            asked.px2 = request.px2;
            asked.stopPx = request.stopPx;
        } else if (asked.type == QLatin1String("3")) {
            // For type "3" the request's px becomes the stop price; for other types it replaces
            // px. Zero or less keeps the working price.
            asked.stopPx = request.px > 0 ? request.px : asked.stopPx;
        } else {
            asked.px = request.px > 0 ? request.px : asked.px;
        }
        if (request.qty > 0) {
            asked.qty = request.qty;
        }
        // Unlike price and quantity, sl and tp are copied even when zero, so a request without
        // them shows none.
        asked.sl = request.sl;
        asked.tp = request.tp;
        if (!request.tif.isEmpty()) {
            asked.tif = request.tif;
        }
    }
    QJsonObject info = dialect.order(asked, QStringLiteral("NEW"));
    // These inserts come after order() so that the pending codes replace any values it set.
    info.insert(QStringLiteral("execType"), cancel ? QStringLiteral("6") : QStringLiteral("E"));
    info.insert(QStringLiteral("ordStatus"), cancel ? QStringLiteral("6") : QStringLiteral("E"));
    info.insert(QStringLiteral("origClOrdId"), working->clOrdId);
    QJsonObject message{{QStringLiteral("MT"), QStringLiteral("ExecRp")},
                        {QStringLiteral("Login"), working->acct},
                        {QStringLiteral("txTime"), SimJson::fixTime(asked.txTime)},
                        {QStringLiteral("OrdInfo"), info}};
    message.insert(QStringLiteral("ActionType"), working->tktType == 1 ? 1 : 0);
    return message;
}

} // namespace SimOrderAcks
