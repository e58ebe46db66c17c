#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct MarketData;

// The live bar of a chart: the latest quote of the chart's symbol, made at
// the first quote and updated in place by every later one.
struct Bar
{
    QString symbolName;
    std::optional<double> ask;
    std::optional<double> bid;
    double high = 0;
    double low = 0;
    double volume = 0;
    qint64 timeMs = 0; // the quote's server time, ms since the epoch (UTC)
    bool valid = false;

    // Takes the quote. The bar is valid only when the quote has a symbol, a
    // bid and an ask, both non-zero; a quote with a zero price is logged as a
    // warning. High and low change only when the quote carries them.
    void updateFrom(const MarketData &quote);

    // {"time","volume","symbol","a","b"} and "h", "l" when both are non-zero.
    QByteArray toJson() const;
    QString toString() const;
};
