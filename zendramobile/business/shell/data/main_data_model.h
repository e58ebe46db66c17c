#pragma once

#include "business/shell/data/chart_data_model_api.h"
#include "business/shell/data/chart_panel_symbols.h"
#include "business/shell/data/symbol_model_api.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppConfigs;
class AppTimer;
class Session;
class SpUtils;
struct MainChartHooks;
class SettingsDataManager;
class Throttle;

// The model of the main window's chart: its symbol tabs and the selected one,
// the symbol on the chart with live bid and ask, the flags by which the chart
// panel chooses between the chart, a loading indicator and a placeholder, the
// three switches whose conjunction shows the buy and sell buttons, and the
// ask-price line and trade levels it draws on the chart page.
//
// The session reaches the main window's one through its manager
// (GlobalDataManager::mainDataModel), whose observer tag the main window also
// makes Session's main tab tag.
// The trading-server bridge calls the on...Updated handlers with the quotes,
// symbol lists and chart history of the business event bus.
class MainDataModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool showBSBtnOnChart READ showBSBtnOnChart NOTIFY bsButtonFlagsChanged)
public:
    // The update id of the chart panel's price views (tab strip, buy and sell strip).
    static inline const QString kPriceViewsUpdateId = QStringLiteral("chartPanelControllerMarketDataUpdated");
    static constexpr int kKeepChartWhileEmptyMs = 30'000;

    // The hooks are the session's, and so are the run's configuration (theme,
    // language), the account's preferences (the chart's lines and buy and
    // sell buttons), the signed-in state (the selected tab) and the
    // preferences store (the tab list); they outlive the model.
    MainDataModel(const MainChartHooks &hooks, const AppConfigs &configs,
                  SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                  const QString &symbol, QObject *parent = nullptr);
    ~MainDataModel() override;

    // The symbol on the chart; "" when no tab is selected.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // nullptr while the charts subsystem has installed no factory.
    ChartDataModelApi *chartDataModel() const { return m_chart.get(); }

    // What the model was handed of the subsystems built after it; the chart's
    // views that it is handed use them too.
    const MainChartHooks &chartHooks() const { return m_hooks; }
    ChartPanelSymbols &chartPanelSymbols() { return m_chartPanelSymbols; }
    const ChartPanelSymbols &chartPanelSymbols() const { return m_chartPanelSymbols; }
    bool keepChartWhileEmpty() const { return m_keepChartWhileEmpty; }
    bool symbolDeleteTimerActive() const;
    bool canScrollToStart() const { return m_canScrollToStart; }
    bool canScrollToEnd() const { return m_canScrollToEnd; }
    bool chartDataEmpty() const { return m_chartDataEmpty; }
    bool chartDataReceived() const { return m_chartDataReceived; }
    // nullptr while the market watch has installed no factory.
    std::shared_ptr<SymbolModelApi> symModel() const { return m_symModel; }
    bool showBSBtnOnChartBySettings() const { return m_showBSBtnOnChartBySettings; }
    bool showBSBtnOnChartByTrJs() const { return m_showBSBtnOnChartByTrJs; }
    bool showBSBtnOnChartByUsersSelf() const { return m_showBSBtnOnChartByUsersSelf; }
    // The buy and sell buttons show on the chart only while all three switches are on.
    bool showBSBtnOnChart() const
    {
        return m_showBSBtnOnChartBySettings && m_showBSBtnOnChartByTrJs && m_showBSBtnOnChartByUsersSelf;
    }
    bool chartLoading() const { return m_chartLoading; }

    // Chart tabs.
    void changeSymbol(const QString &name);
    void onSymbolClicked(int index);
    void onSymbolEdited(int index, const QString &name);
    void onSymbolDelete(int index);
    void setDefaultSymbol();
    void onSetSymbols(const QStringList &names);
    void onSymbolScrolling(bool canScrollToStart, bool canScrollToEnd);

    // Trade levels and buttons.
    void showTradeLevels(bool removeLine = false);
    void onOrdersDataChanged(const QList<Order> &orders);
    void onTicketsDataChanged(const QList<Ticket> &tickets);
    void onShowBSBtnOnChartChanged(std::optional<bool> bySettings, std::optional<bool> byTrJs,
                                   std::optional<bool> byUser);
    // Saves the fold choice in the account preferences; takes effect once saved.
    QCoro::Task<> onExpandBSBtnOnChartChanged(bool value);
    void onChartLoadingStatesChanged(bool loading);

    // Pass-through to the chart page.
    void onTimeZoneChanged();
    void onThemeModeChanged();
    void onLanguageChanged();

    // Data of the business event bus. Quotes of the title symbol reach the
    // chart and the price views at most once per frame, the latest one always.
    void onMarketDataUpdated(const MarketData &quote);
    void onSymbolDataUpdated(const QList<SymbolPtr> &symbols);
    // One chunk of chart history: the chart takes it first, its answer tells whether it had bars.
    void onChartHistoryChunk(const ChartData &data);
    void onChartHisDataUpdated(const ChartData &data, bool hasBars);
    // The settings bus announced "settingsChartValueChanged".
    void onChartSettingsChanged();
    // Stops listening to the buses (the manager's clear).
    void cancelSubscriptions();

    // Asks the chart for history of the title symbol.
    void queryChartCommand(const QString &source);
    // Looks the symbol up; a found one becomes symModel. Answers it, or nullptr.
    SymbolPtr initSymbolModel(const QString &name);

    // Empties the tabs in memory (the stored list stays) and ends the chart model.
    void clear();

    // Rebuilds every bound view; with an id only the views bound under it.
    void update();
    void update(const QString &id);

    // The source label of this model's history requests.
    QString toString() const { return QStringLiteral("MainDataModel"); }

Q_SIGNALS:
    void updated();
    void updatedWithId(const QString &id);
    void titleChanged(const QString &title);
    void bsButtonFlagsChanged();

private:
    void updateChartPanel();
    // The latest quote of the title symbol goes to the chart and the price views.
    void applyLatestQuote();
    void onSymbolNameChanged(bool removeLine = false);
    void cancelSymbolDeleteTimer();
    void setSymModel(std::shared_ptr<SymbolModelApi> model);
    void setBsFlag(bool &flag, bool value);
    QString listenerKey() const;

    const MainChartHooks &m_hooks;
    const AppConfigs &m_configs;
    SettingsDataManager &m_accountSettings;
    Session &m_session;
    QString m_title;
    std::unique_ptr<ChartDataModelApi> m_chart;
    bool m_keepChartWhileEmpty = false;
    AppTimer *m_symbolDeleteTimer = nullptr;
    ChartPanelSymbols m_chartPanelSymbols;
    bool m_canScrollToStart = false;
    bool m_canScrollToEnd = false;
    bool m_chartDataEmpty = false;
    bool m_chartDataReceived = false;
    std::shared_ptr<SymbolModelApi> m_symModel;
    std::optional<MarketData> m_latestQuote;
    Throttle *m_quoteThrottle = nullptr;
    bool m_showBSBtnOnChartBySettings = false;
    bool m_showBSBtnOnChartByTrJs = true;
    bool m_showBSBtnOnChartByUsersSelf = true;
    bool m_chartLoading = true;
};
