#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/depo_wthd_model.h"
#include "zendra_mds/business/dividend_model.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/symbol.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

class JsonObject;
class SymbolDict;

// The replacement order an execution report asks for ("ReplaceOrderRef").
struct ExecReportOrder
{
    OrderSide side = OrderSide::na;
    double px = 0;
    double ordQty = 0;
    double px2 = 0;
    TimeInForce tif = TimeInForce::na;
    double sl = 0;
    double tp = 0;
    OrderType ordType = OrderType::na;

    static std::optional<ExecReportOrder> from(const std::optional<JsonObject> &object);
};

// One execution report: what the server did with an order or a ticket, or a
// money movement. Read from an "ExecRp" message or from one item of a
// trade-history reply (each item is a whole envelope).
struct ExecutionReport
{
    QString sym;
    SymbolPtr symbol;
    QString acct;
    QString ordUser;
    QString origOrdUser;
    QString ordId;
    QString clOrdId;
    QString origClOrdId;
    QString tktId;
    QString refTktId;
    QString orderTag;
    OrderTagType tagType = OrderTagType::na;
    QString fillSeqNo;
    QString mmid;
    QString settDate; // the envelope's "txTime" text
    QString dealCcy;
    QString execDst;
    ActionType actionType = ActionType::neutral;
    ExecType execType = ExecType::NA;
    QString execTypeText;
    OrderStatus ordStatus = OrderStatus::NA;
    OrderSide side = OrderSide::na;
    OrderType ordType = OrderType::na;
    QDateTime txTime; // local; the current UTC time until parsed
    TimeInForce tif = TimeInForce::na;
    double px = 0;
    double px2 = 0;
    double stopPx = 0;
    double avgPx = 0;
    double ordQty = 0;
    double lvQty = 0;
    double cumQty = 0;
    double lastPx = 0;
    double lastQty = 0;
    double sl = 0;
    double tp = 0;
    double origSl = 0;
    double origTp = 0;
    double origPx = 0;
    double origPx2 = 0;
    double origOrdQty = 0;
    OrderType origOrdType = OrderType::na;
    OrderSide origSide = OrderSide::na;
    TimeInForce origTif = TimeInForce::na;
    std::optional<QVariantMap> origOrderRef; // as received
    std::optional<ExecReportOrder> replaceOrderRef;
    std::optional<DividendModel> dividend;
    std::optional<DepoWthdModel> depoWthd;
    KorrinErrInfo errInfo;
    QString comment;  // e.g. "Reject Cancel"
    QString refEvent; // e.g. "Replace"
    QString refMsgType;

    ExecutionReport();

    static ExecutionReport from(const JsonObject &envelope, const SymbolDict &dict);
};
