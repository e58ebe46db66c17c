/*
 * Turns the trading server's offset in minutes into the time and the zone label of a clock. The
 * offset is read from the client, bounded by checkedOffset and then handed to serverDateTime and
 * zoneLabel; the functions keep no state, so the caller carries it from one to the next. A missing
 * offset stays distinct from zero: it gives New York winter time with an empty label, whereas zero
 * is UTC.
 */
#include "business/main/server_clock.h"

#include "bridge/mds/business_manager.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"

#include <cstdlib>

std::optional<int> ServerClock::currentServerOffset(const BusinessManager *business)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (!client || !client->basicBiz()) {
        return std::nullopt;
    }
    return client->basicBiz()->serverInfo.srvTz;
}

std::optional<int> ServerClock::checkedOffset(std::optional<int> offset)
{
    // Both limits are allowed: 1440 passes, 1441 becomes 0, and a missing offset stays missing.
    if (offset && (*offset > kMaxOffsetMinutes || *offset < -kMaxOffsetMinutes)) {
        Log::e(QStringLiteral("ServerClock: the server's time-zone offset of ") +
               NumberFormat::integer(*offset) + QStringLiteral(" minutes is out of range; UTC is shown"));
        return 0;
    }
    return offset;
}

QDateTime ServerClock::serverDateTime(const QDateTime &utcNow, std::optional<int> offset)
{
    // Widened before the multiplication by 60, so a large int cannot overflow. An offset of -300
    // turns 12:00 UTC into 07:00.
    const qint64 minutes = offset.value_or(kNoClientOffset);
    return utcNow.toUTC().addSecs(minutes * 60);
}

QString ServerClock::zoneLabel(std::optional<int> offset, bool newYorkDst)
{
    if (!offset) {
        return {};
    }
    if (*offset == kNoClientOffset) {
        return newYorkDst ? QStringLiteral("EST(DST)") : QStringLiteral("EST");
    }
    // Wide arithmetic: the magnitude of the lowest int does not fit an int.
    const qint64 magnitude = std::abs(qint64(*offset));
    // The sign comes from the whole offset, as the hours alone would lose it: -30 gives
    // "UTC-0:30".
    QString label = *offset >= 0 ? QStringLiteral("UTC+") : QStringLiteral("UTC-");
    label += NumberFormat::integer(magnitude / 60);
    if (const qint64 minutes = magnitude % 60; minutes != 0) {
        label += QLatin1Char(':');
        // An offset of 65 splits into 1 and 5 and needs the zero to read "UTC+1:05".
        if (minutes < 10) {
            label += QLatin1Char('0');
        }
        label += NumberFormat::integer(minutes);
    }
    return label;
}

bool ServerClock::isLabelFixed(std::optional<int> offset)
{
    return offset && *offset != kNoClientOffset;
}
