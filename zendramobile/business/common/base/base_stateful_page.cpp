/*
 * Builds a page frame from an app bar and a body that subclasses can replace, and keeps its
 * measurements in step with the window. The first show calls build, which asks the virtual getters
 * for the parts, stacks them in a column and ends with layoutPass; later resizes run layoutPass
 * alone. The back button leads to requestPop, which picks between the subclass's back action and
 * the navigator. A theme change rebuilds the view state and repaints, but keeps the frame.
 */
#include "business/common/base/base_stateful_page.h"

#include "business/common/base/common_appbar.h"
#include "business/common/connection/zd_socket_state_view.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/loading_layout.h"
#include "ui_kit/widgets/system_utils.h"

#include <QPainter>
#include <QVBoxLayout>

BaseStatefulPage::BaseStatefulPage(QWidget *parent)
    : QWidget(parent)
{
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        update();
    });
}

void BaseStatefulPage::build()
{
    if (m_built) {
        return;
    }
    // Set before the getters run, so a nested build() returns at once. The getters are virtual,
    // which is why this work waits for the show instead of sitting in the constructor.
    m_built = true;
    m_viewState.build();
    // A provisional size for the getters to read; layoutPass replaces it once the bar's height is
    // known.
    contentSize = SystemUtils::getScreenSize(this);
    m_appBar = getAppBar();
    // The cast gives null for anything but a LoadingLayout, and a null body is not added to the
    // column, so an override of getBody has to return that type.
    m_body = qobject_cast<LoadingLayout *>(getBody());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_appBar) {
        column->addWidget(m_appBar);
    }
    if (m_body) {
        column->addWidget(m_body, 1);
    }
    layoutPass();
}

void BaseStatefulPage::layoutPass()
{
    const double barHeight = m_appBar ? m_appBar->preferredHeight() : 0;
    const double width = SystemUtils::getSafeScreenWidth(this);
    const double height =
        SystemUtils::getScreenSize(this).height() - barHeight - SystemUtils::getStatusBarHeight(this);
    // The hook runs before contentSize is replaced, so an override that reads it sees the size
    // from before this pass.
    beforeLayout();
    contentSize = QSizeF(width, height);

    const QSizeF window = SystemUtils::getScreenSize(this);
    // A square window, such as 600 by 600, counts as landscape.
    const Orientation orientation =
        window.width() >= window.height() ? Orientation::landscape : Orientation::portrait;
    if (orientation != m_lastOrientation) {
        // The first pass just records the orientation; the hook is called from the first real
        // change on.
        const bool hadOne = m_lastOrientation.has_value();
        m_lastOrientation = orientation;
        if (hadOne) {
            onOrientationChanged();
        }
    }
}

CommonAppbarView *BaseStatefulPage::getAppBar()
{
    if (showBackAppBar) {
        // The callback is stored in the app bar, so it holds a guarded pointer and does nothing
        // once the page is gone.
        const QPointer<BaseStatefulPage> self(this);
        return CommonAppbar::commonToolAppbar(
            this, getTitleBackgroundColor(),
            [self] {
                if (self) {
                    self->requestPop();
                }
            },
            {}, shownConnectionStatus(), shownAccessServers(), shownTradingClient(), getTitle());
    }
    QList<QWidget *> actions;
    if (const ConnectedStatusCode *connection = shownConnectionStatus()) {
        actions.append(new ZDSocketStateView(*connection, shownAccessServers(), shownTradingClient()));
    }
    return CommonAppbar::widgetToolAppbarWithNoBack(this, actions, getTitleBackgroundColor(), getTitle());
}

QWidget *BaseStatefulPage::getBody()
{
    return new LoadingLayout(buildPageBodyContent(), false);
}

std::optional<QColor> BaseStatefulPage::getTitleBackgroundColor() const
{
    if (titleBackgroundFromCard) {
        return CurrentTheme::data().cardColor;
    }
    return std::nullopt;
}

QColor BaseStatefulPage::getBackgroundColor() const
{
    return CurrentTheme::data().scaffoldColor;
}

void BaseStatefulPage::requestPop()
{
    // The navigator is not touched when there is a back action, so the hook hears false even if
    // that action leaves the page by itself.
    if (const std::function<void()> onBack = getOnBackPressed()) {
        onBack();
        onPagePopInvoked(false);
        return;
    }
    PageNavigator *navigator = PageNavigator::of(this);
    const bool popped = navigator && navigator->pop();
    onPagePopInvoked(popped);
}

void BaseStatefulPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    build();
}

void BaseStatefulPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the frame exists there is nothing to measure; build runs its own pass at the end.
    if (m_built) {
        layoutPass();
    }
}

void BaseStatefulPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), getBackgroundColor());
}
