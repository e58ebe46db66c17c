/*
 * Builds the desktop window's top bar: logo, account strip, optional status badge, account name,
 * three icon buttons and the window buttons, and runs the menus that drop from it. Look and
 * behaviour hang on the view model's lock and header flags and on a set of hover bits, which the
 * buttons read back through callbacks while painting. Opening a menu puts a layer in an overlay,
 * keeps pointers to it and sets the button's bit; hiding it clears pointers and bits before the
 * overlay closes. Theme, language and flag changes lead to rebuild(), which refreshes the existing
 * widgets, so the content must be built first.
 */
#include "business/main/ui/top_title_bar_widget.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/title_bar_view_model.h"
#include "business/main/ui/host_live_or_demo_view.h"
#include "business/main/ui/title_bar_menu_layer.h"
#include "business/main/ui/user_setting_widget.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/title_bar_hooks.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "res/asset_image.h"
#include "res/colors/title_bar_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/chrome/window_toolbar.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/rtl_geometry.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

namespace {

constexpr double kHoverLineHeight = 3;

const QString kLockBan = QStringLiteral("assets/images/desktop_images/home_nav_lock_ban.svg");
const QString kLockLocked = QStringLiteral("assets/images/desktop_images/home_nav_lock_lock.svg");
const QString kLockOpen = QStringLiteral("assets/images/desktop_images/home_nav_lock_open.svg");

// The box behind a highlighted button: its colour with a line 3 high along
// its bottom edge.
void paintHoverBox(QPainter &painter, const QRectF &box, const QColor &lineColor)
{
    painter.fillRect(box, TitleBarColors::hoverBoxBackground());
    // Drawn after the background so that it lies on top of it. QRectF::bottom() is top plus
    // height, without the off-by-one of QRect, so in a box 40 high the line runs from 37 to 40,
    // flush with the edge.
    painter.fillRect(QRectF(box.left(), box.bottom() - kHoverLineHeight, box.width(), kHoverLineHeight),
                     lineColor);
}

// The look is passed as functions, not values: the button calls them at every paint, so the bar
// changes an icon, tint or highlight by changing its own state and calling update().
struct TitleBarButtonArgs
{
    std::function<QString()> iconPath;
    double iconSize = TopTitleBarWidget::kIconSize;
    std::function<bool()> highlighted;
    QColor lineColor = TitleBarColors::hoverBoxLine();
    // May be left unset, or may return no colour; in both cases the icon is painted without a
    // colour from here.
    std::function<std::optional<QColor>()> tint;
    bool mirrorInRtl = false;
    // The pointer came in (true) or went out (false).
    std::function<void(bool inside)> onHover;
    std::function<void()> onTap;
};

// A 32 x 40 button of the bar: its icon centred, the highlight box behind it
// while the bar says so.
class TitleBarButton : public HoverWidget
{
public:
    explicit TitleBarButton(TitleBarButtonArgs args)
        : m_args(std::move(args))
    {
        setFixedSize(int(TopTitleBarWidget::kButtonWidth), TopTitleBarWidget::kHeight);
        setCursor(Qt::PointingHandCursor);
        setOnTap(m_args.onTap);
    }

protected:
    void hoverChanged() override
    {
        // The callback is optional, and calling an empty std::function would throw
        // std::bad_function_call. The other callbacks of the arguments are tested in the same way
        // before they are called.
        if (m_args.onHover) {
            m_args.onHover(isHovered());
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool highlighted = m_args.highlighted && m_args.highlighted();
        if (highlighted) {
            paintHoverBox(painter, QRectF(rect()), m_args.lineColor);
        }
        const double size = m_args.iconSize;
        AssetImageOptions options;
        // Mirroring needs both the button's consent and a right-to-left layout, so icons that did
        // not ask for it look the same in both directions.
        options.mirrored = m_args.mirrorInRtl && isRightToLeft();
        if (m_args.tint) {
            options.color = m_args.tint();
        }
        // Half of the leftover space goes on either side: an icon of size 20 in the 32 x 40 button
        // starts at (6, 10).
        const QRectF icon((width() - size) / 2, (height() - size) / 2, size, size);
        AssetImage::paint(painter, icon, m_args.iconPath ? m_args.iconPath() : QString(), options);
    }

private:
    TitleBarButtonArgs m_args;
};

// The current account's login and the drop-down arrow after it.
class AccountNameButton : public HoverWidget
{
public:
    // The name function is called here already, so whatever it reads must be ready before the
    // button is made. It is called again for measuring and painting, which is how a changed login
    // gets on screen through refresh().
    explicit AccountNameButton(std::function<QString()> name)
        : m_name(std::move(name))
    {
        // The bar is built again when the account changes: the name is read once.
        setAccessibleName(m_name());
        setFixedHeight(TopTitleBarWidget::kHeight);
        setCursor(Qt::PointingHandCursor);
    }

