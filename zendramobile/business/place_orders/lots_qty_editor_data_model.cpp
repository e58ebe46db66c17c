/*
 * Keeps the size entered for an order as a number with an optional K or M unit, and converts it to
 * lots or volume. updateLotsQtyEditor() derives the limits, decimals and choice list from a symbol
 * and the trading mode. It must run before the conversions and checks mean anything, and fromSym()
 * sees to that. The checks compare in lots or in quantity depending on isLots, and the tip methods
 * turn a failed check into a message.
 */
#include "business/place_orders/lots_qty_editor_data_model.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"

#include <cmath>

namespace {

constexpr double kThousand = 1'000;
constexpr double kMillion = 1'000'000;

// Undoes scaled(). The match is case-sensitive, and any other unit, the empty one included, counts
// as 1.
double suffixFactor(const QString &unit)
{
    if (unit == QLatin1String("K")) {
        return kThousand;
    }
    if (unit == QLatin1String("M")) {
        return kMillion;
    }
    return 1;
}

// A value in its display unit: 2,500,000 -> (2.5, "M"), 1,000 -> (1, "K").
std::pair<double, QString> scaled(double value)
{
    // Millions are tested first because they would pass the thousand test too.
    if (value >= kMillion) {
        return {value / kMillion, QStringLiteral("M")};
    }
    if (value >= kThousand) {
        return {value / kThousand, QStringLiteral("K")};
    }
    return {value, QString()};
}

} // namespace

LotsQtyEditorDataModel::Context LotsQtyEditorDataModel::Context::current(const SettingsDataManager &settings,
                                                                         const Session &session)
{
    return Context{settings.isTradeByLots(), session.currentAccountMinQty()};
}

LotsQtyEditorDataModel::LotsQtyEditorDataModel() = default;

std::unique_ptr<LotsQtyEditorDataModel> LotsQtyEditorDataModel::fromSym(const Symbol &symbol,
                                                                        const SettingsDataManager &settings,
                                                                        const Session &session)
{
    return fromSym(symbol, Context::current(settings, session));
}

std::unique_ptr<LotsQtyEditorDataModel> LotsQtyEditorDataModel::fromSym(const Symbol &symbol,
                                                                        const Context &context)
{
    std::unique_ptr<LotsQtyEditorDataModel> model(new LotsQtyEditorDataModel);
    // Gives refreshUnitLabel() a label to compare with. A signal sent during the update below
    // reaches nobody, since the model has not been returned yet.
    model->m_unitLabel = Message::text(QStringLiteral("lot"));
    model->updateLotsQtyEditor(symbol, context);
    return model;
}

void LotsQtyEditorDataModel::updateLotsQtyEditor(const Symbol &s, const SettingsDataManager &settings,
                                                 const Session &session)
{
    updateLotsQtyEditor(s, Context::current(settings, session));
}

