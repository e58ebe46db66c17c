#pragma once

class BusinessManager;
class Session;

// The developer menu's commands on the trading connection of the session,
// on the client `business` holds. Each does nothing while it holds no client
// (or without a manager).
struct DeveloperConnectionCommands
{
    // Drops the connection: neither a log-out nor the end of listening, so
    // the transport's timers stay.
    static void closeConnection(BusinessManager *business);
    static void reconnect(BusinessManager *business);
    static void logInAgain(BusinessManager *business);
    static void sendPing(BusinessManager *business);
    // Queries today's tickets of the account signed in to `session` again.
    static void queryTodaysTickets(BusinessManager *business, const Session &session);
};
