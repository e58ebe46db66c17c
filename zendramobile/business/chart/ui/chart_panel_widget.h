#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "business/chart/ui/chart_place_order_widget.h"
#include "business/chart/ui/chart_widget_wrapper.h"

class AppStateUtils;
class BusinessManager;
class ConnectedStatusCode;
class ChartDataModel;
class EventBus;
class GlobalDataManager;
class HoverImageWidget;
class MainDataModel;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class QLabel;
class Session;
class SettingsDataManager;
class SymbolsEditorWidget;

// The chart area of the main window: the symbol tab strip in its 30-high row
// (hidden in full screen), under it the chart page of the selected tab, or a
// box saying that there is no symbol or that the chart waits for data. Over
// the chart's upper left corner float the buy and sell strip and the arrow
// that folds it. The chart page asks for full screen through its messages;
// the panel then gives the whole window to the chart.
class ChartPanelWidget : public QWidget
{
    Q_OBJECT
public:
    // The main window's chart model; without one neither the strip nor the chart shows.
    // Its chart pages start once `gate` is open and hear of the chart server's
    // restarts and checks on `events`, the session's trading-server bus,
    // which outlives the panel. The manager is the session's
    // (the panel's layout model, the book pages kept over a full-screen
    // chart); it outlives the panel.
    // The strip's orders go through `requests`, the session's order-request
    // slot and ask for a confirmation as `accountSettings` (the signed-in
    // account's preferences, which outlive the panel) say, through `orderEntry`
    // (the session's order-entry presenter); its prices show the digits of the symbols' records
    // the session's business manager (may be null) finds. The chart listens to `appState` (start-up's) for a
    // return from the background. The tab's and the strip's prices show stale
    // while `connection`, the session's trading connection, is lost.
    ChartPanelWidget(GlobalDataManager &global, std::shared_ptr<MainDataModel> model, ChartPageGate &gate,
                     EventBus &events, OrderRequestSlot &requests, SettingsDataManager &accountSettings,
                     Session &session, std::shared_ptr<PlaceOrdersPresenter> orderEntry,
                     BusinessManager *business, AppStateUtils &appState,
                     const ConnectedStatusCode &connection, QWidget *parent = nullptr);
    ~ChartPanelWidget() override;

    SymbolsEditorWidget *strip() const { return m_strip; }
    ChartWidgetWrapper *chartView() const { return m_chartView; }
    QLabel *placeholder() const { return m_placeholder; }
    bool loadingShown() const;
    // The buy and sell strip; nullptr while it is not shown.
    ChartPlaceOrderWidget *placeOrderStrip() const { return m_placeOrder; }
    HoverImageWidget *foldArrow() const { return m_foldArrow; }

    // The page asked to enter (true) or leave (false) full screen.
    void onFullScreenRequested(bool enter);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void refreshPlaceOrder();
    void layoutChildren();
    ChartDataModel *chartModel() const;

    GlobalDataManager &m_global;
    std::shared_ptr<MainDataModel> m_model;
    ChartPageGate &m_gate;
    EventBus &m_events;
    OrderRequestSlot &m_requests;
    SettingsDataManager &m_accountSettings;
    Session &m_session;
    std::shared_ptr<PlaceOrdersPresenter> m_orderEntry;
    AppStateUtils &m_appState;
    const ConnectedStatusCode &m_connection;
    SymbolsEditorWidget *m_strip = nullptr;
    QPointer<ChartWidgetWrapper> m_chartView;
    QLabel *m_placeholder = nullptr;
    QLabel *m_loading = nullptr;
    HoverImageWidget *m_foldArrow = nullptr;
    QPointer<ChartPlaceOrderWidget> m_placeOrder;
};
