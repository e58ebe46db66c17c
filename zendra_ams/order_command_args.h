#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/order_request_args.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

#include <optional>

// The arguments of the account-management facade's order commands. They are
// filled by name (designated initialisers), and the exit prices have types of
// their own, so a stop-loss handed over as a take-profit, or a bare price
// handed over as either, does not compile.

// StopLoss and TakeProfit come with the client's order requests.

// What every new order names; each command adds the prices of its type.
struct OrderTerms
{
    // The views pass the signed-in account as both user and account.
    QString user;
    QString account;
    OrderSide side = OrderSide::na;
    SymbolPtr symbol;
    // Units, not lots.
    double quantity = 0;
    TimeInForce tif = TimeInForce::GTC;
    ExecInst execInst = ExecInst::NA;
    StopLoss stopLoss;
    TakeProfit takeProfit;
};

struct MarketOrderArgs
{
    OrderTerms terms;
    // Price steps the fill may move away from the quote.
    double slippage = 0;
};

struct LimitOrderArgs
{
    OrderTerms terms;
    double limitPrice = 0;
};

struct StopOrderArgs
{
    OrderTerms terms;
    double stopPrice = 0;
};

// Filled once the price leaves the band between the two bounds.
struct ThresholdOrderArgs
{
    OrderTerms terms;
    double upperBound = 0;
    double lowerBound = 0;
};

// The named arguments of the closing commands; an absent value is "not given".
struct CloseOptions
{
    // Units to close; the whole holding when absent.
    std::optional<double> closeQuantity;
    // With a slippage the close becomes a limit order: at the current price
    // moved by this many price steps (0.1 ^ pip), or at limitPrice when given.
    std::optional<double> slippage;
    std::optional<double> limitPrice;
};
