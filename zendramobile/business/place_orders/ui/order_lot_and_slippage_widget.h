#pragma once

#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/place_orders_item_model.h"
#include "business/place_orders/ui/lots_minimum_hint.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "ui_kit/widgets/overlay_layer.h"
class AppConfigs;
class BusinessManager;
class EventBus;
class QLabel;
class SettingsDataManager;
class Session;
class SymbolMap;
class SymbolModel;
class QLineEdit;

enum class LotsEditorMode { market, chart, order };

struct LotsEditorArgs
{
    LotsQtyEditorDataModel *model = nullptr;
    LotsEditorMode mode = LotsEditorMode::order;
    SymbolPtr symbol;
    std::function<void()> onTap;
    std::function<void()> onFocus;
    std::function<void(const QString &)> onChanged;
    std::function<void()> onEditDone;
    std::function<void()> onModeChanged;
    double fieldHeight = 32;
    double fieldMaxWidth = 130;
    double arrowSize = 22;
    double inputSize = 16;
    double unitSize = 12;
};

// The size input of the order panels, the market watch and the chart strip:
// a borderless field bound to a lots-or-quantity model, with the unit word
// and a drop-down arrow. The number lives in the model; the text follows it.
// Lots or quantity follows the account's preferences `settings`, the unit
// and the minimum the signed-in state `session`; both outlive the widget.
class LotsEditorCommonWidget : public QWidget
{
    Q_OBJECT
public:
    LotsEditorCommonWidget(const SettingsDataManager &settings, Session &session, LotsEditorArgs args,
                           QWidget *parent = nullptr);
    ~LotsEditorCommonWidget() override;

    QLineEdit *field() const { return m_field; }
    // The minimum hint is wanted (market mode, by lots, input empty or too small).
    bool hintShown() const { return m_hint; }
    // The bubble that shows the minimum while the hint is wanted; nullptr until first shown.
    LotsMinimumHintBubble *hintBubble() const { return m_hintBubble; }
    // Refreshes the model from the symbol and shows its value.
    void updateLotsQtyEditor(bool setMin = false);
    // Shows a value with its unit and writes both into the model.
    void showValue(std::optional<double> value, const QString &unit);
    // A preset size chosen from a list: into the model and the field, without onChanged.
    void applyPreset(const UnitSelector &preset);
    // The symbol changed: the new symbol's default size is shown.
    void setSymbol(const SymbolPtr &symbol);
    bool tradeByLot() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void valueChanged();
    void installFormatters();
    void setHint(bool on);

    const SettingsDataManager &m_settings;
    Session &m_session;
    LotsEditorArgs m_args;
    QLineEdit *m_field = nullptr;
    QLabel *m_unit = nullptr;
    bool m_hint = false;
    QPointer<LotsMinimumHintBubble> m_hintBubble;
    QString m_listenerKey;
};

// The value of an order and the margin it needs, in the account currency.
class OrderMarginValueTip : public QWidget
{
    Q_OBJECT
public:
    // The figures are read of the client `business` holds (none: 0) for the
    // account signed in to `session`, which outlives the tip.
    OrderMarginValueTip(const BusinessManager *business, const Session &session, QString symbol,
                        OrderSide side, PlaceOrdersItemPtr quantityItem, std::optional<double> price,
                        double marginRate, QWidget *parent = nullptr);

    void setInputs(OrderSide side, std::optional<double> price);
    void setInputs(OrderSide side, std::optional<double> price, double marginRate);
    void setSymbol(const QString &symbol);
    void setMarginRate(double rate);
    void refresh();
    QString valueText() const;
    QString marginText() const;
    // The estimates: value = notional of the order, margin = rate % of it.
    double notionalValue(const QString &symbol, OrderSide side, double lots,
                         std::optional<double> price) const;

private:
    const BusinessManager *m_business;
    const Session &m_session;
    QString m_symbol;
    OrderSide m_side;
    PlaceOrdersItemPtr m_quantity;
    std::optional<double> m_price;
    double m_marginRate;
    QLabel *m_value = nullptr;
    QLabel *m_margin = nullptr;
};

