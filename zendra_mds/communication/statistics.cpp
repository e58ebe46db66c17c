/*
 * Turns traffic counters into one line of log text, with the elapsed time measured on the
 * application clock from construction on.
 */
#include "zendra_mds/communication/statistics.h"

#include "core/utils/app_clock.h"

Statistics::Statistics()
    : startTime(AppClock::current().currentDateTime())
{}

qint64 Statistics::runTime() const
{
    // The division drops the fraction: 1999 ms gives 1, and a clock now 1500 ms before the start
    // gives -1.
    return startTime.msecsTo(AppClock::current().currentDateTime()) / 1000;
}

QString Statistics::info() const
{
    return QString::number(reconnects) + QStringLiteral(" times, at ") + QString::number(runTime()) +
           QStringLiteral("s, rest:") + QString::number(restRequests) + QLatin1Char('/') +
           QString::number(restChars) + QStringLiteral(", ws:") + QString::number(wsSent) + QLatin1Char('/') +
           QString::number(wsReceived) + QLatin1Char('/') + QString::number(wsReceivedChars);
}

// Static, so a caller without counters can pass null.
QString Statistics::infoOf(const Statistics *statistics)
{
    return statistics ? statistics->info() : QStringLiteral("null");
}
