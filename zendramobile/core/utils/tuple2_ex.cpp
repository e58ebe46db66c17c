/*
 * Turns the login pair into a map or compact JSON and reads the JSON back. All three functions
 * share the two keys below, so a changed key makes texts written earlier decode to none.
 */
#include "core/utils/tuple2_ex.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kLoginKey = QStringLiteral("LOGIN_FIELD1");
const QString kPasswordKey = QStringLiteral("LOGIN_FIELD2");
} // namespace

QVariantMap Tuple2Ex::toMap(const LoginPair &pair)
{
    return {{kLoginKey, pair.first}, {kPasswordKey, pair.second}};
}

QString Tuple2Ex::encodeToJson(const LoginPair &pair)
{
    QJsonObject object;
    object.insert(kLoginKey, pair.first);
    object.insert(kPasswordKey, pair.second);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<Tuple2Ex::LoginPair> Tuple2Ex::decodeFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // A missing member or one that is not a string reads as an empty text, so the single check
    // below covers those cases too.
    const QString login = object.value(kLoginKey).toString();
    const QString password = object.value(kPasswordKey).toString();
    if (login.isEmpty() || password.isEmpty()) {
        return std::nullopt;
    }
    return LoginPair{login, password};
}
