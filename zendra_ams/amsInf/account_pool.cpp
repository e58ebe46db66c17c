#include "zendra_ams/amsInf/account_pool.h"

#include "zendra_mds/business/symbol_dict.h"

#include <cmath>
#include <utility>

namespace {

// The class a position counts under; a symbol without a known type has none.
QString secTypeClass(const Symbol &symbol)
{
    return symbol.secType == SecurityType::na ? QString() : enumName(symbol.secType);
}

} // namespace

AccountPool::AccountPool(PositionsOfLogin positionsOf)
    : m_positionsOf(std::move(positionsOf))
{}

void AccountPool::onAccount(const AccountInfoPtr &info)
{
    if (!info) {
        return;
    }
    if (!accounts.contains(info->login)) {
        accounts.insert(info->login, info);
    }
    updateAccountValues(*info);
}

AccountInfoPtr AccountPool::getAccount(const QString &login) const
{
    return accounts.value(login);
}

void AccountPool::updateAccountValues(AccountInfo &info)
{
    AcctValueCalculated &c = info.calculated;
    const double requiredRate = info.setting.margin.required;
    const double requiredMargin = info.value.margin.required;
    if (requiredRate > 0) {
        c.leverage = 1 / requiredRate;
    }
    if (m_positionsOf) {
        // The open P/L is always the held positions' own: a record read anew
        // (a reconnection, the account list asking again) brings none, and
        // would otherwise show 0 beside the positions until their next quote.
        double positionsPL = 0;
        for (const PositionPtr &position : m_positionsOf(info.login)) {
            if (position->acct == info.login) {
                positionsPL += position->unrealizedPL;
            }
        }
        c.unrealizedPL = positionsPL;
    }
    const double unrealized = c.unrealizedPL;
    c.totalPL = info.value.clsPL + unrealized + info.value.commission;
    c.equity = info.value.bal + unrealized;
    c.freeMargin = std::max(0.0, c.equity - requiredMargin);
    if (c.leverage > 0) {
        c.buyingPower = c.freeMargin * c.leverage;
    }
    c.marginLevel = requiredMargin == 0 ? 0 : c.equity / requiredMargin;
    c.positionValue = 0;
    c.marginRatio = 0;
    c.netQtyBySecType.clear();
    c.positionValueBySecType.clear();

    if (m_positionsOf) {
        for (const PositionPtr &position : m_positionsOf(info.login)) {
            if (!position->symbol || position->acct != info.login) {
                continue;
            }
            const QString cls = secTypeClass(*position->symbol);
            if (cls.isEmpty()) {
                continue;
            }
            const double divisor = showByLot ? position->symbol->lotSize : 1.0;
            c.positionValue += position->currentValue;
            const double signedQty = position->side == OrderSide::buy ? position->qty : -position->qty;
            // A lot size of 0 would make the count infinite: count nothing then.
            const double net = divisor == 0 ? 0 : signedQty / divisor;
            c.netQtyBySecType.insert(cls, c.netQtyBySecType.value(cls, 0) + net);
            c.positionValueBySecType.insert(cls,
                                            c.positionValueBySecType.value(cls, 0) + position->currentValue);
        }
    }
    if (c.positionValue != 0) {
        c.marginRatio = std::min(1.0, c.equity / std::fabs(c.positionValue));
    }
}

double AccountPool::getSymToAccountCCYRate(const SymbolPtr &symbol, const QString &login) const
{
    const AccountInfoPtr account = getAccount(login);
    if (!account || !symbol) {
        return 1;
    }
    const QString accountCcy = account->setting.settlCurrency;
    if (symbol->termCCY == accountCcy) {
        return 1;
    }
    return getAssetToCCYRate(symbol->termCCY, accountCcy);
}

double AccountPool::getAssetToCCYRate(const QString &currency, const QString &accountCcy) const
{
    if (currency == accountCcy) {
        return 1;
    }
    if (!symDict) {
        return 1;
    }
    // A pair without a price (no quote yet, or a nonsense one) counts as
    // missing: dividing by it would give infinite or negative values.
    for (const QString &name : {accountCcy + QLatin1Char('/') + currency, accountCcy + currency}) {
        if (const SymbolPtr found = symDict->findSymByName(name); found && found->ask > 0) {
            return found->ask;
        }
    }
    for (const QString &name : {currency + QLatin1Char('/') + accountCcy, currency + accountCcy}) {
        if (const SymbolPtr found = symDict->findSymByName(name); found && found->ask > 0) {
            return 1 / found->ask;
        }
    }
    return 1;
}

void AccountPool::reset()
{
    accounts.forEach([](const QString &, const AccountInfoPtr &info) {
        if (info) {
            info->calculated.clear();
            info->linkedAccts.clear();
            info->profile.clear();
        }
    });
    accounts.clear();
}