    static TextStyle style() { return CurrentTheme::data().primaryTextTheme.bodySmall.value_or(TextStyle()); }

    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent() sets, or the text and its space would
        // drift apart. Rounding up keeps the last fraction of a pixel: a text 61.2 wide with an
        // arrow of 16 asks for 78.
        const QFontMetricsF metrics(style().font(font()));
        return QSize(qCeil(metrics.horizontalAdvance(m_name()) + TopTitleBarWidget::kDropdownSize),
                     TopTitleBarWidget::kHeight);
    }

    void refresh()
    {
        // A new name usually has another width, so the layout has to ask sizeHint() again; a
        // repaint alone would draw the new text into the old space.
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const TextStyle textStyle = style();
        painter.setFont(textStyle.font(font()));
        painter.setPen(textStyle.colorOr(palette().color(QPalette::WindowText)));
        const double arrow = TopTitleBarWidget::kDropdownSize;
        // The arrow gets its full size first and the text takes the rest. When the button is
        // squeezed narrower than the arrow, the text width stops at 0 instead of turning negative.
        const double textWidth = std::max(0.0, width() - arrow);
        // Both rectangles are worked out for left-to-right, text first and arrow after it, and
        // then go through RtlGeometry, so the positions need no second set of sums for
        // right-to-left.
        painter.drawText(RtlGeometry::rect(this, QRectF(0, 0, textWidth, height())),
                         Qt::AlignVCenter | Qt::AlignLeading, m_name());
        AssetImageOptions options;
        options.mirrored = isRightToLeft();
        AssetImage::paint(painter,
                          RtlGeometry::rect(this, QRectF(textWidth, (height() - arrow) / 2, arrow, arrow)),
                          DesktopImages::commonDropdown(), options);
    }

private:
    std::function<QString()> m_name;
};

} // namespace

