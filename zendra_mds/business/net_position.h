#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QString>

class JsonObject;
class SymbolDict;

// One part (open/close, buy/sell) of an account's net position in a symbol,
// on servers in position mode.
struct NetPosition
{
    QString acct;
    QString sym;
    SymbolPtr symbol;
    NetPositionType type = NetPositionType::na;
    double openAvgPx = 0;
    double openRefPx = 0;
    double qty = 0;
    double qtyTraded = 0;
    double clsPL = 0;
    double commission = 0;

    // "sym" is required; close prices are checked on close types only.
    static NetPosition from(const JsonObject &object, const SymbolDict &dict);
    // The entries of "PositionAry" (none: an empty list).
    static QList<NetPosition> fromList(const JsonObject &envelope, const SymbolDict &dict);
};
