// Renders the account switcher onto PNG files:
//     xvfb-run build/tests/business/settings/child_account/gallery/account_list_gallery /tmp/account_list
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "business/settings/ui/account_list_page.h"
#include "business/shell/market_watch_port.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"

#include <QFrame>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// Shows the widget first, so that Qt has polished it and laid it out before the picture is taken.
void save(QWidget *widget, const QString &file)
{
    widget->show();
    Gallery::save(widget, file);
}

// Writes two pictures for one look, the page without account information and the page with it.
// Dark Arabic, for example, gives account_list_waiting_dark_ar.png and account_list_dark_ar.png.
// Theme, language and direction are application-wide, so they are set before a page is built.
void renderAll(AppConfigs &configs, Session &session, const QString &folder, bool dark, bool arabic,
               LoadingOverlay &overlay)
{
    configs.isDark = dark;
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    UserInfo &user = session.userInfo();
    user.account = QStringLiteral("10001");
    user.defaultAccount = QStringLiteral("10001");
    const QString look = (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QLatin1Char('_') +
                         (arabic ? QStringLiteral("ar") : QStringLiteral("en"));

    // The session is shared by all looks; without information the page shows its waiting state.
    session.setDefaultAccountInfo(nullptr);
    // The gallery shows no market watch and holds no trading client: the
    // switch reloads and asks nothing.
    const MarketWatchPort noMarketWatch;
    // Nothing fires on it: the information is set before each page.
    BusinessEventBus events;
    {
        // The block ends this page before the information below is set, so it never sees the
        // change.
        AccountListPage page(noMarketWatch, nullptr, events, session, overlay, [] {});
        save(&page, folder + QStringLiteral("/account_list_waiting_") + look + QStringLiteral(".png"));
    }
    auto info = std::make_shared<AccountInfo>();
    info->login = QStringLiteral("10001");
    info->setting.domain = QStringLiteral("1");
    // Three linked accounts, each keyed by its login and with a domain of its own, beside the
    // signed-in 10001 in domain 1.
    for (const auto &[login, domain] :
         {std::pair{"10002", "2"}, std::pair{"10003", "3"}, std::pair{"20417", "4"}}) {
        info->linkedAccts.insert(QString::fromLatin1(login),
                                 LinkedAccount{QString::fromLatin1(login), QString::fromLatin1(domain)});
    }
    session.setDefaultAccountInfo(std::make_shared<SessionAccountInfoAdapter>(info));
    {
        AccountListPage page(noMarketWatch, nullptr, events, session, overlay, [] {});
        save(&page, folder + QStringLiteral("/account_list_") + look + QStringLiteral(".png"));
    }
    // Leaves no information behind for the next look.
    session.setDefaultAccountInfo(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // The gallery's preferences store and signed-in state, opened at the first
    // look, once the application and its data folder are there.
    std::unique_ptr<SpUtils> store;
    // Declared after the store it refers to, so it is destroyed first.
    std::unique_ptr<Session> session;
    return Gallery::run(
        argc, argv, QStringLiteral("account_list_gallery"), Gallery::allLooks(),
        [&](AppConfigs &configs, const QString &folder, bool dark, bool arabic, LoadingOverlay &overlay) {
            // The callback runs once per look, but the store is opened only the first time. The
            // session is made after init has finished, and both then serve the remaining looks.
            if (!store) {
                store = std::make_unique<SpUtils>();
                QCoro::waitFor(store->init());
                session = std::make_unique<Session>(*store);
            }
            renderAll(configs, *session, folder, dark, arabic, overlay);
        });
}
