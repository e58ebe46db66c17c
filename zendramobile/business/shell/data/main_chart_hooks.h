#pragma once

#include "business/shell/data/chart_data_model_api.h"
#include "business/shell/data/symbol_model_api.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the main chart's model uses of the subsystems built after it, held by
// the session context (SessionContext::mainChart). Each subsystem's
// registration fills in its own members; a member left empty makes
// the model do without (no chart page drawing, no symbol prices, no trade
// levels), never fail.
class QWidget;
class MainDataModel;

struct MainChartHooks
{
    // Charts: a new ChartDataModel for a chart.
    std::function<std::unique_ptr<ChartDataModelApi>()> makeChartDataModel;

    // Market watch: a SymbolModel made from a server record, or the empty one for nullptr.
    std::function<std::shared_ptr<SymbolModelApi>(const SymbolPtr &symbol)> makeSymbolModel;
    // Market watch: "EUR/USD" when a list holds it, else the first symbol of
    // the first list in use, else the first symbol seen; "" with no symbols.
    std::function<QString()> defaultSymbolName;
    // Market watch: every symbol name of the lists in use, once, sorted by character code.
    std::function<QStringList()> allSymbolNameList;
    // Charts: the chart panel of the main window (tab strip and chart page) for
    // the main window's chart model; nullptr without one.
    std::function<QWidget *(std::shared_ptr<MainDataModel> model, QWidget *parent)> makeChartPanel;

    // Bridge: the trading server's time zone, in minutes from UTC, as the
    // application knows it (AppUtils::timezone), for the chart; the default
    // zone while empty.
    std::function<int()> serverTimeZone;
    // Bridge: BusinessManager.findSymByName (client dictionary, then market watch).
    std::function<SymbolPtr(const QString &name)> findSymByName;
    // Bridge: the chart category of the essential-symbol subscriptions
    // (EssentialSymbolSubscribe.addSymName / change / removeSymName).
    std::function<void(const QString &name)> addChartInterest;
    std::function<void(const QString &from, const QString &to)> changeChartInterest;
    std::function<void(const QString &name)> removeChartInterest;

    // Books: the working orders of the session's order page model, none
    // while there is none.
    std::function<std::optional<QList<Order>>()> registeredOrders;
    // Books: the open tickets of GlobalDataManager's ticket manager (made when
    // none is held).
    std::function<QList<Ticket>()> ticketManagerTickets;

    // Settings: saves the desktop account-preference record built from the
    // current settings; true when the back office accepted it (a failure
    // shows its own toast).
    std::function<QCoro::Task<bool>()> saveAccountPreference;
};
