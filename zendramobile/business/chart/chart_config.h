#pragma once

#include "core/languages/multi_language.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QString>

// How the chart page draws its series; each member carries the page's code.
// The page reads every code outside the six named ones as candles.
enum class ChartSeriesStyle { bars, candles, line, area, heikinAshi, hollowCandles, baseline };

namespace ChartSeriesStyles {
int code(ChartSeriesStyle style);
// The style of a page code; candles for every code outside the six.
ChartSeriesStyle fromCode(qint64 code);
QString name(ChartSeriesStyle style);
} // namespace ChartSeriesStyles

// The settings of one chart page: the history asked for and how the page
// shows it. The page URL carries them to the page; page messages and history
// requests change them.
struct ChartConfig
{
    ChartType type = ChartType::minute;
    int days = 3;
    int groupSize = 1; // minutes per bar of a minute chart
    QString interval = QStringLiteral("1");
    ChartSeriesStyle seriesStyle = ChartSeriesStyle::candles;
    QString dateRange = QStringLiteral("1h");
    MultiLanguage language = MultiLanguage::enUS;
    QString theme = QStringLiteral("dark");
    int timeZone; // minutes from UTC

    // The time zone starts at the default one (New York's offset).
    ChartConfig();

    // A big chart and a small one start from the same history: type, days,
    // group size, interval and date range go back to their defaults.
    void resetHistorySettings();

    // The interval and the history it asks for (type, days, group size), as
    // the chart page pairs them; false (and nothing changed) for a code
    // outside the page's table.
    bool setInterval(const QString &code);

    // Length of one bar of the interval in milliseconds; 0 outside the table.
    static qint64 intervalToMilliseconds(const QString &interval);
    qint64 intervalToMilliseconds() const { return intervalToMilliseconds(interval); }

    // The page's language code of a language: its own short name, "zh_TW" for zhHK.
    static QString chartLanguageCode(MultiLanguage language);

    // For log lines.
    QString toString() const;
};
