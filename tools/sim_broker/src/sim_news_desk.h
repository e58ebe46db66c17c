#pragma once

#include <QObject>
#include <QTimer>

class SimBroker;

// Sample news for the broker run as its own process: every interval the next
// of a few fixed items goes to the sessions that subscribed to news. The ids
// repeat, so a client's list stops growing once it holds them all.
class SimNewsDesk : public QObject
{
    Q_OBJECT
public:
    explicit SimNewsDesk(SimBroker &broker, int intervalMs = 5000, QObject *parent = nullptr);

    // Pushes the next sample now.
    void pushNext();

private:
    SimBroker &m_broker;
    QTimer m_timer;
    int m_next = 0;
};
