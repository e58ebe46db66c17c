/*
 * Converts a trade-history query to the server's text and reads the echoed query back. toString
 * either returns the complete text or an empty one with an error, and from restores accounts as
 * strings whichever JSON form they had.
 */
#include "zendra_mds/business/trade_history_request.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_number.h"

#include <algorithm>
#include <climits>

JsonText TradeHistoryRequest::toString() const
{
    // Written by hand: the server expects ", " inside the account list and
    // before "sorting", which the writer does not produce.
    QByteArray text;
    text += "{\"startTime\":" + JsonWriter::quoted(Util::formatTime(startTime, false));
    text += ",\"endTime\":" + JsonWriter::quoted(Util::formatTime(endTime, false));
    text += ",\"fetchOffset\":" + WireNumber::formatInteger(fetchOffset);
    text += ",\"fetchCnt\":" + WireNumber::formatInteger(fetchCnt);
    text += ",\"acctList\":[";
    for (qsizetype i = 0; i < acctList.size(); ++i) {
        // A separate writer for each account lets a bad one be detected before it is appended; the
        // partly built text is then dropped and the error returned in its place.
        JsonWriter account;
        account.bareInteger(acctList.at(i));
        const JsonText written = account.finish();
        if (!written.ok()) {
            return {QByteArray(), QStringLiteral("account list: %1").arg(written.error)};
        }
        text += (i == 0 ? "" : ", ") + written.text;
    }
    text += "], \"sorting\":" + JsonWriter::quoted(sorting) + "}";
    return {text, QString()};
}

TradeHistoryRequest TradeHistoryRequest::from(const JsonObject &object)
{
    TradeHistoryRequest request;
    request.startTime = Util::parseTime(object.text("startTime"), false);
    request.endTime = Util::parseTime(object.text("endTime"), false);
    // A missing list, or a value that is not an array, leaves acctList empty.
    if (const auto list = object.value("acctList"); list && list->isArray()) {
        for (const JsonValue account : list->toArray()) {
            request.acctList.append(account.textForm());
        }
    }
    // Limits a 64-bit value to the int range before the cast, which could otherwise change it
    // beyond recognition: 3000000000 becomes 2147483647.
    const auto clamped = [](qint64 value) {
        return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
    };
    request.fetchOffset = clamped(object.requiredInteger("fetchOffset"));
    request.fetchCnt = clamped(object.requiredInteger("fetchCnt"));
    request.sorting = object.requiredText("sorting");
    return request;
}
