#include "business/place_orders/place_orders_presenter.h"

#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <utility>

namespace {

std::shared_ptr<PlaceOrdersPresenter> &slot()
{
    static std::shared_ptr<PlaceOrdersPresenter> presenter;
    return presenter;
}

} // namespace

void PlaceOrdersPresenter::confirm(const QString &question, std::function<void()> onYes)
{
    if (PlaceOrdersPresenter *presenter = current()) {
        presenter->askConfirmation(question, std::move(onYes));
        return;
    }
    Log::d(QStringLiteral("order entry: no presenter to ask: ") + question);
}

bool PlaceOrdersPresenter::tradingRefused(const Session &session)
{
    if (PlaceOrdersPresenter *presenter = current()) {
        return presenter->refuseTrading();
    }
    if (session.isViewOnly() || !session.isEnabledTrading()) {
        Log::d(QStringLiteral("order entry: trading refused for this account, no presenter to say so"));
        return true;
    }
    return false;
}

bool PlaceOrdersPresenter::buttonPressTaken()
{
    PlaceOrdersPresenter *presenter = current();
    return !presenter || presenter->takeButtonPress();
}

void PlaceOrdersPresenter::requestErrorToastsShown(bool shown)
{
    if (PlaceOrdersPresenter *presenter = current()) {
        presenter->setRequestErrorToastsShown(shown);
    }
}

PlaceOrdersPresenter *PlaceOrdersPresenter::current()
{
    return slot().get();
}

std::shared_ptr<PlaceOrdersPresenter>
PlaceOrdersPresenter::install(std::shared_ptr<PlaceOrdersPresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
