#pragma once

#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/ui/chart_lots_editor_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ConnectedStatusCode;
class LotsQtyEditorDataModel;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class PlaceOrdersViewWidget;
class Session;
class SettingsDataManager;
class SymbolModel;

// The buy and sell strip that floats over the chart: a framed pair of
// compact price tiles (SELL at the bid on the left, BUY at the ask on the
// right) with the small lots editor and the spread over their top centre.
// A press places a market order for the chart's symbol with the editor's
// size. The strip's width follows the prices once both are known and stays
// until the symbol changes.
class ChartPlaceOrderWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxHeight = 74;

    // Its orders go through `requests`, the session's order-request slot, and
    // ask for a confirmation as `accountSettings` (the signed-in account's
    // preferences) say; both outlive the strip. The confirmation and the
    // trading guard's refusal go through `presenter`, the session's order-entry
    // presenter (none: nothing is asked, see PlaceOrdersPresenter). Its prices
    // show stale while `connection`, the session's trading connection (which
    // outlives the strip), is lost.
    ChartPlaceOrderWidget(std::shared_ptr<SymbolModel> symbolModel, OrderRequestSlot &requests,
                          SettingsDataManager &accountSettings, Session &session,
                          const ConnectedStatusCode &connection,
                          std::shared_ptr<PlaceOrdersPresenter> presenter, QWidget *parent = nullptr);
    ~ChartPlaceOrderWidget() override;

    // The chart's symbol model (a new object whenever the chart's symbol or its record changes).
    void setSymbolModel(std::shared_ptr<SymbolModel> symbolModel);
    const std::shared_ptr<SymbolModel> &symbolModel() const { return m_symbolModel; }

    int stripWidth() const { return m_width; }
    LotsQtyEditorDataModel *lotsModel() const { return m_lotsModel.get(); }
    ChartLotsEditorWidget *lotsEditor() const { return m_lotsEditor; }
    PlaceOrdersViewWidget *buttons() const { return m_buttons; }

    // What a press of SELL or BUY does.
    void onTap(TradingType side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void updateWidth();
    void layoutChildren();
    void updatePointerArea();

    std::shared_ptr<SymbolModel> m_symbolModel;
    OrderRequestSlot &m_requests;
    SettingsDataManager &m_accountSettings;
    std::shared_ptr<PlaceOrdersPresenter> m_presenter;
    Session &m_session;
    std::unique_ptr<LotsQtyEditorDataModel> m_lotsModel;
    QPointer<ChartLotsEditorWidget> m_lotsEditor;
    PlaceOrdersViewWidget *m_buttons = nullptr;
    // 0: not worked out yet (or worked out from "--").
    int m_width = 0;
    bool m_widthFixed = false;
    QMetaObject::Connection m_quotes;
};
