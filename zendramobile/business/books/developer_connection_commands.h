#pragma once

// The developer menu's commands on the trading connection of the session.
// Each does nothing while the session holds no client.
struct DeveloperConnectionCommands
{
    // Drops the connection: neither a log-out nor the end of listening, so
    // the transport's timers stay.
    static void closeConnection();
    static void reconnect();
    static void logInAgain();
    static void sendPing();
    // Queries today's tickets of the signed-in account again.
    static void queryTodaysTickets();
};
