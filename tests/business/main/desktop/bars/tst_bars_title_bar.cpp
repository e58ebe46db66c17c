// The title bar: its menus and their hover zones, language and theme choice,
// the lock, the place-order entry's rules, the forced log-out, the badge and
// the account strip.

#include "bars_test_support.h"

#include "business/common/buses/user_settings_change.h"
#include "business/main/title_bar_view_model.h"
#include "business/main/ui/host_live_or_demo_view.h"
#include "business/main/ui/title_bar_menu_layer.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/main/ui/user_setting_widget.h"
#include "core/languages/language_utils.h"
#include "core/languages/multi_language.h"
#include "core/storage/preference_keys.h"
#include "res/colors/title_bar_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/chrome/drag_to_move_area.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "zendra_mds/business/account_info.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace BarsTest;
using namespace Qt::StringLiterals;

namespace {

KorrinErrInfo errorOf(int code, const QString &desc = {}, const QString &hint = {})
{
    KorrinErrInfo info;
    info.code = code;
    if (!desc.isEmpty()) {
        info.desc = desc;
    }
    if (!hint.isEmpty()) {
        info.hint = hint;
    }
    return info;
}

} // namespace

class TestBarsTitleBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> m_env;
    std::unique_ptr<Frame> m_frame;
    TopTitleBarWidget *m_bar = nullptr;
    QStringList m_openedOrders;
    QList<QPair<bool, bool>> m_strips; // (mt, made)

    void makeBar()
    {
        m_bar = new TopTitleBarWidget(m_env->titleBar, m_env->global, m_env->windows, m_env->configs,
                                      m_env->accountSettings, m_env->session(), m_env->events, nullptr);
        m_frame = std::make_unique<Frame>(m_bar);
    }

    UserSettingRowView *row(UserSettingWidget *menu, const QString &title)
    {
        UserSettingRowView *view = menu ? menu->rowView(title) : nullptr;
        if (!view) {
            qWarning() << "no row" << title;
        }
        return view;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_openedOrders.clear();
        m_strips.clear();
        TitleBarHooks &hooks = m_env->titleBar;
        hooks.makePlaceOrderEntry = [this](const QString &symbol) {
            m_openedOrders << symbol;
            return new QWidget;
        };
        hooks.makeAccountStrip = [this](bool mt, std::shared_ptr<GlobalDataManagerItem>) {
            m_strips.append({mt, true});
            auto *strip = new QWidget;
            strip->setObjectName(mt ? QStringLiteral("mtStrip") : QStringLiteral("nativeStrip"));
            return strip;
        };
    }

    void cleanup()
    {
        m_frame.reset();
        m_bar = nullptr;
        m_env.reset();
    }

    void layoutFollowsTheDesign()
    {
        makeBar();
        QCOMPARE(m_bar->height(), 40);
        QCOMPARE(m_bar->width(), 1600);
        const auto right = [this](QWidget *w) {
            return m_bar->width() - (w->x() + w->width());
        };
        // The window buttons fill the end; the settings button ends 150 from it.
        QCOMPARE(right(m_bar->windowButtons()), 0);
        QCOMPARE(m_bar->windowButtons()->width(), 144);
        QCOMPARE(right(m_bar->settingsButton()), 150);
        QCOMPARE(right(m_bar->lockButton()), 150 + 32 + 8);
        QCOMPARE(right(m_bar->placeOrderButton()), 150 + 2 * (32 + 8));
        QCOMPARE(m_bar->lockButton()->size(), QSize(32, 40));
        QCOMPARE(m_bar->accountNameButton()->x() + m_bar->accountNameButton()->width() + 8,
                 m_bar->placeOrderButton()->x());
        QVERIFY(!m_bar->badge());
        QVERIFY(m_bar->accountsTextWidth() > 28);
    }

    void barAreaIsOneSurface_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addRow("light, arabic") << false << u"ar"_s;
        QTest::addRow("light, english") << false << u"en"_s;
        QTest::addRow("dark, arabic") << true << u"ar"_s;
    }

    // The bar in the window's drag area, with an account strip that scrolls
    // sideways as the real one does: its scroll area asks room for scroll
    // bars it never shows, which made the area 66 high around the 40 px bar,
    // a band of the window's ground above and below it in the light theme.
    // Every pixel down the area, beside the logo, is the bar's colour.
    void barAreaIsOneSurface()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        CurrentTheme::instance().show(dark);
        const MultiLanguage shown = language == u"ar"_s ? MultiLanguage::arAE : MultiLanguage::enUS;
        Message::instance().setLocale(shown.languageCode(), shown.countryCode());
        const auto restore = qScopeGuard([] {
            Message::instance().setLocale(u"en"_s, u"US"_s);
            CurrentTheme::instance().show(true);
        });
        m_env->installAccountPage();
        m_env->titleBar.makeAccountStrip = [](bool, std::shared_ptr<GlobalDataManagerItem>) {
            auto *strip = new QScrollArea;
            strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setFrameShape(QFrame::NoFrame);
            return strip;
        };
        m_bar = new TopTitleBarWidget(m_env->titleBar, m_env->global, m_env->windows, m_env->configs,
                                      m_env->accountSettings, m_env->session(), m_env->events, nullptr);
        auto *area = new DragToMoveArea(m_bar);
        m_frame = std::make_unique<Frame>(area, false, QSize(1280, 800));
        QVERIFY(m_bar->accountStrip());
        QCOMPARE(area->height(), TopTitleBarWidget::kHeight);
        const QImage image =
            area->window()->grab(QRect(area->mapTo(area->window(), QPoint(0, 0)), area->size())).toImage();
        const QRect logo(m_bar->logo()->mapTo(area, QPoint(0, 0)), m_bar->logo()->size());
        const int x = language == u"ar"_s ? logo.left() - 4 : logo.right() + 4;
        const QColor surface = CurrentTheme::data().colorScheme.tertiaryContainer;
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(QColor(image.pixel(x, y)), surface);
        }
    }

    void hoverOpensAndMovesBetweenMenus()
    {
        makeBar();
        enter(m_bar->settingsButton());
        QVERIFY(m_bar->settingsOverlay());
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverSettings);
        QCOMPARE(m_bar->settingsIconPath(), DesktopImages::homeNavLogoAvatarHover());
        // Over its own button the menu stays open.
        enter(m_bar->settingsLayer()->zone(TitleBarMenuLayer::settings));
        QVERIFY(m_bar->settingsOverlay());
        // To the place-order button: the settings menu closes, the button's hover opens its own.
        enter(m_bar->settingsLayer()->zone(TitleBarMenuLayer::placeOrder));
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(m_bar->hoverFlags(), 0);
        Frame::settle();
        enter(m_bar->placeOrderButton());
        QVERIFY(m_bar->placeOrderOverlay());
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverPlaceOrder);
        // To the lock: both close.
        enter(m_bar->placeOrderLayer()->zone(TitleBarMenuLayer::lock));
        QVERIFY(!m_bar->placeOrderOverlay());
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(m_bar->hoverFlags(), 0);

        // A click beside an open menu closes it and does nothing else.
        Frame::settle();
        click(m_bar->settingsButton());
        QVERIFY(m_bar->settingsOverlay());
        click(m_bar->settingsLayer(), QPointF(700, 500));
        QVERIFY(!m_bar->settingsOverlay());
        QVERIFY(m_env->settings->logouts.isEmpty());
        // A click on the menu itself, off its rows' actions, keeps it open.
        click(m_bar->settingsButton());
        click(row(m_bar->settingsMenu(), TopTitleBarWidget::kLanguageRow));
        QVERIFY(m_bar->settingsOverlay());
    }

    void hoverZonesLieOverTheButtons_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addRow("left to right") << false;
        QTest::addRow("right to left") << true;
    }

    void hoverZonesLieOverTheButtons()
    {
        QFETCH(bool, rtl);
        if (rtl) {
            Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        }
        makeBar();
        enter(m_bar->settingsButton());
        TitleBarMenuLayer *layer = m_bar->settingsLayer();
        QVERIFY(layer);
        QCOMPARE(layer->isRightToLeft(), rtl);
        const double width = layer->width();
        // From the end edge: a gap of 12 after a row that ends 144 in.
        const QList<std::pair<TitleBarMenuLayer::Zone, double>> ends{{TitleBarMenuLayer::settings, 156},
                                                                     {TitleBarMenuLayer::lock, 196},
                                                                     {TitleBarMenuLayer::placeOrder, 236},
                                                                     {TitleBarMenuLayer::accountName, 276}};
        for (const auto &[zone, end] : ends) {
            const QRectF rect = layer->zoneRect(zone);
            const double fromEnd = rtl ? rect.left() : width - rect.right();
            QCOMPARE(fromEnd, end);
            QCOMPARE(rect.top(), 0.0);
            QCOMPARE(rect.height(), 40.0);
            QCOMPARE(rect.width(),
                     zone == TitleBarMenuLayer::accountName ? m_bar->accountsTextWidth() : 32.0);
        }
        // The menu hangs 40 below the top, its end edge 149 from the window's.
        UserSettingWidget *menu = m_bar->settingsMenu();
        QCOMPARE(menu->y(), 40);
        QCOMPARE(rtl ? menu->x() : int(width) - (menu->x() + menu->width()), 149);
        QVERIFY(menu->width() >= 108);
        QCOMPARE(menu->height(), 5 * 40);
    }

    void menusReachTheWindow_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addRow("left to right") << false;
        QTest::addRow("right to left") << true;
    }

    // What the window shows, not what the widgets would paint: the settings
    // button's highlight box and a sub-menu opened on hover are in the
    // window's image in both directions.
    void menusReachTheWindow()
    {
        QFETCH(bool, rtl);
        if (rtl) {
            Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        }
        makeBar();
        QWidget *window = m_frame->navigator.get();
        const auto shown = [window] {
            Frame::settle();
            QApplication::processEvents();
            return window->screen()->grabWindow(window->winId()).toImage();
        };
        const auto colourAt = [window](const QImage &image, QWidget *view, QPoint at) {
            const QPoint inWindow = view->mapTo(window, at);
            const double ratio = image.devicePixelRatio();
            return QColor(image.pixel(int(inWindow.x() * ratio), int(inWindow.y() * ratio)));
        };
        enter(m_bar->settingsButton());
        QVERIFY(m_bar->settingsOverlay());
        QImage image = shown();
        QCOMPARE(colourAt(image, m_bar->settingsButton(), QPoint(2, 2)),
                 TitleBarColors::hoverBoxBackground());
        UserSettingWidget *menu = m_bar->settingsMenu();
        enter(row(menu, TopTitleBarWidget::kLanguageRow));
        UserSettingWidget *languages = m_bar->languageMenu();
        QVERIFY(languages);
        image = shown();
        // The last row's far end holds no text: the menu's own colour.
        QWidget *last = languages->rowViews().constLast();
        const QPoint blank =
            rtl ? QPoint(2, last->height() / 2) : QPoint(last->width() - 3, last->height() / 2);
        QCOMPARE(colourAt(image, last, blank), TitleBarColors::menuBackground());
    }

    void aMenuReopenedWhileClosingKeepsItsSubMenus()
    {
        // A click on the settings button while its menu is open lands on the
        // menu's layer and closes the menu; the pointer is then on the
        // uncovered button, whose hover opens the menu again before the close
        // returns.
        makeBar();
        enter(m_bar->settingsButton());
        const QPointer<OverlayLayer> first = m_bar->settingsOverlay();
        QVERIFY(first);
        connect(first, &OverlayLayer::closed, m_bar, [this] {
            leave(m_bar->settingsButton());
            enter(m_bar->settingsButton());
        });
        click(m_bar->settingsLayer(), QPointF(700, 500));
        QVERIFY(m_bar->settingsOverlay());
        QVERIFY(m_bar->settingsOverlay() != first);
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverSettings);
        QVERIFY(m_bar->settingsMenu());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kThemeRow));
        QVERIFY(m_bar->themeMenu());
        QVERIFY(m_bar->themeMenu()->isVisible());
    }

    void subMenusFollowTheRows()
    {
        makeBar();
        click(m_bar->settingsButton());
        UserSettingWidget *menu = m_bar->settingsMenu();
        enter(row(menu, TopTitleBarWidget::kLanguageRow));
        QVERIFY(m_bar->languageMenu());
        QVERIFY(!m_bar->themeMenu());
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverSettings | TopTitleBarWidget::showLanguageMenu);
        QCOMPARE(m_bar->languageMenu()->rows().size(), 9);
        QCOMPARE(m_bar->languageMenu()->rows().at(8).title, QStringLiteral("بالعربية"));
        leave(row(menu, TopTitleBarWidget::kLanguageRow));
        enter(row(menu, TopTitleBarWidget::kThemeRow));
        QVERIFY(!m_bar->languageMenu());
        QVERIFY(m_bar->themeMenu());
        QCOMPARE(m_bar->themeMenu()->y(), 80);
        // The pointer leaves one row as it enters the next.
        QWidget *current = row(menu, TopTitleBarWidget::kThemeRow);
        const auto moveTo = [&current, &menu, this](const QString &title) {
            leave(current);
            current = row(menu, title);
            enter(current);
        };
        for (const QString &title :
             {TopTitleBarWidget::kSettingsRow, TopTitleBarWidget::kAboutRow, TopTitleBarWidget::kLogoutRow}) {
            moveTo(TopTitleBarWidget::kLanguageRow);
            QVERIFY(m_bar->languageMenu());
            moveTo(title);
            QVERIFY(!m_bar->languageMenu());
            QVERIFY(!m_bar->themeMenu());
        }
        // The row entered last stays highlighted after the pointer leaves the menu.
        leave(row(menu, TopTitleBarWidget::kLogoutRow));
        QCOMPARE(menu->hoveredTitle(), TopTitleBarWidget::kLogoutRow);
        QVERIFY(row(menu, TopTitleBarWidget::kLogoutRow)->isHighlighted());
        // "Language" and "Theme" have no click action.
        click(row(menu, TopTitleBarWidget::kThemeRow));
        QVERIFY(m_bar->settingsOverlay());
    }

    // The menus from the keyboard alone, as the platform's menus work: the
    // button's Enter opens its menu with the first entry focused and
    // highlighted, Up and Down move (wrapping), the key towards the reading
    // direction's end opens a sub-menu and the other closes it, Enter runs an
    // entry, Escape closes and the focus is back on the button. Every entry is
    // a named menu item.
    void menusFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addRow("english") << u"en"_s;
        QTest::addRow("arabic") << u"ar"_s;
    }

    void menusFromTheKeyboard()
    {
        QFETCH(QString, language);
        const MultiLanguage shown = language == u"ar"_s ? MultiLanguage::arAE : MultiLanguage::enUS;
        // The bar is made first and the language switched under it, as the
        // trader does from its own menu.
        makeBar();
        Message::instance().setLocale(shown.languageCode(), shown.countryCode());
        const auto restore = qScopeGuard([] { Message::instance().setLocale(u"en"_s, u"US"_s); });
        Frame::settle();
        const bool rtl = m_bar->isRightToLeft();
        QCOMPARE(rtl, language == u"ar"_s);
        // The buttons are named in the language on show, also after the switch.
        for (const auto &[button, key] : {std::pair{m_bar->placeOrderButton(), u"new_order"_s},
                                          std::pair{m_bar->settingsButton(), u"menu_settings"_s},
                                          std::pair{m_bar->lockButton(), u"trading_lock"_s}}) {
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                     Message::text(key));
        }
        const Qt::Key forward = rtl ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rtl ? Qt::Key_Right : Qt::Key_Left;
        QApplication::setActiveWindow(m_bar->window());
        const auto press = [](Qt::Key key) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus, "nothing has the focus");
            QTest::keyClick(focus, key);
            Frame::settle();
        };
        const auto focusedRow = [] {
            return qobject_cast<UserSettingRowView *>(QApplication::focusWidget());
        };
        const auto focusedTitle = [&focusedRow] {
            UserSettingRowView *row = focusedRow();
            return row ? row->data().title : QString();
        };

        m_bar->settingsButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        UserSettingWidget *menu = m_bar->settingsMenu();
        QVERIFY(menu);
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kLanguageRow);
        QVERIFY(row(menu, TopTitleBarWidget::kLanguageRow)->isHighlighted());
        // The menu and each of its entries, as assistive tools see them.
        QAccessibleInterface *menuAccessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(menuAccessible);
        QCOMPARE(menuAccessible->role(), QAccessible::PopupMenu);
        for (UserSettingRowView *entry : menu->rowViews()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(entry);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::MenuItem);
            QCOMPARE(accessible->text(QAccessible::Name), entry->text());
            QVERIFY(!entry->text().isEmpty());
            QVERIFY(accessible->state().focusable);
        }

        // Down and Up move the highlight with the focus, round the ends.
        const struct
        {
            Qt::Key key;
            QString title;
        } moves[] = {
            {Qt::Key_Down, TopTitleBarWidget::kThemeRow}, {Qt::Key_Down, TopTitleBarWidget::kSettingsRow},
            {Qt::Key_Up, TopTitleBarWidget::kThemeRow},   {Qt::Key_Up, TopTitleBarWidget::kLanguageRow},
            {Qt::Key_Up, TopTitleBarWidget::kLogoutRow},  {Qt::Key_Down, TopTitleBarWidget::kLanguageRow},
            {Qt::Key_End, TopTitleBarWidget::kLogoutRow}, {Qt::Key_Home, TopTitleBarWidget::kLanguageRow},
        };
        for (const auto &move : moves) {
            press(move.key);
            QCOMPARE(focusedTitle(), move.title);
            QCOMPARE(menu->hoveredTitle(), move.title);
            QVERIFY(row(menu, move.title)->isHighlighted());
        }

        // The other direction's key does not open the sub-menu.
        press(back);
        QVERIFY(!m_bar->languageMenu());
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kLanguageRow);
        press(forward);
        QVERIFY(m_bar->languageMenu());
        QVERIFY(m_bar->languageMenu()->isAncestorOf(QApplication::focusWidget()));
        const int first = m_bar->languageMenu()->highlightedIndex();
        QVERIFY(first >= 0);
        press(Qt::Key_Down);
        QCOMPARE(m_bar->languageMenu()->highlightedIndex(), (first + 1) % 9);
        for (UserSettingRowView *entry : m_bar->languageMenu()->rowViews()) {
            QCOMPARE(QAccessible::queryAccessibleInterface(entry)->role(), QAccessible::MenuItem);
            QCOMPARE(QAccessible::queryAccessibleInterface(entry)->text(QAccessible::Name), entry->text());
        }
        press(back);
        QVERIFY(!m_bar->languageMenu());
        QVERIFY(m_bar->settingsOverlay());
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kLanguageRow);
        // Enter opens it too; Escape in a sub-menu goes back to its row only.
        press(Qt::Key_Return);
        QVERIFY(m_bar->languageMenu());
        press(Qt::Key_Escape);
        QVERIFY(!m_bar->languageMenu());
        QVERIFY(m_bar->settingsOverlay());
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kLanguageRow);
        // Escape closes the menu and gives the focus back to its button.
        press(Qt::Key_Escape);
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(QApplication::focusWidget(), m_bar->settingsButton());

        // A theme chosen with the keyboard alone: Down to Theme, Space opens
        // its menu on the theme on show (dark), Down to light, Enter.
        press(Qt::Key_Space);
        QVERIFY(m_bar->settingsOverlay());
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        QVERIFY(m_bar->themeMenu());
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kDarkRow);
        press(Qt::Key_Down);
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kLightRow);
        press(Qt::Key_Return);
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(m_env->settings->themes, QList<bool>{false});

        // The place-order menu: its one entry focused, Escape back to the
        // button, Enter runs "Advance Order".
        m_bar->placeOrderButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QVERIFY(m_bar->placeOrderMenu());
        QCOMPARE(focusedTitle(), TopTitleBarWidget::kAdvanceOrderRow);
        QCOMPARE(QAccessible::queryAccessibleInterface(focusedRow())->role(), QAccessible::MenuItem);
        press(Qt::Key_Escape);
        QVERIFY(!m_bar->placeOrderOverlay());
        QCOMPARE(QApplication::focusWidget(), m_bar->placeOrderButton());
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QVERIFY(!m_bar->placeOrderOverlay());
        QCOMPARE(m_frame->toastTexts().size(), 1);
    }

    void languageChoice()
    {
        QList<UserSettingsChange> changes;
        m_env->accountSettings.changes().on<UserSettingsChange>(
            QStringLiteral("test"), this, [&changes](UserSettingsChange c) { changes << c; });
        // Nothing stored: no row selected, any choice is saved.
        makeBar();
        QList<SettingWidgetData> rows = m_bar->languageDataList();
        for (const SettingWidgetData &data : rows) {
            QVERIFY(!data.selected);
        }
        click(m_bar->settingsButton());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kLanguageRow));
        click(row(m_bar->languageMenu(), MultiLanguage(MultiLanguage::enUS).displayName()));
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(m_env->settings->languages, QList<int>{0});
        QTRY_COMPARE(changes, QList<UserSettingsChange>{UserSettingsChange::language});

        // The stored language is selected; choosing it only closes the menu.
        m_env->store.setListString(QString(PreferenceKeys::language),
                                   {QStringLiteral("ja"), QStringLiteral("JP")});
        rows = m_bar->languageDataList();
        QVERIFY(rows.at(3).selected && rows.at(3).singleChoice);
        Frame::settle();
        click(m_bar->settingsButton());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kLanguageRow));
        UserSettingRowView *japanese =
            row(m_bar->languageMenu(), MultiLanguage(MultiLanguage::jaJP).displayName());
        UserSettingRowView *thai =
            row(m_bar->languageMenu(), MultiLanguage(MultiLanguage::thTH).displayName());
        // Selected and unselected texts start near one place (18 + 8 against 24).
        QCOMPARE(japanese->textStart(), 8.0 + 18 + 8);
        QCOMPARE(thai->textStart(), 8.0 + 24);
        click(japanese);
        QVERIFY(!m_bar->settingsOverlay());
        QCOMPARE(m_env->settings->languages, QList<int>{0});

        // A refused save changes nothing and fires nothing.
        m_env->settings->acceptSave = false;
        Frame::settle();
        click(m_bar->settingsButton());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kLanguageRow));
        click(row(m_bar->languageMenu(), MultiLanguage(MultiLanguage::arAE).displayName()));
        QCOMPARE(m_env->settings->languages, (QList<int>{0, 8}));
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 1);
    }

    void themeChoice()
    {
        makeBar();
        QList<SettingWidgetData> rows = m_bar->themeDataList();
        QCOMPARE(rows.at(0).title, TopTitleBarWidget::kDarkRow);
        QVERIFY(rows.at(0).selected);
        QVERIFY(!rows.at(1).selected);
        // The theme on show: only the menu closes.
        click(m_bar->settingsButton());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kThemeRow));
        click(row(m_bar->themeMenu(), TopTitleBarWidget::kDarkRow));
        QVERIFY(!m_bar->settingsOverlay());
        QVERIFY(m_env->settings->themes.isEmpty());
        QVERIFY(m_env->settings->savedTimeZones.isEmpty());
        // The other one: switched, then the preferences saved.
        Frame::settle();
        click(m_bar->settingsButton());
        enter(row(m_bar->settingsMenu(), TopTitleBarWidget::kThemeRow));
        click(row(m_bar->themeMenu(), TopTitleBarWidget::kLightRow));
        QCOMPARE(m_env->settings->themes, QList<bool>{false});
        QCOMPARE(m_env->settings->savedTimeZones.size(), 1);
    }

    void lock()
    {
        m_env->installAccountPage();
        makeBar();
        QCOMPARE(m_bar->lockIconPath(),
                 QStringLiteral("assets/images/desktop_images/home_nav_lock_open.svg"));
        QVERIFY(!m_bar->lockTint());
        enter(m_bar->lockButton());
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverLock);
        QCOMPARE(m_bar->lockTint(),
                 std::optional<QColor>(CurrentTheme::data().textTheme.displaySmall->color));
        click(m_bar->lockButton());
        QVERIFY(!m_env->session().isEnabledTrading());
        QVERIFY(m_env->accountPage->locked);
        QCOMPARE(m_bar->lockIconPath(),
                 QStringLiteral("assets/images/desktop_images/home_nav_lock_lock.svg"));
        QCOMPARE(m_bar->lockTint(), std::optional<QColor>(TitleBarColors::lockedTint()));
        leave(m_bar->lockButton());
        QVERIFY(!m_bar->lockTint());
        // Trading switched back on elsewhere (the offer of the trading
        // actions) opens the lock.
        m_env->session().setIsEnabledTrading(true);
        QVERIFY(!m_env->accountPage->locked);
        QCOMPARE(m_bar->lockIconPath(),
                 QStringLiteral("assets/images/desktop_images/home_nav_lock_open.svg"));
        // The account page's flag, turned elsewhere, shows on the icon.
        m_env->accountPage->setTradingLocked(true);
        QCOMPARE(m_bar->lockIconPath(),
                 QStringLiteral("assets/images/desktop_images/home_nav_lock_lock.svg"));
        m_env->accountPage->setTradingLocked(false);
        QCOMPARE(m_bar->lockIconPath(),
                 QStringLiteral("assets/images/desktop_images/home_nav_lock_open.svg"));

        // View only: the ban, no highlight, no click.
        m_env->session().userInfo().viewOnly = true;
        m_env->accountPage->viewOnlyFlag = true;
        m_env->accountPage->setSummary(true);
        QCOMPARE(m_bar->lockIconPath(), QStringLiteral("assets/images/desktop_images/home_nav_lock_ban.svg"));
        enter(m_bar->lockButton());
        QCOMPARE(m_bar->hoverFlags(), 0);
        QVERIFY(!m_bar->lockTint());
        click(m_bar->lockButton());
        QVERIFY(m_env->session().isEnabledTrading());
        QVERIFY(!m_env->accountPage->locked);
    }

    // Regression: with a menu open the pointer moved onto the lock (which
    // closes the menus) and on to the place-order button; the lock kept its
    // highlight, as the toolkit sent it no leave. Real pointer moves here.
    void lockHighlightClearsWhenThePointerMovesOn()
    {
        m_env->installAccountPage();
        makeBar();
        QWidget *window = m_frame->navigator.get();
        const auto centre = [window](QWidget *button) {
            return button->mapTo(window, button->rect().center());
        };
        const QPoint onLock = centre(m_bar->lockButton());
        const QPoint onSettings = centre(m_bar->settingsButton());
        const QPoint onPlaceOrder = centre(m_bar->placeOrderButton());
        const QPoint below = onLock + QPoint(0, 200);
        const auto moveTo = [window](QPoint at) {
            QTest::mouseMove(window, at);
            Frame::settle();
        };

        moveTo(below);
        moveTo(onLock);
        QCOMPARE(m_bar->hoverFlags(), TopTitleBarWidget::hoverLock);
        moveTo(below);
        QCOMPARE(m_bar->hoverFlags(), 0);

        // The settings menu opens by hovering and stays when the pointer goes.
        moveTo(onSettings);
        QVERIFY(m_bar->settingsMenu());
        moveTo(below);
        // The lock's zone over the bar closes the menu; then on to place-order.
        moveTo(onLock);
        QVERIFY(!m_bar->settingsMenu());
        moveTo(onPlaceOrder);
        QVERIFY(!(m_bar->hoverFlags() & TopTitleBarWidget::hoverLock));
        QVERIFY(!m_bar->lockTint());
        moveTo(below);
        QCOMPARE(m_bar->hoverFlags() & TopTitleBarWidget::hoverLock, 0);
    }

    void advanceOrder()
    {
        bool inMap = false;
        QList<MarketWatchSymbolRow> watched;
        m_env->titleBar.isInSymbolMap = [&inMap](const QString &name) {
            return inMap && !name.isEmpty();
        };
        m_env->titleBar.currentTradeSymbols = [&watched] {
            return watched;
        };
        makeBar();
        const auto advance = [this] {
            Frame::settle();
            click(m_bar->placeOrderButton());
            QVERIFY(m_bar->placeOrderMenu());
            QCOMPARE(m_bar->placeOrderMenu()->y(), 40);
            QCOMPARE(m_bar->width() - (m_bar->placeOrderMenu()->x() + m_bar->placeOrderMenu()->width()), 229);
            click(row(m_bar->placeOrderMenu(), TopTitleBarWidget::kAdvanceOrderRow));
            QVERIFY(!m_bar->placeOrderOverlay());
            Frame::settle();
        };
        // No chart symbol and an empty market watch.
        advance();
        QCOMPARE(m_frame->toastTexts(), QStringList{QStringLiteral("Waiting for update.")});
        // Within 2 s of an accepted click nothing happens.
        advance();
        QCOMPARE(m_frame->toastTexts().size(), 1);
        m_env->clock.advance(2'000);

        // The market watch's selected row, else its first.
        inMap = true;
        watched = {{QStringLiteral("EUR/USD"), false}, {QStringLiteral("XAU/USD"), true}};
        advance();
        QCOMPARE(m_openedOrders, QStringList{QStringLiteral("XAU/USD")});
        m_env->clock.advance(2'000);
        watched = {{QStringLiteral("EUR/USD"), false}, {QStringLiteral("XAU/USD"), false}};
        advance();
        QCOMPARE(m_openedOrders.last(), QStringLiteral("EUR/USD"));
        m_env->clock.advance(2'000);

        // Trading switched off: the permission test stops it.
        m_env->session().setIsEnabledTrading(false);
        advance();
        QCOMPARE(m_openedOrders.size(), 2);
    }

    void forcedLogout_data()
    {
        QTest::addColumn<KorrinErrInfo>("error");
        QTest::addColumn<QString>("toast");
        QTest::addRow("wrong password") << errorOf(19, QStringLiteral("bad"))
                                        << QStringLiteral("Invalid login or password (case sensitive).");
        QTest::addRow("description first")
            << errorOf(7, QStringLiteral("session replaced"), QStringLiteral("hint"))
            << QStringLiteral("Session replaced.");
        QTest::addRow("hint when no description") << errorOf(7, {}, QStringLiteral("logged in elsewhere"))
                                                  << QStringLiteral("Logged in elsewhere.");
        QTest::addRow("nothing to say") << errorOf(7) << QStringLiteral("Invalid session.");
    }

    void forcedLogout()
    {
        QFETCH(KorrinErrInfo, error);
        QFETCH(QString, toast);
        makeBar();
        // Two events in a row: one toast and one log-out.
        m_env->events.fire(SessionEndEvent{WSMsgType::forceLogout, error});
        m_env->events.fire(SessionEndEvent{WSMsgType::forceLogout, error});
        QTRY_COMPARE(m_env->settings->logouts, QList<bool>{false});
        Frame::settle();
        QCOMPARE(m_frame->toastTexts(), QStringList{toast});
        QVERIFY(m_env->session().forcedLogout);
        QCOMPARE(m_env->settings->logoutContexts, QList<QWidget *>{m_bar});
    }

    void passwordChangeLogsOutWithoutToast()
    {
        makeBar();
        m_env->session().forcedLogout = true;
        m_env->events.fire(SessionEndEvent{WSMsgType::userPwdChanged, errorOf(13)});
        QTRY_COMPARE(m_env->settings->logouts, QList<bool>{true});
        Frame::settle();
        QVERIFY(m_frame->toastTexts().isEmpty());
        // Other kinds are not the bar's.
        m_env->events.fire(SessionEndEvent{WSMsgType::login, errorOf(0)});
        QCoreApplication::processEvents();
        QCOMPARE(m_env->settings->logouts.size(), 1);
        // The menu row logs out too.
        click(m_bar->settingsButton());
        click(row(m_bar->settingsMenu(), TopTitleBarWidget::kLogoutRow));
        QCOMPARE(m_env->settings->logouts, (QList<bool>{true, false}));
        QVERIFY(!m_bar->settingsOverlay());
    }

    // The view model alone, with no bar: the session's ends come as one
    // notice and log-out requests, and the lock flips the session's switch.
    void viewModelAnnouncesWithoutTheBar()
    {
        TitleBarViewModel model(m_env->global, m_env->accountSettings, m_env->session(), m_env->events);
        QSignalSpy notices(&model, &TitleBarViewModel::noticeRaised);
        QSignalSpy logouts(&model, &TitleBarViewModel::logoutRequested);
        m_env->events.fire(SessionEndEvent{WSMsgType::forceLogout, errorOf(7, QStringLiteral("replaced"))});
        m_env->events.fire(SessionEndEvent{WSMsgType::forceLogout, errorOf(7)});
        QTRY_COMPARE(logouts.size(), 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("replaced"));
        QCOMPARE(logouts.first().first().toBool(), false);
        m_env->events.fire(SessionEndEvent{WSMsgType::userPwdChanged, errorOf(13)});
        QTRY_COMPARE(logouts.size(), 2);
        QCOMPARE(logouts.last().first().toBool(), true);
        QCOMPARE(notices.size(), 1);

        const bool enabled = m_env->session().isEnabledTrading();
        model.toggleTradingLock();
        QCOMPARE(m_env->session().isEnabledTrading(), !enabled);
        QCOMPARE(model.tradingLocked(), enabled);
        QCOMPARE(model.lock(), enabled ? TitleBarViewModel::Lock::locked : TitleBarViewModel::Lock::open);
    }

    // Regression: a forced log-out with a menu open left the menu's
    // click-catching layer over the sign-in page, with no bar to close it.
    void menusCloseWithTheBar()
    {
        makeBar();
        PageNavigator *navigator = m_frame->navigator.get();
        click(m_bar->settingsButton());
        const QPointer<OverlayLayer> settings = m_bar->settingsOverlay();
        QVERIFY(settings);
        m_bar->hideSettings();
        click(m_bar->placeOrderButton());
        const QPointer<OverlayLayer> placeOrder = m_bar->placeOrderOverlay();
        QVERIFY(placeOrder);
        // The sign-in page takes the main window's place in the same navigator.
        const QPointer<TopTitleBarWidget> bar(m_bar);
        m_bar = nullptr;
        navigator->pushAndRemoveAll(new QWidget);
        QTRY_VERIFY(!bar);
        QTRY_VERIFY(!placeOrder);
        QVERIFY(!settings);
    }

    void badge()
    {
        m_env->configs.enableDemoStatus = true;
        m_env->session().userInfo().hostType = false;
        makeBar();
        auto *badge = qobject_cast<HostLiveOrDemoView *>(m_bar->badge());
        QVERIFY(badge);
        QCOMPARE(badge->size(), QSize(52, 18));
        QCOMPARE(badge->text(), QStringLiteral("Demo"));
        QCOMPARE(badge->borderColor(), QColor::fromRgba(0xFFD1A515));
        QCOMPARE(badge->textColor(), QColor::fromRgba(0xFFBF976B));
        m_env->session().userInfo().hostType = true;
        m_env->events.fire(std::make_shared<AccountInfo>());
        QTRY_VERIFY(badge->isLive());
        QCOMPARE(badge->text(), QStringLiteral("Live"));
        QCOMPARE(badge->textColor(), QColor::fromRgba(0xFF2BB05F));
        // "Live" and "Demo" are never translated.
        Message::instance().setLocale(QStringLiteral("ja"), QStringLiteral("JP"));
        QCOMPARE(badge->text(), QStringLiteral("Live"));
    }

    void accountStrip()
    {
        m_env->installAccountPage();
        makeBar();
        QCOMPARE(m_strips, (QList<QPair<bool, bool>>{{false, true}}));
        QCOMPARE(m_bar->accountStrip()->objectName(), QStringLiteral("nativeStrip"));
        m_env->accountPage->setSummary(false);
        QVERIFY(!m_bar->accountStrip());
        m_env->accountPage->setSummary(true);
        QVERIFY(m_bar->accountStrip());
        m_frame.reset();

        // On an MT server the MT strip shows whatever the switch says.
        m_env->configs.serverVersion = 5;
        m_env->accountPage->summary = false;
        m_strips.clear();
        makeBar();
        QCOMPARE(m_strips, (QList<QPair<bool, bool>>{{true, true}}));
        QCOMPARE(m_bar->accountStrip()->objectName(), QStringLiteral("mtStrip"));
    }

    void accountSwitcher()
    {
        int closes = 0;
        std::function<void()> close;
        m_env->titleBar.makeAccountListPage = [&close](std::function<void()> action) {
            close = std::move(action);
            auto *page = new QWidget;
            page->setFixedSize(300, 200);
            return page;
        };
        makeBar();
        click(m_bar->accountNameButton());
        QVERIFY(m_bar->accountsOverlay());
        QWidget *page = m_bar->accountsOverlay()->content()->findChild<QWidget *>();
        QVERIFY(page);
        QCOMPARE(page->y(), 40);
        QCOMPARE(m_bar->width() - (page->x() + page->width()), 279);
        // The switch made another account current; the bar shows its name.
        m_env->session().userInfo().account = QStringLiteral("10002345");
        const double before = m_bar->accountsTextWidth();
        close();
        ++closes;
        QVERIFY(!m_bar->accountsOverlay());
        QVERIFY(m_bar->accountsTextWidth() > before);
        QCOMPARE(closes, 1);
    }
};

QTEST_MAIN(TestBarsTitleBar)
#include "tst_bars_title_bar.moc"