TopTitleBarWidget::TopTitleBarWidget(const TitleBarHooks &hooks, GlobalDataManager &global,
                                     WindowManager &windows, const AppConfigs &configs,
                                     const SettingsDataManager &accountSettings, Session &session,
                                     EventBus &events, std::shared_ptr<MainDataManager> mainDataManager,
                                     QWidget *parent)
    : QWidget(parent)
    , m_hooks(hooks)
    , m_configs(configs)
    , m_session(session)
    , m_events(events)
    , m_settingsChanges(accountSettings.changes())
    , m_mainDataManager(std::move(mainDataManager))
    , m_viewModel(new TitleBarViewModel(global, accountSettings, session, events, this))
{
    setObjectName(QStringLiteral("topTitleBar"));
    setFixedHeight(kHeight);
    m_menuSettings = global.menuSettingsViewModel();

    UIUtils::showNoticesOf(m_viewModel);
    connect(m_viewModel, &TitleBarViewModel::logoutRequested, this, &TopTitleBarWidget::logout);
    connect(m_viewModel, &TitleBarViewModel::flagsChanged, this, &TopTitleBarWidget::rebuild);
    // The lock follows the trading switch turned elsewhere (the trading
    // actions' offer to switch it back on), unless its flag says so already.
    connect(&session, &Session::enabledTradingChanged, m_viewModel, [model = m_viewModel](bool enabled) {
        // Locked and enabled are opposites, so equal values mean that the two are out of step.
        // Enabled true with locked true sets the lock to false; enabled true with locked false is
        // already consistent and is left alone, so a switch that came from the lock itself is not
        // written back.
        if (model->tradingLocked() == enabled) {
            model->setTradingLocked(!enabled);
        }
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &TopTitleBarWidget::rebuild);
    connect(&Message::instance(), &Message::languageChanged, this, &TopTitleBarWidget::rebuild);

    // Must come before rebuild(), which uses the account name button, the three icon buttons and
    // the strip's slot without null checks.
    buildContent(windows);
    rebuild();
    // The counterpart of dispose() in the destructor.
    m_viewState.initState();
}

TopTitleBarWidget::~TopTitleBarWidget()
{
    // The menus float on the page navigator, which outlives the bar when a
    // (forced) log-out replaces the main window: a menu left open would keep
    // a click-catching layer over the sign-in page with nothing to close it.
    for (const QPointer<OverlayLayer> &layer : {m_accountsOverlay, m_placeOrderOverlay, m_settingsOverlay}) {
        // The pointers are QPointers, so an overlay that has already been destroyed reads as null
        // and is skipped.
        if (layer) {
            layer->close();
        }
    }
    m_viewState.dispose();
}

QString TopTitleBarWidget::accountName() const
{
    return m_session.userInfo().account;
}

void TopTitleBarWidget::onBuild()
{
    m_viewState.build();
}

// ---- layout ---------------------------------------------------------------------

void TopTitleBarWidget::buildContent(WindowManager &windows)
{
    // The outer row holds the logo, the stretching content row and the window buttons. Margins and
    // spacing are set to zero because the gaps are added by hand from the constants.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_logo = CommonTopBar::wlIconWidget(m_configs);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addSpacing(int(kLogoGap));

    // Has no parent until it is added to the outer row further down. Widgets put in it before then
    // are parentless, and addLayout() makes them children of the bar, which from then on owns
    // them.
    m_contentRow = new QHBoxLayout;
    m_contentRow->setSpacing(0);
    m_stripSlot = new QWidget;
    m_stripSlot->setObjectName(QStringLiteral("accountStripSlot"));
    auto *slotLayout = new QHBoxLayout(m_stripSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // The slot has the content row's only stretch, so it takes the spare width and pushes the name
    // and buttons to the trailing end. It stays in place while the strip inside it comes and goes.
    m_contentRow->addWidget(m_stripSlot, 1);
    if (m_configs.enableDemoStatus) {
        m_badge = new HostLiveOrDemoView(m_session, m_events);
        m_contentRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    m_contentRow->addSpacing(5);

    // Capturing the bar by raw pointer works here because the button is its child and is destroyed
    // with it. The menu callbacks, whose layers live outside the bar, use a QPointer instead.
    auto *accountName = new AccountNameButton([this] { return this->accountName(); });
    accountName->setObjectName(QStringLiteral("titleBarAccountName"));
    accountName->setOnTap([this] { openAccounts(); });
    m_accountNameButton = accountName;
    m_contentRow->addWidget(m_accountNameButton);

    TitleBarButtonArgs placeOrder;
    placeOrder.iconPath = [this] {
        return placeOrderIconPath();
    };
    placeOrder.highlighted = [this] {
        return (m_hoverFlags & hoverPlaceOrder) != 0;
    };
    // Only entering counts. Leaving the button must not close the menu, since the pointer leaves
    // it on the way to the menu's rows; closing is up to the open layer's callbacks and zones.
    placeOrder.onHover = [this](bool inside) {
        if (inside) {
            togglePlaceOrder();
        }
    };
    // When the hover has already opened the menu, the call to toggle changes nothing and the tap
    // merely moves the focus to the first row.
    placeOrder.onTap = [this] {
        // From the keyboard: the menu opens with its first entry focused.
        togglePlaceOrder();
        if (m_placeOrderMenu) {
            m_placeOrderMenu->focusRow(0);
        }
    };
    m_placeOrderButton = new TitleBarButton(placeOrder);
    m_placeOrderButton->setObjectName(QStringLiteral("titleBarPlaceOrder"));
    m_contentRow->addSpacing(int(kGap));
    m_contentRow->addWidget(m_placeOrderButton);

    TitleBarButtonArgs lock;
    lock.iconPath = [this] {
        return lockIconPath();
    };
    lock.iconSize = kLockIconSize;
    // The tint doubles as the highlight test, so the box and the coloured icon appear and vanish
    // together, and a disabled lock shows neither.
    lock.highlighted = [this] {
        return lockTint().has_value();
    };
    // The lock gets the highlight box without a visible line: the line is still painted, but in a
    // transparent colour.
    lock.lineColor = Qt::transparent;
    lock.tint = [this] {
        return lockTint();
    };
    lock.mirrorInRtl = true;
    lock.onHover = [this](bool inside) {
        lockHovered(inside);
    };
    lock.onTap = [this] {
        lockClicked();
    };
    m_lockButton = new TitleBarButton(lock);
    m_lockButton->setObjectName(QStringLiteral("titleBarLock"));
    m_contentRow->addSpacing(int(kGap));
    m_contentRow->addWidget(m_lockButton);

    TitleBarButtonArgs settings;
    settings.iconPath = [this] {
        return settingsIconPath();
    };
    settings.highlighted = [this] {
        return (m_hoverFlags & hoverSettings) != 0;
    };
    settings.onHover = [this](bool inside) {
        if (inside) {
            openSettings();
        }
    };
    settings.onTap = [this] {
        openSettings();
        if (m_settingsMenu) {
            m_settingsMenu->focusRow(0);
        }
    };
    m_settingsButton = new TitleBarButton(settings);
    m_settingsButton->setObjectName(QStringLiteral("titleBarSettings"));
    m_contentRow->addSpacing(int(kGap));
    m_contentRow->addWidget(m_settingsButton);

    row->addLayout(m_contentRow, 1);
    WindowToolbar *toolbar = CommonTopBar::windowToolbar(windows);
    toolbar->setFixedWidth(3 * WindowToolbar::kButtonWidth);
    m_windowButtons = toolbar;
    // The spacing is what remains of kContentEnd after the three window buttons, so the content
    // row ends kContentEnd before the bar's edge. With a content end of 150 and buttons 40 wide it
    // would be 30. Changing the button width keeps that edge as long as three buttons fit in
    // kContentEnd.
    row->addSpacing(int(kContentEnd) - 3 * WindowToolbar::kButtonWidth);
    row->addWidget(m_windowButtons);
}

void TopTitleBarWidget::rebuild()
{
    // The existing widgets are refreshed rather than made anew, with the account strip as the
    // exception, so this can run as often as flags, theme or language change.
    onBuild();
    // The account page's manager may come and go with the log-out; take it at every build.
    m_viewModel->followAccountPage();
    const QFontMetricsF metrics(AccountNameButton::style().font(font()));
    // Measured with the font the name is painted in. The width is handed to a menu layer when that
    // layer is made, so a menu opened after this uses the new value.
    m_accountsTextWidth = metrics.horizontalAdvance(accountName()) + kAccountsTextExtra;
    // The cast holds because buildContent() stores an AccountNameButton in this member; putting
    // another widget type there would break it.
    static_cast<AccountNameButton *>(m_accountNameButton)->refresh();
    // Rebuilt on every language and flag change: the buttons' names follow.
    m_placeOrderButton->setAccessibleName(Message::text(QStringLiteral("new_order")));
    // The name tells what a click will do, not the present state: a locked account reads as
    // unlock.
    m_lockButton->setAccessibleName(Message::text(
        m_viewModel->tradingLocked() ? QStringLiteral("trading_unlock") : QStringLiteral("trading_lock")));
    m_settingsButton->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    rebuildAccountStrip();
    for (QWidget *button : {m_placeOrderButton, m_lockButton, m_settingsButton}) {
        button->update();
    }
    update();
}

void TopTitleBarWidget::rebuildAccountStrip()
{
    const bool mt = m_configs.serverVersion > 0;
    // The MT strip shows whatever the summary-header switch says.
    const bool shown = mt || m_viewModel->showSummaryHeader();
    // Flag changes that do not touch the strip end here, so the strip is not torn down and built
    // again, with its state lost, at every rebuild. If the hook gave no strip earlier, the pointer
    // is null and the code below tries again.
    if (m_accountStrip && shown == m_stripShown && mt == m_stripIsMt) {
        return;
    }
    if (!m_accountStrip && !shown) {
        m_stripShown = false;
        return;
    }
    // Deleting a child widget also takes it out of its layout, so the slot is empty for the next
    // strip. On the first build the pointer is null and the delete does nothing.
    delete m_accountStrip;
    m_accountStrip = nullptr;
    m_stripIsMt = mt;
    m_stripShown = shown;
    const TitleBarHooks &hooks = m_hooks;
    // The wanted state is recorded above even if no strip can be made; the null strip pointer is
    // what makes the next rebuild try once more.
    if (!shown || !hooks.makeAccountStrip) {
        return;
    }
    m_accountStrip = hooks.makeAccountStrip(mt, m_viewModel->accountPage());
    if (m_accountStrip) {
        m_stripSlot->layout()->addWidget(m_accountStrip);
    }
}

QSize TopTitleBarWidget::sizeHint() const
{
    // The width comes from the layout, while the height is pinned to the bar's own.
    return {QWidget::sizeHint().width(), kHeight};
}

QSize TopTitleBarWidget::minimumSizeHint() const
{
    return {QWidget::minimumSizeHint().width(), kHeight};
}

void TopTitleBarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().colorScheme.tertiaryContainer);
}

void TopTitleBarWidget::setHoverBit(int bit, bool on)
{
    // The argument may be several bits at once, as in hideSettings(). With flags 6, clearing 2
    // gives 6 & ~2 = 4, and clearing it again gives 4, which returns below without a repaint.
    const int flags = on ? (m_hoverFlags | bit) : (m_hoverFlags & ~bit);
    if (flags == m_hoverFlags) {
        return;
    }
    m_hoverFlags = flags;
    // The highlights and icons are read from the flags while painting, so a repaint is all the
    // buttons need.
    for (QWidget *button : {m_placeOrderButton, m_lockButton, m_settingsButton}) {
        button->update();
    }
}

// ---- icons ------------------------------------------------------------------------

QString TopTitleBarWidget::lockIconPath() const
{
    switch (m_viewModel->lock()) {
    case TitleBarViewModel::Lock::banned:
        return kLockBan;
    case TitleBarViewModel::Lock::locked:
        return kLockLocked;
    case TitleBarViewModel::Lock::open:
        break;
    }
    return kLockOpen;
}

std::optional<QColor> TopTitleBarWidget::lockTint() const
{
    // The disabled state is tested here as well as in lockHovered(), because the hover bit may
    // still be set from before the lock was disabled. No value means no tint and, through the
    // button's highlight function, no box.
    if (!(m_hoverFlags & hoverLock) || m_viewModel->lockDisabled()) {
        return std::nullopt;
    }
    if (m_viewModel->tradingLocked()) {
        return TitleBarColors::lockedTint();
    }
    const ThemeData &theme = CurrentTheme::data();
    // Both the text style and its colour are optional in the theme, so each is tested before it is
    // read; the primary colour stands in when either is absent.
    if (theme.textTheme.displaySmall && theme.textTheme.displaySmall->color) {
        return *theme.textTheme.displaySmall->color;
    }
    return theme.primaryColor;
}

QString TopTitleBarWidget::placeOrderIconPath() const
{
    return (m_hoverFlags & hoverPlaceOrder) ? DesktopImages::homeNavPlaceOrderHover()
                                            : DesktopImages::homeNavPlaceOrder();
}

QString TopTitleBarWidget::settingsIconPath() const
{
    return (m_hoverFlags & hoverSettings) ? DesktopImages::homeNavLogoAvatarHover()
                                          : DesktopImages::homeNavLogoAvatar();
}

// ---- the lock ---------------------------------------------------------------------

void TopTitleBarWidget::lockHovered(bool inside)
{
    if (m_viewModel->lockDisabled()) {
        return;
    }
    setHoverBit(hoverLock, inside);
}

void TopTitleBarWidget::lockClicked()
{
    if (m_viewModel->lockDisabled()) {
        return;
    }
    // A tap may arrive without the pointer on the button, for instance from the keyboard. Setting
    // the bit makes the tint visible, so that the new state shows in either case.
    setHoverBit(hoverLock, true);
    m_viewModel->toggleTradingLock();
    // Read after the toggle, so that the name already offers the opposite action.
    m_lockButton->setAccessibleName(Message::text(
        m_viewModel->tradingLocked() ? QStringLiteral("trading_unlock") : QStringLiteral("trading_lock")));
    m_lockButton->update();
}

// ---- menus ------------------------------------------------------------------------

namespace {

// The hover zones of an open title-bar menu, in TitleBarMenuLayer::Zone
// order: entering the account name or the lock closes both menus, entering
// the place-order button closes the settings menu, entering the settings
// button closes the place-order menu.
std::array<std::function<void()>, TitleBarMenuLayer::kZones>
menuZones(const QPointer<TopTitleBarWidget> &self)
{
    // The position in this array decides which button an action belongs to: account name, place
    // order, lock, settings. Reordering the entries would close the wrong menus. The lambdas copy
    // the QPointer although it comes in by reference, so they stay valid after this function
    // returns.
    return {
        [self] {
            if (self) {
                self->hidePlaceOrder();
                self->hideSettings();
            }
        },
        [self] {
            if (self) {
                self->hideSettings();
            }
        },
        [self] {
            if (self) {
                self->hidePlaceOrder();
                self->hideSettings();
            }
        },
        [self] {
            if (self) {
                self->hidePlaceOrder();
            }
        },
    };
}

} // namespace

void TopTitleBarWidget::openSettings()
{
    // Hover and tap both end up here, often one right after the other, so an open menu is left as
    // it is.
    if (m_settingsOverlay) {
        return;
    }
    // The overlay floats outside the bar and its rows can still call back once the bar is gone.
    // The callbacks therefore hold this guarded pointer and test it before use.
    const QPointer<TopTitleBarWidget> self(this);
    QList<SettingWidgetData> rows;
    // This row has no tap action. Entering it runs hideSubHovers(true, false), which in spite of
    // its name opens the language menu: it sets the language bit and clears the theme bit. The
    // last function does the same and hands back the menu, which exists by then because the
    // rebuild happens within the call.
    rows.append({kLanguageRow,
                 false,
                 false,
                 {},
                 [self] {
                     if (self) {
                         self->hideSubHovers(true, false);
                     }
                 },
                 [self]() -> UserSettingWidget * {
                     if (!self) {
                         return nullptr;
                     }
                     self->hideSubHovers(true, false);
                     return self->m_languageMenu;
                 }});
    rows.append({kThemeRow,
                 false,
                 false,
                 {},
                 [self] {
                     if (self) {
                         self->hideSubHovers(false, true);
                     }
                 },
                 [self]() -> UserSettingWidget * {
                     if (!self) {
                         return nullptr;
                     }
                     self->hideSubHovers(false, true);
                     return self->m_themeMenu;
                 }});
    // Shared by the rows without a sub-menu, so moving from the language or theme row onto one of
    // them closes what was open at the side.
    const auto hideSubMenus = [self] {
        if (self) {
            self->hideSubHovers();
        }
    };
    rows.append({kSettingsRow, false, false,
                 [self] {
                     if (!self) {
                         return;
                     }
                     // The menu goes away before the page opens, so the two overlays are not
                     // stacked, and the menu is closed even when no settings page is installed.
                     self->hideSettings();
                     const TitleBarHooks &hooks = self->m_hooks;
                     if (!hooks.makeSettingsPage) {
                         Log::e(QStringLiteral("TopTitleBarWidget: no settings window is installed"));
                         return;
                     }
                     self->openModal(hooks.makeSettingsPage(), QStringLiteral("settingsPageLayer"));
                 },
                 hideSubMenus});
    rows.append({kAboutRow, false, false,
                 [self] {
                     if (self) {
                         self->hideSettings();
                         const TitleBarHooks &hooks = self->m_hooks;
                         if (!hooks.showAbout) {
                             Log::e(QStringLiteral("TopTitleBarWidget: no about panel is installed"));
                             return;
                         }
                         hooks.showAbout(self);
                     }
                 },
                 hideSubMenus});
    rows.append({kLogoutRow, false, false,
                 [self] {
                     if (self) {
                         self->hideSettings();
                         self->logout(false);
                     }
                 },
                 hideSubMenus});

    auto *layer = new TitleBarMenuLayer(
        [self] {
            if (self) {
                self->hideSettings();
            }
        },
        menuZones(self), m_accountsTextWidth);
    m_settingsMenu = new UserSettingWidget(rows);
    m_settingsMenu->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    // Escape puts the focus back on the button the menu belongs to, so keyboard users carry on
    // from where they opened it.
    m_settingsMenu->setOnEscape([self] {
        if (self) {
            self->hideSettings();
            self->m_settingsButton->setFocus(Qt::OtherFocusReason);
        }
    });
    m_settingsMenu->setCloseSubMenus(hideSubMenus);
    layer->addMenu(m_settingsMenu, kMenuTop, kSettingsMenuEnd);
    m_settingsLayer = layer;
    m_settingsOverlay = OverlayLayer::open(this, layer);
    if (!m_settingsOverlay) {
        return;
    }
    m_settingsOverlay->setObjectName(QStringLiteral("titleBarSettingsOverlay"));
    rebuildSubMenus();
    // Set after the overlay has really opened; a failed open returns above and does not light the
    // button.
    setHoverBit(hoverSettings, true);
}

void TopTitleBarWidget::hideSettings()
{
    // Closing uncovers the settings button; with the pointer on it, its hover
    // opens the menu again before close() returns. This menu's state goes
    // first, so that the new one keeps its own.
    const QPointer<OverlayLayer> layer = m_settingsOverlay;
    m_settingsOverlay = nullptr;
    m_settingsLayer = nullptr;
    m_settingsMenu = nullptr;
    m_languageMenu = nullptr;
    m_themeMenu = nullptr;
    // One call clears the button's bit and both sub-menu bits. It has to stay ahead of close():
    // placed after it, it would wipe the bit that a menu reopened during the closing has just set.
    setHoverBit(hoverSettings | showLanguageMenu | showThemeMenu, false);
    // Null when no settings menu is open, which makes the call harmless then. The hover zones rely
    // on this, as they hide both menus without asking which is open.
    if (layer) {
        layer->close();
    }
}

void TopTitleBarWidget::hideSubHovers(bool reserveLanguage, bool reserveTheme)
{
    // The arguments do not just keep a bit, they set it. With the language menu open, a call with
    // (false, true) clears the language bit and sets the theme bit; the flags differ from before,
    // so the menus are rebuilt. Moving about on the same row changes nothing and skips that work.
    const int before = m_hoverFlags;
    setHoverBit(showLanguageMenu, reserveLanguage);
    setHoverBit(showThemeMenu, reserveTheme);
    if (m_hoverFlags != before) {
        rebuildSubMenus();
    }
}

void TopTitleBarWidget::rebuildSubMenus()
{
    // Brings the sub-menus in line with the flags, and does nothing once the settings menu is
    // closed, since hideSettings() clears the layer pointer.
    if (!m_settingsLayer) {
        return;
    }
    const bool language = (m_hoverFlags & showLanguageMenu) != 0;
    const bool theme = (m_hoverFlags & showThemeMenu) != 0;
    if (!language && m_languageMenu) {
        m_settingsLayer->removeAnchored(m_languageMenu);
        m_languageMenu = nullptr;
    }
    if (!theme && m_themeMenu) {
        m_settingsLayer->removeAnchored(m_themeMenu);
        m_themeMenu = nullptr;
    }
    // Made only when missing, so a second run leaves an open menu untouched. Because a removed
    // menu is built from scratch next time, its rows mark the choice current at that moment.
    if (language && !m_languageMenu) {
        m_languageMenu = new UserSettingWidget(languageDataList());
        m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
        m_settingsLayer->addMenu(m_languageMenu, kMenuTop, kLanguageMenuEnd);
    }
    if (theme && !m_themeMenu) {
        m_themeMenu = new UserSettingWidget(themeDataList());
        m_themeMenu->setObjectName(QStringLiteral("themeMenu"));
        m_settingsLayer->addMenu(m_themeMenu, kThemeMenuTop, kThemeMenuEnd);
    }
}

QList<SettingWidgetData> TopTitleBarWidget::languageDataList()
{
    const QPointer<TopTitleBarWidget> self(this);
    // Looked up when the rows are built and copied into them. The rows are compared by the
    // language's own index, not by a counter of the loop, and the same index is what gets saved.
    const int selected = LanguageUtils::indexOfSelectLanguage(m_session.preferencesStore());
    QList<SettingWidgetData> rows;
    for (const MultiLanguage language : MultiLanguage::values()) {
        const int position = language.index();
        rows.append(
            {language.displayName(), true, position == selected, [self, position, selected] {
                 if (!self) {
                     return;
                 }
                 self->hideSettings();
                 // Choosing the language already in use just closes the menu: nothing is saved and
                 // no change is announced.
                 if (position == selected) {
                     return;
                 }
                 MenuSettingsViewModelInterface *settings =
                     MenuSettingsViewModelInterface::of(self->m_menuSettings);
                 if (!settings) {
                     Log::e(QStringLiteral("TopTitleBarWidget: no settings controller to save the language"));
                     return;
                 }
                 // The change is announced from the callback given to chooseLanguage(), not
                 // straight after the call, so listeners hear of it when the controller runs that
                 // callback.
                 settings->chooseLanguage(position, [changes = &self->m_settingsChanges] {
                     changes->fire(UserSettingsChange::language);
                 });
             }});
    }
    return rows;
}

QList<SettingWidgetData> TopTitleBarWidget::themeDataList()
{
    const QPointer<TopTitleBarWidget> self(this);
    // Copied into both rows, so the mark and the test for an unchanged choice use the same value,
    // even if the configuration changes while the menu is open.
    const bool darkNow = m_configs.isDark;
    QList<SettingWidgetData> rows;
    for (const QString &title : {kDarkRow, kLightRow}) {
        const bool dark = title == kDarkRow;
        rows.append(
            {title, true, dark == darkNow, [self, dark, darkNow] {
                 if (!self) {
                     return;
                 }
                 self->hideSettings();
                 if (dark == darkNow) {
                     return;
                 }
                 MenuSettingsViewModelInterface *settings =
                     MenuSettingsViewModelInterface::of(self->m_menuSettings);
                 if (!settings) {
                     Log::e(QStringLiteral("TopTitleBarWidget: no settings controller to switch the theme"));
                     return;
                 }
                 // The switch comes first because the entity sent afterwards is taken from the
                 // current settings; read earlier, it would be collected before the new theme was
                 // chosen.
                 settings->chooseThemeAction(dark);
                 // The theme stays switched whatever the back office answers.
                 settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), {});
             }});
    }
    return rows;
}

