#include "business/sign/sign_in_presenter.h"

#include "core/utils/log_utils.h"

#include <utility>

namespace {

std::shared_ptr<SignInPresenter> &slot()
{
    static std::shared_ptr<SignInPresenter> presenter;
    return presenter;
}

} // namespace

void SignInPresenter::loadingShown(bool shown)
{
    if (SignInPresenter *presenter = current()) {
        presenter->setLoadingShown(shown);
    }
}

void SignInPresenter::requestErrorToastsShown(bool shown)
{
    if (SignInPresenter *presenter = current()) {
        presenter->setRequestErrorToastsShown(shown);
    }
}

void SignInPresenter::chartServerChecked(const QString &reason)
{
    if (SignInPresenter *presenter = current()) {
        presenter->checkChartServer(reason);
    }
}

void SignInPresenter::browserOpened(const QString &url)
{
    if (SignInPresenter *presenter = current()) {
        presenter->openInBrowser(url);
        return;
    }
    Log::d(QStringLiteral("sign-in: no presenter to open ") + url);
}

SignInPresenter *SignInPresenter::current()
{
    return slot().get();
}

std::shared_ptr<SignInPresenter> SignInPresenter::install(std::shared_ptr<SignInPresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
