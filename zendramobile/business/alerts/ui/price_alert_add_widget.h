#pragma once

#include "business/alerts/price_alert_model.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct MainChartHooks;

class AppTimer;
class ClassicStyleShadowBorderWidget;
class CommonHoverButton;
class EventBus;
class OverlayLayer;
class PlaceOrdersViewWidget;
class PriceAlertDataManager;
class QLabel;
class QVBoxLayout;
class SettingsDataManager;
class StepperOperateWidget;
class SymbolMap;

// A box of the given width showing the chosen text and the drop-down image;
// a tap lists the items under it, a choice tells the callback its index.
class PriceAlertDropDownMenu : public QWidget
{
    Q_OBJECT
public:
    PriceAlertDropDownMenu(const QString &initialText, QStringList items, int width,
                           std::function<void(int)> onChosen, QWidget *parent = nullptr);

    QString text() const;
    // What a choice of item i does (the list's own click).
    void choose(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QStringList m_items;
    std::function<void(int)> m_onChosen;
    QLabel *m_text = nullptr;
};

// The symbol row of the dialog: the label at the start, the chosen name and
// the drop-down image at the end; a tap opens the searchable symbol list.
class PriceAlertSymbolSelector : public QWidget
{
    Q_OBJECT
public:
    // The list offers the symbols of the market-watch tabs in use
    // (MainChartHooks::allSymbolNameList), or without them every symbol of
    // `symbols` (the session's map; none: no symbol).
    PriceAlertSymbolSelector(const QString &symName, std::function<void(const QString &)> onChosen,
                             const MainChartHooks *chartHooks, const SymbolMap *symbols,
                             QWidget *parent = nullptr);

    QString symName() const;
    // What a choice of item k of the list does.
    void choose(const QStringList &names, int index);
    // The picker, while it is open.
    QWidget *picker() const { return m_picker; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void(const QString &)> m_onChosen;
    const MainChartHooks *m_chartHooks;
    const SymbolMap *m_symbols;
    QLabel *m_name = nullptr;
    QPointer<QWidget> m_picker;
};

// The floating dialog that creates a price alert (no id) or edits one. It
// closes only after the back office accepted the save; a refused save leaves
// it open with the trader's input.
class PriceAlertAddWidget : public QWidget
{
    Q_OBJECT
public:
    struct Args
    {
        std::optional<QString> id;
        QString symName;
        PriceAlertQuotes quotes = PriceAlertQuotes::bid;
        PriceAlertCompare compare = PriceAlertCompare::greater;
        std::optional<double> price;
        // The session's, for the symbol list; it outlives the dialog.
        const MainChartHooks *chartHooks = nullptr;
        // The session's alerts, which the save goes to; without them the
        // dialog saves nothing.
        std::shared_ptr<PriceAlertDataManager> manager;
        // The session's account preferences (lots or quantity); they outlive
        // the dialog.
        const SettingsDataManager &accountSettings;
        // The session's trading-server events, whose new symbol lists rebuild
        // the dialog; they outlive it.
        EventBus &events;
        // The session's symbol map, for the prices, the decimals and the
        // symbol list; it outlives the dialog. None: no symbol has prices.
        const SymbolMap *symbols = nullptr;
    };

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 420;

    // Opens the dialog over the window of the context.
    static PriceAlertAddWidget *open(QWidget *context, Args args);
    // The dialog on screen, or nullptr.
    static PriceAlertAddWidget *current();

    PriceAlertAddWidget(Args args, QWidget *parent = nullptr);
    ~PriceAlertAddWidget() override;

    const Args &args() const { return m_args; }
    QString symName() const { return m_symName; }
    PriceAlertQuotes quotes() const { return m_quotes; }
    PriceAlertCompare compare() const { return m_compare; }
    StepperOperateWidget *priceField() const { return m_price; }
    CommonHoverButton *confirmButton() const { return m_confirm; }
    QLabel *inputTip() const { return m_tip; }
    PriceAlertSymbolSelector *symbolSelector() const { return m_selector; }
    PriceAlertDropDownMenu *sideMenu() const { return m_side; }
    PriceAlertDropDownMenu *directionMenu() const { return m_direction; }
    ClassicStyleShadowBorderWidget *frame() const { return m_frame; }

    void chooseSymbol(const QString &name);
    void chooseSide(PriceAlertQuotes quotes);
    void chooseDirection(PriceAlertCompare compare);
    // The confirm button's tap.
    void confirm();
    // A tap outside the box: the frame lights up for 50 ms.
    void flashFrame();
    void close();

private:
    void build();
    void fillPrice(bool fromArgument);
    int priceDecimals() const;

    Args m_args;
    QString m_symName;
    PriceAlertQuotes m_quotes;
    PriceAlertCompare m_compare;
    QString m_priceText;
    QPointer<OverlayLayer> m_layer;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
    PriceAlertSymbolSelector *m_selector = nullptr;
    PlaceOrdersViewWidget *m_prices = nullptr;
    PriceAlertDropDownMenu *m_side = nullptr;
    PriceAlertDropDownMenu *m_direction = nullptr;
    StepperOperateWidget *m_price = nullptr;
    CommonHoverButton *m_confirm = nullptr;
    QLabel *m_tip = nullptr;
    AppTimer *m_rebuild = nullptr;
    bool m_flashing = false;
    QString m_busKey;
};
