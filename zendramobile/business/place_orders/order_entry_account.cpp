/*
 * Answers each order entry question with a fresh lookup through the business manager, keeping
 * nothing between calls. The small helpers turn a null manager into a null facade or symbol, so
 * the public functions test those pointers and return a neutral value instead of failing. Both
 * money estimates convert lots to units first, because the facade is handed a quantity.
 */
#include "business/place_orders/order_entry_account.h"

#include "bridge/mds/business_manager.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "zendra_ams/zendra_ams.h"

namespace OrderEntryAccount {

namespace {

SymbolPtr symbolNamed(const BusinessManager *business, const QString &symbol)
{
    return business ? business->findSymByName(symbol) : nullptr;
}

ZendraAMS *facadeOf(const BusinessManager *business)
{
    return business ? business->ams() : nullptr;
}

// A lot size of 0 or less counts as 1, so lots then equal units. Otherwise 0.5 lots of a 100,000
// lot size give 50,000, rounded to the symbol's quantity decimals.
double quantityOf(const Symbol &symbol, double lots)
{
    const double lotSize = symbol.lotSize > 0 ? symbol.lotSize : 1;
    return DoubleFit::precision(lots * lotSize, symbol.qtyDec);
}

} // namespace

QString settlementCurrency(const BusinessManager *business, const Session &session)
{
    ZendraAMS *ams = facadeOf(business);
    const AccountInfoPtr info = ams ? ams->getAccountInfo(session.userInfo().account) : nullptr;
    return info ? info->setting.settlCurrency : QStringLiteral("USD");
}

std::optional<double> quote(const BusinessManager *business, const QString &symbol, bool ask)
{
    const SymbolPtr record = symbolNamed(business, symbol);
    if (!record) {
        return std::nullopt;
    }
    return ask ? record->ask : record->bid;
}

double notionalValue(const BusinessManager *business, const Session &session, const QString &symbol,
                     OrderSide side, double lots, std::optional<double> price)
{
    ZendraAMS *ams = facadeOf(business);
    const SymbolPtr sym = symbolNamed(business, symbol);
    if (!ams || !sym) {
        return 0;
    }
    double at = price.value_or(0);
    // Only an absent price takes the fallback; a price given as 0 is passed on as 0.
    if (!price) {
        at = side == OrderSide::na ? (sym->bid + sym->ask) / 2 : 0;
    }
    return ams->getNotionalValueForOrder(session.userInfo().account, sym, side, quantityOf(*sym, lots), at);
}

double estimatedResult(const BusinessManager *business, const Session &session, const QString &symbol,
                       OrderSide side, bool stopLoss, double target, double lots, double entry)
{
    ZendraAMS *ams = facadeOf(business);
    const SymbolPtr sym = symbolNamed(business, symbol);
    if (!ams || !sym) {
        return 0;
    }
    // The target fills just one of the two optionals, the first for a stop loss and the second for
    // a take profit; the other stays empty.
    return ams->getProfitForOrder(
        session.userInfo().account, sym, side, stopLoss ? std::optional<double>(target) : std::nullopt,
        stopLoss ? std::nullopt : std::optional<double>(target), quantityOf(*sym, lots), entry);
}

} // namespace OrderEntryAccount
