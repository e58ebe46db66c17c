#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/decimal.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

// A stop-loss price; 0 means none. Not an aggregate and not made from a bare
// number by accident, so a stop-loss handed over as a take-profit, or a
// price handed over as either, does not compile.
struct StopLoss
{
    constexpr StopLoss() = default;
    constexpr explicit StopLoss(Decimal value)
        : price(value)
    {}
    // The shortest decimal of the number (a non-finite number is none).
    explicit StopLoss(double value)
        : price(Decimal::fromDouble(value).value_or(Decimal()))
    {}
    Decimal price;
};

// A take-profit price; 0 means none. See StopLoss.
struct TakeProfit
{
    constexpr TakeProfit() = default;
    constexpr explicit TakeProfit(Decimal value)
        : price(value)
    {}
    explicit TakeProfit(double value)
        : price(Decimal::fromDouble(value).value_or(Decimal()))
    {}
    Decimal price;
};

// One new order, as the order entry (or a close of the books) made it: typed
// amounts and prices that keep the digits they were entered with, filled by
// name. The same value goes from the order command through the
// account-management facade to the request the client writes; only the
// client turns it into the text of its dialect.
struct OrderDraft
{
    // The account the order is for.
    QString acct;
    OrderType type = OrderType::market;
    OrderSide side = OrderSide::na;
    SymbolPtr symbol;
    // Units, not lots.
    Decimal quantity;
    TimeInForce tif = TimeInForce::GTC;
    ExecInst execInst = ExecInst::PartialFill;
    // Pips the fill may move from the quote (market and limit orders); the
    // own server reads -1 on a market order as "no slippage".
    Decimal slippage;
    Decimal limitPrice;
    Decimal stopPrice;
    // A threshold order is filled once the price leaves the band between them.
    Decimal upperBound;
    Decimal lowerBound;
    StopLoss stopLoss;
    TakeProfit takeProfit;
    // The execution destination of the own server.
    QString execDst;
    // A close names the ticket it closes (toClose); an order that opens one
    // may name the ticket it opens into.
    QString tktId;
    TicketType tktType = TicketType::toOpen;
};
