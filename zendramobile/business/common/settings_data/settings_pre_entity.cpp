/*
 * Maps the shared preference record between JSON and the entity's fields. Reading, listing and
 * writing all go through one table of key and member pairs, so a key added there reaches all
 * three.
 */
#include "business/common/settings_data/settings_pre_entity.h"

#include "business/common/settings_data/settings_pre_entity_fields.h"

#include <array>

namespace {

using Entry = SettingsPreFields::Entry<SettingsPreEntity>;

// The order here is the writing order, so price_alert has to stay last. The size must grow with a
// new entry: a tenth row does not compile against 9, while a size too large leaves empty entries
// at the end.
constexpr std::array<Entry, 9> kFields{{
    {"order_refresh", &SettingsPreEntity::orderRefresh},
    {"order_entry_confirm", &SettingsPreEntity::orderEntryConfirm},
    {"price_increment", &SettingsPreEntity::priceIncrement},
    {"lot_trading", &SettingsPreEntity::lotTrading},
    {"trade_one_click", &SettingsPreEntity::tradeOneClick},
    {"market_depth", &SettingsPreEntity::marketDepth},
    {"language", &SettingsPreEntity::language},
    {"night_mode", &SettingsPreEntity::nightMode},
    {"price_alert", &SettingsPreEntity::priceAlert},
}};

} // namespace

SettingsPreEntity SettingsPreEntity::fromJson(const QVariantMap &json)
{
    return SettingsPreFields::read<SettingsPreEntity>(kFields, json);
}

SettingsPreEntity::Members SettingsPreEntity::members() const
{
    return SettingsPreFields::members<SettingsPreEntity>(kFields, *this);
}

QByteArray SettingsPreEntity::toJson() const
{
    return SettingsPreFields::write<SettingsPreEntity>(kFields, *this);
}
