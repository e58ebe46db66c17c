#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QByteArray>
#include <QString>

#include <optional>

class JsonObject;
class JsonWriter;

// An MT trade request as the gateway echoes it in a confirmation or a reject.
// Every field may be absent.
struct Trade
{
    std::optional<QString> symbol;
    std::optional<qint64> orderby;
    std::optional<qint64> type;
    std::optional<qint64> volume;
    std::optional<qint64> crc;
    std::optional<double> price;
    std::optional<double> sl;
    std::optional<QString> comment;
    std::optional<qint64> expiration;
    std::optional<qint64> cmd;
    std::optional<double> tp;
    std::optional<qint64> ieDeviation;
    std::optional<qint64> order;
    // GTC when "expiration" is absent or 0, na otherwise.
    TimeInForce tif = TimeInForce::GTC;

    static Trade fromJson(const JsonObject &object);
    // "symbol" ... "order", then "tif" holding the expiration value; absent
    // values as null.
    QByteArray toJson() const;
    void writeTo(JsonWriter &w) const;

    // The lenient real reading of the gateway: a number as it is, any other
    // value read from its text (none when that is no number).
    static std::optional<double> readReal(const JsonObject &object, std::string_view key);
};