void TopTitleBarWidget::togglePlaceOrder()
{
    // In spite of the name this only opens the menu; closing is left to hidePlaceOrder(). A real
    // toggle would shut the menu when a tap follows the hover that opened it.
    if (m_placeOrderOverlay) {
        return;
    }
    const QPointer<TopTitleBarWidget> self(this);
    QList<SettingWidgetData> rows;
    rows.append({kAdvanceOrderRow, false, false, [self] {
                     if (self) {
                         self->advanceOrderClicked();
                     }
                 }});
    // Built on the same pattern as the settings menu: one callback for closing, the shared hover
    // zones, and the width of the account name as last measured by rebuild().
    auto *layer = new TitleBarMenuLayer(
        [self] {
            if (self) {
                self->hidePlaceOrder();
            }
        },
        menuZones(self), m_accountsTextWidth);
    m_placeOrderMenu = new UserSettingWidget(rows);
    m_placeOrderMenu->setObjectName(QStringLiteral("placeOrderMenu"));
    m_placeOrderMenu->setAccessibleName(Message::text(QStringLiteral("new_order")));
    m_placeOrderMenu->setOnEscape([self] {
        if (self) {
            self->hidePlaceOrder();
            self->m_placeOrderButton->setFocus(Qt::OtherFocusReason);
        }
    });
    layer->addMenu(m_placeOrderMenu, kMenuTop, kPlaceOrderMenuEnd);
    m_placeOrderLayer = layer;
    m_placeOrderOverlay = OverlayLayer::open(this, layer);
    if (!m_placeOrderOverlay) {
        return;
    }
    m_placeOrderOverlay->setObjectName(QStringLiteral("titleBarPlaceOrderOverlay"));
    setHoverBit(hoverPlaceOrder, true);
}

