#pragma once

#include <QList>
#include <QObject>

// One way the machine is connected; none means no connectivity at all.
enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, vpn, other, none };

// Reports the machine's connectivity as a list of results, each time it
// changes. The program uses the Qt one; tests install their own.
class ConnectivitySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void connectivityChanged(const QList<ConnectivityResult> &results);
};

// QNetworkInformation's reachability and transport medium as a result list.
// Where the platform has no connectivity backend it reports nothing, and the
// program keeps counting itself connected.
class QtConnectivitySource : public ConnectivitySource
{
    Q_OBJECT
public:
    explicit QtConnectivitySource(QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }

private:
    void report();

    bool m_available = false;
};
