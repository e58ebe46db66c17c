#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class JsonObject;

// A bar-history request, and its echo in the replies.
struct ChartRequest
{
    qint64 reqId = 0; // chosen by the caller, echoed by the server
    QString sym;
    ChartType type = ChartType::na;
    int days = 0;
    QDateTime endTime;
    int groupSize = 1; // minutes per bar of a minute chart
    int offset = 0;    // paging offset of the MT form

    ChartRequest();
    ChartRequest(qint64 reqId, const QString &sym, ChartType type, int days, const QDateTime &endTime,
                 int groupSize);

    // The echo; none keeps the defaults (end time now, UTC).
    static ChartRequest from(const std::optional<JsonObject> &echo);

    // {"reqId":1,"sym":"EUR/USD","type":"1","days":"3","endTime":"20240102-03:04:05","groupSize":5}
    QByteArray toString() const;
    // {"reqId":..,"sym":..,"type":..,"days":..,"groupSize":..,"period":..,"amount":..} and, when
    // paging, "endTime" before "amount" and "ref_pos" at the end.
    QByteArray toMTString(bool paging) const;

    // Bars asked for: the days of a daily chart, else days x 1440 / groupSize.
    qint64 amount() const;
};

// One bar. The empty bar (all zero, year 0) marks the end of a request.
struct ChartBar
{
    double o = 0;
    double c = 0;
    double h = 0;
    double l = 0;
    double v = 0;
    QDateTime time; // UTC; year 0 at construction

    ChartBar();
    // Native bar; "t" is "yyyy-MM-dd HH:mm:ss" read at fixed positions.
    static ChartBar from(const JsonObject &object);
    // MT bar; "t" is seconds in server time, shifted back by shiftMs.
    static ChartBar fromMT(const JsonObject &object, qint64 shiftMs);
    static QDateTime parseTime(const std::optional<QString> &text);

    bool isEmpty() const;
    // "time" (ms since the epoch), "open", "high", "low", "close", "volume".
    QVariantMap toMap() const;
    QByteArray toJson() const;
};

// One reply of a bar-history request.
struct ChartData
{
    ChartRequest request;
    QList<ChartBar> bars;

    // Native "ChartHisReq" reply with "ChartDataAry".
    static ChartData from(const JsonObject &reply);
    // MT "ChartHisData" reply with "RateInfoAry".
    static ChartData fromMT(const JsonObject &reply, qint64 shiftMs);
    // The end mark MT servers do not send: the request with one empty bar.
    static ChartData endOfRequestMark(const ChartRequest &request);

    void clear();
    bool isEndOfReqMark() const;
};