void TopTitleBarWidget::hidePlaceOrder()
{
    // As hideSettings(): the button's hover may open the menu again while it closes.
    const QPointer<OverlayLayer> layer = m_placeOrderOverlay;
    m_placeOrderOverlay = nullptr;
    m_placeOrderLayer = nullptr;
    m_placeOrderMenu = nullptr;
    setHoverBit(hoverPlaceOrder, false);
    if (layer) {
        layer->close();
    }
}

void TopTitleBarWidget::openAccounts()
{
    if (m_accountsOverlay) {
        return;
    }
    const TitleBarHooks &hooks = m_hooks;
    // Tested before anything is built, so a missing switcher leaves a log entry and no empty
    // overlay.
    if (!hooks.makeAccountListPage) {
        Log::e(QStringLiteral("TopTitleBarWidget: no account switcher is installed"));
        return;
    }
    const QPointer<TopTitleBarWidget> self(this);
    // One closing function serves both the page and the field around it, so whichever asks for it,
    // the way out is hideAccounts() and the bar is rebuilt.
    const auto close = [self] {
        if (self) {
            self->hideAccounts();
        }
    };
    QWidget *page = hooks.makeAccountListPage(close);
    if (!page) {
        return;
    }
    auto *field = new AnchoredOverlayField(close);
    AnchoredOverlayField::Anchor anchor;
    // The page is placed from the trailing edge, so its distance to that edge does not depend on
    // the width of the window or of the page.
    anchor.horizontal = AnchoredOverlayField::Horizontal::end;
    anchor.horizontalOffset = kAccountsEnd;
    anchor.verticalOffset = kMenuTop;
    field->addAnchored(page, anchor);
    m_accountsOverlay = OverlayLayer::open(this, field);
    if (m_accountsOverlay) {
        m_accountsOverlay->setObjectName(QStringLiteral("titleBarAccountsOverlay"));
    }
}

