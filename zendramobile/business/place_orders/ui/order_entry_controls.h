#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_orders_item_model.h"
#include "res/text_style.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CommonHoverButton;
#include "ui_kit/widgets/overlay_layer.h"
class QLabel;
class QLineEdit;
class SettingsDataManager;
struct SettingsWindowHooks;
class SymbolMap;

// Small helpers shared by the order-entry views.
namespace OrderEntryViews {
// A label in a text style of the theme; elided never, one line.
QLabel *label(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// The theme roles the views use, with the families of the design.
TextStyle titleMedium();
TextStyle labelMedium();
TextStyle bodyMedium();
TextStyle displayMedium();
TextStyle muted(double size = 14);
} // namespace OrderEntryViews

// An image button with a normal, a hover and a disabled image: the hover
// image under the pointer, else the normal one while enabled and the disabled
// one otherwise; presses count only while enabled.
class CommonHoverTapImage : public HoverWidget
{
    Q_OBJECT
public:
    struct Images
    {
        QString normal;
        QString hover;
        QString disabled;
    };
    CommonHoverTapImage(Images images, std::function<void()> onTap, QWidget *parent = nullptr);

    void setActive(bool enabled);
    bool isActive() const { return m_enabled; }
    QString currentImage() const;

protected:
    bool tapEnabled() const override { return m_enabled; }
    void paintEvent(QPaintEvent *event) override;

private:
    Images m_images;
    bool m_enabled = true;
};

// The look of a stepper field: normal (muted, inert buttons), enable (active),
// disable (as normal on the page background).
enum class StepperOperateStyleType { normal, enable, disable };

struct StepperOperateArgs
{
    StepperOperateStyleType styleType = StepperOperateStyleType::enable;
    std::optional<Decimal> initValue;
    Decimal originPrice;
    Decimal interGapValue = Decimal::fromUnits(1, 0);
    int interDecimal = 5;
    QString hintText;
    // The field's value after every change; none when it is empty.
    std::function<void(std::optional<Decimal>)> onValueChanged;
    double width = 160;
};

// A numeric field framed by a minus and a plus button, 40 high. The value
// lives in the text, which takes exactly interDecimal decimals: a price is
// written with all of them, so the text shown is the value reported. Plus
// and minus step from it (from originPrice while it is 0), one step per
// accepted click of the application-wide 500 ms click guard. Thousands are
// grouped while the field has no focus.
class StepperOperateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StepperOperateWidget(StepperOperateArgs args, QWidget *parent = nullptr);

    static constexpr int kHeight = 40;
    static constexpr int kMaxCharacters = 9;

    // The field's value at interDecimal decimals; none when it is empty or no number.
    std::optional<Decimal> value() const;
    // The value as a double; 0 when there is none.
    double editPrice() const;
    QLineEdit *field() const { return m_field; }
    CommonHoverTapImage *minusButton() const { return m_minus; }
    CommonHoverTapImage *plusButton() const { return m_plus; }
    StepperOperateStyleType styleType() const { return m_args.styleType; }
    int interDecimal() const { return m_args.interDecimal; }

    void setStyleType(StepperOperateStyleType style);
    // A new step, number of decimals and base; the value shown is written
    // again with the new decimals (the typing rules follow at once).
    void setStep(Decimal interGapValue, int interDecimal, Decimal originPrice);
    // Writes the value (0 or none empties the field) without reporting it.
    void setTextByPrice(const std::optional<Decimal> &value);
    // Writes the value and reports it, as a step does.
    void toSetValue(const std::optional<Decimal> &value);
    // One click of plus (true) or minus (false).
    void onStepperTap(bool plus);
    // The text of a value: all `decimals` decimals, grouped when `grouped`;
    // empty for 0.
    static QString priceText(const Decimal &value, int decimals, bool grouped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();
    void report();

    StepperOperateArgs m_args;
    QLineEdit *m_field = nullptr;
    CommonHoverTapImage *m_minus = nullptr;
    CommonHoverTapImage *m_plus = nullptr;
};

struct StepperOperateRowArgs
{
    QString title;
    QString symbol;
    // The session's symbol map, which gives the symbol's digits, pip and
    // quote; none: none (6 digits, a pip of 1, no quote).
    const SymbolMap *symbols = nullptr;
    std::optional<TextStyle> titleStyle;
    std::optional<Decimal> content;
    PlaceOrdersItemPtr itemModel;
    std::function<void(const PlaceOrdersItemPtr &)> onChanged;
    bool showRadio = false;
    StepperOperateStyleType styleType = StepperOperateStyleType::enable;
};

// One price row of an order panel, 278 wide and 40 high: a title (optionally
// behind a radio) and a stepper field bound to one field item. Step, decimals
// and base price come from the item kind, the symbol and the price-increment
// setting of the account's preferences `settings` (which outlive the row);
// every value typed or stepped is written into the item as the price at the
// symbol's digits. A radio row is cleared when the panel changes its symbol.
class StepperOperateRowWidget : public QWidget
{
    Q_OBJECT
public:
    StepperOperateRowWidget(const SettingsDataManager &settings, StepperOperateRowArgs args,
                            QWidget *parent = nullptr);
    ~StepperOperateRowWidget() override;

