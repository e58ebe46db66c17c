#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_order_view_height_model.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "ui_kit/widgets/movable_tab_panel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct SessionContext;
class ConnectedStatusCode;
struct SettingsWindowHooks;
class OrderLotAndSlippageWidget;
class OrderMarginValueTip;
class OrderSlTpDoneWidget;
class PlaceOrdersViewWidget;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SettingsDataManager;
class StepperOperateRowWidget;
class SymbolMap;
class SymbolSettingsDataManager;
class TradeDetailDataManager;

enum class PlaceOrderFormKind { market, limit, stop, threshold };

struct PlaceOrderFormArgs
{
    TradeDetailDataManager *manager = nullptr;
    PlaceOrderViewHeightModel *heightModel = nullptr;
    std::function<void(PlaceOrderViewHeightModel *)> onHeightChanged;
    std::function<void(const QString &)> onSymbolChanged;
    double marginRate = 0;
    // The session's; the symbol selector's settings image opens through them.
    const SettingsWindowHooks *settingsWindow = nullptr;
    // The session's trading connection, for the stale look of the prices.
    const ConnectedStatusCode *connection = nullptr;
};

// One page of the order-entry panel: the symbol selector, the live quote or
// the trading buttons, the lots and slippage row, the price steppers, the
// stop-loss and take-profit section and the options. Every place button ends
// in the view model's placeOrderAction with the side; the form tells the
// panel which sections are open so that the panel can size itself.
class PlaceOrderFormWidget : public QWidget
{
    Q_OBJECT
public:
    PlaceOrderFormWidget(PlaceOrderFormKind kind, PlaceOrderFormArgs args, QWidget *parent = nullptr);
    ~PlaceOrderFormWidget() override;

    PlaceOrderFormKind kind() const { return m_kind; }
    PlaceOrderButtonDisableType disableType() const { return m_disable; }
    PlaceOrdersItemPtr item(PlaceOrdersItemType type) const { return m_placeOrderMap.value(type); }
    OrderSymbolSelectorWidget *symbolSelector() const { return m_selector; }
    OrderLotAndSlippageWidget *lotsRow() const { return m_lots; }
    OrderSlTpDoneWidget *slTpSection() const { return m_slTp; }
    OrderOptionsWidget *options() const { return m_options; }
    PlaceOrdersViewWidget *priceButtons() const { return m_prices; }
    OrderLimitStopButton *placeButtons() const { return m_placeButtons; }
    StepperOperateRowWidget *priceRow() const { return m_priceRow; }
    StepperOperateRowWidget *lowerRow() const { return m_lowerRow; }

    // The panel switched symbol: default prices and radio rows are reset.
    void symbolChanged(const QString &symbol);
    void setMarginRate(double rate);
    // The limit or stop default: the mid price at the symbol's digits, the
    // symbol's model found in `symbols` (none: no default).
    static std::optional<Decimal> defaultPrice(const SymbolMap *symbols, const QString &symbol);
    // The threshold defaults: ask + step and bid - step, at the symbol's
    // digits; the step is the price increment of the account's preferences.
    static std::optional<std::pair<Decimal, Decimal>>
    defaultBounds(const SymbolMap *symbols, const SettingsDataManager &settings, const QString &symbol);

private:
    // On the own trading server (server version 0 of the view model's configuration).
    bool nativeServer() const;
    // The default price (limit, stop) or bounds (threshold) of the symbol
    // into the form's items.
    void setDefaultPrices(const QString &symbol);
    void build();
    void setDisable(PlaceOrderButtonDisableType type);
    void place(OrderSide side);
    void reportHeight();
    QString symbol() const;
    // The symbol map of the view model's order-request slot.
    const SymbolMap *symbols() const;

    PlaceOrderFormKind m_kind;
    PlaceOrderFormArgs m_args;
    QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> m_placeOrderMap;
    PlaceOrderButtonDisableType m_disable = PlaceOrderButtonDisableType::na;
    std::optional<PlaceOrderButtonDisableType> m_reportedDisable;
    OrderSide m_slTpSide = OrderSide::na;
    OrderSymbolSelectorWidget *m_selector = nullptr;
    OrderLotAndSlippageWidget *m_lots = nullptr;
    OrderSlTpDoneWidget *m_slTp = nullptr;
    OrderOptionsWidget *m_options = nullptr;
    PlaceOrdersViewWidget *m_prices = nullptr;
    PlaceOrdersViewWidget *m_quote = nullptr;
    OrderLimitStopButton *m_placeButtons = nullptr;
    StepperOperateRowWidget *m_priceRow = nullptr;
    StepperOperateRowWidget *m_lowerRow = nullptr;
    OrderMarginValueTip *m_marginTip = nullptr;
};

// The order-entry panel: the movable tab panel with a tab per order type
// (Market, Limit, Stop, and Threshold in position execution mode) and one
// form per tab, made when its tab is first shown.
class PlaceOrderEntryWidget : public MovableTabPanel
{
    Q_OBJECT
public:
    // The context is the session's (its chart and settings-window hooks); it outlives the panel.
    PlaceOrderEntryWidget(const QString &symbol, SessionContext &context, QWidget *parent = nullptr);
    ~PlaceOrderEntryWidget() override;

    TradeDetailDataManager *manager() const { return m_manager.get(); }
    int selectedTab() const { return selectedIndex(); }
    void selectTab(int index) override;
    void onSymbolChanged(const QString &symbol);
    // The form of a tab; nullptr until the tab was first shown.
    PlaceOrderFormWidget *form(int index) const;
    double contentHeight() const;

private:
    void relayout();

    SessionContext &m_context;
    std::unique_ptr<TradeDetailDataManager> m_manager;
    std::unique_ptr<SymbolSettingsDataManager> m_settings;
    QList<PlaceOrderViewHeightModel> m_heights;
    QList<QPointer<PlaceOrderFormWidget>> m_forms;
};
