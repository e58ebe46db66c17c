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
// holds the HTTP layer's switch for transport-failure toasts. Start-up owns
// the one the terminal uses and hands it to the application root and,
// through the session context, to the presenters and views that switch the
// toasts; a test makes its own.
class NetWorkUtils : public QObject
{
    Q_OBJECT
public:
    // Follows `source`; with none it reports nothing and counts itself
    // connected. The terminal's follows the Qt source.
    explicit NetWorkUtils(std::unique_ptr<ConnectivitySource> source = nullptr);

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
    void onConnectivityChanged(const QList<ConnectivityResult> &results);

    std::unique_ptr<ConnectivitySource> m_source;
    QHash<QString, std::function<void(NetWorkStatus)>> m_observers;
    NetWorkStatus m_status = NetWorkStatus::connected;
    std::optional<QList<ConnectivityResult>> m_lastResults;
};