// Recomputes every limit from defaults, so nothing carries over from the previous symbol except an
// input that is already set.
void LotsQtyEditorDataModel::updateLotsQtyEditor(const Symbol &s, const Context &context)
{
    isLots = context.tradeByLots;
    minQty = context.accountMinQty;
    maxLength = kDefaultMaxLength;
    decimals = kDefaultDecimals;
    symbol = s.sym;

    if (minQty < s.minQty) {
        minQty = s.minQty;
    }
    // The smallest quantity the decimals can express: qtyDec 2 gives 0.01. With no decimals the
    // step is 0 and does not raise the minimum.
    const double step = s.qtyDec >= 1 ? std::pow(10.0, -s.qtyDec) : 0;
    if (minQty < step) {
        minQty = DoubleFit::deBurring(step, s.qtyDec);
    }
    // Checked again because the minimum may just have been replaced by the step, and it must not
    // end below the symbol's own.
    if (minQty < s.minQty) {
        minQty = s.minQty;
    }

    // A lot size the server left out (or sent unusable) falls back to the
    // usual size of the asset class.
    lotSize =
        std::isfinite(s.lotSize) && s.lotSize > 0 ? s.lotSize : getLotSizeByAssetType(s.secType, s.baseCCY);
    maxQty = s.maxQty;
    // lotSize is above zero by now, as every fallback size is, so it can be divided by. A maxQty
    // of 0 gives maxLots 0, which inputMoreThanMax() takes as no limit.
    maxLots = maxQty / lotSize;
    selectorList = getSelectorListByAssetType(s.secType, isLots);

    double defaultInput = 1;
    QString defaultUnit;
    if (isLots) {
        minLots = s.minimumLot;
        // Brings both minimums into line with the stricter one. With minQty 1,000 and lotSize
        // 100,000 this is 0.01: a smaller minimumLot is raised to it, while a minimumLot of 0.1
        // lifts minQty to 10,000.
        const double perLot = minQty / lotSize;
        if (minLots < perLot) {
            minLots = DoubleFit::deBurring(perLot);
        } else if (perLot < minLots) {
            minQty = DoubleFit::deBurring(minLots * lotSize);
        }
        if (DoubleFit::isZero(minLots)) {
            // Lots carry the quantity decimals plus one per power of ten of
            // the lot size; a lot size below 1 adds none.
            const double whole = std::trunc(lotSize);
            // A lot size of 100,000 with qtyDec 0 gives 5 decimals, and a lot size of 150 adds 3,
            // because the logarithm is rounded up.
            decimals = s.qtyDec + (whole >= 1 ? int(std::ceil(std::log10(whole))) : 0);
        } else if (minLots >= 1) {
            decimals = 0;
        } else {
            decimals = StringUtils::calculateDecimalPlaces(minLots);
        }
        defaultInput = minLots > 1 ? minLots : 1;
    } else {
        minLots = minQty / lotSize;
        // The lot minimum can raise the quantity minimum here: minimumLot 0.01 with lotSize
        // 100,000 makes it 1,000.
        if (minLots < s.minimumLot) {
            minLots = s.minimumLot;
            minQty = DoubleFit::deBurring(s.minimumLot * lotSize);
        }
        if (DoubleFit::isZero(minQty)) {
            decimals = s.qtyDec;
        } else if (minQty >= 1) {
            decimals = 0;
        } else {
            decimals = StringUtils::calculateDecimalPlaces(minQty);
        }
        // Suggests one lot, or the minimum if that is larger, in display form: 100,000 becomes 100
        // with unit K.
        std::tie(defaultInput, defaultUnit) = scaled(std::max(lotSize, minQty));
    }
    // Each decimal beyond the default needs one more character in the field.
    if (decimals > kDefaultDecimals) {
        maxLength += decimals - kDefaultDecimals;
    }
    // An amount already entered survives a change of symbol or settings.
    if (!input) {
        input = defaultInput;
        unit = defaultUnit;
    }
    refreshUnitLabel();
}

// Expects input to hold the full amount, because the old unit is dropped without being multiplied
// in. In quantity mode 2,500,000 becomes 2.5 with unit M, and a missing input becomes 0.
void LotsQtyEditorDataModel::updateInput()
{
    double value = input.value_or(0);
    unit.clear();
    if (!isLots) {
        std::tie(value, unit) = scaled(value);
    }
    input = value;
    refreshUnitLabel();
}

void LotsQtyEditorDataModel::refreshUnitLabel()
{
    const QString label = inputUnit();
    if (label != m_unitLabel) {
        // Stored before the signal, so a handler that leads back here finds no difference and does
        // not signal again.
        m_unitLabel = label;
        Q_EMIT unitLabelChanged();
    }
}

double LotsQtyEditorDataModel::inputRealValue() const
{
    // An input of 2.5 with unit M gives 2,500,000, and a missing input counts as 0.
    return DoubleFit::precision(input.value_or(0) * suffixFactor(unit), decimals);
}

double LotsQtyEditorDataModel::inputRealLots() const
{
    // In quantity mode 250,000 with a lot size of 100,000 is 2.5 lots.
    return isLots ? inputRealValue() : inputRealValue() / lotSize;
}

double LotsQtyEditorDataModel::inputRealVolume() const
{
    return isLots ? DoubleFit::precision(inputRealValue() * lotSize, decimals) : inputRealValue();
}

QString LotsQtyEditorDataModel::inputUnit() const
{
    if (!isLots) {
        return unit;
    }
    // The plural starts above one lot, so 0.5 and 1 both read "lot".
    return Message::text(inputRealLots() > 1 ? QStringLiteral("lots") : QStringLiteral("lot"));
}

QString LotsQtyEditorDataModel::quantityStr() const
{
    return Message::text(isLots ? QStringLiteral("trading_lot") : QStringLiteral("trading_quantity"));
}

bool LotsQtyEditorDataModel::inputLessThanMin() const
{
    return isLots ? inputRealLots() < minLots : inputRealVolume() < minQty;
}

bool LotsQtyEditorDataModel::inputMoreThanMax() const
{
    // A maximum of zero or less means there is no upper limit.
    return isLots ? inputRealLots() > maxLots && maxLots > 0 : inputRealVolume() > maxQty && maxQty > 0;
}

