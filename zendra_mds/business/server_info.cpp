/*
 * Builds the server settings in one of two ways: the constructor reads them from a configuration
 * object, while fromMT fixes two of them and takes only the time offset from the reply.
 */
#include "zendra_mds/business/server_info.h"

#include "zendra_mds/util/json_reader.h"

#include <algorithm>
#include <climits>

namespace {

int minutes(qint64 value)
{
    // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping.
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

ServerInfo::ServerInfo(const JsonObject &cfgCommon)
{
    if (const auto lotTrading = cfgCommon.value("EnableLotTrading")) {
        if (lotTrading->isBool()) {
            enableLotTrading = lotTrading->toBool();
        } else if (lotTrading->isInteger()) {
            // Integers other than 1 turn it off, while a text leaves the default.
            enableLotTrading = lotTrading->toInteger() == 1;
        }
    }
    srvExecMode = executionModeFrom(cfgCommon.text("srvExecMode"));
    srvTz = minutes(cfgCommon.integer("srvTz"));
}

ServerInfo ServerInfo::fromMT(const JsonObject &reply)
{
    ServerInfo info;
    info.enableLotTrading = true;
    info.srvExecMode = ExecutionMode::ticket;
    // Without "ConCommon" the offset stays 0.
    if (const auto common = reply.optObject("ConCommon")) {
        info.srvTz = minutes(common->integer("timezone"));
    }
    return info;
}
