#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/net_ticket.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QString>

#include <optional>

class JsonObject;
class SymbolDict;

// Everything one "ExecRp" message changed. A field is present only when the
// message carried its member.
struct ExecutionAllData
{
    std::optional<ExecutionReport> report;
    std::optional<KorrinErrInfo> errInfo;
    std::optional<AcctValue> acctVal;
    std::optional<Order> ordInfo;
    std::optional<OrderActionType> actionType;
    std::optional<QList<Ticket>> tickets;
    std::optional<QList<NetTicket>> netTickets;
    std::optional<QList<NetPosition>> positions;
    QString login;
    QString method; // the MT envelope's "Method" text

    // The native bundle. Both ticket lists come from "NetTicketAry" when a
    // message carries it.
    static ExecutionAllData from(const JsonObject &envelope, const SymbolDict &dict);
};
