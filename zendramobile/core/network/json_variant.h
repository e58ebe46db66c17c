#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// JSON text to and from the dynamic values the back-office code works with:
// objects as QVariantMap, arrays as QVariantList, integers as qint64, reals as
// double (2.0 stays a real), null as a null QVariant.
class JsonVariant
{
public:
    // None, with the reason in error, for text that is not one JSON value.
    static std::optional<QVariant> parse(const QByteArray &json, QString *error = nullptr);
    static std::optional<QVariant> parse(const QString &json, QString *error = nullptr)
    {
        return parse(json.toUtf8(), error);
    }
    // Compact JSON; strings escaped, reals in their shortest exact text.
    static QByteArray write(const QVariant &value);
};
