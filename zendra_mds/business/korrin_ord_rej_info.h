#pragma once

#include "zendra_mds/business/korrin_err_info.h"

#include <QByteArray>
#include <QString>

#include <optional>

class JsonObject;

// A refused cancel or cancel-replace ("OrdCxlRej"), or the refused request of
// an MT "Reject".
struct KorrinOrdRejInfo
{
    std::optional<QString> cxlRejRespTo; // "1" cancel, "2" cancel-replace
    std::optional<QString> ordStatus;    // never filled
    QString clOrdId;
    std::optional<QString> origClOrdId;
    QString txTime;
    std::optional<QString> ordId;
    QString acct;
    std::optional<QString> cxlRejRsn;

    KorrinOrdRejInfo() = default;
    // The native "OrdCxlRej" object.
    explicit KorrinOrdRejInfo(const JsonObject &object);
    // MT: the login of "ReferenceMsg"."RequestInfo" and the error's description.
    static KorrinOrdRejInfo fromMT(const JsonObject &message, const KorrinErrInfo &errInfo);

    // Every field under its key, in order, none as null.
    QByteArray toJson() const;
};
