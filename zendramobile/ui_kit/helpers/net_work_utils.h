#pragma once

#include "ui_kit/helpers/connectivity_source.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

enum class NetWorkStatus { connected, disconnected };

// Relays changes of the machine's connectivity to observers kept by key, and
// holds the HTTP layer's switch for transport-failure toasts. Start-up hands
// the one instance to the application root and, through the session context,
// to the presenters and views that switch the toasts.
class NetWorkUtils : public QObject
{
    Q_OBJECT
public:
    static NetWorkUtils &instance();
    // Puts the one instance back as it started, in place: the application root
    // and the session contexts hold it.
    static void resetForTest();

    // Replaces the connectivity source (tests); the program starts with the Qt one.
    void setSource(std::unique_ptr<ConnectivitySource> source);

    void addObserver(std::function<void(NetWorkStatus)> observer, const QString &key);
    void removeObserver(const QString &key);

    NetWorkStatus status() const { return m_status; }

    // While false the HTTP layer shows no toast for transport failures; a view
    // model that reports its own failures turns it off around its request.
    bool showRequestErrors = true;

    ~NetWorkUtils() override;

private:
    NetWorkUtils();

    void onConnectivityChanged(const QList<ConnectivityResult> &results);

    std::unique_ptr<ConnectivitySource> m_source;
    QHash<QString, std::function<void(NetWorkStatus)>> m_observers;
    NetWorkStatus m_status = NetWorkStatus::connected;
    std::optional<QList<ConnectivityResult>> m_lastResults;
};