bool LotsQtyEditorDataModel::inputNotMultipleOf() const
{
    // Compares volume with minQty in both modes, so lots are converted first.
    return !isMultipleOf(DoubleFit::precision(inputRealVolume(), decimals), minQty);
}

// Scales both numbers to whole units before dividing. With one decimal, 0.3 and 0.1 become 3 and 1
// and leave no remainder, whereas fmod on the raw doubles would leave almost 0.1.
bool LotsQtyEditorDataModel::isMultipleOf(double value, double step) const
{
    // Written as a negation so that a NaN step is caught as well as zero and negative ones.
    if (!(step > 0)) {
        return true;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaledStep = std::round(step * scale);
    // A step finer than the decimals can show is no step: nothing to divide by.
    if (!(scaledStep > 0) || !std::isfinite(scaledStep)) {
        return true;
    }
    const double scaledValue = std::round(value * scale);
    if (!std::isfinite(scaledValue)) {
        return false;
    }
    return std::abs(std::fmod(scaledValue, scaledStep)) == 0;
}

// An empty result means the check passed. Otherwise the tip names the limit in the unit of the
// current mode.
std::optional<QString> LotsQtyEditorDataModel::lessThanMinInputTip() const
{
    if (!inputLessThanMin()) {
        return std::nullopt;
    }
    return Message::text(
        QStringLiteral("trading_reminder_content_too_less"),
        {quantityStr().toLower(), StringUtils::getThousandthStyle(isLots ? minLots : minQty)});
}

std::optional<QString> LotsQtyEditorDataModel::moreThanMaxInputTip() const
{
    if (!inputMoreThanMax()) {
        return std::nullopt;
    }
    return Message::text(
        QStringLiteral("trading_reminder_content_too_more"),
        {quantityStr().toLower(), StringUtils::getThousandthStyle(isLots ? maxLots : maxQty)});
}

std::optional<QString> LotsQtyEditorDataModel::inputNotMultipleOfTip() const
{
    if (!inputNotMultipleOf()) {
        return std::nullopt;
    }
    const QString quantity = quantityStr().toLower();
    return LanguageUtils::formatString(
        Message::text(QStringLiteral("invalid_quantity_multiple")),
        {{QStringLiteral("quantity"), quantity},
         {QStringLiteral("inputQTY"), StringUtils::getThousandthStyle(inputRealValue())},
         {QStringLiteral("minQTY"), StringUtils::getThousandthStyle(isLots ? minLots : minQty)}});
}

QList<std::pair<QString, UnitSelector>> LotsQtyEditorDataModel::getSelectorListByAssetType(SecurityType type,
                                                                                           bool lots)
{
    QList<std::pair<QString, UnitSelector>> list;
    // In lots mode the choices are the same for every asset type.
    if (lots) {
        for (const double value : {0.01, 0.05, 0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0}) {
            list.append({StringUtils::getThousandthStyle(value), UnitSelector{value, QString()}});
        }
        return list;
    }
    if (type == SecurityType::FOR) {
        for (const int value : {10, 20, 30, 50, 100, 200, 300, 500}) {
            // The number stays in its display unit, 10 with K rather than 10,000, which is the
            // form input and unit use.
            list.append({NumberFormat::integer(value) + QLatin1Char('K'),
                         UnitSelector{double(value), QStringLiteral("K")}});
        }
        for (const int value : {1, 2, 3, 5, 10}) {
            list.append({NumberFormat::integer(value) + QLatin1Char('M'),
                         UnitSelector{double(value), QStringLiteral("M")}});
        }
        return list;
    }
    for (const int value : {1, 2, 3, 5, 10, 20, 100}) {
        list.append({NumberFormat::integer(value), UnitSelector{double(value), QString()}});
    }
    list.append({QStringLiteral("1K"), UnitSelector{1, QStringLiteral("K")}});
    return list;
}

// Supplies a lot size when the symbol has none that can be used. The base currency matters for the
// metals type alone, where XTI and XBR are also handled.
double LotsQtyEditorDataModel::getLotSizeByAssetType(SecurityType type, const QString &baseCurrency)
{
    if (type == SecurityType::FOR) {
        return 100'000;
    }
    if (type == SecurityType::Metals) {
        if (baseCurrency == QLatin1String("XAG")) {
            return 5'000;
        }
        if (baseCurrency == QLatin1String("XTI") || baseCurrency == QLatin1String("XBR")) {
            return 1'000;
        }
        return 100;
    }
    return 1;
}
