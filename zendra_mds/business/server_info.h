#pragma once

#include "zendra_mds/business/biz_obj_def.h"

class JsonObject;

// Server settings that come with the account information.
struct ServerInfo
{
    bool enableLotTrading = true;
    ExecutionMode srvExecMode = ExecutionMode::na;
    // The server's offset from UTC in minutes; MT quote and bar times are
    // shifted back by it.
    int srvTz = 0;

    ServerInfo() = default;
    // Native "CfgCommon": "EnableLotTrading" (bool, or integer 1 for true;
    // anything else leaves true), "srvExecMode" (text), "srvTz" (integer).
    explicit ServerInfo(const JsonObject &cfgCommon);
    // MT: the whole "GetAcctInfo" reply; lot trading on, ticket mode, and
    // "ConCommon"."timezone".
    static ServerInfo fromMT(const JsonObject &reply);
};
