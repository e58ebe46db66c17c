/*
 * Computes the strip's figures anew from account management on each call and keeps nothing in
 * between. The net value is summed over the pooled positions, while the P/L figures come from the
 * account's own record. A listener is only told that something changed and has to call one of the
 * readers for new figures.
 */
#include "business/books/position_summary_values.h"

#include "bridge/mds/business_event_bus.h"
#include "business/place_orders/order_operate_manager.h"
#include "core/storage/session.h"
#include "zendra_ams/zendra_ams.h"

PositionSummaryValues PositionSummaryValues::of(const BusinessManager *business, const QString &account)
{
    PositionSummaryValues values;
    ZendraAMS *ams = OrderOperateManager::ams(business);
    // Without account management all figures stay 0.
    if (!ams) {
        return values;
    }
    for (const PositionPtr &position : OrderOperateManager::accountPositions(ams->positionPool(), account)) {
        values.netPositionValue += position->openValue + position->unrealizedPL;
    }
    double commission = 0;
    // Without an account record the P/L figures stay 0, but the net value summed above is kept.
    if (const AccountInfoPtr info = ams->getAccountInfo(account)) {
        // The account's own open P/L, the figure the title bar shows too.
        values.openPL = info->calculated.unrealizedPL;
        values.closedPL = info->value.clsPL;
        commission = info->value.commission;
    }
    // Commission is added with its sign: closed 120, open -30 and commission -5 give 85.
    values.pl = values.closedPL + values.openPL + commission;
    return values;
}

PositionSummaryValues PositionSummaryValues::ofCurrentAccount(const BusinessManager *business,
                                                              const Session &session)
{
    return of(business, OrderOperateManager::currentAccount(session));
}

void PositionSummaryValues::listen(EventBus &events, const QString &key, QObject *context,
                                   std::function<void()> onChange)
{
    events.on<AccountInfoPtr>(key, context,
                              [onChange = std::move(onChange)](const AccountInfoPtr &) { onChange(); });
}

void PositionSummaryValues::stopListening(EventBus &events, const QString &key)
{
    events.off<AccountInfoPtr>(key);
}
