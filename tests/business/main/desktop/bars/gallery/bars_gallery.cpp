// Renders the main window's bars onto PNG files, in the dark and the light
// theme and in English and Arabic, for looking at them:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/business/main/desktop/bars/gallery/bars_gallery
//   [out-dir]
//
// Each sheet is a 1600 x 1000 window with the title bar at the top and the
// status bar at the bottom; menus, lists, the map and the about view are
// opened as the trader would open them. Preferences go to a temporary folder.

#include "bars_test_support.h"

#include "business/common/about/about_view_model.h"
#include "business/common/base/base_stateful_page.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/zd_socket_state_view.h"
#include "business/main/ui/bottom_status_bar_widget.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/main/ui/user_setting_widget.h"
#include "business/settings/ui/settings_about_widget.h"
#include "core/storage/preference_keys.h"
#include "res/app_fonts.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"
#include "ui_kit/widgets/shared_views.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>

#include <cstdio>

using namespace BarsTest;

namespace {

// The window between the bars, in the page colour.
class Middle : public QWidget
{
protected:
    // The colour is read from CurrentTheme at each paint, so the same widget serves the dark and
    // the light sheets.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().scaffoldColor);
    }
};

// A compact page with a connection indicator in its bar.
class CompactPage : public BaseStatefulPage
{
public:
    // The connection status is kept by reference and must outlive the page; the prober is shared
    // and kept alive by the page itself. In renderAll both come from the environment, which is
    // declared before the windows and so destroyed after them.
    CompactPage(const ConnectedStatusCode &connection, std::shared_ptr<AccessServerViewModel> prober)
        : m_connection(connection)
        , m_prober(std::move(prober))
    {}

    // The title is looked up at each call, so it comes in the language Message holds at that
    // moment, not the one at construction.
    std::optional<QString> getTitle() const override
    {
        return Message::text(QStringLiteral("settings_language"));
    }
    // An empty label is enough here, since the sheet is about the bar above the body.
    QWidget *buildPageBodyContent() override { return new QLabel; }
    const ConnectedStatusCode *shownConnectionStatus() const override { return &m_connection; }
    std::shared_ptr<AccessServerViewModel> shownAccessServers() const override { return m_prober; }

private:
    const ConnectedStatusCode &m_connection;
    std::shared_ptr<AccessServerViewModel> m_prober;
};

