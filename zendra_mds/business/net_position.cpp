/*
 * Reads net position entries from JSON and links each to its symbol through the dictionary. Some
 * members are read with their values dropped, because the struct has no place for them.
 */
#include "zendra_mds/business/net_position.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"

NetPosition NetPosition::from(const JsonObject &m, const SymbolDict &dict)
{
    NetPosition position;
    methodFrom(m.text("method"));
    position.acct = m.text("acct");
    position.sym = m.requiredText("sym");
    position.symbol = dict.findSymByName(position.sym);
    // The type must be known before the close prices below, since it decides whether they are
    // read. On other types, whatever clsAvgPx or clsRefPx holds has no effect.
    position.type = netPositionTypeFrom(m.optInteger("type"));
    position.openAvgPx = m.number("openAvgPx");
    position.openRefPx = m.number("openRefPx");
    if (position.type == NetPositionType::CloseBuy || position.type == NetPositionType::CloseSell) {
        m.number("clsAvgPx");
        m.number("clsRefPx");
    }
    position.qty = m.number("qty");
    position.clsPL = m.number("clsPL");
    position.commission = m.number("commission");
    position.qtyTraded = m.number("qtyTraded");
    m.text("dealCcy");
    return position;
}

QList<NetPosition> NetPosition::fromList(const JsonObject &envelope, const SymbolDict &dict)
{
    return envelope.array("PositionAry").mapObjects("PositionAry", [&dict](const JsonObject &item) {
        return from(item, dict);
    });
}
