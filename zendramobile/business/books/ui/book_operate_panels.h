#pragma once

#include "business/books/book_records.h"
#include "business/books/place_order_view_height_model.h"
#include "business/books/ui/book_operate_panel_frame.h"
#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_order_view_height_model.h"
#include "business/place_orders/place_orders_item_model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommonHoverButton;
class OrderLimitStopButton;
class OrderLotAndSlippageWidget;
class OrderOperateDataManager;
class OrderOperatePresenter;
class OrderOptionsWidget;
class OrderSlTpDoneWidget;
class PlaceOrdersViewWidget;
class StepperOperateRowWidget;
class AppConfigs;
class HttpUtils;
class OrderRequestSlot;
class PlaceOrdersPresenter;
class QuoteHub;
class Session;
class SettingsDataManager;
class SignInHelper;
struct SettingsWindowHooks;
class SymbolSettingsDataManager;
class TicketOperateDataManager;

// ---- the forms ---------------------------------------------------------------------------------

// The modify form of a working order in one order type: market (lots,
// slippage, stop-loss and take-profit, options, the SELL/BUY tiles), limit
// or stop (the quote, lots, the price row, stop-loss and take-profit,
// options, the pending buttons) or threshold (the quote, lots, the two
// bounds, stop-loss and take-profit, options, the threshold buttons). Only
// the order's own side can be pressed; a press checks the fields and sends
// the cancel-replace, and the panel closes once the answer is in.
class OrderModifyFormWidget : public QWidget
{
    Q_OBJECT
public:
    // `configs`, `settings` and `session` (the session's) outlive the form.
    OrderModifyFormWidget(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                          const SettingsDataManager &settings, Session &session, const Order &order,
                          OrderType formType, PlaceOrderViewHeightModel *heightModel,
                          std::function<void()> onHeightChanged, double marginRate,
                          std::function<void()> closePanel, QWidget *parent = nullptr,
                          const SettingsWindowHooks *settingsWindow = nullptr);
    ~OrderModifyFormWidget() override;

    OrderType formType() const { return m_formType; }
    OrderOperateDataManager *manager() const { return m_manager.get(); }
    PlaceOrdersItemPtr item(PlaceOrdersItemType type) const { return m_placeOrderMap.value(type); }
    PlaceOrderButtonDisableType buttonState() const { return m_buttons; }
    OrderLotAndSlippageWidget *lotsRow() const { return m_lots; }
    OrderSlTpDoneWidget *slTpSection() const { return m_slTp; }
    OrderOptionsWidget *options() const { return m_options; }
    PlaceOrdersViewWidget *priceButtons() const { return m_prices; }
    OrderLimitStopButton *placeButtons() const { return m_placeButtons; }
    StepperOperateRowWidget *priceRow() const { return m_priceRow; }
    StepperOperateRowWidget *lowerRow() const { return m_lowerRow; }
    void setMarginRate(double rate);
    // A press of the side's button: checks and sends (false when refused
    // or the side cannot be pressed).
    bool press(OrderSide side);
    // The height the form's rows need as they stand.
    int naturalHeight() const;

private:
    void build(double marginRate);
    void setButtonState(PlaceOrderButtonDisableType state);
    void reportButtonState(PlaceOrderButtonDisableType state);
    void reportHeight();

    const SettingsWindowHooks *m_settingsWindow;
    Order m_order;
    OrderType m_formType;
    PlaceOrderViewHeightModel *m_height;
    std::function<void()> m_onHeightChanged;
    std::function<void()> m_closePanel;
    std::unique_ptr<OrderOperateDataManager> m_manager;
    QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> m_placeOrderMap;
    PlaceOrderButtonDisableType m_buttons = PlaceOrderButtonDisableType::all;
    std::optional<PlaceOrderButtonDisableType> m_reportedButtons;
    OrderSide m_slTpSide = OrderSide::na;
    double m_marginRate = 0;
    class QScrollArea *m_scroll = nullptr;
    OrderLotAndSlippageWidget *m_lots = nullptr;
    OrderSlTpDoneWidget *m_slTp = nullptr;
    OrderOptionsWidget *m_options = nullptr;
    PlaceOrdersViewWidget *m_prices = nullptr;
    OrderLimitStopButton *m_placeButtons = nullptr;
    StepperOperateRowWidget *m_priceRow = nullptr;
    StepperOperateRowWidget *m_lowerRow = nullptr;
};

// A ticket's stop-loss and take-profit: the quote, the size and open price
// (shown, not changed), the two prices and the one modify button, usable
// while the prices fit the ticket's side.
class TicketModifyWidget : public QWidget
{
    Q_OBJECT
public:
    // `configs`, `settings` and `session` (the session's) outlive the form.
    TicketModifyWidget(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                       const SettingsDataManager &settings, Session &session, const Ticket &ticket,
                       TicketPanelHeightModel *heightModel, std::function<void()> onHeightChanged,
                       std::function<void()> closePanel, QWidget *parent = nullptr,
                       const SettingsWindowHooks *settingsWindow = nullptr);
    ~TicketModifyWidget() override;

