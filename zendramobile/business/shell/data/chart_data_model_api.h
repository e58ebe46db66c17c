#pragma once

#include "core/languages/multi_language.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QString>

#include <optional>

// What the main chart's model drives of the chart subsystem's ChartDataModel
// (one per chart). Every call that reaches the chart page does nothing but
// log while the page or its host is not ready; nothing is queued here. The
// chart subsystem implements it and installs its factory in MainChartHooks.
class ChartDataModelApi
{
public:
    virtual ~ChartDataModelApi() = default;

    // The large chart of the main window: configuration reset to its zoom defaults.
    virtual void setBigChart(bool bigChart) = 0;
    // Hides the chart page's settings button (small order-entry charts).
    virtual void setHideSettingsButton(bool hide) = 0;

    // Debounced history request; nothing for an empty symbol.
    virtual void queryChartCommand(const QString &symbol, const QString &source, bool loadAnother, int days,
                                   int groupSize, ChartType type) = 0;
    // The chart configuration.
    virtual int days() const = 0;
    virtual int groupSize() const = 0;
    virtual ChartType chartType() const = 0;
    // Offset in minutes from UTC the chart shows its times in.
    virtual int timeZone() const = 0;
    // The request id of the chart's load-more request, none while it made none.
    virtual std::optional<qint64> loadMoreRequestId() const = 0;
    // One chunk of a history answer from the business event bus; false only
    // when the first chunk of an answer is its end mark (no bars at all).
    virtual bool updateByChartHis(const ChartData &chunk) = 0;
    // One quote of the chart's symbol: the live bar and the watchdog.
    virtual void updateChartBarData(const MarketData &quote) = 0;

    virtual void addAskPriceLine(double price) = 0;
    virtual void removeAskPriceLine() = 0;
    // The chart turns each record into its line (id, side, price, quantity).
    virtual void addAllOrderLines(const QList<Order> &orders) = 0;
    virtual void removeAllOrderLines() = 0;
    virtual void addAllTicketLines(const QList<Ticket> &tickets) = 0;
    virtual void removeAllTicketLines() = 0;

    // "dark" or "light".
    virtual void updateChartTheme(const QString &theme) = 0;
    virtual void updateChartLanguage(MultiLanguage language) = 0;
    virtual void updateChartTimeZone(int minutes) = 0;
    // The chart settings changed.
    virtual void updateChartUI() = 0;

    // Ends the chart's requests and timers (the chart model's clear).
    virtual void clear() = 0;
};
