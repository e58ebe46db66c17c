/*
 * Builds the settings window: a framed, movable dialog with a top bar, a side menu, one panel and
 * the bottom buttons around one shared view model. show() opens it in an overlay layer. A menu tap
 * only changes the model's current item; the model's changed signal then makes showCurrentPanel()
 * swap the panel. A theme or language change runs buildBody(), which remakes the views inside the
 * frame while the model keeps the edited values. Escape and the callbacks of the top bar and
 * bottom buttons end in close(), which closes the surrounding layer or, without one, the page
 * itself.
 */
#include "business/settings/ui/settings_page.h"

#include "app/global/app_configs.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/settings/ui/settings_chart_widget.h"
#include "business/settings/ui/settings_choice_widgets.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "business/settings/ui/settings_news_widget.h"
#include "business/settings/ui/settings_order_entry_widget.h"
#include "business/settings/ui/settings_reset_password_widget.h"
#include "business/settings/ui/settings_security_widget.h"
#include "business/settings/ui/settings_symbol_edit_widget.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/focus_order.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A strip of one colour: the line under the top bar, the dividers.
class ColorStrip : public QWidget
{
public:
    ColorStrip(std::function<QColor()> color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(std::move(color))
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is asked for at each paint, so a strip takes on a new theme as soon as it is
        // repainted.
        painter.fillRect(rect(), m_color());
    }

private:
    std::function<QColor()> m_color;
};

} // namespace

SettingsPage::SettingsPage(GlobalDataManager &global, const MarketWatchPort &marketWatch,
                           BusinessManager *business, EventBus &events, LoadingOverlay &overlay,
                           HttpUtils &http, SignInHelper &backOffice, AppConfigs &configs,
                           SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                           PFXFileViewModel &certificates, UserSettings openAt, QWidget *context,
                           QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_events(events)
    , m_overlay(overlay)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_session(session)
    , m_preferences(preferences)
    , m_certificates(certificates)
    , m_model(std::make_shared<SettingsViewModel>(global, marketWatch, business, configs, accountSettings,
                                                  preferences))
{
    setObjectName(QStringLiteral("settingsPageDesktop"));
    // Comes before buildBody(), which makes the side menu from this list.
    m_menuList = menuFor(configs, session, certificates);
    // Set before the changed signal is connected below, so this builds no panel; buildBody() shows
    // the item.
    m_model->switchToItem(openAt);
    m_viewState.build();

    ClassicStyleShadowBorderArgs frameArgs;
    // This widget stays through rebuilds; buildBody() replaces only its layout and children.
    m_body = new QWidget;
    frameArgs.child = m_body;
    frameArgs.width = kWidth;
    frameArgs.height = kHeight;
    m_frame = new ClassicStyleShadowBorderWidget(frameArgs);
    buildBody();

    // Without a context the frame is placed later, by the first resize that finds a parent.
    if (m_context) {
        placeFloating();
    }

    connect(m_model.get(), &SettingsViewModel::changed, this, [this] {
        // The signal also comes for changed values. Comparing the items keeps the open panel, with
        // its focus and typed text, unless the section itself changed.
        if (m_model->currentItem() != m_shownItem) {
            showCurrentPanel();
        }
    });
    // The trader sees that the Apply took: the window stays open.
    connect(m_model.get(), &SettingsViewModel::saved, this,
            [] { UIUtils::showToast(Message::text(QStringLiteral("settings_saved"))); });
    // A new theme or language draws the window anew; the working values stay.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        buildBody();
    });
    connect(&Message::instance(), &Message::languageChanged, this, [this] { buildBody(); });
    m_viewState.initState();
}

SettingsPage::~SettingsPage()
{
    // An unplaced frame has no parent to delete it. Once placed, it goes with the floating widget,
    // a child of this page.
    if (!m_floating) {
        delete m_frame; // never placed
    }
    m_menuList.clear();
    // In a placed window the child widgets are deleted after this body, by QWidget's destructor,
    // so a panel may still hold the shared model at this point.
    m_model->clear();
    m_viewState.dispose();
}

QList<UserSettings> SettingsPage::menuFor(const AppConfigs &configs, const Session &session,
                                          const PFXFileViewModel &certificates)
{
    // This is the order of the side menu. UserSettings::news is not in it, though panelFor() can
    // build that panel.
    QList<UserSettings> menu = {UserSettings::market,   UserSettings::chart, UserSettings::order,
                                UserSettings::language, UserSettings::theme, UserSettings::resetPwd};
    if (certificates.loggedInWithCertificate()) {
        menu.append(UserSettings::security);
    }
    // The password entry goes only if both hold; an account without an isInvestor value counts as
    // not an investor. After a certificate login, security then moves from index 6 to 5.
    if (configs.serverVersion > 0 && session.userInfo().isInvestor.value_or(false)) {
        menu.removeAll(UserSettings::resetPwd);
    }
    return menu;
}

