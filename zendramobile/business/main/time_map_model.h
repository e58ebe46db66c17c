#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// One city of the world clock: its name (a text key), the short zone name
// shown next to its time and stored as the choice, the zone of the time-zone
// database, and the place of its dot on the world map (from the top and the
// left of the map's inner area). The short names are fixed labels: the time
// shown follows the zone's summer time, the label does not.
struct TimeMapModel
{
    QString name;
    QString timeZoneShort;
    QString timeZone;
    double top = 0;
    double left = 0;
    // Marked on the map.
    bool selected = false;

    // {"name", "timeZoneShort", "timeZone", "top", "left"}.
    QVariantMap toMap() const;
    QByteArray toJson() const;
};
