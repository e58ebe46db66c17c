#pragma once

#include "zendra_mds/util/json_writer.h"

#include <QDateTime>
#include <QStringList>

class JsonObject;

// A native trade-history query, and its echo in the reply.
struct TradeHistoryRequest
{
    QStringList acctList;
    QDateTime startTime;
    QDateTime endTime;
    int fetchOffset = 0;
    int fetchCnt = 0;
    QString sorting;

    // The exact layout the server expects:
    // {"startTime":"20240101-00:00:00","endTime":"...","fetchOffset":0,"fetchCnt":20,"acctList":[1001, 1002],
    // "sorting":"desc"} The accounts go out bare (numbers), so an account that is not an integer refuses the
    // text.
    JsonText toString() const;

    // The echo: "fetchOffset", "fetchCnt" and "sorting" are required.
    static TradeHistoryRequest from(const JsonObject &object);
};
