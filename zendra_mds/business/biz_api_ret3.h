#pragma once

#include <QString>
#include <QVariantMap>

// The answer of the trading-server client's sign-in, queries and
// subscriptions: whether the request was accepted (or nothing had to be
// sent), a text for the trader or the log, and the server's reply or failure
// details. Order requests answer the typed OrderRequestResult made from it.
struct BizApiRet3
{
    bool success = false;
    QString message;
    QVariantMap data;
};