void TopTitleBarWidget::hideAccounts()
{
    if (OverlayLayer *layer = m_accountsOverlay) {
        // Cleared before closing, as with the other menus, so that code running during close()
        // already sees the switcher as gone.
        m_accountsOverlay = nullptr;
        layer->close();
    }
    // The switch may have made another account the current one.
    rebuild();
}

void TopTitleBarWidget::openModal(QWidget *content, const QString &name)
{
    // Lets the callers pass on a hook's result directly, even when the hook made no widget.
    if (!content) {
        return;
    }
    if (OverlayLayer *layer = OverlayLayer::open(this, content)) {
        layer->setObjectName(name);
    }
}

// ---- place order --------------------------------------------------------------------

void TopTitleBarWidget::advanceOrderClicked()
{
    // Done before the checks below, so the menu closes even if the click leads to nothing more.
    hidePlaceOrder();
    if (!Global::validDelayButtonCanClick()) {
        return;
    }
    if (Global::globalPermissionIfViewOnly(m_session)) {
        return;
    }
    const TitleBarHooks &hooks = m_hooks;
    // An empty name or a missing lookup hook counts as not tradable. Without that hook no symbol
    // can pass, and the click ends in the message at the bottom.
    const auto tradable = [&hooks](const QString &name) {
        return !name.isEmpty() && hooks.isInSymbolMap && hooks.isInSymbolMap(name);
    };
    // The symbol is sought in order: the main data's title, the selected row, then the first row.
    // If the title is not tradable and the rows are A, B and C with B selected, B is taken; with
    // none selected it is A.
    QString symbol = m_mainDataManager ? m_mainDataManager->title() : QString();
    if (!tradable(symbol) && hooks.currentTradeSymbols) {
        const QList<MarketWatchSymbolRow> rows = hooks.currentTradeSymbols();
        if (!rows.isEmpty()) {
            symbol = rows.first().name;
            for (const MarketWatchSymbolRow &row : rows) {
                if (row.selected) {
                    symbol = row.name;
                    break;
                }
            }
        }
    }
    // Tested again because a symbol taken from the rows has not been checked yet. A selected row
    // that fails here is not replaced by another one; the user gets the message instead.
    if (tradable(symbol) && hooks.makePlaceOrderEntry) {
        openModal(hooks.makePlaceOrderEntry(symbol), QStringLiteral("placeOrderEntryLayer"));
        return;
    }
    UIUtils::showToast(Message::text(QStringLiteral("waiting_for_update")));
}

// ---- log-out ------------------------------------------------------------------------

void TopTitleBarWidget::logout(bool userPwdChanged)
{
    // Reached from the log-out row, which passes false, and from the view model's signal. The bar
    // changes nothing of its own here; the controller does the work, and without one the user
    // stays logged in and an error is logged.
    MenuSettingsViewModelInterface *settings = MenuSettingsViewModelInterface::of(m_menuSettings);
    if (!settings) {
        Log::e(QStringLiteral("TopTitleBarWidget: no settings controller to log out with"));
        return;
    }
    settings->logout(this, userPwdChanged);
}
