/*
 * Reads code and message from an answer body, starting from -1 and the caller's fallback and
 * replacing each when its key is present.
 */
#include "core/network/back_office_answer.h"

#include "generated/json/json_convert.h"

BackOfficeAnswer BackOfficeAnswer::read(const HttpResponse &response, const QString &fallbackMessage)
{
    // A body that is not a map counts as empty, so both defaults stand.
    const QVariantMap body =
        response.data.typeId() == QMetaType::QVariantMap ? response.data.toMap() : QVariantMap();
    BackOfficeAnswer answer{-1, fallbackMessage};
    if (body.contains(QStringLiteral("code"))) {
        answer.code =
            JsonConvert::instance().convert<qint64>(body.value(QStringLiteral("code"))).value_or(-1);
    }
    if (body.contains(QStringLiteral("message"))) {
        answer.message = body.value(QStringLiteral("message")).toString();
    }
    return answer;
}
