#include "business/chart/chart_config.h"

#include "core/utils/time_utils.h"

#include <QHash>
#include <QMetaEnum>

namespace {

// The page's code of candles lies outside the codes of the other six styles.
constexpr int kCandlesCode = 1;

} // namespace

int ChartSeriesStyles::code(ChartSeriesStyle style)
{
    switch (style) {
    case ChartSeriesStyle::bars:
        return 0;
    case ChartSeriesStyle::candles:
        return kCandlesCode;
    case ChartSeriesStyle::line:
        return 2;
    case ChartSeriesStyle::area:
        return 3;
    case ChartSeriesStyle::heikinAshi:
        return 8;
    case ChartSeriesStyle::hollowCandles:
        return 9;
    case ChartSeriesStyle::baseline:
        return 10;
    }
    return kCandlesCode;
}

ChartSeriesStyle ChartSeriesStyles::fromCode(qint64 code)
{
    switch (code) {
    case 0:
        return ChartSeriesStyle::bars;
    case 2:
        return ChartSeriesStyle::line;
    case 3:
        return ChartSeriesStyle::area;
    case 8:
        return ChartSeriesStyle::heikinAshi;
    case 9:
        return ChartSeriesStyle::hollowCandles;
    case 10:
        return ChartSeriesStyle::baseline;
    default:
        return ChartSeriesStyle::candles;
    }
}

QString ChartSeriesStyles::name(ChartSeriesStyle style)
{
    switch (style) {
    case ChartSeriesStyle::bars:
        return QStringLiteral("bars");
    case ChartSeriesStyle::candles:
        return QStringLiteral("candles");
    case ChartSeriesStyle::line:
        return QStringLiteral("line");
    case ChartSeriesStyle::area:
        return QStringLiteral("area");
    case ChartSeriesStyle::heikinAshi:
        return QStringLiteral("heikinAshi");
    case ChartSeriesStyle::hollowCandles:
        return QStringLiteral("hollowCandles");
    case ChartSeriesStyle::baseline:
        return QStringLiteral("baseline");
    }
    return QStringLiteral("candles");
}

ChartConfig::ChartConfig()
    : timeZone(TimeUtils::kDefaultTimeZone())
{}

void ChartConfig::resetHistorySettings()
{
    type = ChartType::minute;
    days = 3;
    groupSize = 1;
    interval = QStringLiteral("1");
    dateRange = QStringLiteral("1h");
}

bool ChartConfig::setInterval(const QString &code)
{
    struct History
    {
        ChartType type;
        int days;
        int groupSize;
    };
    // The chart page's table of intervals.
    static const QHash<QString, History> histories{
        {QStringLiteral("1"), {ChartType::minute, 3, 1}},
        {QStringLiteral("5"), {ChartType::minute, 7, 5}},
        {QStringLiteral("15"), {ChartType::minute, 15, 15}},
        {QStringLiteral("30"), {ChartType::minute, 30, 30}},
        {QStringLiteral("60"), {ChartType::minute, 60, 60}},
        {QStringLiteral("240"), {ChartType::minute, 180, 240}},
        {QStringLiteral("1D"), {ChartType::daily, 730, 1}},
        {QStringLiteral("1W"), {ChartType::daily, 1825, 7}},
        {QStringLiteral("1M"), {ChartType::daily, 3650, 21}},
    };
    const auto found = histories.constFind(code);
    if (found == histories.cend()) {
        return false;
    }
    interval = code;
    type = found->type;
    days = found->days;
    groupSize = found->groupSize;
    return true;
}

qint64 ChartConfig::intervalToMilliseconds(const QString &interval)
{
    static const QHash<QString, qint64> lengths{
        {QStringLiteral("1"), 60'000LL},         {QStringLiteral("5"), 300'000LL},
        {QStringLiteral("15"), 900'000LL},       {QStringLiteral("30"), 1'800'000LL},
        {QStringLiteral("60"), 3'600'000LL},     {QStringLiteral("240"), 14'400'000LL},
        {QStringLiteral("1D"), 86'400'000LL},    {QStringLiteral("1W"), 604'800'000LL},
        {QStringLiteral("1M"), 1'814'400'000LL}, // 21 days, not a calendar month
    };
    return lengths.value(interval, 0);
}

QString ChartConfig::chartLanguageCode(MultiLanguage language)
{
    if (language == MultiLanguage::zhHK) {
        return QStringLiteral("zh_TW");
    }
    return language.shortName();
}

QString ChartConfig::toString() const
{
    return QStringLiteral("{type: %1, days: %2, groupSize: %3, interval: %4, seriesStyle: %5, dateRange: %6, "
                          "language: %7, theme: %8, timeZone: %9}")
        .arg(QString::fromLatin1(QMetaEnum::fromType<ChartType>().valueToKey(int(type))))
        .arg(days)
        .arg(groupSize)
        .arg(interval, ChartSeriesStyles::name(seriesStyle), dateRange, language.shortName(), theme)
        .arg(timeZone);
}