    TicketOperateDataManager *manager() const { return m_manager.get(); }
    PlaceOrdersItemPtr item(PlaceOrdersItemType type) const { return m_placeOrderMap.value(type); }
    PlaceOrderButtonDisableType buttonState() const { return m_buttons; }
    OrderSlTpDoneWidget *slTpSection() const { return m_slTp; }
    CommonHoverButton *modifyButton() const { return m_modify; }
    bool modifyEnabled() const;
    // The button's title: "Modify Ticket#1234 BUY 1 Lot EUR/USD".
    static QString buttonTitle(const SettingsDataManager &settings, const Ticket &ticket);
    // The modify button: checks and sends (false when refused).
    bool press();
    int naturalHeight() const;

private:
    void setButtonState(PlaceOrderButtonDisableType state);
    void reportButtonState(PlaceOrderButtonDisableType state);

    const SettingsWindowHooks *m_settingsWindow;
    Ticket m_ticket;
    TicketPanelHeightModel *m_height;
    std::function<void()> m_onHeightChanged;
    std::function<void()> m_closePanel;
    std::unique_ptr<TicketOperateDataManager> m_manager;
    QHash<PlaceOrdersItemType, PlaceOrdersItemPtr> m_placeOrderMap;
    PlaceOrderButtonDisableType m_buttons = PlaceOrderButtonDisableType::na;
    std::optional<PlaceOrderButtonDisableType> m_reportedButtons;
    QWidget *m_content = nullptr;
    OrderSlTpDoneWidget *m_slTp = nullptr;
    CommonHoverButton *m_modify = nullptr;
};

// The texts of the close forms' questions.
namespace BookCloseTexts {
// "1 Lot 100,000" when trading by lots (the two words untranslated), else "100,000".
QString sizeText(double lots, double units, bool byLots);
// The question of a ticket close: at market without a limit price, else at
// the limit price.
QString ticketCloseQuestion(const QString &symbol, TradingType pressed, const QString &size,
                            std::optional<Decimal> limitPrice);
// The question of a position close: at market without a slippage, else at
// the current price with the slippage.
QString positionCloseQuestion(const QString &symbol, TradingType pressed, const QString &size,
                              const std::optional<QString> &price, std::optional<Decimal> slippage);
} // namespace BookCloseTexts

// The close form of a ticket or, in position execution mode, of a position:
// the amount (the whole open amount to start with), an optional slippage and
// the SELL/BUY tiles, of which only the closing side can be pressed.
class BookCloseFormWidget : public QWidget
{
    Q_OBJECT
public:
    // `configs`, `settings` and `session` (the session's) outlive the form.
    // A press asks its question through `presenter` (the books' hooks); once
    // that is gone, or without one, nothing is asked and nothing closed.
    BookCloseFormWidget(OrderRequestSlot &requests, const AppConfigs &configs,
                        const SettingsDataManager &settings, Session &session,
                        std::weak_ptr<OrderOperatePresenter> presenter, std::optional<Ticket> ticket,
                        PositionPtr position, std::function<void()> closePanel, QWidget *parent = nullptr,
                        const SettingsWindowHooks *settingsWindow = nullptr);
    ~BookCloseFormWidget() override;

    PlaceOrdersItemPtr quantityItem() const { return m_quantity; }
    PlaceOrdersItemPtr slippageItem() const { return m_slippage; }
    PlaceOrderButtonDisableType buttonState() const { return m_buttons; }
    OrderLotAndSlippageWidget *lotsRow() const { return m_lots; }
    PlaceOrdersViewWidget *priceButtons() const { return m_prices; }
    // The question a press of the side asks now.
    QString question(TradingType pressed) const;
    // A press of the tile of a side: checks, asks and closes (false when
    // refused or the side cannot be pressed).
    bool press(TradingType pressed);
    int naturalHeight() const;

private:
    void build();
    QString symbolName() const;
    SymbolPtr symbolRecord() const;
    // The typed slippage (none: at market) and the limit price it makes of
    // the close: the closing side's quote moved by it, at the symbol's digits.
    std::optional<Decimal> slippage() const;
    std::optional<Decimal> limitPrice() const;
    double openQuantity() const;
    OrderSide side() const;
    bool closePosition(const QString &question);

