/*
 * Finds the navigator around a view and forwards page opening and closing to it. Each call goes
 * through navigatorOf(), which logs an error and answers nullptr when no navigator is found, and
 * the call then ends there.
 */
#include "ui_kit/helpers/route_utils.h"

#include "core/utils/log_utils.h"
#include "ui_kit/helpers/page_navigator.h"

#include <QWidget>

namespace {

PageNavigator *navigatorOf(QWidget *context, QWidget *page)
{
    PageNavigator *navigator = PageNavigator::of(context);
    if (!navigator) {
        Log::e(QStringLiteral("RouteUtils: no page navigator encloses the view"));
        // A page that cannot be shown is not kept.
        if (page && !page->parent()) {
            // Only a page without a parent is disposed of here; one with a parent stays in that
            // parent's care.
            page->deleteLater();
        }
    }
    return navigator;
}

} // namespace

void RouteUtils::pushNewPage(QWidget *context, QWidget *page, std::function<void(const QString &)> callBack)
{
    if (PageNavigator *navigator = navigatorOf(context, page)) {
        navigator->push(page, std::move(callBack));
    }
}

void RouteUtils::pushAndRemoveAllPages(QWidget *context, QWidget *page)
{
    if (PageNavigator *navigator = navigatorOf(context, page)) {
        navigator->pushAndRemoveAll(page);
    }
}

void RouteUtils::popPage(QWidget *context)
{
    if (PageNavigator *navigator = navigatorOf(context, nullptr)) {
        navigator->pop();
    }
}

void RouteUtils::popAndResult(QWidget *context, const QString &result)
{
    if (PageNavigator *navigator = navigatorOf(context, nullptr)) {
        // The answer is ignored: on the bottom page nothing closes and no callback runs.
        navigator->popWithResult(result);
    }
}
