#pragma once

#include <QString>

#include <functional>

class BusinessManager;
class EventBus;
class QObject;
class Session;

// The figures of the strip above the positions book, read from account
// management: the account's net position value (open value plus unrealised
// P/L of its positions), its open P/L, closed P/L, and P/L (closed + open +
// commission); 0 where the account has no values yet or `business` holds
// no client.
struct PositionSummaryValues
{
    double netPositionValue = 0;
    double openPL = 0;
    double closedPL = 0;
    double pl = 0;

    static PositionSummaryValues of(const BusinessManager *business, const QString &account);
    // Those of the account signed in to `session`.
    static PositionSummaryValues ofCurrentAccount(const BusinessManager *business, const Session &session);

    // Calls `onChange` after each update of the account values on the
    // session's trading-server events `events`, while `context` lives, until
    // stopped under the same key on the same bus.
    static void listen(EventBus &events, const QString &key, QObject *context,
                       std::function<void()> onChange);
    static void stopListening(EventBus &events, const QString &key);
};
