// Renders the Account tab, the title-bar strips and the commission tabs onto
// PNG files:
//     xvfb-run build/tests/business/asset/gallery/account_page_gallery /tmp/account_page
#include "../../../bridge/mds/business_msg_handler/fake_business_client_port.h"
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_label.h"
#include "business/asset/ui/account_page_view.h"
#include "business/asset/ui/commission_rate_views.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// Shares its name with the gallery helper it calls. The unqualified calls below resolve to this
// one, so each picture is taken of a widget that has already been shown.
void save(QWidget *widget, const QString &file)
{
    widget->show();
    Gallery::save(widget, file);
}

// The figures agree with each other, so keep them in step when changing one. Equity is 100,000 -
// 823.4 = 99,176.6, and less the 10,000 margin it leaves 89,176.6 free. Times leverage 100 that
// gives the buying power of 8,917,660. Total P&L is 1,520.75 - 42.5 - 823.4 = 654.85, and the two
// class values add up to the position value of 412,000.
AccountInfoPtr sampleAccount()
{
    auto info = std::make_shared<AccountInfo>();
    info->login = QStringLiteral("10001");
    info->value.bal = 100000;
    info->value.clsPL = 1520.75;
    info->value.commission = -42.5;
    info->value.numTickets = 7;
    info->value.margin = {2500, 5000, 10000};
    AcctValueCalculated &calc = info->calculated;
    calc.unrealizedPL = -823.4;
    calc.equity = 99176.6;
    calc.freeMargin = 89176.6;
    calc.totalPL = 654.85;
    calc.leverage = 100;
    calc.buyingPower = 8917660;
    calc.marginLevel = 9.9176;
    calc.positionValue = 412000;
    calc.marginRatio = 0.2407;
    calc.positionValueBySecType.insert(QStringLiteral("FOR"), 350000);
    calc.positionValueBySecType.insert(QStringLiteral("Metals"), 62000);
    return info;
}

// The preferences store and signed-in state the pages read, opened at the
// first look (inside the run's temporary tree) and kept for every look after,
// as the run has one of each.
struct SignedIn
{
    // The order matters: the session is built on the store, so the store's coroutine is run to its
    // end first, and the settings are built on the session.
    explicit SignedIn(AppConfigs &configs)
    {
        QCoro::waitFor(store.init());
        session = std::make_unique<Session>(store);
        accountSettings = std::make_unique<SettingsDataManager>(configs, *session);
    }

    // Members are destroyed in reverse order, so the settings go first, then the session, then the
    // store beneath them. Keep the store declared first.
    SpUtils store;
    std::unique_ptr<Session> session;
    std::unique_ptr<SettingsDataManager> accountSettings;
};

