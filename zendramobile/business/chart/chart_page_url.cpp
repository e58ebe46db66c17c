#include "business/chart/chart_page_url.h"

#include "core/utils/log_utils.h"

#include <QUrlQuery>

namespace {

// Only an https address may receive the trader's chart layouts.
QString httpsOnly(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        return address;
    }
    if (!address.isEmpty()) {
        Log::e(QStringLiteral("=====initChartUrl===== the chart settings address is not https: ") + address);
    }
    return QString();
}

} // namespace

QUrl ChartPageUrl::build() const
{
    QList<std::pair<QString, QString>> items{
        {QStringLiteral("lang"), ChartConfig::chartLanguageCode(config.language)},
        {QStringLiteral("theme"), config.theme},
        {QStringLiteral("timezone"), QString::number(config.timeZone)},
    };
    if (bigChart) {
        items.append({QStringLiteral("btn_mode"), QStringLiteral("bottom")});
    } else {
        items.append({QStringLiteral("btn_mode"), QStringLiteral("top")});
        items.append({QStringLiteral("disabled_features"), QStringLiteral("legend_widget")});
        items.append({QStringLiteral("hideTool"), QStringLiteral("1")});
    }
    items.append({QStringLiteral("interval"), config.interval});
    items.append({QStringLiteral("date_range"), config.dateRange});
    items.append(
        {QStringLiteral("chart_type"), QString::number(ChartSeriesStyles::code(config.seriesStyle))});
    items.append({QStringLiteral("charts_storage_url"), httpsOnly(storageUrl)});
    items.append({QStringLiteral("client_id"), clientId});
    items.append({QStringLiteral("user_id"), userId});

    QUrlQuery query;
    for (const auto &[key, value] : items) {
        // Encoded here, so that "&", "=", "+" and "#" inside a value stay data;
        // QUrlQuery keeps percent-encoded input as it is.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    // The server's address carries the page's token in its path: kept as it is.
    QUrl url(serverUrl);
    url.setQuery(query);
    return url;
}
