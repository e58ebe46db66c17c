#include "business/alerts/price_alert_presenter.h"

#include "core/utils/log_utils.h"

#include <utility>

namespace {

std::shared_ptr<PriceAlertPresenter> &slot()
{
    static std::shared_ptr<PriceAlertPresenter> presenter;
    return presenter;
}

} // namespace

void PriceAlertPresenter::toast(const QString &text)
{
    if (PriceAlertPresenter *presenter = current()) {
        presenter->showToast(text);
        return;
    }
    Log::d(QStringLiteral("price alerts: no presenter for the notice: ") + text);
}

PriceAlertPresenter *PriceAlertPresenter::current()
{
    return slot().get();
}

std::shared_ptr<PriceAlertPresenter>
PriceAlertPresenter::install(std::shared_ptr<PriceAlertPresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
