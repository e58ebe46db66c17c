#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// What the shell asks of the local chart web server (start at start-up, a
// check after the network came back). The charts' registration keeps its
// server in the session context, from where the shell is handed it; without
// one the shell starts no chart server.
class ChartServerLink
{
public:
    virtual ~ChartServerLink() = default;

    // Starts the server (stopping a running one) and answers its initial URL.
    virtual QCoro::Task<QString> start() = 0;
    // Compares the stored chart address with the running server and restarts
    // the server when they differ; the flags only go into its log line.
    virtual void checkWebServer(const QString &reason, bool forceRestart = true, bool isOptional = true) = 0;
};