struct OrderLotAndSlippageArgs
{
    QString symbol;
    // The holder of the client whose account the value and margin line reads.
    const BusinessManager *business = nullptr;
    // The session's symbol map, which gives the symbol's lot size and quote;
    // none: none (as for a symbol it does not know).
    const SymbolMap *symbols = nullptr;
    // The trading server's events (the session's serverEvents), on which an
    // order panel announces that its symbol changed: the lots are then read
    // again in the new symbol's lot size. None (the books' modify forms,
    // whose symbol stays): the widget does not follow such changes.
    EventBus *events = nullptr;
    std::function<void(bool)> onLotValid;
    PlaceOrdersItemPtr quantityItem;
    PlaceOrdersItemPtr slippageItem;
    std::optional<double> maxValue;
    std::optional<BehaviorType> behaviorType;
    OrderSide orderSide = OrderSide::na;
    double marginRate = 0;
    bool readOnlyLots = false;
};

// The lower part of an order form: the lots line, for market entries the
// value and margin line, the slippage line, then the form's further content.
// The lines follow the server version of `configs` and the lots switch of
// the account's preferences `settings`, the account that of the signed-in
// state `session`; all outlive the widget.
class OrderLotAndSlippageWidget : public QWidget
{
    Q_OBJECT
public:
    OrderLotAndSlippageWidget(const AppConfigs &configs, const SettingsDataManager &settings,
                              Session &session, OrderLotAndSlippageArgs args, QWidget *parent = nullptr);
    ~OrderLotAndSlippageWidget() override;

    // Places the form's own content under the slippage line.
    void addChild(QWidget *child);
    void addSpacing(int height);
    LotsEditorCommonWidget *lotsEditor() const { return m_editor; }
    QLineEdit *slippageField() const { return m_slippage; }
    LotsQtyEditorDataModel *editorModel() const { return m_model.get(); }
    OrderMarginValueTip *marginTip() const { return m_marginTip; }
    QStringList lotPresets() const;
    static QStringList slippagePresets();
    bool isListOpen() const { return !m_overlay.isNull(); }
    void showLotExpandList();
    void showSlippageExpandList();
    void hideOverlay();
    void chooseLotPreset(int index);
    void chooseSlippage(const QString &entry);
    void setMarginInputs(OrderSide side, double marginRate);
    void setSymbol(const QString &symbol);

    bool lotValueEmptyOrLessThanMin() const;
    bool lotValueGreaterThanMax() const;

    static constexpr int kSlippageCharacters = 9;
    // The slippage as the field shows it: trailing zeros dropped, grouped by
    // thousands while the field has no focus ("1,234.5").
    static QString slippageText(const Decimal &slippage, bool grouped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reportValid();
    void refreshMarginTip();
    // Ties the value and margin line to the quotes of `model` (none: to none).
    void followQuotes(const std::shared_ptr<SymbolModel> &model);
    void openList(QWidget *anchor, const QStringList &entries, const QString &current, int below,
                  std::function<void(int)> onPick);
    double lotSizeIntegerMultiple() const;

    const AppConfigs &m_configs;
    const SettingsDataManager &m_settings;
    Session &m_session;
    OrderLotAndSlippageArgs m_args;
    std::unique_ptr<LotsQtyEditorDataModel> m_model;
    LotsEditorCommonWidget *m_editor = nullptr;
    QLineEdit *m_slippage = nullptr;
    QWidget *m_slippageRow = nullptr;
    OrderMarginValueTip *m_marginTip = nullptr;
    class QVBoxLayout *m_column = nullptr;
    QPointer<OverlayLayer> m_overlay;
    QString m_listenerKey;
    QMetaObject::Connection m_quotes;
};
