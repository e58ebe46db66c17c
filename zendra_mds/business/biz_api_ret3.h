#pragma once

#include <QString>
#include <QVariantMap>

// The answer of every request of the trading-server client and of every order
// command: whether the request was accepted (or nothing had to be sent), a
// text for the trader or the log, and the server's reply or failure details.
struct BizApiRet3
{
    bool success = false;
    QString message;
    QVariantMap data;
};
