/*
 * Reads a deposit or withdrawal into text fields; TicketNumber is required but not kept, and mt is
 * left empty here.
 */
#include "zendra_mds/business/depo_wthd_model.h"

#include "zendra_mds/util/json_reader.h"

std::optional<DepoWthdModel> DepoWthdModel::from(const std::optional<JsonObject> &object)
{
    if (!object) {
        return std::nullopt;
    }
    DepoWthdModel model;
    model.amount = object->text("Amount");
    object->requiredText("TicketNumber");
    model.ccy = object->requiredText("CCY");
    return model;
}
