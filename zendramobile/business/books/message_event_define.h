#pragma once

#include "business/common/trade_message/trade_event_type.h"

#include <QString>

// The event of an execution report by its exec-type code ("0", "4", "RC",
// ...: the whole text, case-sensitive), in the six readings the trade
// messages use: an order's, a ticket closed without or with stop-loss and
// take-profit, and a ticket's stop-loss/take-profit changed from set values,
// to zero, or from none. Any other code gives na.
namespace MessageEventDefine {

TradeEventType getOrderEventStrByExecType(const QString &code, const QString &comment);
TradeEventType closeTicketInitialNoSLAndTPEventStrByExecType(const QString &code);
TradeEventType closeTicketInitialExitSLAndTPEventStrByExecType(const QString &code);
TradeEventType modifyTicketInitialExitSLAndTPEventStrByExecType(const QString &code);
TradeEventType modifyTicketZeroSettingSLAndTPEventStrByExecType(const QString &code);
TradeEventType modifyTicketInitialNoSLAndTPEventStrByExecType(const QString &code, const QString &comment);

} // namespace MessageEventDefine
