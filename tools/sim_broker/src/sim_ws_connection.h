#pragma once

#include "sim_connection_guard.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

// One WebSocket of a client: its login, the compression it asked for, and
// the acknowledgement bookkeeping (every pushed frame expects one
// {"MT":"Ack"}, quotes under "LessAck" only when they carry "lastMsg").
// A WebSocket that has not logged in by the login deadline is closed (1008),
// and one whose client does not take what is pushed to it is dropped once
// that passes the outbound limit.
class SimWsConnection : public QObject
{
    Q_OBJECT
public:
    struct Counters
    {
        int framesSent = 0;
        int acksExpected = 0;
        int acksReceived = 0;
        int pingsReceived = 0;
        int framesReceived = 0;
    };

    SimWsConnection(QWebSocket *socket, int id, const SimHttpLimits &limits = {}, QObject *parent = nullptr);
    ~SimWsConnection() override;

    int id() const { return m_id; }
    QString token() const { return m_token; }
    QString login() const { return m_login; }
    bool loggedIn() const { return !m_token.isEmpty(); }
    void bind(const QString &token, const QString &login, bool gzip, int gzipThreshold);
    void unbind() { m_token.clear(); }
    bool open() const;
    Counters counters() const { return m_counters; }
    void countAck() { ++m_counters.acksReceived; }
    void countPing() { ++m_counters.pingsReceived; }
    void countReceived() { ++m_counters.framesReceived; }

    // Sends one message as one frame (a gzip binary frame when large and allowed).
    void send(const QJsonObject &message, bool expectsAck = true);
    void sendText(const QString &text, bool expectsAck = true);
    void sendBinary(const QByteArray &data, bool expectsAck = true);
    void close();

Q_SIGNALS:
    void textReceived(SimWsConnection *connection, const QString &text);
    void closed(SimWsConnection *connection);
    // About to close for a limit: why.
    void limitReached(SimWsConnection *connection, const QString &reason);

private:
    void checkOutbound();

    QPointer<QWebSocket> m_socket;
    qint64 m_maxOutboundBytes;
    QTimer m_loginDeadline;
    int m_id;
    QString m_token;
    QString m_login;
    bool m_gzip = false;
    int m_gzipThreshold = -1;
    Counters m_counters;
};
