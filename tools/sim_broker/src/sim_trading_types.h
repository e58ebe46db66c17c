#pragma once

#include "sim_errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Dialect-neutral records of the simulated trading engine. The dialect
// writers turn them into the native or the MT gateway's wire records.

struct SimOrder
{
    qint64 id = 0; // numeric order id; clOrdId is its decimal text
    QString acct;
    QString clOrdId;
    QString user;
    QString sym;
    int side = 1; // 1 buy, 2 sell
    QString type; // "1" market, "2" limit, "3" stop, "U" threshold
    QString tif = QStringLiteral("1");
    QString execInst = QStringLiteral("G");
    int tktType = 0; // -1 none, 0 opens, 1 closes `tktId`
    QString tktId;
    QString tag;
    double qty = 0; // total quantity including what is filled
    double px = 0;
    double px2 = 0;
    double stopPx = 0;
    double sl = 0;
    double tp = 0;
    double slpg = 0;
    double cumQty = 0;
    double avgPx = 0;
    QString status = QStringLiteral("0");
    QDateTime txTime;
    double leaves() const { return qMax(0.0, qty - cumQty); }
};

struct SimTicket
{
    QString acct;
    QString tktId;
    QString sym;
    int side = 1;
    double opQty = 0; // open quantity left
    double opPx = 0;
    double clsQty = 0;
    double clsPx = 0;
    double clsPL = 0;
    double commission = 0;
    double swap = 0;
    double sl = 0; // MT positions carry their own stop-loss and take-profit
    double tp = 0;
    QDateTime opTm;
    QDateTime clsTm;
    int status = 0; // 0 open, 1 partially closed, 2 closed
    QString method = QStringLiteral("NEW");
};

// One account's holding in one symbol, netted, in the four parts the native
// server reports: open buy, open sell, closing buys and closing sells.
struct SimNetPosition
{
    QString acct;
    QString sym;
    double buyQty = 0;
    double buyAvg = 0;
    double sellQty = 0;
    double sellAvg = 0;
    double buyTraded = 0;
    double sellTraded = 0;
    double closeBuyQty = 0;
    double closeBuyAvg = 0;
    double closeBuyPL = 0;
    double closeSellQty = 0;
    double closeSellAvg = 0;
    double closeSellPL = 0;
};

// An MT deal (history record); cmd 0 buy, 1 sell, 2 balance, 15 dividend.
struct SimDeal
{
    qint64 deal = 0;
    qint64 position = 0;
    QString acct;
    QString sym;
    int cmd = 0;
    int entry = 0; // 0 in, 1 out
    double qty = 0;
    double price = 0;
    double openPrice = 0;
    double profit = 0;
    QDateTime time;
    QDateTime openTime;
    QString comment;
};

struct SimExecReport
{
    QString execType; // FIX codes: "0" new, "1" partial, "2" fill, "4" canceled, "5" replaced, "8" rejected
    QString ordStatus;
    QString comment; // "Enter", "Filled", "Cancel", "Replace", "Reject Enter", ...
    QString refEvent;
    SimOrder order;                 // the order as it stands after the event
    std::optional<SimOrder> before; // the order before a replace ("OrigOrderRef")
    QString origClOrdId;
    QString tktId;
    double lastPx = 0;
    double lastQty = 0;
    SimError error = SimError::None;
    QString errorText;
};

struct SimMoney
{
    QString kind;      // "Deposit", "Withdrawal", "Dividend"
    double amount = 0; // signed: withdrawals are negative
    QString ccy;
    QString sym; // dividends
    double qty = 0;
    double perUnit = 0;
    int side = 1;
    qint64 ticketNumber = 0;
};

// Everything one action changed for one account, in the order to report it.
struct SimEvent
{
    enum Kind { Execution, Money, CancelReject, Confirm };
    Kind kind = Execution;
    QString login;
    QDateTime time;
    std::optional<SimExecReport> report;
    std::optional<SimOrder> order;
    QString orderMethod; // "NEW", "PUT", "DEL"
    QList<SimTicket> tickets;
    QList<SimNetPosition> positions;
    QList<SimDeal> deals;
    int actionType = -1; // 0 opens, 1 closes, -1 neither
    bool withValues = false;
    std::optional<SimMoney> money;
    // Order-cancel rejects: "1" refused cancel, "2" refused replace.
    QString cxlRejRespTo;
    SimError error = SimError::None;
    QString errorText;
};

// What a client asked the engine to do, read from either dialect.
struct SimOrderRequest
{
    enum Kind { New, Cancel, Replace, Merge, ModifyTicket };
    Kind kind = New;
    QString acct;
    QString user;
    QString origClOrdId;
    QString sym;
    int side = 0; // 0: opposite of the ticket being closed (MT close)
    QString type;
    QString tif = QStringLiteral("1");
    QString execInst;
    int tktType = 0;
    QString tktId;
    QString tag;
    double qty = 0;
    double px = 0;
    double px2 = 0;
    double stopPx = 0;
    double sl = 0;
    double tp = 0;
    double slpg = 0;
    QStringList mergeTickets;
};
