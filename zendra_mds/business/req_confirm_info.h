#pragma once

#include "zendra_mds/business/trade.h"

#include <QByteArray>
#include <QString>

#include <optional>

class JsonObject;

// An MT request confirmation ("ReqConfirm"), or the refused request inside an
// MT "Reject" ("ReferenceMsg"."RequestInfo").
struct ReqConfirmInfo
{
    Trade trade;
    std::optional<double> balance;
    std::optional<qint64> manager;
    std::optional<qint64> id;
    std::optional<qint64> time;
    std::optional<double> credit;
    std::optional<qint64> login;
    std::optional<double> prices0;
    std::optional<QString> group;
    std::optional<double> prices1;

    // "trade" is a required object.
    static ReqConfirmInfo fromJson(const JsonObject &object);
    QByteArray toJson() const;
};
