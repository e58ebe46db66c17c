#include "business/place_orders/order_operate_presenter.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "core/utils/log_utils.h"

#include <utility>

namespace {

std::shared_ptr<OrderOperatePresenter> &slot()
{
    static std::shared_ptr<OrderOperatePresenter> presenter;
    return presenter;
}

} // namespace

void OrderOperatePresenter::confirm(const SettingsDataManager &settings, const QString &question,
                                    std::function<void()> onYes)
{
    if (!settings.isOrderConfirm()) {
        if (onYes) {
            onYes();
        }
        return;
    }
    if (OrderOperatePresenter *presenter = current()) {
        presenter->askConfirmation(question, std::move(onYes));
        return;
    }
    Log::d(QStringLiteral("order operations: no presenter to ask: ") + question);
}

OrderOperatePresenter *OrderOperatePresenter::current()
{
    return slot().get();
}

std::shared_ptr<OrderOperatePresenter>
OrderOperatePresenter::install(std::shared_ptr<OrderOperatePresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
