#pragma once

#include "business/common/trade_message/trade_event_type.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/execution_report.h"

#include <QString>

// What a trade message is built from when it comes from an execution report
// of the trade history: the event, for a report on a ticket the action text
// ("at Market", "SL: 1.10000 TP: 1.30000 -> SL: ..."), whether the report
// becomes a message at all, the side word, and the pieces of the one-line
// text. Composed in English from fixed words; never translated. Every call
// computes afresh from the report.
struct TradeInfoTuple
{
    TradeEventType event = TradeEventType::na;
    // Empty for a report that does not act on a ticket.
    QString actionText;
    // False: the report makes no message.
    bool shown = true;
};

// A ticket's stop-loss and take-profit after and before the report; a ticket
// whose levels are held as a threshold order has them as its two bounds.
struct TicketActionLevels
{
    double newSl = 0;
    double newTp = 0;
    double oldSl = 0;
    double oldTp = 0;
};

class ExecutionReportExtend
{
public:
    static TradeInfoTuple tradeInfoTuple(const ExecutionReport &report);
    static QString ticketActionMessage(const ExecutionReport &report);
    // "Bought"/"Sold" for fills, allocations and distributions, else
    // "Buy"/"Sell"; a threshold order in ticket mode names the other side.
    static QString sideStr(const ExecutionReport &report, ExecutionMode mode);
    static TicketActionLevels ticketActionSLTP(const ExecutionReport &report);

    // "Order#" + the order id, or "Ticket#" + the ticket id for what acts on
    // a ticket (not in position mode).
    static QString fullId(const ExecutionReport &report, ExecutionMode mode);
    // The symbol name, the action or price text, the destination and time in
    // force, and for refusals the error text.
    static QString lastMsg(const ExecutionReport &report, ExecutionMode mode);
    // "on DUZO GTC", or "on " + destination + " " + market maker.
    static QString execFullDst(const ExecutionReport &report);
    static QString orderActionMessage(const ExecutionReport &report, ExecutionMode mode);
    static QString orderActionPriceDesc(const ExecutionReport &report);

    // A price of the report's symbol: its decimals, at least 2.
    static QString priceText(const ExecutionReport &report, double value);
};
