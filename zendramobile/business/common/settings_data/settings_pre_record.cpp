/*
 * Reads, builds, lists and writes the desktop preference record through one table that ties each
 * JSON key to the member holding its text. fromJson, members and toJson are thin passes over that
 * table, so a new preference needs a member, a row here and, if new accounts should start with a
 * value, a line in getDefaultEntity. A member left unset is listed as unset and written as JSON
 * null. registerJsonConverters puts the readers of both record types into the JsonConvert
 * singleton.
 */
#include "business/common/settings_data/settings_pre_record.h"

#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/settings_data/settings_pre_entity_fields.h"
#include "core/storage/session.h"

#include <array>

namespace {

using Entity = SettingsPreRecord;
using Entry = SettingsPreFields::Entry<Entity>;

// Row order is the order of the written JSON and of members(). The size must match the rows: a
// surplus row does not compile, while a missing one leaves a last entry with an empty key and a
// null member pointer, which the loops would dereference. A key may differ from its member, as
// show_trade_level and showTradeLevels do.
constexpr std::array<Entry, 21> kFields{{
    {"order_refresh", &Entity::orderRefresh},
    {"order_entry_confirm", &Entity::orderEntryConfirm},
    {"price_increment", &Entity::priceIncrement},
    {"lot_trading", &Entity::lotTrading},
    {"trade_one_click", &Entity::tradeOneClick},
    {"market_depth", &Entity::marketDepth},
    {"language", &Entity::language},
    {"night_mode", &Entity::nightMode},
    {"number_days", &Entity::numberDays},
    {"show_trade_level", &Entity::showTradeLevels},
    {"show_ask_price", &Entity::showAskPrice},
    {"show_order_entry_message", &Entity::showOrderEntryMessage},
    {"show_buy_sell_button", &Entity::showBuySellButton},
    {"expand_buy_sell_button", &Entity::expandBuySellButton},
    {"sound", &Entity::sound},
    {"show_news_update", &Entity::showNewsUpdate},
    {"toast_duration", &Entity::toastDuration},
    {"toast_transparency", &Entity::toastTransparency},
    {"timeZone", &Entity::timeZone},
    {"showSummaryHeader", &Entity::showSummaryHeader},
    {"price_alert", &Entity::priceAlert},
}};

} // namespace

SettingsPreRecord SettingsPreRecord::fromJson(const QVariantMap &json)
{
    // Entity is named explicitly because template deduction does not look through the conversion
    // from std::array to std::span.
    return SettingsPreFields::read<Entity>(kFields, json);
}

SettingsPreRecord SettingsPreRecord::getDefaultEntity(const AppConfigs &configs, const Session &session)
{
    // Values are texts even where they mean numbers, so a toast duration of 5 is written as
    // "toast_duration":"5", with quotes.
    Entity entity;
    entity.orderRefresh = QStringLiteral("1");
    entity.orderEntryConfirm = QStringLiteral("1");
    entity.priceIncrement = QStringLiteral("1");
    entity.lotTrading = QStringLiteral("1");
    entity.tradeOneClick = SettingsDataManager::switchText(session.userInfo().showTradeInBigChart);
    entity.marketDepth = QStringLiteral("1");
    entity.language = configs.whiteLabelConfigs.getLanguage().first;
    entity.nightMode = QStringLiteral("1");
    entity.numberDays = QStringLiteral("2");
    entity.showTradeLevels = QStringLiteral("0");
    entity.showAskPrice = QStringLiteral("0");
    entity.showOrderEntryMessage = QStringLiteral("1");
    entity.showBuySellButton = QStringLiteral("0");
    entity.expandBuySellButton = QStringLiteral("1");
    entity.sound = QStringLiteral("0");
    entity.showNewsUpdate = QStringLiteral("1");
    entity.toastDuration = QStringLiteral("5");
    entity.toastTransparency = QStringLiteral("20");
    entity.timeZone = QStringLiteral("EST");
    entity.showSummaryHeader = QStringLiteral("1");
    return entity;
}

void SettingsPreRecord::registerJsonConverters()
{
    JsonConvert &convert = JsonConvert::instance();
    convert.registerConverter<SettingsPreEntity>(QStringLiteral("SettingsPreEntity"),
                                                 &SettingsPreEntity::fromJson);
    convert.registerConverter<SettingsPreRecord>(QStringLiteral("SettingsPreEntityDesktop"),
                                                 &SettingsPreRecord::fromJson);
}

SettingsPreEntity::Members SettingsPreRecord::members() const
{
    return SettingsPreFields::members<Entity>(kFields, *this);
}

QByteArray SettingsPreRecord::toJson() const
{
    return SettingsPreFields::write<Entity>(kFields, *this);
}
