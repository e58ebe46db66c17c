#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// The remembered login pair (login, password) as stored in the preferences.
// Its JSON text holds a password, so it is only ever stored encrypted.
class Tuple2Ex
{
public:
    using LoginPair = std::pair<QString, QString>;

    // {"LOGIN_FIELD1": login, "LOGIN_FIELD2": password}
    static QVariantMap toMap(const LoginPair &pair);
    static QString encodeToJson(const LoginPair &pair);
    // None unless the text is a JSON object with both members present and not empty.
    static std::optional<LoginPair> decodeFromJson(const QString &json);
};