    OrderRequestSlot &m_requests;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::weak_ptr<OrderOperatePresenter> m_presenter;
    const SettingsWindowHooks *m_settingsWindow;
    std::optional<Ticket> m_ticket;
    PositionPtr m_position;
    std::function<void()> m_closePanel;
    PlaceOrdersItemPtr m_quantity;
    PlaceOrdersItemPtr m_slippage;
    PlaceOrderButtonDisableType m_buttons = PlaceOrderButtonDisableType::all;
    QString m_listenerKey;
    QWidget *m_body = nullptr;
    class QScrollArea *m_scroll = nullptr;
    OrderLotAndSlippageWidget *m_lots = nullptr;
    PlaceOrdersViewWidget *m_prices = nullptr;
};

// ---- the panels --------------------------------------------------------------------------------

// A working order's modify panel: on the own server the tabs Market, Limit,
// Stop (and Threshold for a threshold order), on the MT gateway only the tab
// of the order's type. The forms get the symbol's initial margin once the
// back office sent it.
class OrderOperatePanelWidget : public BookOperatePanelFrame
{
    Q_OBJECT
public:
    // tab: 0 market, 1 limit, 2 stop, 3 threshold.
    // The settings-window hooks (the session's) go to the forms' symbol line;
    // the forms' requests go through `requests`, the session's order-request
    // slot (as for the other panels), and their quotes come from `quotes`; the
    // symbol's settings are read through http once the back-office login of
    // `backOffice` (none: one that has ended) allows, which outlive the panel, as
    // do `configs`, `settings` and `session`, which the forms read; the HTTP
    // layer's failure toasts are held meanwhile through `orderEntry`, the
    // session's order-entry presenter (none: they stay as they are).
    OrderOperatePanelWidget(OrderRequestSlot &requests, QuoteHub &quotes, HttpUtils &http,
                            SignInHelper *backOffice, const AppConfigs &configs,
                            const SettingsDataManager &settings, Session &session, const Order &order,
                            int tab, QWidget *parent = nullptr,
                            const SettingsWindowHooks *settingsWindow = nullptr,
                            std::shared_ptr<PlaceOrdersPresenter> orderEntry = nullptr);
    ~OrderOperatePanelWidget() override;

    // The form of a tab of the frame; built when first shown.
    OrderModifyFormWidget *form(int index) const;
    OrderModifyFormWidget *currentForm() const;
    double contentHeight() const;

private:
    void showTab(int index);

    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_accountSettings;
    Session &m_session;
    const SettingsWindowHooks *m_settingsWindow;
    Order m_order;
    QList<OrderType> m_tabTypes;
    QList<PlaceOrderViewHeightModel> m_heights;
    QList<QPointer<OrderModifyFormWidget>> m_forms;
    std::unique_ptr<SymbolSettingsDataManager> m_settings;
};

// A ticket's panel: Modify (stop-loss and take-profit) and Close (in full or in part).
class TicketOperatePanelWidget : public BookOperatePanelFrame
{
    Q_OBJECT
public:
    // tab: 0 modify, 1 close.
    // `configs`, `settings` and `session` (the session's) outlive the panel;
    // the close asks through `presenter` (see BookCloseFormWidget).
    TicketOperatePanelWidget(OrderRequestSlot &requests, QuoteHub &quotes, const AppConfigs &configs,
                             const SettingsDataManager &settings, Session &session,
                             std::weak_ptr<OrderOperatePresenter> presenter, const Ticket &ticket, int tab,
                             QWidget *parent = nullptr, const SettingsWindowHooks *settingsWindow = nullptr);
    ~TicketOperatePanelWidget() override;

    TicketModifyWidget *modifyForm() const { return m_modify; }
    BookCloseFormWidget *closeForm() const { return m_close; }
    double contentHeight() const;

private:
    void showTab(int index);

    OrderRequestSlot &m_requests;
    QuoteHub &m_quotes;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    std::weak_ptr<OrderOperatePresenter> m_presenter;
    const SettingsWindowHooks *m_settingsWindow;
    Ticket m_ticket;
    TicketPanelHeightModel m_height;
    QPointer<TicketModifyWidget> m_modify;
    QPointer<BookCloseFormWidget> m_close;
};

// A position's close panel of position execution mode: the one tab Close.
class PositionOperatePanelWidget : public BookOperatePanelFrame
{
    Q_OBJECT
public:
    static constexpr double kContentHeight = 255;

    // `configs`, `settings` and `session` (the session's) outlive the panel;
    // the close asks through `presenter` (see BookCloseFormWidget).
    PositionOperatePanelWidget(OrderRequestSlot &requests, const AppConfigs &configs,
                               const SettingsDataManager &settings, Session &session,
                               std::weak_ptr<OrderOperatePresenter> presenter, PositionPtr position,
                               QWidget *parent = nullptr,
                               const SettingsWindowHooks *settingsWindow = nullptr);

    BookCloseFormWidget *closeForm() const { return m_close; }

private:
    BookCloseFormWidget *m_close;
};
