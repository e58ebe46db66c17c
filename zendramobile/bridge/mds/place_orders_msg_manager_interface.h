#pragma once

#include "zendra_mds/business/execution_all_data.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/korrin_ord_rej_info.h"
#include "zendra_mds/business/req_confirm_info.h"

#include <optional>

// What the business message handler hands to the order-entry messages: every
// execution bundle and every refused order, cancel or cancel-replace request.
// The order-entry message manager implements it; order entry's
// registration keeps it in the session context, where the handlers find it
// (BusinessMsgLinks). A handler that finds none only logs that nobody took
// them.
class PlaceOrdersMsgManagerInterface
{
public:
    virtual ~PlaceOrdersMsgManagerInterface() = default;

    // One execution bundle; an execution of the signed-in account becomes an
    // order event and its order-result message.
    virtual void onExecutionDataHandle(const ExecutionAllData &data) = 0;
    // A refused request: the native cancel reject, or on MT servers the
    // refused order request with its confirmation.
    virtual void onExecutionOrdRejectData(const KorrinErrInfo &errInfo,
                                          const std::optional<KorrinOrdRejInfo> &reject,
                                          const std::optional<ReqConfirmInfo> &confirmation) = 0;
};
