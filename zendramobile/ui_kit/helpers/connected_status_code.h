#pragma once

#include <QObject>

// The state of the trading connection as the views show it: 0 signed in and
// connected, 1 lost (network down, reconnection given up, or dropped in the
// background), 2 connecting. Trading commands are allowed only while it is 0.
//
// The session context holds the one the terminal shows; start-up hands it to
// the application root, the business manager and the trade lists, the
// features to the views that show it. A new one starts connected.
class ConnectedStatusCode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
public:
    static constexpr int connected = 0;
    static constexpr int lost = 1;
    static constexpr int connecting = 2;

    explicit ConnectedStatusCode(QObject *parent = nullptr)
        : QObject(parent)
    {}

    int value() const { return m_value; }
    void setValue(int value);
    // The prices on screen are frozen: the connection is lost (from its first
    // sign until it is back). Every view that shows a quote reads this one
    // state, so they all turn stale and live again together.
    bool pricesStale() const { return m_value == lost; }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value = connected;
};
