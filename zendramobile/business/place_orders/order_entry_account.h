#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QString>

#include <optional>

class BusinessManager;
class Session;

// What the order entry's fields read of the account signed in to `session`
// and the client's symbol records through the account-management facade of
// the client `business` holds (none without a manager), so that its views
// include none of the client's headers.
namespace OrderEntryAccount {

// The account's settlement currency; "USD" without an account record.
QString settlementCurrency(const BusinessManager *business, const Session &session);
// The client's current ask or bid of the symbol; none when it has no record.
std::optional<double> quote(const BusinessManager *business, const QString &symbol, bool ask);
// The notional value of `lots` of the symbol at `price` (none: the mid for
// side na, else 0); 0 without the facade or the symbol.
double notionalValue(const BusinessManager *business, const Session &session, const QString &symbol,
                     OrderSide side, double lots, std::optional<double> price);
// The estimated loss (stopLoss) or profit of `lots` entered at `entry` and
// closed at `target`; 0 without the facade or the symbol.
double estimatedResult(const BusinessManager *business, const Session &session, const QString &symbol,
                       OrderSide side, bool stopLoss, double target, double lots, double entry);

} // namespace OrderEntryAccount
