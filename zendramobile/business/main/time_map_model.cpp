/*
 * Writes a city of the world clock as a variant map or as JSON text, with the same five keys in
 * both.
 */
#include "business/main/time_map_model.h"

#include "zendra_mds/util/json_writer.h"

QVariantMap TimeMapModel::toMap() const
{
    // The selected mark is left out here and in toJson; a field added to one belongs in the other
    // too.
    return {
        {QStringLiteral("name"), name},         {QStringLiteral("timeZoneShort"), timeZoneShort},
        {QStringLiteral("timeZone"), timeZone}, {QStringLiteral("top"), top},
        {QStringLiteral("left"), left},
    };
}

QByteArray TimeMapModel::toJson() const
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("name").string(name);
    writer.key("timeZoneShort").string(timeZoneShort);
    writer.key("timeZone").string(timeZone);
    writer.key("top").number(top);
    writer.key("left").number(left);
    writer.endObject();
    return writer.finish().text;
}
