/*
 * Delivers a notice through the given presenter, or logs it when the pointer is null.
 */
#include "business/alerts/price_alert_presenter.h"

#include "core/utils/log_utils.h"

void PriceAlertPresenter::toast(PriceAlertPresenter *presenter, const QString &text)
{
    if (presenter) {
        presenter->showToast(text);
        return;
    }
    Log::d(QStringLiteral("price alerts: no presenter for the notice: ") + text);
}
