#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Small helpers for the simulator's side of the wire: compact JSON text,
// strict object parsing, the protocol's time stamps and number texts.
class SimJson
{
public:
    static QByteArray text(const QJsonObject &object);
    static QString textString(const QJsonObject &object) { return QString::fromUtf8(text(object)); }
    // The object of a JSON text; none (with a reason) for anything else.
    static std::optional<QJsonObject> parseObject(const QByteArray &text, QString *error = nullptr);
    // A member that may be an embedded object or the JSON text of one.
    static std::optional<QJsonObject> objectOrText(const QJsonValue &value);

    // FIX time stamp "yyyyMMdd-HH:mm:ss[.zzz]" in UTC.
    static QString fixTime(const QDateTime &time, bool withMillis = true);
    // Reads the FIX stamp (fixed positions, separators not examined) as UTC; none when too short.
    static std::optional<QDateTime> parseFixTime(const QString &text);
    // "yyyy-MM-dd HH:mm:ss" for chart bars.
    static QString barTime(const QDateTime &time);

    // Shortest decimal text that reads back to the same double; whole values keep ".0".
    static QString numberText(double value);
    // The double of a member written as a number or as a decimal text; none for anything else.
    static std::optional<double> toDouble(const QJsonValue &value);
    // Text of a member that may be a string or a whole number.
    static QString toText(const QJsonValue &value);

    // FNV-1a of the UTF-8 text: a hash that is the same in every run (seeds of the random walks).
    static quint64 stableHash(const QString &text);

    // Rounds to `decimals` places the way a price feed quotes.
    static double round(double value, int decimals);
};
