/*
 * Turns one JSON trading session into four whole numbers narrowed to int. Hours and minutes are
 * stored as received, with no range or order check.
 */
#include "zendra_mds/business/mt_session_trade.h"

#include "zendra_mds/util/json_reader.h"

MTSessionTrade MTSessionTrade::from(const JsonValue &value)
{
    MTSessionTrade session;
    if (!value.isObject()) {
        return session;
    }
    const JsonObject object = value.toObject();
    session.openHours = int(object.integer("OpenHours"));
    session.openMinutes = int(object.integer("OpenMinutes"));
    session.closeHours = int(object.integer("CloseHours"));
    session.closeMinutes = int(object.integer("CloseMinutes"));
    return session;
}
