/*
 * Splits one execution message into its optional sections. Every section is guarded by has(), so a
 * missing member leaves its field unset, which callers can tell from a list that arrived empty.
 */
#include "zendra_mds/business/execution_all_data.h"

#include "zendra_mds/util/json_reader.h"

ExecutionAllData ExecutionAllData::from(const JsonObject &envelope, const SymbolDict &dict)
{
    ExecutionAllData bundle;
    if (envelope.has("Login")) {
        bundle.login = envelope.requiredText("Login");
    }
    if (envelope.has("ExecRp")) {
        // The report gets the whole envelope, not just "ExecRp", because it also reads siblings
        // such as "ActionType", "Comment" and "DIVIDEND".
        bundle.report = ExecutionReport::from(envelope, dict);
    }
    if (envelope.has("ErrInfo")) {
        bundle.errInfo = KorrinErrInfo::fromKorrin6(envelope.requiredObject("ErrInfo"));
    }
    if (envelope.has("OrdInfo")) {
        bundle.ordInfo = Order::from(envelope.requiredObject("OrdInfo"), dict);
    }
    if (envelope.has("NetTicketAry")) {
        bundle.netTickets = NetTicket::fromList(envelope, dict);
    }
    if (envelope.has("TicketAry")) {
        bundle.tickets = Ticket::fromList(envelope, dict);
    }
    if (envelope.has("PositionAry")) {
        bundle.positions = NetPosition::fromList(envelope, dict);
    }
    if (envelope.has("AcctVal")) {
        bundle.acctVal = AcctValue(envelope.requiredObject("AcctVal"));
    }
    if (envelope.has("ActionType")) {
        bundle.actionType = orderActionTypeFrom(envelope.optInteger("ActionType"));
    }
    return bundle;
}