OverlayLayer *SettingsPage::show(GlobalDataManager &global, const MarketWatchPort &marketWatch,
                                 BusinessManager *business, EventBus &events, LoadingOverlay &overlay,
                                 HttpUtils &http, SignInHelper &backOffice, AppConfigs &configs,
                                 SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                                 PFXFileViewModel &certificates, QWidget *context, UserSettings openAt)
{
    // The page gets the layer's host as its context, so with a host the constructor places the
    // frame at once.
    OverlayLayer *layer = OverlayLayer::open(
        context, new SettingsPage(global, marketWatch, business, events, overlay, http, backOffice, configs,
                                  accountSettings, session, preferences, certificates, openAt,
                                  OverlayLayer::hostFor(context)));
    // Without a layer there is nothing to name, and the caller gets null.
    if (layer) {
        layer->setObjectName(QStringLiteral("settingsPageLayer"));
        // The layer holds the focus between the window's controls: it is the window.
        layer->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    }
    return layer;
}

QWidget *SettingsPage::panelFor(UserSettings item, const std::shared_ptr<SettingsViewModel> &model,
                                EventBus &events, LoadingOverlay &overlay, HttpUtils &http,
                                SignInHelper &backOffice, Session &session, SpUtils &preferences,
                                PFXFileViewModel &certificates)
{
    // Makes a new panel at each call, without a parent; the caller must put it into a layout or
    // delete it. The password and security panels get the model's business object instead of the
    // model.
    switch (item) {
    case UserSettings::chart:
        return new SettingsChartWidget(model);
    case UserSettings::order:
        return new SettingsOrderEntryWidget(model, session);
    case UserSettings::language:
        return new SettingsLanguageWidget(model);
    case UserSettings::theme:
        return new SettingsThemeWidget(model);
    case UserSettings::news:
        return new SettingsNewsWidget(model);
    case UserSettings::market:
        return new SettingsSymbolEditWidget(model);
    case UserSettings::resetPwd:
        return new SettingsResetPasswordWidget(model->business(), events, overlay, http, backOffice,
                                               model->configs(), session, certificates);
    case UserSettings::security:
        return new SettingsSecurityWidget(model->business(), overlay, session, preferences, certificates);
    }
    // A value outside the cases still gives a widget, since showCurrentPanel() uses the result
    // without a null check.
    return new QWidget;
}

