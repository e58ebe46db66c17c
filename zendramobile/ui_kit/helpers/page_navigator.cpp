/*
 * Keeps the open pages in m_routes and shows the last of them through a stacked layout, with
 * overlays raised above it. A push or pop updates the routes before the layout, then raises the
 * overlays and announces the current page. Removed pages are hidden at once but deleted by the
 * event loop, so a page can close itself from its own handler.
 */
#include "ui_kit/helpers/page_navigator.h"

#include <QStackedLayout>

#include <optional>

PageNavigator::PageNavigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageNavigator"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

PageNavigator *PageNavigator::of(QWidget *context)
{
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *navigator = qobject_cast<PageNavigator *>(widget)) {
            return navigator;
        }
    }
    return nullptr;
}

namespace {

QPointer<PageNavigator> &appNavigatorHolder()
{
    // A guarded pointer, so it reads as null once the navigator is destroyed.
    static QPointer<PageNavigator> navigator;
    return navigator;
}

} // namespace

PageNavigator *PageNavigator::appNavigator()
{
    return appNavigatorHolder();
}

void PageNavigator::setAppNavigator(PageNavigator *navigator)
{
    appNavigatorHolder() = navigator;
}

void PageNavigator::addOverlay(QWidget *overlay)
{
    if (!overlay || m_overlays.contains(overlay)) {
        return;
    }
    overlay->setParent(this);
    m_overlays.append(overlay);
    overlay->show();
    overlay->raise();
}

void PageNavigator::raiseOverlays()
{
    // Overlays deleted elsewhere leave null entries, which must go before the loop dereferences
    // them. The overlay added last ends up topmost.
    m_overlays.removeAll(nullptr);
    for (const QPointer<QWidget> &overlay : std::as_const(m_overlays)) {
        overlay->raise();
    }
}

QWidget *PageNavigator::currentPage() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.constLast().page.data();
}

void PageNavigator::push(QWidget *page, ResultCallback onResult)
{
    if (!page) {
        return;
    }
    m_routes.append({page, std::move(onResult)});
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    raiseOverlays();
    Q_EMIT currentPageChanged(page);
}

void PageNavigator::pushAndRemoveAll(QWidget *page)
{
    if (!page) {
        return;
    }
    // The old routes are set aside first, so the new page becomes the bottom one and canPop()
    // turns false. The old pages go only after the new one is showing, and their result callbacks
    // are not run.
    const QList<Route> below = m_routes;
    m_routes.clear();
    push(page);
    for (const Route &route : below) {
        discard(route.page);
    }
}

bool PageNavigator::pop()
{
    return popRoute(std::nullopt);
}

bool PageNavigator::popWithResult(const QString &result)
{
    return popRoute(result);
}

bool PageNavigator::popRoute(const std::optional<QString> &result)
{
    if (!canPop()) {
        return false;
    }
    // Taking the route off first makes currentPage() name the page underneath.
    const Route top = m_routes.takeLast();
    discard(top.page);
    if (QWidget *current = currentPage()) {
        m_stack->setCurrentWidget(current);
        raiseOverlays();
        Q_EMIT currentPageChanged(current);
    }
    // Runs last, when the page below is current again, so the callback can itself push or pop. A
    // plain pop() carries no result and skips it, while an empty string still counts as a result.
    if (result && top.onResult) {
        top.onResult(*result);
    }
    return true;
}

void PageNavigator::discard(QWidget *page)
{
    if (!page) {
        return;
    }
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
}
