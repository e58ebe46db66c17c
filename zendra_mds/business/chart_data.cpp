/*
 * Turns bar-history requests into JSON text and reads the replies back into bars, for two wire
 * forms, native and MT. A ChartRequest is written by toString or toMTString; its echo in a reply
 * goes through ChartRequest::from, and the bars through ChartBar::from or ChartBar::fromMT, which
 * share the price reading and differ in how they read the time. ChartData joins echo and bars. A
 * reply holding exactly one empty bar means the end of a request, so the year-zero time of a
 * default bar carries meaning.
 */
#include "zendra_mds/business/chart_data.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include "core/utils/app_clock.h"

#include <algorithm>
#include <climits>

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so an oversized number in an echo
// keeps its sign.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// The members both request forms begin with.
void writeHead(JsonWriter &w, const ChartRequest &request)
{
    w.key("reqId").integer(request.reqId);
    w.key("sym").string(request.sym);
    // The type's integer value and the days travel as JSON texts, not numbers; ChartRequest::from
    // reads them back as texts, so both sides must change together.
    w.key("type").string(WireNumber::integerText(int(request.type)));
    w.key("days").string(WireNumber::integerText(request.days));
}

void readValues(ChartBar &bar, const JsonObject &object)
{
    bar.o = object.number("o");
    bar.c = object.number("c");
    bar.h = object.number("h");
    bar.l = object.number("l");
    bar.v = object.number("v");
}

} // namespace

ChartRequest::ChartRequest()
    : endTime(AppClock::current().currentDateTimeUtc())
{}

// offset is not a parameter: it stays 0 unless it is set on the object before toMTString(true).
ChartRequest::ChartRequest(qint64 reqId, const QString &sym, ChartType type, int days,
                           const QDateTime &endTime, int groupSize)
    : reqId(reqId)
    , sym(sym)
    , type(type)
    , days(days)
    , endTime(endTime)
    , groupSize(groupSize)
{}

ChartRequest ChartRequest::from(const std::optional<JsonObject> &echo)
{
    ChartRequest request;
    if (!echo) {
        return request;
    }
    request.reqId = echo->integer("reqId");
    request.sym = echo->text("sym");
    request.type = chartTypeFrom(echo->text("type"));
    request.days = clampedInt(Util::strToInt(echo->text("days")));
    request.endTime = Util::parseTime(echo->text("endTime"), true);
    request.groupSize = clampedInt(echo->integer("groupSize"));
    return request;
}

// Three days of 5-minute bars give 3 * 1440 / 5 = 864. The product is taken in 64 bits because a
// large day count would overflow an int, and the division drops a partial bar: one day in groups
// of 7 gives 205.
qint64 ChartRequest::amount() const
{
    if (type == ChartType::daily) {
        return days;
    }
    // A minute chart always has a positive group size; 0 must not divide.
    return groupSize > 0 ? qint64(days) * 1440 / groupSize : 0;
}

QByteArray ChartRequest::toString() const
{
    JsonWriter w;
    w.beginObject();
    writeHead(w, *this);
    w.key("endTime").string(Util::formatTime(endTime, false));
    w.key("groupSize").integer(groupSize);
    w.endObject();
    return w.finish().text;
}

QByteArray ChartRequest::toMTString(bool paging) const
{
    JsonWriter w;
    w.beginObject();
    writeHead(w, *this);
    w.key("groupSize").integer(groupSize);
    // The period is in minutes, so a daily chart sends 1440 whatever its groupSize holds.
    w.key("period").integer(type == ChartType::daily ? 1440 : groupSize);
    if (paging) {
        w.key("endTime").string(Util::formatTime(endTime, false));
    }
    w.key("amount").integer(amount());
    if (paging) {
        w.key("ref_pos").beginObject();
        w.key("offset").integer(offset);
        // Whole seconds: the milliseconds of endTime are dropped by the integer division.
        w.key("last_bar_t").integer(endTime.toMSecsSinceEpoch() / 1000);
        w.endObject();
    }
    w.endObject();
    return w.finish().text;
}

