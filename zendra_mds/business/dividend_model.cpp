/*
 * Reads a dividend from two levels of one JSON object: amounts, currencies, type and ticket from
 * the top, and the position's details from the nested "base". An absent object gives none.
 */
#include "zendra_mds/business/dividend_model.h"

#include "zendra_mds/util/json_reader.h"

std::optional<DividendModel> DividendModel::from(const std::optional<JsonObject> &object)
{
    if (!object) {
        return std::nullopt;
    }
    // Side, AmountPerUnit, Qty and Symbol must be looked up here, not in the outer object.
    const JsonObject base = object->object("base");
    DividendModel model;
    model.amount = object->text("Amount");
    model.amount2 = object->text("Amount2");
    model.exchangeRate = object->text("ExchangeRate");
    model.type = object->requiredText("Type");
    model.ticketNumber = object->requiredText("TicketNumber");
    model.ccy = object->requiredText("CCY");
    model.ccy2 = object->requiredText("CCY2");
    model.side = base.text("Side");
    model.amountPerUnit = base.requiredText("AmountPerUnit");
    model.qty = base.requiredText("Qty");
    model.symbol = base.requiredText("Symbol");
    return model;
}
