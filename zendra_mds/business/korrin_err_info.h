#pragma once

#include "zendra_mds/business/korrin_err_code.h"

#include <QString>

#include <optional>

class JsonObject;

// The "ErrInfo" that any trading-server message or reply may carry.
struct KorrinErrInfo
{
    // A bare record: code -1, sub type na, no hint, no description.
    int code = -1;
    std::optional<QString> hint;
    std::optional<QString> desc;
    KorrinErrSubType subType = KorrinErrSubType::na;

    // Native server: "code" (1 when absent), "hint", "desc". For none: code 1,
    // "unknown error".
    static KorrinErrInfo fromKorrin6(const std::optional<JsonObject> &object);
    // MT gateway: "EC" (1 when absent), "Desc". For none: code 1, "Unknown error.".
    static KorrinErrInfo fromKorrinMT(const std::optional<JsonObject> &object);
    // Native order-cancel reject. For none: code 48, "Reject reason unknown".
    static KorrinErrInfo fromKorrin6OrdRej(const std::optional<JsonObject> &object);

    // desc when non-empty, else hint when non-empty, else the empty text.
    QString descInfo() const;

    bool operator==(const KorrinErrInfo &other) const { return code == other.code; }
    bool operator==(Korrin6ErrCode member) const { return code == errCode(member); }
    bool operator==(KorrinMTErrCode member) const { return code == errCode(member); }
    // Compared with any sub type it answers whether this is the "reason
    // unknown" reject (sub type korrin6OrdRej, code 48): the order-entry
    // messages test a reject that way.
    bool operator==(KorrinErrSubType) const
    {
        return subType == KorrinErrSubType::korrin6OrdRej && code == 48;
    }
};