// Draws one look. The look becomes the end of each file name: dark and Arabic at width 1200 gives
// account_page_1200_dark_ar.png.
void renderAll(AppConfigs &configs, const QString &folder, bool dark, bool arabic, SignedIn &signedIn)
{
    Session &session = *signedIn.session;
    SettingsDataManager &accountSettings = *signedIn.accountSettings;
    // Theme, language and direction are shared by the whole process and still hold the previous
    // look's values, so all of them are set again before the first widget or text is made.
    configs.isDark = dark;
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    configs.directionMode = arabic ? DirectionMode::dRTL : DirectionMode::dLTR;
    // The session's account number is also the key under which the fake port holds the sample, so
    // the two have to match for the manager to find an account.
    UserInfo &user = session.userInfo();
    user.account = QStringLiteral("10001");
    user.defaultAccount = QStringLiteral("10001");
    const QString look = (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QLatin1Char('_') +
                         (arabic ? QStringLiteral("ar") : QStringLiteral("en"));

    auto port = std::make_shared<FakeBusinessClientPort>();
    port->accounts[user.account] = sampleAccount();
    // The trading server's events the page hears; none is fired here.
    BusinessEventBus events;
    GlobalDataManager global;
    QuoteHub quotes;
    // The factory runs onInit itself, so whoever asks for the manager gets one that is ready. The
    // port is captured by value and lives as long as the factory, while the other captures are
    // references that have to stay valid for as long as the manager is used.
    global.setFactory(GlobalDataManager::Item::accountPageDataManager,
                      [&global, &quotes, &events, &configs, &accountSettings, &session, port] {
                          auto made = std::make_shared<AccountPageDataManager>(
                              global, quotes, events, port, configs, accountSettings, session);
                          made->onInit();
                          return made;
                      });
    const auto manager = AccountPageDataManager::of(global);
    // The title bar's strip outlives the tabs made below.
    global.keepPageManagers = true;
    // CFD is listed although the sample holds no value for it, so the pictures also include a
    // listed class without positions.
    manager->updateSecTypeList({SecurityType::FOR, SecurityType::Metals, SecurityType::CFD});
    manager->updateAccountHeaderInfo();
    // The two widths give the tab's two layouts: at 1200 its columns fit side by side, at 600 they
    // are narrower and scroll sideways. Each frame deletes its page at the end of its pass.
    for (const int width : {1200, 600}) {
        QWidget frame;
        auto *column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new AccountPageView(global, session, &frame));
        frame.resize(width, 300);
        save(&frame, folder + QStringLiteral("/account_page_%1_").arg(width) + look + QStringLiteral(".png"));
    }
    {
        AccountHeaderInfoWidget strip(manager);
        strip.resize(900, 40);
        save(&strip, folder + QStringLiteral("/account_strip_") + look + QStringLiteral(".png"));
    }
    // Only the first row is marked expanded and has its detail fields filled. The other two leave
    // those fields at their defaults.
    QList<AccountRateSymbolModel> rows(3);
    rows[0].symbol = QStringLiteral("US30");
    rows[0].perUnitFee = QStringLiteral("1,500");
    rows[0].baseUsdAmount = QStringLiteral("100,000");
    rows[0].assettype = QStringLiteral("7");
    rows[0].subType = QStringLiteral("1");
    rows[0].mode = Message::text(QStringLiteral("by_value"));
    rows[0].minCommission = QStringLiteral("2");
    rows[0].useDealtCcy = true;
    rows[0].isExpanded = true;
    rows[1].symbol = QStringLiteral("AAPL");
    rows[1].perUnitFee = QStringLiteral("0.01");
    rows[1].baseUsdAmount = QStringLiteral("1");
    rows[2].symbol = QStringLiteral("BTC/USD");
    rows[2].perUnitFee = QStringLiteral("3");
    rows[2].baseUsdAmount = QStringLiteral("100,000");
    AccountRateSymbolModel account;
    account.symbol = Message::text(QStringLiteral("by_share"));
    account.perUnitFee = QStringLiteral("0.5");
    account.baseUsdAmount = QStringLiteral("2,500");
    account.minCommission = QStringLiteral("1.5");
    account.useDealtCcy = true;
    {
        // The tab is handed a pointer to the rows, so they are declared outside this block and
        // outlive it.
        CommissionRateOtherWidget tab(account, &rows);
        tab.resize(520, 400);
        save(&tab, folder + QStringLiteral("/commission_tab_") + look + QStringLiteral(".png"));
    }
    // Ends the session while the quote hub is still there: the hub is declared after the global
    // manager and would otherwise be destroyed before it.
    global.endSession();
}

} // namespace

int main(int argc, char *argv[])
{
    // Empty until the first look, because the configuration it needs arrives only with the
    // callback. Declared outside the run, it is shared by all looks and destroyed after the run
    // has returned.
    std::unique_ptr<SignedIn> signedIn;
    return Gallery::run(argc, argv, QStringLiteral("account_page_gallery"), Gallery::allLooks(),
                        [&signedIn](AppConfigs &configs, const QString &folder, bool dark, bool arabic) {
                            if (!signedIn) {
                                signedIn = std::make_unique<SignedIn>(configs);
                            }
                            renderAll(configs, folder, dark, arabic, *signedIn);
                            // Written while the run's temporary tree is still there: the
                            // store goes only after the run has removed it.
                            signedIn->store.sync();
                        });
}
