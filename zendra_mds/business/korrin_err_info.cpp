#include "zendra_mds/business/korrin_err_info.h"

#include "zendra_mds/util/json_reader.h"

#include <algorithm>
#include <climits>

namespace {

KorrinErrInfo readNative(const std::optional<JsonObject> &object, KorrinErrSubType subType, int absentCode,
                         const char *absentText)
{
    KorrinErrInfo info;
    info.subType = subType;
    if (!object) {
        info.code = absentCode;
        info.desc = QString::fromLatin1(absentText);
        return info;
    }
    // A code beyond int cannot be one of ours; it maps to unknown all the same.
    info.code = int(std::clamp<qint64>(object->integer("code", 1), INT_MIN, INT_MAX));
    info.hint = object->optText("hint");
    info.desc = object->optText("desc");
    return info;
}

} // namespace

KorrinErrInfo KorrinErrInfo::fromKorrin6(const std::optional<JsonObject> &object)
{
    return readNative(object, KorrinErrSubType::korrin6, 1, "unknown error");
}

KorrinErrInfo KorrinErrInfo::fromKorrin6OrdRej(const std::optional<JsonObject> &object)
{
    // 48 has no row in the native table, so korrin6ErrCodeFrom would turn it into unknown, code 1.
    return readNative(object, KorrinErrSubType::korrin6OrdRej, 48, "Reject reason unknown");
}

KorrinErrInfo KorrinErrInfo::fromKorrinMT(const std::optional<JsonObject> &object)
{
    KorrinErrInfo info;
    info.subType = KorrinErrSubType::korrinMT;
    if (!object) {
        info.code = 1;
        info.desc = QStringLiteral("Unknown error.");
        return info;
    }
    // Clamped before narrowing: 4294967296 cast straight to a 32-bit int would give 0, the code of
    // OK. Clamped, it becomes 2147483647, which no member has.
    info.code = int(std::clamp<qint64>(object->integer("EC", 1), INT_MIN, INT_MAX));
    info.desc = object->optText("Desc");
    return info;
}

QString KorrinErrInfo::descInfo() const
{
    if (desc && !desc->isEmpty()) {
        return *desc;
    }
    if (hint && !hint->isEmpty()) {
        return *hint;
    }
    return QString();
}
