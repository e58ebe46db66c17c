// Renders the settings window at each of its panels onto PNG files:
//     xvfb-run build/tests/business/settings/window/gallery/settings_window_gallery /tmp/settings_window
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "bridge/pfx/pfx_model_dao.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/ui/settings_choice_widgets.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "business/settings/ui/settings_page.h"
#include "business/settings/ui/settings_reset_password_widget.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"

#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Draws the settings window offscreen of any user action and saves pictures of it. main hands
// Gallery::run a callback that receives one look, meaning a theme and a language, at a time. The
// first call builds the preferences store, a made-up signed-in session, the sample market-watch
// tabs and a certificate record; later calls reuse them. Each call then goes to renderAll, which
// applies the look to application-wide state before it creates any widget, since the widgets are
// built under that look.
void installMarketWatch(MarketWatchPort &port)
{
    port.usedTabs = [] {
        return QList<MarketWatchTabView>{
            {QStringLiteral("FX"),
             QStringLiteral("3FX"),
             {QStringLiteral("EUR/USD"), QStringLiteral("GBP/USD"), QStringLiteral("USD/JPY")}},
            {QStringLiteral("Metals"), QStringLiteral("3Metals"), {QStringLiteral("XAU/USD")}}};
    };
    // FX and Metals appear here under the same first two values as in usedTabs, but no symbol is
    // in both lists: FX has three used symbols and two other hidden ones. CFD exists only on the
    // hidden side.
    port.hiddenTabs = [] {
        return QList<MarketWatchTabView>{
            {QStringLiteral("FX"),
             QStringLiteral("3FX"),
             {QStringLiteral("AUD/USD"), QStringLiteral("USD/CHF")}},
            {QStringLiteral("Metals"), QStringLiteral("3Metals"), {QStringLiteral("XAG/USD")}},
            {QStringLiteral("CFD"), QStringLiteral("7"), {QStringLiteral("US30"), QStringLiteral("GER40")}}};
    };
}

// Produces nine pictures for one look: eight panels and the reset-password popup. The services
// made here are declared before the host widgets, so they are destroyed after the pages that were
// given them.
void renderAll(AppConfigs &configs, SpUtils &store, Session &session, PFXFileViewModel &certificates,
               const MarketWatchPort &marketWatch, LoadingOverlay &overlay, const QString &folder, bool dark,
               bool arabic)
{
    // The panels only show themselves here: no request of theirs goes out.
    HttpUtils http(session);
    SignInHelper backOffice;
    // The trading server's events the password change hears; none fired here.
    BusinessEventBus events;
    // Nothing fetched: every preference reads as unset.
    SettingsDataManager accountSettings(configs, session);
    // The flag is set before configLoadingByTheme is handed the same configs, and both theme calls
    // come before the first widget.
    configs.isDark = dark;
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    // Set for both directions, because the setting belongs to the whole application: a
    // left-to-right look drawn after an Arabic one would otherwise stay mirrored.
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // Ends the file name: dark without arabic gives "dark_en", so the market panel is saved as
    // settings_market_dark_en.png.
    const QString look = (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QLatin1Char('_') +
                         (arabic ? QStringLiteral("ar") : QStringLiteral("en"));

    // Nothing is installed in it: the window reads no account's settings and
    // has no trading client to ask.
    GlobalDataManager global;
    const QList<std::pair<UserSettings, QString>> panels = {
        {UserSettings::market, QStringLiteral("market")},
        {UserSettings::chart, QStringLiteral("chart")},
        {UserSettings::order, QStringLiteral("order")},
        {UserSettings::language, QStringLiteral("language")},
        {UserSettings::theme, QStringLiteral("theme")},
        {UserSettings::news, QStringLiteral("news")},
        {UserSettings::resetPwd, QStringLiteral("reset")},
        {UserSettings::security, QStringLiteral("security")},
    };
    for (const auto &[item, name] : panels) {
        // A new host for each panel, so nothing opened for one picture, such as the language list,
        // carries over into the next.
        QWidget host;
        host.resize(900, 640);
        auto *page =
            new SettingsPage(global, marketWatch, nullptr, events, overlay, http, backOffice, configs,
                             accountSettings, session, store, certificates, item, &host, &host);
        // The host has no layout to size its child, so the page is given the full 900 by 640 by
        // hand.
        page->resize(host.size());
        host.show();
        QCoreApplication::processEvents();
        // qWait keeps the event loop running, which a plain sleep would not, so pending
        // asynchronous work can finish. The wait applies to all eight panels, about 1.6 seconds
        // per look.
        QTest::qWait(200); // the security panel looks its record up
        // The cast gives null for every other panel, so only the language picture has its
        // drop-down toggled.
        if (auto *languagePanel = qobject_cast<SettingsLanguageWidget *>(page->currentPanel())) {
            languagePanel->dropDown()->toggle();
        }
        Gallery::save(&host, folder + QStringLiteral("/settings_") + name + QLatin1Char('_') + look +
                                 QStringLiteral(".png"));
    }
    {
        QWidget host;
        host.resize(900, 640);
        // Built directly, without a settings page behind it. Its "reset_popup" file name keeps it
        // apart from the "reset" panel's picture.
        auto *popup = new SettingsResetPasswordPopup(overlay, &host, nullptr, events, http, backOffice,
                                                     configs, session, certificates, &host);
        popup->resize(host.size());
        host.show();
        Gallery::save(&host,
                      folder + QStringLiteral("/settings_reset_popup_") + look + QStringLiteral(".png"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The gallery's preferences store and signed-in state, opened at the first
    // look, once the application and its data folder are there.
    std::unique_ptr<SpUtils> store;
    // Declared after the store it is built from, so it is destroyed first.
    std::unique_ptr<Session> session;
    // Signed in with a certificate, so the menu shows the security panel.
    PFXFileViewModel certificates;
    return Gallery::run(
        argc, argv, QStringLiteral("settings_window_gallery"), Gallery::allLooks(),
        [&](AppConfigs &configs, const QString &folder, bool dark, bool arabic, LoadingOverlay &overlay) {
            // Static, so the tabs installed during the first look are still there for the later
            // ones.
            static MarketWatchPort marketWatch;
            // An empty pointer marks the first look; the whole setup below runs once.
            if (!store) {
                store = std::make_unique<SpUtils>();
                // Blocks until the asynchronous init has ended, so the session is built on a store
                // that has finished it.
                QCoro::waitFor(store->init());
                session = std::make_unique<Session>(*store);
                installMarketWatch(marketWatch);
                UserInfo &user = session->userInfo();
                user.account = QStringLiteral("10001");
                user.defaultAccount = QStringLiteral("10001");
                user.wlHost = QStringLiteral("demo.zendra.example");
                session->setExecutionMode(QStringLiteral("ticket"));
                certificates.setLoggedInWithCertificate(true);
                // Registration is tried only if the database opened. If either step fails, the
                // record is skipped and the pictures are still drawn.
                if (DatabaseManager::initDatabase(QStringLiteral("Zendra Gallery")) &&
                    PFXModelAdapter::registerWithStore()) {
                    PFXModel model;
                    // Host and account are copied from the session's user, so the record matches
                    // the signed-in account.
                    model.host = user.wlHost;
                    model.account = user.defaultAccount;
                    model.pfxData = QByteArray("placeholder certificate bytes");
                    QCoro::waitFor(certificates.dao().insertOne(*store, model));
                }
            }
            renderAll(configs, *store, *session, certificates, marketWatch, overlay, folder, dark, arabic);
        });
}