void SettingsPage::buildBody()
{
    // Everything inside the frame is made anew; the frame keeps its place.
    // The old views go later: the change may come from a tap on one of them.
    for (QWidget *old : m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden and detached now, so the body is empty for the new views, while the deletion
        // waits for the event loop. Only direct children are handled, as deeper ones go with them.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // A widget takes a new layout only when it has none. On the first build this deletes a null
    // pointer, which does nothing.
    delete m_body->layout();
    // The old panel goes with its detached parent; with null here showCurrentPanel() leaves it
    // alone.
    m_panel = nullptr;

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Turns null when the page is deleted, so a late callback from an old view does nothing.
    const QPointer<SettingsPage> self(this);
    m_top = new SettingsTopWidget(std::nullopt, [self] {
        if (self) {
            self->close();
        }
    });
    column->addWidget(m_top);
    auto *primaryLine = new ColorStrip([] { return CurrentTheme::data().primaryColor; });
    primaryLine->setFixedHeight(2);
    column->addWidget(primaryLine);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QStringList keys;
    for (UserSettings item : m_menuList) {
        keys << titleKey(item);
    }
    const std::weak_ptr<SettingsViewModel> weak = m_model;
    // The callback keeps its own copy of the list that made the keys, so index 2 means the third
    // entry shown, whatever happens to m_menuList.
    const QList<UserSettings> menu = m_menuList;
    // An item that is not in the menu, such as news, gives -1 here while its panel is still shown.
    m_menu = new SettingsMenuWidget(
        keys, int(m_menuList.indexOf(m_model->currentItem())), [weak, menu](int index) {
            if (auto model = weak.lock(); model && index >= 0 && index < menu.size()) {
                // Only the model is told; its changed signal brings the new panel.
                model->switchToItem(menu.at(index));
            }
        });
    row->addWidget(m_menu);
    auto *divider = new ColorStrip([] { return CurrentTheme::data().dividerColor; });
    divider->setFixedWidth(1);
    row->addWidget(divider);
    m_panelArea = new QWidget;
    m_panelArea->setObjectName(QStringLiteral("settingsPanelArea"));
    auto *area = new QVBoxLayout(m_panelArea);
    area->setContentsMargins(0, 0, 0, 0);
    // The panel area takes the width left by the menu and the one-pixel divider.
    row->addWidget(m_panelArea, 1);
    column->addLayout(row, 1);

    auto *bottomLine = new ColorStrip([] { return CurrentTheme::data().dividerColor; });
    bottomLine->setFixedHeight(1);
    column->addWidget(bottomLine);
    m_bottom = new SettingsBottomWidget(m_model, [self] {
        if (self) {
            self->close();
        }
    });
    column->addWidget(m_bottom);
    // Comes last, because it needs the panel area's layout and puts the top bar, menu and bottom
    // buttons into the focus order.
    showCurrentPanel();
}

void SettingsPage::showCurrentPanel()
{
    // The old panel's view goes; the working values stay in the model.
    if (m_panel) {
        // A hidden widget gets no room in the layout, so the old panel is out of the way while its
        // deletion waits for the event loop.
        m_panel->hide();
        m_panel->deleteLater();
    }
    // Set before the panel is built, so a changed signal during the build finds the item already
    // shown and does not start a second one.
    m_shownItem = m_model->currentItem();
    m_panel = panelFor(m_shownItem, m_model, m_events, m_overlay, m_http, m_backOffice, m_session,
                       m_preferences, m_certificates);
    m_panelArea->layout()->addWidget(m_panel);
    // In reading order, whichever panel came last: the title bar's close, the
    // sections, the panel, the bottom buttons.
    FocusOrder::chain({m_top, m_menu, m_panel, m_bottom});
}

void SettingsPage::placeFloating()
{
    // The left position is taken once, from the window the dialog covers.
    const QWidget *window = m_context ? m_context.data() : parentWidget();
    // Centred across: a window 200 pixels wider than kWidth puts the frame 100 from the start. The
    // width comes from the context, else the parent, else the page itself.
    m_start = (SystemUtils::getSafeScreenWidth(window ? window : this) - kWidth) / 2;
    PositionChangeableArgs panelArgs;
    panelArgs.child = m_frame;
    panelArgs.width = kWidth;
    panelArgs.height = kHeight;
    panelArgs.initialStart = *m_start;
    panelArgs.initialTop = kTop;
    // Taps inside the frame need no answer here; one outside flashes the frame and does not close
    // the window.
    panelArgs.onTap = [self = QPointer<SettingsPage>(this)](bool inside) {
        if (self && !inside) {
            self->onTapOutside();
        }
    };
    m_floating = new PositionChangeableByDraggingWidget(panelArgs, this);
    // Covers the whole page, not just the frame; resizeEvent() keeps it that way.
    m_floating->setGeometry(rect());
    m_floating->show();
}

void SettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placing happens once, as a second call would make another floating widget. Later resizes
    // stretch this one but do not work out the start position again.
    if (!m_floating && parentWidget()) {
        placeFloating();
    }
    if (m_floating) {
        m_floating->setGeometry(rect());
    }
}

void SettingsPage::onTapOutside()
{
    // Taps during a flash are dropped, so only one timer runs at a time and the flash is not
    // prolonged.
    if (m_highlighted) {
        return;
    }
    m_highlighted = true;
    m_frame->setHighlighted(true);
    AppClock::singleShot(kFlashMs, this, [this] {
        m_highlighted = false;
        m_frame->setHighlighted(false);
    });
}

void SettingsPage::keyPressEvent(QKeyEvent *event)
{
    // Held keys and combinations such as Ctrl+Enter go to the base class, so holding Enter applies
    // once. The keypad modifier is masked out because the keypad's Enter carries it.
    if (event->isAutoRepeat() || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // A text field's Enter ends its edit only: a typed password or search applies nothing.
        if (!qobject_cast<QLineEdit *>(QApplication::focusWidget()) && m_bottom) {
            m_bottom->applyButton()->press();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// QWidget::close() is not virtual, so a call through a QWidget pointer does not arrive here.
void SettingsPage::close()
{
    // The flag is not reset: after the first call the page is on its way out, and a second Escape
    // or button press must not close again.
    if (m_closing) {
        return;
    }
    m_closing = true;
    // The layer may be several parents up, so the walk goes on until one is found or the parents
    // end.
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(holder)) {
            layer->close();
            return;
        }
    }
    // With no layer around it the page removes itself. Deletion is left to the event loop, because
    // the call may come from one of its own buttons.
    hide();
    deleteLater();
}
