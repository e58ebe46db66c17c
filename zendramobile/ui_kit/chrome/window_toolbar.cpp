/*
 * Builds the minimise, maximise and close buttons and passes their taps to CommonTopBar, with the
 * toolbar itself as the view that asks. The middle button's icon and name follow the window
 * manager's flag, not the tap, so they also change when the window is maximised by other means.
 * Theme changes run restyle() and language changes run rename(); the constructor calls both once
 * to set the first state.
 */
#include "ui_kit/chrome/window_toolbar.h"

#include "core/languages/message_utils.h"
#include "res/colors/window_chrome_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/hover_color_widget.h"

#include <QHBoxLayout>

namespace {

CustomWlImage *icon(const QString &path, bool mirrorInRtl, std::optional<QColor> color = std::nullopt)
{
    CustomWlImageArgs args;
    args.path = path;
    args.width = WindowToolbar::kIconSize;
    args.height = WindowToolbar::kIconSize;
    args.mirrorInRtl = mirrorInRtl;
    args.color = color;
    return new CustomWlImage(args);
}

// `hoverWidget` may be null, as for minimise and maximise, which change only their hover colour.
// The width is fixed while the height expands with the bar.
HoverColorWidget *button(const QString &name, CustomWlImage *child, QWidget *hoverWidget,
                         std::function<void()> onTap)
{
    HoverColorWidgetArgs args;
    args.child = child;
    args.hoverWidget = hoverWidget;
    args.onTap = std::move(onTap);
    args.alignment = Qt::AlignCenter;
    args.width = WindowToolbar::kButtonWidth;
    auto *widget = new HoverColorWidget(args);
    widget->setObjectName(name);
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return widget;
}

} // namespace

WindowToolbar::WindowToolbar(WindowManager &windows, QWidget *parent)
    : QWidget(parent)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("windowToolbar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch before the buttons takes the spare width and so pushes them to the end of the
    // row.
    row->addStretch(1);

    m_minimizeIcon = icon(DesktopImages::windowsMinimizeIcon(), false);
    m_minimize = button(QStringLiteral("windowMinimize"), m_minimizeIcon, nullptr,
                        [this] { CommonTopBar::minimize(m_windows, this); });
    // Of the button icons, this is the one mirrored in right-to-left layouts.
    m_maximizeIcon = icon(maximizeIconPath(), true);
    m_maximize = button(QStringLiteral("windowMaximize"), m_maximizeIcon, nullptr, [this] {
        // Asks the window itself at the moment of the tap rather than relying on the flag. With no
        // target window the state counts as not maximised.
        const QWidget *target = CommonTopBar::targetWindow(m_windows, this);
        CommonTopBar::toggleMaximize(m_windows, target && target->isMaximized(), this);
    });
    m_closeIcon = icon(DesktopImages::windowsCloseIcon(), false);
    // A second image of the same icon, shown in its own colour while the pointer is over the
    // button.
    m_closeHoverIcon = icon(DesktopImages::windowsCloseIcon(), false, WindowChromeColors::closeIconHover());
    m_close = button(QStringLiteral("windowClose"), m_closeIcon, m_closeHoverIcon,
                     [this] { CommonTopBar::close(m_windows, this); });
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);

    // Icon and accessible name depend on the same flag and have to change together, or assistive
    // tools would announce the wrong action.
    connect(&m_windows, &WindowManager::fullScreenChanged, this, [this] {
        m_maximizeIcon->setPath(maximizeIconPath());
        rename();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &WindowToolbar::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &WindowToolbar::rename);
    // Needed here as well as on theme changes, because button() sets no hover colour.
    restyle();
    rename();
}

void WindowToolbar::rename()
{
    m_minimize->setAccessibleName(Message::text(QStringLiteral("window_minimize")));
    // The middle button says what a press does now, as its icon shows.
    m_maximize->setAccessibleName(Message::text(CommonTopBar::isFullScreen(m_windows)
                                                    ? QStringLiteral("window_restore")
                                                    : QStringLiteral("window_maximize")));
    m_close->setAccessibleName(Message::text(QStringLiteral("window_close")));
}

// Shared by the constructor, the flag's signal and restyle(), so a theme change keeps the icon
// that fits the current state.
QString WindowToolbar::maximizeIconPath() const
{
    return CommonTopBar::isFullScreen(m_windows) ? DesktopImages::windowsUnFullScreenIcon()
                                                 : DesktopImages::windowsFullScreenIcon();
}

QSize WindowToolbar::sizeHint() const
{
    // Room for the three buttons side by side: 3 * 48 = 144 wide, 40 high.
    return QSize(3 * kButtonWidth, kDefaultHeight);
}

void WindowToolbar::restyle()
{
    m_minimize->setHoverColor(WindowChromeColors::windowButtonHover());
    m_maximize->setHoverColor(WindowChromeColors::windowButtonHover());
    m_close->setHoverColor(WindowChromeColors::closeButtonHover());
    // The paths are asked for again on each theme change, so an icon that differs between themes
    // is replaced.
    m_minimizeIcon->setPath(DesktopImages::windowsMinimizeIcon());
    m_maximizeIcon->setPath(maximizeIconPath());
    m_closeIcon->setPath(DesktopImages::windowsCloseIcon());
    m_closeHoverIcon->setPath(DesktopImages::windowsCloseIcon());
}
