/*
 * Decides whether an operation needs a yes from the trader. The setting is tested before the
 * presenter, so with confirmation off the operation runs even when there is no presenter.
 */
#include "business/place_orders/order_operate_presenter.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "core/utils/log_utils.h"

#include <utility>

void OrderOperatePresenter::confirm(OrderOperatePresenter *presenter, const SettingsDataManager &settings,
                                    const QString &question, std::function<void()> onYes)
{
    if (!settings.isOrderConfirm()) {
        // Calling an empty std::function would throw, so an absent callback simply does nothing.
        if (onYes) {
            onYes();
        }
        return;
    }
    if (presenter) {
        presenter->askConfirmation(question, std::move(onYes));
        return;
    }
    Log::d(QStringLiteral("order operations: no presenter to ask: ") + question);
}
