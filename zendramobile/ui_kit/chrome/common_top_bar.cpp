/*
 * Provides the top bar's logo button and the window actions behind its controls. An action works
 * on the top-level window of the widget it is given, or on the window manager's window when it is
 * given none. Maximizing is recorded in the window manager's full-screen flag, while
 * toggleFullScreen() changes only the window's own state and leaves that flag alone.
 */
#include "ui_kit/chrome/common_top_bar.h"

#include "app/global/app_configs.h"
#include "app/global/white_label_images.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "ui_kit/chrome/window_toolbar.h"
#include "ui_kit/helpers/frameless_window.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/system_utils.h"

#include <QPainter>
#include <QUrl>

namespace {

// The edition's logo button; the path follows the theme at every paint.
class WlIconWidget : public HoverWidget
{
public:
    // The configs are kept by reference here and in the tap handler, so they must outlive the
    // button.
    WlIconWidget(const AppConfigs &configs, QWidget *parent, SystemUtils::UrlOpener openUrl)
        : HoverWidget(parent)
        , m_configs(configs)
    {
        setObjectName(QStringLiteral("wlIconWidget"));
        // The logo opens the edition's site: it is called by the company's name.
        setAccessibleName(configs.whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_company_name")));
        // The size is fixed once; a theme change repaints the logo but does not resize the button.
        setFixedSize(qRound(WhiteLabelImages::indexLogoWidth(configs, CommonTopBar::kLogoBase)),
                     qRound(WhiteLabelImages::indexLogoHeight(configs, CommonTopBar::kLogoBase)));
        setOnTap([&configs, openUrl = std::move(openUrl)] {
            const QString site = configs.whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_site"));
            // Strict parsing rejects a malformed address instead of repairing it. A bare host name
            // without a scheme parses as a path, so its host is empty and the tap does nothing.
            const QUrl url(site, QUrl::StrictMode);
            // Only a web address can be opened; anything else does nothing.
            if (url.isValid() && !url.host().isEmpty() &&
                (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
                SystemUtils::launchUrlInBrowser(site, openUrl);
            }
        });
        connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AssetImageOptions options;
        options.fit = ImageFit::fitHeight;
        AssetImage::paint(painter, QRectF(rect()), WhiteLabelImages::indexLogo(m_configs), options);
    }

private:
    const AppConfigs &m_configs;
};

} // namespace

bool CommonTopBar::isFullScreen(const WindowManager &windows)
{
    return windows.isFullScreen();
}

void CommonTopBar::setIsFullScreen(WindowManager &windows, bool value)
{
    windows.setFullScreen(value);
}

WindowToolbar *CommonTopBar::windowToolbar(WindowManager &windows, QWidget *parent)
{
    return new WindowToolbar(windows, parent);
}

QWidget *CommonTopBar::wlIconWidget(const AppConfigs &configs, QWidget *parent,
                                    std::function<bool(const QUrl &)> openUrl)
{
    return new WlIconWidget(configs, parent, std::move(openUrl));
}

// Can be null when no widget is given and the manager has no window, so callers check it.
QWidget *CommonTopBar::targetWindow(WindowManager &windows, QWidget *window)
{
    if (window) {
        return window->window();
    }
    return windows.window();
}

// isMaximized is the state before the call. With false the flag becomes true, the window is
// maximized and true is returned; the flag changes even when there is no window to act on.
bool CommonTopBar::toggleMaximize(WindowManager &windows, bool isMaximized, QWidget *window)
{
    setIsFullScreen(windows, !isMaximized);
    if (QWidget *target = targetWindow(windows, window)) {
        if (isMaximized) {
            target->showNormal();
        } else {
            target->showMaximized();
        }
    }
    return isFullScreen(windows);
}

bool CommonTopBar::toggleFullScreen(bool fullScreen, QWidget &window)
{
    QWidget *target = window.window();
    const Qt::WindowStates state = target->windowState();
    // Only the full-screen bit changes, so a window that was maximized is still marked so when it
    // leaves full screen.
    target->setWindowState(fullScreen ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
    // Setting the state does not show a hidden window.
    target->show();
    return fullScreen;
}

void CommonTopBar::minimize(WindowManager &windows, QWidget *window)
{
    if (QWidget *target = targetWindow(windows, window)) {
        target->showMinimized();
    }
}

void CommonTopBar::close(WindowManager &windows, QWidget *window)
{
    if (QWidget *target = targetWindow(windows, window)) {
        // Sends a close event, which the window may refuse.
        target->close();
    }
}
