#pragma once

#include "business/chart/chart_config.h"

#include <QString>
#include <QUrl>

// The address of one chart page: the local server's URL with the page's
// settings as query parameters, every value percent-encoded:
//
//     http://127.0.0.1:40123/<token>/?lang=en_US&theme=dark&timezone=-300&btn_mode=top
//         &disabled_features=legend_widget&hideTool=1&interval=1&date_range=1h
//         &chart_type=1&charts_storage_url=https%3A%2F%2F...&client_id=...&user_id=10001
struct ChartPageUrl
{
    QString serverUrl;    // the local chart server's page address (its token path included)
    ChartConfig config;   // language, theme, time zone, interval, date range, style
    bool bigChart = true; // the main window's chart: its buttons at the bottom
    QString storageUrl;   // where the page keeps chart layouts; only https is passed on
    QString clientId;     // the trading host the trader signed in to
    QString userId;       // the signed-in login

    QUrl build() const;
};
