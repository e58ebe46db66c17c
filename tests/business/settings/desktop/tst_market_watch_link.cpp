// The settings' symbol choice over the real market watch: the groups come
// from its tabs (own server titles and keys), and apply moves symbols between
// its shown and hidden tabs and replaces the stored symbol list.
#include "../../trade/trade_fakes.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/settings/market_view_model.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"
#include "business/shell/session_context.h"
#include "business/trade/cache_symbol_model.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_list_view_model.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "business/trade/trade_view_model.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "startup/market_watch_link.h"
#include "support/session_store_fixture.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Name, type and index are all that vary. Prices and digits are the same for every symbol, metals
// and indices included, so no check here may rest on them.
SymbolPtr makeSymbol(const QString &name, SecurityType type, int index)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->index = index;
    symbol->sym = name;
    symbol->secType = type;
    symbol->bid = 1.1;
    symbol->ask = 1.1002;
    symbol->bodBid = 1.1;
    symbol->dec = 5;
    symbol->pip = 4;
    symbol->qtyDec = 2;
    return symbol;
}

// Keeps the list's order and any duplicates, so comparing the result with a QStringList checks
// order as well as content.
QStringList namesOf(const QList<SymbolModelPtr> &models)
{
    QStringList names;
    for (const SymbolModelPtr &model : models) {
        names << model->name();
    }
    return names;
}

} // namespace

