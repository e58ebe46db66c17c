#pragma once

#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/ui/market_lots_editor_widget.h"
#include "business/trade/symbol_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class DragSymbolToChartGesture;
class HoverImageWidget;
class LotsQtyEditorDataModel;
class MarketWatchDepthWidget;
class PlaceOrdersViewWidget;
class SymbolIconCache;
class TradeViewModel;
class GlobalDataManager;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class Session;
class SettingsDataManager;
struct SessionContext;

// The header of an opened row: icon, name, the day's change (own server
// only) and the icon row on the first line, low and high on the second. It
// repaints alone when the symbol's texts change. A tap outside its icons
// closes the row; dragging it onto the chart shows the symbol there.
class MarketWatchDetailHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    // The context is the session's; the order entry it opens is handed it.
    MarketWatchDetailHeader(std::shared_ptr<SymbolModel> symbol, bool addAllowed,
                            std::shared_ptr<TradeViewModel> controller, SessionContext &context,
                            QWidget *parent = nullptr);
    ~MarketWatchDetailHeader() override;

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool showsChange() const;
    // The icons in their order, present ones only: add, place order, chart, favourite, detail.
    QList<HoverImageWidget *> icons() const { return m_icons; }
    HoverImageWidget *favoriteIcon() const { return m_favorite; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeIcons();
    void refreshFavorite();

    std::shared_ptr<SymbolModel> m_symbol;
    std::shared_ptr<TradeViewModel> m_controller;
    GlobalDataManager &m_global;
    SymbolIconCache &m_symbolIcons;
    const AppConfigs &m_configs;
    QList<HoverImageWidget *> m_icons;
    HoverImageWidget *m_favorite = nullptr;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    std::optional<QPoint> m_pressAt;
    std::unique_ptr<DragSymbolToChartGesture> m_drag;
};

// The opened form of a market-watch row: the header, the SELL/BUY price
// buttons with the lots editor over their middle, and the depth of market
// (or an empty area when level 2 is off). A price button places a market
// order of the editor's size. The lots model is made once, from the symbol's
// server record; without the record there is no editor and orders go out
// with a size of 0, which the order command refuses.
class MarketWatchSymbolDetailCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDepthAreaHeight = 200;
    static constexpr int kLotsEditorTop = 75;

    MarketWatchSymbolDetailCell(std::shared_ptr<SymbolModel> symbol, bool addAllowed,
                                std::shared_ptr<TradeViewModel> controller, SessionContext &context,
                                QWidget *parent = nullptr);
    ~MarketWatchSymbolDetailCell() override;

    const std::shared_ptr<SymbolModel> &symbol() const { return m_symbol; }
    void setHeaderTap(std::function<void()> onTap);

    MarketWatchDetailHeader *header() const { return m_header; }
    PlaceOrdersViewWidget *priceButtons() const { return m_prices; }
    MarketLotsEditorWidget *lotsEditor() const { return m_lotsEditor; }
    LotsQtyEditorDataModel *lotsModel() const { return m_lotsModel.get(); }
    // The depth view, or nullptr with level 2 off.
    MarketWatchDepthWidget *depthView() const { return m_depth; }
    QWidget *depthArea() const { return m_depthArea; }

    // A price button: closes the preset list, then places the market order.
    void onPriceTap(TradingType side);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The wanted height changed (the depth book grew or shrank).
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    std::shared_ptr<SymbolModel> m_symbol;
    // The session's, for the market orders of the price buttons.
    OrderRequestSlot &m_requests;
    std::shared_ptr<PlaceOrdersPresenter> m_orderEntry;
    const SettingsDataManager &m_accountSettings;
    Session &m_session;
    std::unique_ptr<LotsQtyEditorDataModel> m_lotsModel;
    MarketWatchDetailHeader *m_header = nullptr;
    PlaceOrdersViewWidget *m_prices = nullptr;
    QPointer<MarketLotsEditorWidget> m_lotsEditor;
    MarketWatchDepthWidget *m_depth = nullptr;
    QWidget *m_depthArea = nullptr;
};