ChartBar::ChartBar()
    : time(Util::yearZero(true))
{}

// A missing or short text gives year zero, while a non-digit at a digit position throws. The
// separators are not checked and anything after the 19th character is ignored.
QDateTime ChartBar::parseTime(const std::optional<QString> &text)
{
    if (!text || text->size() < 19) {
        return Util::yearZero(true);
    }
    // In "2024-01-02 03:04:05" the parts start at 0, 5, 8, 11, 14 and 17. Checking each character
    // first keeps signs and blanks, which toInt could accept, from passing as digits.
    const auto part = [&text](qsizetype from, qsizetype length) {
        const QStringView digits = QStringView(*text).mid(from, length);
        for (const QChar ch : digits) {
            if (ch < u'0' || ch > u'9') {
                throw WireFormatError(QStringLiteral("bar time \"%1\" is not readable").arg(*text));
            }
        }
        return digits.toInt();
    };
    return Util::calendarTime(part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2), 0,
                              true);
}

ChartBar ChartBar::from(const JsonObject &object)
{
    ChartBar bar;
    readValues(bar, object);
    bar.time = parseTime(object.optText("t"));
    return bar;
}

ChartBar ChartBar::fromMT(const JsonObject &object, qint64 shiftMs)
{
    ChartBar bar;
    readValues(bar, object);
    bar.time = Util::fromEpochSeconds(object.requiredNumber("t"), shiftMs);
    return bar;
}

// The time has to be year zero as well, so a bar of zeros with a real time is still data.
bool ChartBar::isEmpty() const
{
    return o == 0 && c == 0 && h == 0 && l == 0 && v == 0 && Util::isYearZero(time);
}

QVariantMap ChartBar::toMap() const
{
    return {
        {QStringLiteral("time"), time.toMSecsSinceEpoch()},
        {QStringLiteral("open"), o},
        {QStringLiteral("high"), h},
        {QStringLiteral("low"), l},
        {QStringLiteral("close"), c},
        {QStringLiteral("volume"), v},
    };
}

// Uses the same keys and millisecond time as toMap; keep the two in step.
QByteArray ChartBar::toJson() const
{
    JsonWriter w;
    w.beginObject();
    w.key("time").integer(time.toMSecsSinceEpoch());
    w.key("open").number(o);
    w.key("high").number(h);
    w.key("low").number(l);
    w.key("close").number(c);
    w.key("volume").number(v);
    w.endObject();
    return w.finish().text;
}

ChartData ChartData::from(const JsonObject &reply)
{
    ChartData data;
    data.request = ChartRequest::from(reply.optObject("ChartHisReq"));
    data.bars = reply.array("ChartDataAry").mapObjects("ChartDataAry", &ChartBar::from);
    return data;
}

ChartData ChartData::fromMT(const JsonObject &reply, qint64 shiftMs)
{
    ChartData data;
    data.request = ChartRequest::from(reply.optObject("ChartHisReq"));
    data.bars = reply.array("RateInfoAry").mapObjects("RateInfoAry", [shiftMs](const JsonObject &bar) {
        return ChartBar::fromMT(bar, shiftMs);
    });
    return data;
}

// Relies on a default ChartBar satisfying isEmpty, which is what isEndOfReqMark looks for.
ChartData ChartData::endOfRequestMark(const ChartRequest &request)
{
    ChartData mark;
    mark.request = request;
    mark.bars.append(ChartBar());
    return mark;
}

// Resets only the id and symbol of the request; type, days, endTime, groupSize and offset keep
// their values.
void ChartData::clear()
{
    bars.clear();
    request.reqId = 0;
    request.sym.clear();
}

// A reply without bars is not the mark; exactly one empty bar is needed.
bool ChartData::isEndOfReqMark() const
{
    return bars.size() == 1 && bars.first().isEmpty();
}
