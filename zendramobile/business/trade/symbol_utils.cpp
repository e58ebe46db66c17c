/*
 * Works out how many decimals an amount may have by finding the smallest accepted amount and
 * counting its decimals.
 */
#include "business/trade/symbol_utils.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "business/trade/symbol_model.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/number_format.h"

#include <cmath>

int SymbolUtils::calSizeMaxDecimalBySymbol(const SymbolPtr &symbol,
                                           const SettingsDataManager &accountSettings, const Session &session)
{
    if (!symbol) {
        return 6;
    }
    return calSizeMaxDecimal(*symbol, session.currentAccountMinQty(), accountSettings.isTradeByLots());
}

int SymbolUtils::calSizeMaxDecimal(const Symbol &s, double accountMinQty, bool tradeByLots)
{
    double m = std::max(accountMinQty, s.minQty);
    // With qtyDec 2 the step is 0.01, which raises a smaller minimum; with qtyDec below 1 there is
    // no step.
    const double step = s.qtyDec >= 1 ? SymbolModel::pow10(-s.qtyDec) : 0;
    if (m < step) {
        m = DoubleFit::deBurring(step, s.qtyDec);
    }
    if (m < s.minQty) {
        m = s.minQty;
    }
    const double lotSize = s.lotSize;
    const double minimumLot = s.minimumLot;
    // A minimum of 1000 units at 100000 per lot is 0.01 lot, hence 2 decimals in lots and none in
    // units.
    const double perLot = m / lotSize;
    double v = 0;
    if (tradeByLots) {
        v = perLot > minimumLot ? DoubleFit::deBurring(perLot, 14) : minimumLot;
        // Reached when no minimum is set: a lot of 100000 units with qtyDec 0 gives 0 + 5
        // decimals, so that one unit, 0.00001 lot, can be entered.
        if (v == 0) {
            if (std::isnan(lotSize) || !(lotSize > 0)) {
                return s.qtyDec;
            }
            return s.qtyDec + int(std::ceil(std::log(std::trunc(lotSize)) / std::log(10.0)));
        }
    } else {
        v = perLot < minimumLot ? DoubleFit::deBurring(minimumLot * lotSize, 14) : m;
        if (v == 0) {
            return s.qtyDec;
        }
    }
    return v >= 1 ? 0 : decimalPlaces(v);
}

int SymbolUtils::decimalPlaces(double value)
{
    // Counted on the plain expansion, so 1e-7 has its seven decimals.
    const QString text = NumberFormat::plainDecimal(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}
