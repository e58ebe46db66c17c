#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

// The arguments of the client's order requests. They are filled by name
// (designated initialisers), and the exit prices have types of their own, so
// a stop-loss handed over as a take-profit, or a bare price handed over as
// either, does not compile.

// A stop-loss price; 0 means none. Not an aggregate, so a bare number in a
// positional list never slips into it.
struct StopLoss
{
    constexpr StopLoss() = default;
    constexpr explicit StopLoss(double value)
        : price(value)
    {}
    double price = 0;
};

// A take-profit price; 0 means none. Not an aggregate, so a bare number in a
// positional list never slips into it.
struct TakeProfit
{
    constexpr TakeProfit() = default;
    constexpr explicit TakeProfit(double value)
        : price(value)
    {}
    double price = 0;
};

// What every new-order request names; each request adds the prices of its type.
struct NewOrderFields
{
    QString acct;
    OrderSide side = OrderSide::na;
    SymbolPtr symbol;
    QString execDst;
    ExecInst execInst = ExecInst::AllOrNone;
    // Units, not lots.
    double ordQty = 0;
    StopLoss stopLoss;
    TakeProfit takeProfit;
    // The ticket the order opens into or closes (with tktType); empty for none.
    QString tktId;
    TicketType tktType = TicketType::na;
    TimeInForce tif = TimeInForce::GTC;
};

struct MarketOrderRequest
{
    NewOrderFields fields;
    // Price steps the fill may move away from the quote.
    double slippage = 0;
};

struct LimitOrderRequest
{
    NewOrderFields fields;
    double price = 0;
    double slippage = 0;
};

struct StopOrderRequest
{
    NewOrderFields fields;
    double stopPrice = 0;
};

// Filled once the price leaves the band between the two bounds.
struct ThresholdOrderRequest
{
    NewOrderFields fields;
    double price = 0;
    double price2 = 0;
};

// The working order to cancel, as the server knows it.
struct CancelOrderRequest
{
    QString acct;
    QString origOrdUser;
    QString origClOrdId;
    OrderType ordType = OrderType::na;
    OrderSide side = OrderSide::na;
    double ordQty = 0;
    SymbolPtr symbol;
    QString execDst;
    QString orgTag;
    TimeInForce tif = TimeInForce::GTC;
};
