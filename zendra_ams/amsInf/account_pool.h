#pragma once

#include "zendra_ams/amsInf/insertion_map.h"
#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QString>

#include <functional>

class SymbolDict;

// The positions held under a login. The account pool reads them through this
// rather than the position pool, which reads the accounts in turn.
using PositionsOfLogin = std::function<QList<PositionPtr>(const QString &login)>;

// The account information of every account the trading server reports, and
// the values the client derives from it and from the positions (equity, free
// margin, margin level, position value and the rest, in the record's
// `calculated`). Also converts amounts from an instrument's currency into the
// account currency through the symbol dictionary.
class AccountPool
{
public:
    explicit AccountPool(PositionsOfLogin positionsOf = {});

    // Adds a record under a login it does not hold yet (a held one stays) and
    // recomputes the given record.
    void onAccount(const AccountInfoPtr &info);
    AccountInfoPtr getAccount(const QString &login) const;
    // The request reply of an account replaces the record: the old one goes first.
    bool removeAccount(const QString &login) { return accounts.remove(login); }
    void updateAccountValues(AccountInfo &info);

    // The divisor that turns an amount in the symbol's term currency into the
    // account currency.
    double getSymToAccountCCYRate(const SymbolPtr &symbol, const QString &login) const;
    // The divisor that turns an amount in `currency` into `accountCcy`; 1 when
    // no pair with a price links them.
    double getAssetToCCYRate(const QString &currency, const QString &accountCcy) const;

    void reset();

    SymbolDict *symDict = nullptr;
    bool showByLot = false;
    InsertionMap<QString, AccountInfoPtr> accounts;

private:
    PositionsOfLogin m_positionsOf;
};