// Only the trade client and the back office are fakes. The choice is made through the settings
// model and its effect is read back from the trade manager and its controller.
class TestMarketWatchLink : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads each test's
    // signed-in state.
    HttpUtils m_http;

    // What the features installed here are handed, as start-up hands the terminal's.
    BusinessManager m_business;
    SessionContext m_context;

    // Owns the session and the preferences store that the objects below are built on, so init()
    // makes it first and cleanup() releases it last.
    std::unique_ptr<SessionStoreFixture> m_store;
    // The account's preferences, whose bus the market watch's lists hear.
    std::optional<SettingsDataManager> m_accountSettings;
    // AppClock is handed the bare pointer, so the clock is uninstalled before this is reset.
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeTradeClientPort> m_port;
    std::shared_ptr<FakeSymbolListBackOffice> m_backOffice;
    // The market watch's tabs and symbol lists, a fresh one for each test.
    std::unique_ptr<TradeManager> m_trades;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        QVERIFY(DatabaseManager::initDatabase(u"Zendra Market Watch Link"_s));
        DatabaseManager::registerAdapter(std::make_shared<CacheSymbolModelAdapter>());
        Session &session = m_store->session();
        // The client outlives the single test, so it is pointed at the new session each time.
        m_http.setSession(session);
        UserInfo &user = session.userInfo();
        // The account is filled in before the trade manager and the preferences are built on this
        // session.
        user.account = u"10001"_s;
        user.wlHost = u"demo.example.com"_s;
        session.isNewLoginProcess = true;
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_port = std::make_shared<FakeTradeClientPort>();
        m_trades = std::make_unique<TradeManager>(m_port, m_http, session, m_store->store());
        m_backOffice = std::make_shared<FakeSymbolListBackOffice>();
        m_trades->setBackOffice(m_backOffice);
        m_context.session = &session;
        m_context.preferencesStore = &m_store->store();
        m_context.configs = &m_configs;
        // emplace() returns a reference to the value inside the optional. The context keeps its
        // address, which holds only until the optional is reset or filled again.
        m_context.accountSettings = &m_accountSettings.emplace(m_configs, session);
        TradeRegistration::install(m_context, m_business, *m_trades);
        // Sets up the context's own port over this trade manager; the models in the test are built
        // on that same port.
        MarketWatchLink::install(m_context.marketWatch, m_context.globalData, *m_trades);
    }

    void cleanup()
    {
        // A load of the symbol cache waiting for its event-loop turn ends first.
        QCoreApplication::processEvents();
        // The session's shared managers end while the trade manager, the preferences and the
        // session still exist.
        m_context.globalData.endSession();
        // The port was set up over m_trades, so it is emptied before that object goes.
        m_context.marketWatch = {};
        m_trades.reset();
        m_context.serverEvents.resetForTest();
        m_context.accountSettings = nullptr;
        m_accountSettings.reset();
        AppClock::install(nullptr);
        m_clock.reset();
        DatabaseManager::resetForTest();
        m_store.reset();
    }

    void choiceOverTheRunningMarketWatch()
    {
        // The cast gives null for any other controller type, and the check below stops the test
        // before it is dereferenced.
        auto controller =
            std::dynamic_pointer_cast<TradeViewModel>(m_context.globalData.tradeViewModelDesktop());
        QVERIFY(controller && controller->tradeListViewModel());
        // Two FX symbols let one go while the other stays, the single metal lets a whole tab
        // become empty, and US30 is left alone as the control.
        controller->tradeListViewModel()->onSymbolList(
            {makeSymbol(u"GBP/USD"_s, SecurityType::FOR, 0), makeSymbol(u"EUR/USD"_s, SecurityType::FOR, 1),
             makeSymbol(u"XAU/USD"_s, SecurityType::Metals, 2), makeSymbol(u"US30"_s, SecurityType::CFD, 3)});
        QVERIFY(!controller->usedTradeList().isEmpty());

        MarketViewModel model(m_context.globalData, m_context.marketWatch, nullptr);
        model.onInit();
        // Taken by reference, because the edits below must reach the model's own groups; a copy
        // would leave nothing to apply.
        QList<SettingsSymbolListModel> &groups = model.allSymbolList();
        QStringList titles;
        QStringList keys;
        for (const SettingsSymbolListModel &group : groups) {
            titles << group.title;
            keys << group.tabKey;
        }
        QCOMPARE(titles, QStringList({u"FX"_s, u"Metals"_s, u"CFD"_s}));
        QCOMPARE(keys, QStringList({u"3FX"_s, u"3Metals"_s, u"7"_s}));
        QVERIFY(model.selectAll());

        // GBP/USD off; the whole metals group off.
        for (SettingsSymbolModel &symbol : groups[0].symbols) {
            // Writes the flag both ways: false for GBP/USD, true for EUR/USD.
            symbol.selected = symbol.symbol != u"GBP/USD"_s;
        }
        groups[1].setSelectAll(false);
        QVERIFY(model.marketChange());
        // No callback is needed. The checks follow without a wait, so the tabs and the stored list
        // must be up to date when this call returns.
        model.updateSymbolData({});

        const QHash<QString, QStringList> stored = TradeManager::defaultLists(m_trades->symbolJson());
        QCOMPARE(stored.value(u"3FX"_s), QStringList{u"EUR/USD"_s});
        // value() gives an empty list for a missing key too, so contains() is what shows that the
        // metals tab was stored as empty and not left out.
        QVERIFY(stored.contains(u"3Metals"_s));
        QVERIFY(stored.value(u"3Metals"_s).isEmpty());
        QCOMPARE(stored.value(u"7"_s), QStringList{u"US30"_s});

        const TradeListModelPtr fx = controller->usedTradeList().value(0);
        QCOMPARE(fx->sortKey(), u"3FX"_s);
        QCOMPARE(namesOf(fx->symbols), QStringList{u"EUR/USD"_s});
        QVERIFY(!m_trades->symbols().value(u"GBP/USD"_s)->isUsed());
        QVERIFY(!m_trades->symbols().value(u"XAU/USD"_s)->isUsed());
        QVERIFY(m_trades->symbols().value(u"EUR/USD"_s)->isUsed());
        bool hiddenHasIt = false;
        // Any hidden tab will do; the check does not say which one took the symbol.
        for (const TradeListModelPtr &tab : controller->unUseTradeList()) {
            hiddenHasIt = hiddenHasIt || namesOf(tab->symbols).contains(u"GBP/USD"_s);
        }
        QVERIFY(hiddenHasIt);

        // A new model opens on the choice now in force.
        MarketViewModel again(m_context.globalData, m_context.marketWatch, nullptr);
        again.onInit();
        // Shown symbols come before hidden ones: EUR/USD was second behind GBP/USD at the start,
        // and is now first and selected, with an unselected symbol after it.
        QCOMPARE(again.allSymbolList().value(0).symbols.value(0).symbol, u"EUR/USD"_s);
        QVERIFY(again.allSymbolList().value(0).symbols.value(0).selected);
        QVERIFY(!again.allSymbolList().value(0).symbols.value(1).selected);
    }
};

// Supplies main() and the application object whose events cleanup() processes. The class is
// declared in a .cpp file, so its moc output is included below.
QTEST_MAIN(TestMarketWatchLink)
#include "tst_market_watch_link.moc"
