#pragma once

#include "sim_trading_types.h"

#include <QJsonObject>

#include <optional>

class SimNativeDialect;

// The own server's acknowledgement that it took in a cancel or cancel-replace
// request: an "ExecRp" push whose "OrdInfo" is the request (method NEW,
// execType "6" PendingCancel or "E" PendingReplace, "origClOrdId" the
// working order), sent before the execution that answers it. Clients keep it
// as the pending request until the server has answered.
namespace SimOrderAcks {

// None for new orders, merges and ticket changes, and for a request that
// names no working order.
std::optional<QJsonObject> pendingRequest(const SimNativeDialect &dialect, const SimOrderRequest &request,
                                          const std::optional<SimOrder> &working);

} // namespace SimOrderAcks
