/*
 * Converts between the simulator's values and their texts on the wire: JSON objects, UTC time
 * stamps and decimal numbers. The methods are static and keep no state. Those that return an
 * optional answer none for input they cannot read, so a caller can tell bad input from a real zero
 * or an empty object.
 */
#include "sim_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <charconv>
#include <cmath>

QByteArray SimJson::text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> SimJson::parseObject(const QByteArray &text, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) {
            *error = parseError.errorString();
        }
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error) {
            *error = QStringLiteral("not a JSON object");
        }
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QJsonObject> SimJson::objectOrText(const QJsonValue &value)
{
    if (value.isObject()) {
        return value.toObject();
    }
    if (value.isString()) {
        return parseObject(value.toString().toUtf8());
    }
    return std::nullopt;
}

QString SimJson::fixTime(const QDateTime &time, bool withMillis)
{
    const QDateTime utc = time.toUTC();
    return utc.toString(withMillis ? QStringLiteral("yyyyMMdd-HH:mm:ss.zzz")
                                   : QStringLiteral("yyyyMMdd-HH:mm:ss"));
}

std::optional<QDateTime> SimJson::parseFixTime(const QString &text)
{
    if (text.size() < 17) {
        return std::nullopt;
    }
    bool ok[5] = {};
    const int date = text.left(8).toInt(&ok[0]);
    const int hour = text.mid(9, 2).toInt(&ok[1]);
    const int minute = text.mid(12, 2).toInt(&ok[2]);
    const int second = text.mid(15, 2).toInt(&ok[3]);
    int millis = 0;
    ok[4] = true;
    // In "20240102-03:04:05.678" the hour starts at 9, the minute at 12, the second at 15 and the
    // milliseconds at 18. The date is read as the number 20240102 and split below into 2024, 1 and
    // 2.
    if (text.size() >= 19) {
        millis = text.mid(18).toInt(&ok[4]);
    }
    for (bool b : ok) {
        if (!b) {
            return std::nullopt;
        }
    }
    const QDate day(date / 10000, (date / 100) % 100, date % 100);
    if (!day.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, QTime(0, 0), Qt::UTC)
        .addMSecs(((hour * 60LL + minute) * 60 + second) * 1000 + millis);
}

QString SimJson::barTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SimJson::numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // to_chars writes 2 as "2", which becomes "2.0" here. A text with a dot or an exponent, such
    // as "1e+22", stays as it is, and so do infinities and NaN.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

std::optional<double> SimJson::toDouble(const QJsonValue &value)
{
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok) {
            return d;
        }
    }
    return std::nullopt;
}

QString SimJson::toText(const QJsonValue &value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly, so 12345 comes out as "12345" without
        // ".0", which is how logins and order numbers are turned into ids.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return QString::number(qint64(d));
        }
        return numberText(d);
    }
    return {};
}

double SimJson::round(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    // With 4 decimals 1.23456 becomes 12345.6, then 12346, then 1.2346; halves go away from zero.
    return std::round(value * factor) / factor;
}

quint64 SimJson::stableHash(const QString &text)
{
    quint64 h = 1469598103934665603ULL;
    for (char c : text.toUtf8()) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would make the hash differ between platforms.
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return h;
}
