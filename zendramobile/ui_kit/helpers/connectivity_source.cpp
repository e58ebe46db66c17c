/*
 * Translates Qt's network information into the program's own connectivity results. Both the
 * reachability and the transport signal lead to report(), which reads the current state afresh and
 * emits a list with one entry. Without a backend nothing is connected, so no change is ever
 * reported from here.
 */
#include "ui_kit/helpers/connectivity_source.h"

#include "core/utils/log_utils.h"

#include <QNetworkInformation>

QtConnectivitySource::QtConnectivitySource(QObject *parent)
    : ConnectivitySource(parent)
{
    // Has to come before instance(), which is null until a backend is loaded.
    m_available = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!m_available || !information) {
        Log::d(QStringLiteral("No connectivity backend; network changes are not followed."));
        m_available = false;
        return;
    }
    connect(information, &QNetworkInformation::reachabilityChanged, this, &QtConnectivitySource::report);
    connect(information, &QNetworkInformation::transportMediumChanged, this, &QtConnectivitySource::report);
}

void QtConnectivitySource::report()
{
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information) {
        return;
    }
    QList<ConnectivityResult> results;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        results.append(ConnectivityResult::none);
        break;
    // Returning here keeps listeners from taking an undetermined state for a lost network.
    case QNetworkInformation::Reachability::Unknown:
        // Nothing known yet: not worth a report.
        return;
    // Every other reachability, even if limited to the local network, counts as connected and is
    // told apart by its medium: online over WiFi gives wifi, an unknown medium gives other.
    default:
        switch (information->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            results.append(ConnectivityResult::ethernet);
            break;
        case QNetworkInformation::TransportMedium::Cellular:
            results.append(ConnectivityResult::mobile);
            break;
        case QNetworkInformation::TransportMedium::WiFi:
            results.append(ConnectivityResult::wifi);
            break;
        case QNetworkInformation::TransportMedium::Bluetooth:
            results.append(ConnectivityResult::bluetooth);
            break;
        default:
            results.append(ConnectivityResult::other);
            break;
        }
        break;
    }
    Q_EMIT connectivityChanged(results);
}
