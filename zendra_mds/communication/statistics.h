#pragma once

#include <QDateTime>
#include <QString>

// Traffic counters shared by the transport, the dispatcher and the request
// side while log saving is on; written into the reconnection log lines.
class Statistics
{
public:
    Statistics();

    qint64 wsSent = 0;
    qint64 wsReceived = 0;
    qint64 wsReceivedChars = 0;
    qint64 reconnects = 0;
    qint64 restRequests = 0;
    qint64 restChars = 0;
    QDateTime startTime;

    // Whole seconds since startTime.
    qint64 runTime() const;
    // "<reconnects> times, at <runTime>s, rest:<requests>/<chars>, ws:<sent>/<received>/<chars>"
    QString info() const;
    // info() of the given counters, "null" without them.
    static QString infoOf(const Statistics *statistics);
};
