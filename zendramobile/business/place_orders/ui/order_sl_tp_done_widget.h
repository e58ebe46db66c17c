#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_orders_item_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class BusinessManager;
class QLabel;
class Session;
class SettingsDataManager;
class StepperOperateRowWidget;
class SymbolMap;

struct OrderSlTpDoneArgs
{
    QString symbol;
    // The holder of the client whose quotes and account the estimates read;
    // none estimates nothing.
    const BusinessManager *business = nullptr;
    // The session's symbol map, which gives the symbol's quotes and digits;
    // none: none (as for a symbol it does not know).
    const SymbolMap *symbols = nullptr;
    PlaceOrdersItemPtr slItem;
    PlaceOrdersItemPtr tpItem;
    PlaceOrdersItemPtr quantityItem;
    PlaceOrdersItemPtr limitPriceItem;
    PlaceOrdersItemPtr stopPriceItem;
    std::optional<BehaviorType> behaviorType;
    std::optional<OrderSide> orderSide;
    std::optional<double> entryPrice;
    bool showHeader = true;
    std::function<void(bool)> onExpandChanged;
    std::function<void(PlaceOrderButtonDisableType)> onButtonDisable;
    std::function<void(double, double)> onSlTpChanged;
    std::function<void(OrderSide)> onSideChanged;
};

// The stop-loss and take-profit section: a collapsible header, the two radio
// price rows and under each, while it holds a price, the estimated loss or
// profit. It tells the form which side the prices fit and which price
// buttons stay usable. Its price rows step by the price increment of the
// account's preferences `settings`, which outlive the section.
class OrderSlTpDoneWidget : public QWidget
{
    Q_OBJECT
public:
    // The estimates are those of the account signed in to `session`, which
    // outlives the section.
    OrderSlTpDoneWidget(const SettingsDataManager &settings, const Session &session, OrderSlTpDoneArgs args,
                        QWidget *parent = nullptr);

    bool isExpanded() const { return m_innerShow; }
    void toggleExpanded();
    OrderSide side() const { return m_side; }
    StepperOperateRowWidget *slRow() const { return m_slRow; }
    StepperOperateRowWidget *tpRow() const { return m_tpRow; }
    QLabel *slEstimate() const { return m_slEstimate; }
    QLabel *tpEstimate() const { return m_tpEstimate; }
    void updateButtonState();
    void resetForSymbol(const QString &symbol);
    // Refreshes the estimate lines (on quotes of the symbol).
    void refreshEstimates();

private:
    double referencePrice(bool isAsk) const;
    void refresh();
    QString estimateText(bool stopLoss, QColor *color) const;

    const Session &m_session;
    OrderSlTpDoneArgs m_args;
    OrderSide m_side = OrderSide::na;
    bool m_innerShow = true;
    bool m_showEstimates = false;
    QWidget *m_body = nullptr;
    class HoverImageWidget *m_arrow = nullptr;
    StepperOperateRowWidget *m_slRow = nullptr;
    StepperOperateRowWidget *m_tpRow = nullptr;
    QLabel *m_slEstimate = nullptr;
    QLabel *m_tpEstimate = nullptr;
};