    static constexpr int kWidth = 278;

    StepperOperateWidget *stepper() const { return m_stepper; }
    bool radioSelected() const { return m_selected; }
    void toggleRadio();
    int priceIncrement() const { return m_priceInc; }
    // The panel changed symbol: a radio row empties itself, another row shows
    // the new content.
    void resetForSymbol(const QString &symbol, const std::optional<Decimal> &content);

private:
    void applyStepSettings();
    void onValue(const std::optional<Decimal> &value);
    StepperOperateStyleType innerStyle() const;

    const SettingsDataManager &m_settings;
    StepperOperateRowArgs m_args;
    bool m_selected = false;
    std::optional<Decimal> m_savedValue;
    int m_priceInc = 1;
    StepperOperateWidget *m_stepper = nullptr;
    HoverWidget *m_radio = nullptr;
    QString m_listenerKey;
};

// The kind of a pending order and its place-button titles.
enum class OrderLimitStopType { limit, stop, threshold };
QString sellTitleKey(OrderLimitStopType type);
QString buyTitleKey(OrderLimitStopType type);

// The SELL and BUY place buttons of the pending-order forms, 46 high.
class OrderLimitStopButton : public QWidget
{
    Q_OBJECT
public:
    OrderLimitStopButton(OrderLimitStopType type, std::function<void(OrderSide)> onPressed,
                         QWidget *parent = nullptr);

    void setDisableType(PlaceOrderButtonDisableType type);
    PlaceOrderButtonDisableType disableType() const { return m_disable; }
    CommonHoverButton *sellButton() const { return m_sell; }
    CommonHoverButton *buyButton() const { return m_buy; }
    static bool sellEnabled(PlaceOrderButtonDisableType type);
    static bool buyEnabled(PlaceOrderButtonDisableType type);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PlaceOrderButtonDisableType m_disable = PlaceOrderButtonDisableType::na;
    CommonHoverButton *m_sell = nullptr;
    CommonHoverButton *m_buy = nullptr;
};

// The collapsible "options" section: time in force (GTC or IOC) and partial
// fills, written into the tif and partialFills items.
class OrderOptionsWidget : public QWidget
{
    Q_OBJECT
public:
    OrderOptionsWidget(PlaceOrdersItemPtr tifItem, PlaceOrdersItemPtr partialFillsItem,
                       std::function<void(bool)> onExpand, QWidget *parent = nullptr);

    bool isExpanded() const { return m_innerShow; }
    bool isGTC() const { return m_isGTC; }
    bool partFill() const { return m_partFill; }
    void toggleExpanded();
    void chooseGTC(bool gtc);
    void togglePartialFills();

private:
    void refresh();

    PlaceOrdersItemPtr m_tif;
    PlaceOrdersItemPtr m_partialFills;
    std::function<void(bool)> m_onExpand;
    bool m_innerShow = false;
    bool m_isGTC = false;
    bool m_partFill = false;
    QWidget *m_body = nullptr;
    class HoverImageWidget *m_arrow = nullptr;
    QWidget *m_gtcMark = nullptr;
    QWidget *m_iocMark = nullptr;
    QWidget *m_partMark = nullptr;
};

// The header line of every order form: the symbol with a drop-down list of
// the symbols that can be traded, and the icon of the order-entry settings.
class OrderSymbolSelectorWidget : public QWidget
{
    Q_OBJECT
public:
    // The list offers the symbols of `symbols`, the session's symbol map
    // (none: no symbol). The settings image opens the order page of the
    // settings window through the hooks (the session's); without them it
    // opens nothing.
    OrderSymbolSelectorWidget(QString symbol, const SymbolMap *symbols,
                              std::function<void(const QString &)> onChanged, bool enabled = true,
                              QWidget *parent = nullptr, const SettingsWindowHooks *settingsWindow = nullptr);
    // An open list goes with the selector.
    ~OrderSymbolSelectorWidget() override;

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    // The names offered: the symbols of the symbol map, sorted.
    QStringList candidates() const;
    void openList();
    void closeList();
    bool isOpen() const { return !m_overlay.isNull(); }
    OverlayLayer *overlay() const { return m_overlay; }

private:
    QString m_symbol;
    const SymbolMap *m_symbols;
    std::function<void(const QString &)> m_onChanged;
    bool m_enabled = true;
    QLabel *m_name = nullptr;
    QWidget *m_nameRow = nullptr;
    QPointer<OverlayLayer> m_overlay;
};