// Grabs the widget after five rounds of event handling with a 20 ms wait each, at least 100 ms in
// all, so that posted layouts, deferred deletions and short timers have had their turn. The image
// format follows from the file's suffix. A failed write is reported on stderr and by the result;
// renderAll goes on to the next sheet either way.
bool save(QWidget *widget, const QString &file)
{
    for (int i = 0; i < 5; ++i) {
        Frame::settle();
        QTest::qWait(20);
    }
    if (widget->grab().save(file)) {
        std::printf("saved %s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    return false;
}

// The navigator is the only owning member. The two bar pointers refer to widgets inside its page,
// so they are good only as long as the navigator lives; in the compact window of renderAll they
// stay null.
struct Window
{
    TopTitleBarWidget *title = nullptr;
    BottomStatusBarWidget *status = nullptr;
    std::unique_ptr<PageNavigator> navigator;
};

// Builds the full-size window and shows it. The bars are handed references to nearly everything,
// so the caller's environment must outlive the returned window. Returning the struct moves the
// unique_ptr at most, so the navigator keeps its address and the pointer registered below stays
// right.
Window makeWindow(const TitleBarHooks &hooks, GlobalDataManager &global, AppConfigs &configs,
                  SettingsDataManager &accountSettings, Session &session, EventBus &events, SpUtils &store,
                  const ConnectedStatusCode &connection, AppStateUtils &appState, WindowManager &windows)
{
    Window window;
    window.navigator = std::make_unique<PageNavigator>();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    window.title =
        new TopTitleBarWidget(hooks, global, windows, configs, accountSettings, session, events, nullptr);
    window.status = new BottomStatusBarWidget(global, accountSettings, session, events, connection, appState,
                                              [] { return std::optional<int>(330); });
    column->addWidget(window.title);
    // The stretch of 1 gives the middle all the height the bars leave, which holds the title bar
    // at the top edge and the status bar at the bottom.
    column->addWidget(new Middle, 1);
    column->addWidget(window.status);
    window.navigator->push(page);
    // Only a raw pointer is registered, so it has to be cleared before the window goes; renderAll
    // does that as its last step.
    PageNavigator::setAppNavigator(window.navigator.get());
    window.navigator->resize(1600, 1000);
    window.navigator->show();
    Frame::settle();
    return window;
}

// Writes the seven sheets of one look, a theme and a language, into the folder. Each call makes
// its own environment, so menus, preferences and connection state do not carry over from one look
// to the next; the theme and language singletons are set anew for each.
void renderAll(AppConfigs &sharedConfigs, const QString &folder, bool dark, bool arabic)
{
    // The manual clock stands at 09:41 UTC on 15 July 2024, so the times shown do not differ from
    // run to run.
    Environment env(QDateTime(QDate(2024, 7, 15), QTime(9, 41, 0), Qt::UTC).toMSecsSinceEpoch());
    // The bars read the environment's configuration; the shared views get its look too.
    AppConfigs &configs = env.configs;
    // The environment starts out dark, so the light look has to override it here and again at
    // CurrentTheme below.
    configs.isDark = dark;
    configs.enableDemoStatus = true;
    PackageInfo package;
    package.version = QStringLiteral("1.4.2");
    package.buildNumber = QStringLiteral("87");
    // The version the about view shows.
    AppUtils app;
    app.updatePackageInfo(package);
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    // Copied only once theme and language are in place; an earlier copy would miss what is set
    // above, and later changes to configs do not reach it.
    sharedConfigs = configs;
    // The key of the cached about record is worked out from this store, so the language goes in
    // before getKey is called further down.
    env.store.setListString(QString(PreferenceKeys::language),
                            {language.languageCode(), language.countryCode()});
    UserInfo &user = env.session().userInfo();
    user.account = QStringLiteral("10001");
    user.defaultAccount = QStringLiteral("10001");
    user.wlHost = QStringLiteral("demo.zendra.test");
    user.hostUrl = QStringLiteral("demo.zendra.test");
    user.hostType = false;
    // Filled in before the prober is asked for, because the loop below goes straight over the
    // prober's servers.
    user.accessServers = {{QStringLiteral("Simulator"), QStringLiteral("demo.zendra.test")},
                          {QStringLiteral("Frankfurt"), QStringLiteral("fra.zendra.test")},
                          {QStringLiteral("Tokyo"), QStringLiteral("tyo.zendra.test")},
                          {QStringLiteral("Sydney"), QStringLiteral("syd.zendra.test")}};
    const std::shared_ptr<AccessServerViewModel> prober = env.global.accessServerViewModel();
    // One value for each of the four servers, matched by position: 86, 340, not measured and 2400.
    // A fifth server needs a fifth value here, or at(i) would run past the end of the list.
    const QList<int> latencies{86, 340, AccessServerModel::kNotMeasured, 2400};
    for (int i = 0; i < prober->accessServers().size(); ++i) {
        prober->accessServers().at(i)->setMs(latencies.at(i));
    }
    env.store.setString(
        AboutViewModel::getKey(env.store),
        QString::fromUtf8(
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("info"),
                     QJsonObject{{QStringLiteral("Company"), QStringLiteral("Zendra Markets Ltd.")},
                                 {QStringLiteral("Website"), QStringLiteral("https://zendra.test")},
                                 {QStringLiteral("Contact_Email"), QStringLiteral("support@zendra.test")},
                                 {QStringLiteral("PhoneNumber"), QStringLiteral("+44 20 0000 0000")},
                                 {QStringLiteral("Address"), QStringLiteral("1 Example Street, London")},
                                 {QStringLiteral("Copyright"), QStringLiteral("© 2024 Zendra Markets")}}},
                    {QStringLiteral("Settings"), QJsonObject{{QStringLiteral("PowerBy"), true}}}})
                .toJson(QJsonDocument::Compact)));

    // Theme and language go into the name so that the looks do not overwrite each other; the dark
    // Arabic about view becomes bars_about_dark_ar.png.
    const QString suffix = QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral(".png");
    Window window = makeWindow(env.titleBar, env.global, configs, env.accountSettings, env.session(),
                               env.events, env.store, env.connection, env.appState, env.windows);

    // The settings menu with its language sub-menu, the lock under the pointer.
    enter(window.title->lockButton());
    // The events are sent by hand and no real pointer moves, so the lock has to be left explicitly
    // before the settings button is entered.
    leave(window.title->lockButton());
    enter(window.title->settingsButton());
    // Entering the settings button must already have opened the menu, as its row is used at once.
    // Entering the row then brings up the sub-menu.
    enter(window.title->settingsMenu()->rowView(TopTitleBarWidget::kLanguageRow));
    save(window.navigator.get(), folder + QStringLiteral("/bars_settings_menu") + suffix);
    // Closed before the next sheet, which opens the menu afresh with the other sub-menu.
    window.title->hideSettings();

    // The theme sub-menu.
    window.title->openSettings();
    enter(window.title->settingsMenu()->rowView(TopTitleBarWidget::kThemeRow));
    save(window.navigator.get(), folder + QStringLiteral("/bars_theme_menu") + suffix);
    window.title->hideSettings();

    // The place-order menu, the lock highlighted, reconnecting dots.
    window.title->togglePlaceOrder();
    enter(window.title->placeOrderMenu()->rowViews().first());
    window.title->lockClicked();
    // Changed while the window is already showing, so the status bar has to follow the change
    // during the waits in save.
    env.connection.setValue(ConnectedStatusCode::connecting);
    env.session().setQuoteServerConnected(false);
    save(window.navigator.get(), folder + QStringLiteral("/bars_place_order_menu") + suffix);
    window.title->hidePlaceOrder();
    // Back to connected for the sheets that follow, including the compact page, which shows the
    // same status object.
    env.connection.setValue(ConnectedStatusCode::connected);

    // The access-server list above the status bar.
    window.status->showAccessServers();
    save(window.navigator.get(), folder + QStringLiteral("/bars_access_servers") + suffix);
    window.status->hideAccessServers();

    // The world map.
    window.status->showTimeMap();
    save(window.navigator.get(), folder + QStringLiteral("/bars_time_map") + suffix);
    window.status->hideTimeMap();

    // The about view; its refresh is refused at once, so the cached record stays.
    user.hostUrl = QStringLiteral("127.0.0.1:1");
    SettingsAboutWidget::show(window.navigator.get(), env.http.get(), nullptr, app, configs, env.session(),
                              env.store);
    save(window.navigator.get(), folder + QStringLiteral("/bars_about") + suffix);
    // The refusing address was for the about view alone; the session is still used below.
    user.hostUrl = QStringLiteral("demo.zendra.test");

    // A compact page with its connection indicator and the access-server sheet.
    Window compact;
    compact.navigator = std::make_unique<PageNavigator>();
    // A first page goes underneath, so the compact page is shown as one opened on top of another.
    compact.navigator->push(new Middle);
    auto *page = new CompactPage(env.connection, env.global.accessServerViewModel());
    compact.navigator->push(page);
    compact.navigator->resize(700, 600);
    compact.navigator->show();
    Frame::settle();
    // The indicator is looked up after the page has been shown and settled. Without one the sheet
    // is still saved, just without the server list.
    if (auto *indicator = page->findChild<ZDSocketStateView *>()) {
        indicator->showAccessServerList();
    }
    save(compact.navigator.get(), folder + QStringLiteral("/bars_compact_page") + suffix);
    // Cleared while the window still exists: the locals are destroyed on return, and the
    // registered pointer would otherwise be left dangling.
    PageNavigator::setAppNavigator(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // renderAll is passed as the callback, so its parameters must stay in the form Gallery::run
    // calls: shared configuration, folder, dark, Arabic.
    return Gallery::run(argc, argv, QStringLiteral("bars_gallery"), Gallery::allLooks(), renderAll);
}
