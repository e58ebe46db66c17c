/*
 * Forwards order entry's questions to the presenter when there is one and otherwise answers with a
 * fixed fallback, so callers pass a possibly null pointer without checking it themselves.
 */
#include "business/place_orders/place_orders_presenter.h"

#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <utility>

void PlaceOrdersPresenter::confirm(PlaceOrdersPresenter *presenter, const QString &question,
                                   std::function<void()> onYes)
{
    if (presenter) {
        presenter->askConfirmation(question, std::move(onYes));
        return;
    }
    // `onYes` is dropped here, not run: with nobody to say YES, the order must not go.
    Log::d(QStringLiteral("order entry: no presenter to ask: ") + question);
}

bool PlaceOrdersPresenter::tradingRefused(PlaceOrdersPresenter *presenter, const Session &session)
{
    if (presenter) {
        return presenter->refuseTrading();
    }
    // Either condition alone refuses.
    if (session.isViewOnly() || !session.isEnabledTrading()) {
        Log::d(QStringLiteral("order entry: trading refused for this account, no presenter to say so"));
        return true;
    }
    return false;
}

bool PlaceOrdersPresenter::buttonPressTaken(PlaceOrdersPresenter *presenter)
{
    return !presenter || presenter->takeButtonPress();
}

void PlaceOrdersPresenter::requestErrorToastsShown(PlaceOrdersPresenter *presenter, bool shown)
{
    if (presenter) {
        presenter->setRequestErrorToastsShown(shown);
    }
}
