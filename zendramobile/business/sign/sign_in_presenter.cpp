/*
 * Keeps the null test for the presenter in one place, so that callers such as SignInPageSteps can
 * pass the raw pointer of a shared pointer that may be empty. The calls run directly on the
 * presenter, before the function returns.
 */
#include "business/sign/sign_in_presenter.h"

#include "core/utils/log_utils.h"

void SignInPresenter::loadingShown(SignInPresenter *presenter, bool shown)
{
    if (presenter) {
        presenter->setLoadingShown(shown);
    }
}

void SignInPresenter::requestErrorToastsShown(SignInPresenter *presenter, bool shown)
{
    if (presenter) {
        presenter->setRequestErrorToastsShown(shown);
    }
}

void SignInPresenter::chartServerChecked(SignInPresenter *presenter, const QString &reason)
{
    if (presenter) {
        presenter->checkChartServer(reason);
    }
}

void SignInPresenter::browserOpened(SignInPresenter *presenter, const QString &url)
{
    if (presenter) {
        presenter->openInBrowser(url);
        return;
    }
    Log::d(QStringLiteral("sign-in: no presenter to open ") + url);
}
