#pragma once

#include "business/place_orders/place_orders_item_model.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class SettingsDataManager;
class Session;

// One preset size of the lots editor: a value and its unit suffix ("", "K" or "M").
struct UnitSelector
{
    double value = 0;
    QString unit;

    bool operator==(const UnitSelector &other) const = default;
};

// The lots-or-quantity entry of one symbol: the limits in lots and in units,
// the decimals and length the input may have, the preset sizes, the entered
// number with its "K"/"M" suffix, the conversions between lots and units and
// the three refusal texts. The lots editors edit one; the order command and
// the modify operations build a throw-away one per order to check the amount.
//
//     auto editor = LotsQtyEditorDataModel::fromSym(symbol, settings);
//     editor->input = lots;   // or units in quantity mode
//     editor->updateInput();
//     if (const auto refusal = editor->lessThanMinInputTip()) { ... }
class LotsQtyEditorDataModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString unitLabel READ unitLabel NOTIFY unitLabelChanged)
public:
    // What the model reads besides the symbol; by default the account's
    // minimum quantity and the one lots switch of the account's preferences
    // (SettingsDataManager::isTradeByLots), which the order command validates with.
    struct Context
    {
        bool tradeByLots = true;
        double accountMinQty = 0;

        static Context current(const SettingsDataManager &settings, const Session &session);
    };

    static constexpr int kDefaultMaxLength = 10;
    static constexpr int kDefaultDecimals = 3;

    // A model of the symbol: side buy, nothing entered, unit word "lot"; the
    // lots switch read of the account's preferences `settings`, the account's
    // minimum quantity of the signed-in state `session`.
    static std::unique_ptr<LotsQtyEditorDataModel>
    fromSym(const Symbol &symbol, const SettingsDataManager &settings, const Session &session);
    static std::unique_ptr<LotsQtyEditorDataModel> fromSym(const Symbol &symbol, const Context &context);

    bool isLots = true;
    TradingType tradingType = TradingType::buy;
    QString symbol;
    double lotSize = 1;
    double minLots = 0;
    double maxLots = 0;
    // Also the quantity step.
    double minQty = 0;
    double maxQty = 0;
    // In lots (lots mode) or in units of `unit` (quantity mode); none = nothing entered.
    std::optional<double> input;
    QString unit;
    // Characters of the input, not counting "," and the suffix.
    int maxLength = kDefaultMaxLength;
    int decimals = kDefaultDecimals;
    // The preset sizes by label, in display order.
    QList<std::pair<QString, UnitSelector>> selectorList;

    QString unitLabel() const { return m_unitLabel; }

    // Recomputes everything from the symbol; an entered input stays.
    void updateLotsQtyEditor(const Symbol &symbol, const SettingsDataManager &settings,
                             const Session &session);
    void updateLotsQtyEditor(const Symbol &symbol, const Context &context);
    // Puts the input into its display unit (quantity mode: "K" from 1,000,
    // "M" from 1,000,000); nothing entered becomes 0.
    void updateInput();
    // unitLabel := inputUnit().
    void refreshUnitLabel();

    // The entered amount with its suffix applied, rounded to `decimals`.
    double inputRealValue() const;
    double inputRealLots() const;
    double inputRealVolume() const;
    // Quantity mode: the suffix; lots mode: "Lots" above 1 lot, else "Lot".
    QString inputUnit() const;
    // "Lots" or "Quantity".
    QString quantityStr() const;

    bool inputLessThanMin() const;
    // A maximum of 0 means no maximum.
    bool inputMoreThanMax() const;
    // The amount in units is not a multiple of minQty.
    bool inputNotMultipleOf() const;
    // Whether value is a multiple of step at `decimals` decimals. A step that
    // is 0 or less, or that rounds to 0 at those decimals, is no step.
    bool isMultipleOf(double value, double step) const;

    // The refusal texts; none when the check passes.
    std::optional<QString> lessThanMinInputTip() const;
    std::optional<QString> moreThanMaxInputTip() const;
    std::optional<QString> inputNotMultipleOfTip() const;

    static QList<std::pair<QString, UnitSelector>> getSelectorListByAssetType(SecurityType type, bool lots);
    // Units per lot when the symbol gives none.
    static double getLotSizeByAssetType(SecurityType type, const QString &baseCurrency);

Q_SIGNALS:
    void unitLabelChanged();

private:
    LotsQtyEditorDataModel();

    QString m_unitLabel;
};
