// The market watch's lists and their storage against a fake client and a
// fake back office: the symbol-list JSON edits and uploads (one PUT at a
// time, nothing sent before the back office's list was read), the lists built
// from a dictionary and a back-office list, failed reads, the depth
// subscription and its 30 ms throttle, the order-toast memory, the
// connection code and the controller's selection, search and edits.
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/shell/data/symbol_model_changes.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/cache_symbol_model.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_cache_data_manager.h"
#include "business/trade/trade_list_view_model.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_view_model.h"
#include "core/network/http_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/session_store_fixture.h"
#include "trade_fakes.h"
#include "ui_kit/helpers/connected_status_code.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");

SymbolPtr makeSymbol(const QString &name, SecurityType type, int index, double bid = 1.1, double ask = 1.1002)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->index = index;
    symbol->sym = name;
    symbol->secType = type;
    symbol->bid = bid;
    symbol->ask = ask;
    symbol->bodBid = bid;
    symbol->dec = 5;
    symbol->pip = 4;
    symbol->qtyDec = 2;
    return symbol;
}

QList<SymbolPtr> dictionary()
{
    return {makeSymbol(kEurUsd, SecurityType::FOR, 0),
            makeSymbol(QStringLiteral("GBP/USD"), SecurityType::FOR, 1),
            makeSymbol(QStringLiteral("XAU/USD"), SecurityType::Metals, 2, 1900, 1900.5),
            makeSymbol(QStringLiteral("US30"), SecurityType::CFD, 3, 33000, 33002),
            makeSymbol(QStringLiteral("EUR/GBP"), SecurityType::FOR, 4, 0.86, 0.8602)};
}

QVariantMap listJson(const QVariantMap &lists, const QStringList &favorites = {})
{
    QVariantList favs;
    for (const QString &name : favorites) {
        favs.append(name);
    }
    return {{QStringLiteral("default_symbol_list"), lists}, {QStringLiteral("fav_symbol_list"), favs}};
}

QStringList names(const QList<SymbolModelPtr> &models)
{
    QStringList result;
    for (const SymbolModelPtr &model : models) {
        result.append(model->name());
    }
    return result;
}

// Tab title -> symbol names.
// `count` forex symbols named in their dictionary order, from `first` on.
QList<SymbolPtr> forexDictionary(int count, int first = 0)
{
    QList<SymbolPtr> symbols;
    for (int i = first; i < first + count; ++i) {
        symbols.append(
            makeSymbol(QStringLiteral("S%1/USD").arg(i, 5, 10, QLatin1Char('0')), SecurityType::FOR, i));
    }
    return symbols;
}

QMap<QString, QStringList> tabsOf(const QList<TradeListModelPtr> &tabs)
{
    QMap<QString, QStringList> result;
    for (const TradeListModelPtr &tab : tabs) {
        result.insert(tab->title(), names(tab->symbols));
    }
    return result;
}

MarketData depth(const SymbolPtr &symbol, double bid, qint64 receivedMs = 0)
{
    MarketData data;
    data.type = MarketDataType::L2;
    data.symbol = symbol;
    data.rtMs = receivedMs;
    data.bids.append({bid, 1500, QStringLiteral("LP1")});
    data.asks.append({bid + 0.0002, 2500000, {}});
    return data;
}

} // namespace

class TestTradeLists : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the signed-in
    // state of the test function under way.
    HttpUtils m_http;

    // The bus the account preferences' changes are announced on, as the session's.
    EventBus m_settingsChanges{QStringLiteral("settingsChangedEventBus")};
    // The session's shared managers what the test makes reads.
    QuoteHub m_quotes;
    // The trading server's events the lists hear, as the session's; emptied
    // after every case.
    BusinessEventBus m_events;
    GlobalDataManager m_global;
    // The channel of the listed symbols' changes, as the session's.
    SymbolModelChanges m_symbolChanges;
    // The trading connection's state the lists keep, as the session's.
    ConnectedStatusCode m_connection;

    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeTradeClientPort> m_port;
    std::shared_ptr<FakeSymbolListBackOffice> m_backOffice;
    // The lists' tabs and symbol lists, a fresh one for each test (the
    // preference stays with the store).
    std::unique_ptr<TradeManager> m_trades;

    TradeManager &manager() { return *m_trades; }
    // The preferences store and signed-in state of the test function under way.
    SpUtils &store() { return m_store->store(); }
    Session &session() { return m_store->session(); }

    // The tabs built by a list of the old sign-in process from the dictionary
    // and one back-office answer.
    std::unique_ptr<TradeListViewModel> buildLists(const QVariantMap &answer, int *callbacks = nullptr)
    {
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{0, answer}};
        auto lists = std::make_unique<TradeListViewModel>(
            [callbacks](bool) {
                if (callbacks) {
                    ++*callbacks;
                }
            },
            m_symbolChanges, m_quotes, m_events, manager(), m_connection, m_configs, session());
        lists->start();
        return lists;
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(session());
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("Zendra Trade Lists")));
        DatabaseManager::registerAdapter(std::make_shared<CacheSymbolModelAdapter>());
        UserInfo &user = session().userInfo();
        user.account = QStringLiteral("10001");
        user.wlHost = QStringLiteral("demo.example.com");
        m_clock = std::make_unique<ManualClock>();
        AppClock::install(m_clock.get());
        m_port = std::make_shared<FakeTradeClientPort>();
        m_trades = std::make_unique<TradeManager>(m_port, m_http, session(), store());
        m_backOffice = std::make_shared<FakeSymbolListBackOffice>();
        manager().setBackOffice(m_backOffice);
        m_connection.setValue(ConnectedStatusCode::connected);
    }

    void cleanup()
    {
        // A load of the symbol cache waiting for its event-loop turn ends first.
        QCoreApplication::processEvents();
        session().isNewLoginProcess = false;
        TradeListViewModel::setSliceSymbolsForTest(0);
        m_trades.reset();
        m_events.resetForTest();
        AppClock::install(nullptr);
        m_clock.reset();
        DatabaseManager::resetForTest();
        m_configs = AppConfigs();
        m_store.reset();
    }

    // ---- symbol-list JSON ---------------------------------------------------------------

    void favouritesToggle()
    {
        manager().setFavoritesArr({kEurUsd});
        manager().setFavoritesArr({QStringLiteral("GBP/USD")});
        QCOMPARE(manager().favoritesArr(), (QStringList{"GBP/USD", kEurUsd}));
        QVERIFY(manager().isFavoritesChanged);
        manager().setFavoritesArr({kEurUsd});
        manager().setFavoritesArr({QStringLiteral("GBP/USD")});
        QVERIFY(manager().favoritesArr().isEmpty());
        // A name holding "_" toggles as it stands, on and off.
        manager().setFavoritesArr({QStringLiteral("US_30")});
        QCOMPARE(manager().favoritesArr(), QStringList{"US_30"});
        manager().setFavoritesArr({QStringLiteral("US_30")});
        QVERIFY(manager().favoritesArr().isEmpty());
        // Stored, marked for upload, but not sent before the back office's list was read.
        QVERIFY(manager().needUpload);
        QVERIFY(m_backOffice->puts.isEmpty());
        manager().resetData();
        QCOMPARE(manager().symbolJson().value("fav_symbol_list").toList(), QVariantList());
    }

    void symbolEdits()
    {
        manager().setSymbolArr({QStringLiteral("GBP/USD_3FX")});
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"), QStringList{"GBP/USD"});
        manager().setSymbolArr({QStringLiteral("EUR/USD_3FX"), QStringLiteral("US_30_7")});
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"),
                 (QStringList{kEurUsd, "GBP/USD"}));
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("7"), QStringList{"US_30"});
        // Split at the last "_": a name with "_" can be removed again.
        manager().deleteSymbolArr({QStringLiteral("US_30_7")});
        QVERIFY(TradeManager::defaultLists(manager().symbolJson()).value("7").isEmpty());
        manager().setSymbolArr({QStringLiteral("GBP/USD_3FX")});
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"), QStringList{kEurUsd});

        // Replacing with nothing keeps every key with an empty list.
        manager().updateSymbolArr({});
        const QHash<QString, QStringList> emptied = TradeManager::defaultLists(manager().symbolJson());
        QCOMPARE(emptied.keys().size(), 2);
        QVERIFY(emptied.value("3FX").isEmpty() && emptied.value("7").isEmpty());
        manager().updateSymbolArr({QStringLiteral("XAU/USD_3Metals"), QStringLiteral("XAU/USD_3Metals")});
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3Metals"), QStringList{"XAU/USD"});

        // Other members pass through every change.
        QVariantMap json = manager().symbolJson();
        json.insert(QStringLiteral("extra"), 42);
        manager().resetJson(json);
        manager().setSymbolArr({QStringLiteral("GBP/USD_3FX")});
        QCOMPARE(manager().symbolJson().value("extra").toInt(), 42);
    }

    void storedPreference()
    {
        // A stored text that is not a JSON object counts as none.
        store().setString(manager().getKey(), QStringLiteral("[1,2,3]"));
        QVERIFY(manager().symbolJson().isEmpty());
        manager().resetData();
        store().setString(manager().getKey(), QStringLiteral("{\"fav_symbol_list\":[\"A\"]}"));
        QCOMPARE(manager().favoritesArr(), QStringList{"A"});
        // Login and host cannot run into each other's keys.
        QVERIFY(PreferenceKeys::tradeStorageJson("1", "0.x") != PreferenceKeys::tradeStorageJson("10", ".x"));
    }

    // A list kept under the plain-login key ("tradeStorageJson" + login +
    // host + "v2.0") was not read and looked lost; it is taken while the
    // hashed key has none, and changes are written under the hashed key only.
    void listUnderThePlainLoginKeyIsRead()
    {
        const UserInfo &user = session().userInfo();
        const QString plain =
            QStringLiteral("tradeStorageJson") + user.account + user.wlHost + QStringLiteral("v2.0");
        QVERIFY(plain != manager().getKey());
        store().setString(plain, QStringLiteral("{\"fav_symbol_list\":[\"GBP/USD\"]}"));
        manager().resetData();
        QCOMPARE(manager().favoritesArr(), QStringList{"GBP/USD"});
        manager().setSymbolArr({QStringLiteral("EUR/USD_3FX")});
        QVERIFY(store().getString(manager().getKey()).contains(QStringLiteral("GBP/USD")));
        QVERIFY(store().getString(manager().getKey()).contains(QStringLiteral("EUR/USD")));
        QVERIFY(!store().getString(plain).contains(QStringLiteral("EUR/USD")));
        // The hashed key's own list wins over the plain one.
        store().setString(manager().getKey(), QStringLiteral("{\"fav_symbol_list\":[\"A\"]}"));
        manager().resetData();
        QCOMPARE(manager().favoritesArr(), QStringList{"A"});
    }

    void uploadsOneAtATime()
    {
        manager().setRemoteListKnown(true);
        m_backOffice->holdPuts = true;
        manager().setSymbolArr({QStringLiteral("EUR/USD_3FX")});
        manager().uploadData();
        QCOMPARE(m_backOffice->puts.size(), 1);
        QVERIFY(manager().uploadInFlight());
        // A change while the first PUT is under way waits for its answer.
        manager().setSymbolArr({QStringLiteral("GBP/USD_3FX")});
        bool secondOk = false;
        manager().uploadData(std::nullopt, [&secondOk](bool ok) { secondOk = ok; });
        QCOMPARE(m_backOffice->puts.size(), 1);
        m_backOffice->release();
        QTRY_COMPARE(m_backOffice->puts.size(), 2);
        // The first answer does not clear the mark of the change it did not carry.
        QVERIFY(manager().needUpload);
        QCOMPARE(TradeManager::defaultLists(m_backOffice->puts.last()).value("3FX"),
                 (QStringList{"GBP/USD", kEurUsd}));
        m_backOffice->release();
        QTRY_VERIFY(!manager().uploadInFlight());
        QVERIFY(secondOk);
        QVERIFY(!manager().needUpload);
        // Nothing changed: nothing is sent.
        manager().uploadData();
        QCOMPARE(m_backOffice->puts.size(), 2);
    }

    // A removal asked for while a PUT is under way, queued behind a change
    // whose upload then clears the mark: the removal still goes (its callback
    // learns the answer), made onto the list as it is then, so a change asked
    // for after it is not undone.
    void queuedRemovalGoesAfterAnUploadThatClearedTheMark()
    {
        manager().setRemoteListKnown(true);
        manager().resetJson(listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}));
        m_backOffice->holdPuts = true;
        manager().setSymbolArr({QStringLiteral("XAU/USD_3Metals")});
        manager().uploadData();
        QVERIFY(manager().uploadInFlight());
        manager().setFavoritesArr({kEurUsd});
        std::optional<bool> removed;
        manager().uploadData(manager().symbolDictAfterDeleteSymbolArr({QStringLiteral("GBP/USD_3FX")}),
                             [&removed](bool ok) { removed = ok; });
        manager().setSymbolArr({QStringLiteral("US30_3CFD")});
        manager().uploadData();
        QCOMPARE(m_backOffice->puts.size(), 1);

        m_backOffice->holdPuts = false;
        m_backOffice->release();
        QTRY_VERIFY(removed.has_value());
        QVERIFY(*removed);
        QTRY_VERIFY(!manager().uploadInFlight());
        const QVariantMap last = m_backOffice->puts.last();
        QCOMPARE(TradeManager::defaultLists(last).value("3FX"), QStringList{kEurUsd});
        QCOMPARE(TradeManager::defaultLists(last).value("3Metals"), QStringList{"XAU/USD"});
        QCOMPARE(TradeManager::defaultLists(last).value("3CFD"), QStringList{"US30"});
        QCOMPARE(TradeManager::favoriteNames(last), QStringList{kEurUsd});
    }

    void failedRemoveUploadKeepsStoredJson()
    {
        manager().setRemoteListKnown(true);
        manager().resetJson(listJson({{"3FX", QVariantList{kEurUsd}}}));
        m_backOffice->putSucceeds = false;
        const QVariantMap after = manager().symbolDictAfterDeleteSymbolArr({QStringLiteral("EUR/USD_3FX")});
        QVERIFY(TradeManager::defaultLists(after).value("3FX").isEmpty());
        std::optional<bool> result;
        manager().uploadData(after, [&result](bool ok) { result = ok; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QVERIFY(manager().needUpload);
        manager().resetData();
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"), QStringList{kEurUsd});
    }

    // ---- lists -----------------------------------------------------------------------------

    void listsFromDictionaryAndBackOffice()
    {
        int callbacks = 0;
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd}}}, {kEurUsd}), &callbacks);
        QTRY_COMPARE(m_backOffice->gets, 1);
        QTRY_VERIFY(!lists->usedTabs.isEmpty());
        QCOMPARE(tabsOf(lists->usedTabs),
                 (QMap<QString, QStringList>{
                     {"Favorites", {kEurUsd}}, {"Forex", {kEurUsd}}, {"Metals", {}}, {"CFD", {}}}));
        QCOMPARE(tabsOf(lists->unUseTabs),
                 (QMap<QString, QStringList>{
                     {"Forex", {"GBP/USD", "EUR/GBP"}}, {"Metals", {"XAU/USD"}}, {"CFD", {"US30"}}}));
        // Tab order by sort index, favourites first.
        QCOMPARE(lists->usedTabs.first()->title(), QStringLiteral("Favorites"));
        QCOMPARE(lists->usedTabs.at(1)->title(), QStringLiteral("Forex"));
        QVERIFY(manager().tradeLists == lists->usedTabs);
        QCOMPARE(manager().symbols().size(), 5);
        QVERIFY(manager().symbols().value(kEurUsd)->isUsed());
        QVERIFY(!manager().symbols().value("US30")->isUsed());
        QVERIFY(manager().symbols().value(kEurUsd)->isCollect());
        // Level-1 needs: shown, favourite, and everything quoted in the account currency.
        QCOMPARE(m_port->category(EssentialSymbolType::market), QStringList{kEurUsd});
        QCOMPARE(m_port->category(EssentialSymbolType::favorite), QStringList{kEurUsd});
        QCOMPARE(m_port->category(EssentialSymbolType::special),
                 (QStringList{kEurUsd, "GBP/USD", "XAU/USD"}));
        QVERIFY(manager().remoteListKnown());
        QVERIFY(callbacks >= 1);
    }

    void arrayFormIsStoredByTabKey()
    {
        const auto lists = buildLists({{"default_symbol_list", QVariantList{"XAU/USD", "GBP/USD"}},
                                       {"fav_symbol_list", QVariantList{}}});
        QTRY_VERIFY(!lists->usedTabs.isEmpty());
        const QHash<QString, QStringList> stored = TradeManager::defaultLists(manager().symbolJson());
        QCOMPARE(stored.value("3FX"), QStringList{"GBP/USD"});
        QCOMPARE(stored.value("3Metals"), QStringList{"XAU/USD"});
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), QStringList{"GBP/USD"});
    }

    void backOfficeCodeZeroWithoutDataShowsNothing()
    {
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{0, std::nullopt}};
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QTRY_VERIFY(!lists.usedTabs.isEmpty());
        QVERIFY(lists.usedTabs.first()->symbols.isEmpty());
        for (const TradeListModelPtr &tab : std::as_const(lists.usedTabs)) {
            QVERIFY2(tab->symbols.isEmpty(), qPrintable(tab->title()));
        }
    }

    void failedReadsKeepTheStoredList()
    {
        // What the trader chose last time, stored here.
        const QVariantMap stored = listJson({{"3FX", QVariantList{"GBP/USD"}}}, {"GBP/USD"});
        manager().resetJson(stored);
        manager().resetData();
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{5, std::nullopt}, {-1, std::nullopt}, {7, std::nullopt}};
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QTRY_COMPARE(m_backOffice->gets, 3);
        QTRY_COMPARE(tabsOf(lists.usedTabs).value("Forex"), QStringList{"GBP/USD"});
        QVERIFY(!manager().boSymbolListLoaded);
        QVERIFY(!manager().remoteListKnown());
        manager().resetData();
        QCOMPARE(manager().symbolJson(), stored);

        // An edit stays local: nothing replaces the back office's unread list.
        manager().setSymbolArr({QStringLiteral("EUR/USD_3FX")});
        manager().uploadData();
        QVERIFY(m_backOffice->puts.isEmpty());
        QVERIFY(manager().needUpload);

        // The next read that succeeds builds from the back office and opens uploads.
        m_backOffice->getAnswers = {{0, listJson({{"3FX", QVariantList{kEurUsd}}})}};
        QCoro::waitFor(lists.getBoSymbolList());
        QCOMPARE(tabsOf(lists.usedTabs).value("Forex"), QStringList{kEurUsd});
        QVERIFY(manager().remoteListKnown());
    }

    void failedReadsWithoutStoredListShowEverySymbol()
    {
        m_port->symbols = dictionary();
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QTRY_COMPARE(m_backOffice->gets, 3);
        QTRY_COMPARE(tabsOf(lists.usedTabs).value("Forex"), (QStringList{kEurUsd, "GBP/USD", "EUR/GBP"}));
        QCOMPARE(tabsOf(lists.usedTabs).value("CFD"), QStringList{"US30"});
        // Shown, not stored.
        QCOMPARE(store().getString(manager().getKey()), QString());
    }

    // ---- edits made before the back office's list is known ----------------------------------

    // The trader edits the list shown from the stored copy; then the back
    // office's list arrives and gets the same edits: adds go in front unless
    // there, removals go, an edit and its undoing cancel out. The result is
    // shown, stored, and uploaded when it differs from the back office's.
    void editsBeforeTheListAreReplayed_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<bool>("uploaded");

        const QVariantMap storedEur = listJson({{"3FX", QVariantList{kEurUsd}}}, {kEurUsd});
        QTest::addRow("an add joins the server's list in front")
            << storedEur << QStringList{"toggle GBP/USD_3FX"}
            << listJson({{"3FX", QVariantList{kEurUsd, "EUR/GBP"}}}, {kEurUsd})
            << listJson({{"3FX", QVariantList{"GBP/USD", kEurUsd, "EUR/GBP"}}}, {kEurUsd}) << true;
        QTest::addRow("an add of a new tab makes its list")
            << storedEur << QStringList{"toggle XAU/USD_3Metals"}
            << listJson({{"3FX", QVariantList{"GBP/USD"}}})
            << listJson({{"3FX", QVariantList{"GBP/USD"}}, {"3Metals", QVariantList{"XAU/USD"}}}) << true;
        QTest::addRow("an add the server has is no duplicate")
            << storedEur << QStringList{"toggle GBP/USD_3FX"}
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}})
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}) << false;
        QTest::addRow("an add then its removal is nothing")
            << storedEur << QStringList{"toggle GBP/USD_3FX", "toggle GBP/USD_3FX"}
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}})
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}) << false;
        QTest::addRow("a removal then the add again is nothing")
            << storedEur << QStringList{"delete EUR/USD_3FX", "toggle EUR/USD_3FX"}
            << listJson({{"3FX", QVariantList{"GBP/USD"}}}) << listJson({{"3FX", QVariantList{"GBP/USD"}}})
            << false;
        QTest::addRow("a removal of a symbol the server has")
            << storedEur << QStringList{"toggle EUR/USD_3FX"}
            << listJson({{"3FX", QVariantList{"GBP/USD", kEurUsd, "EUR/GBP"}}})
            << listJson({{"3FX", QVariantList{"GBP/USD", "EUR/GBP"}}}) << true;
        QTest::addRow("a removal of a symbol the server lacks")
            << storedEur << QStringList{"delete EUR/USD_3FX"} << listJson({{"3FX", QVariantList{"GBP/USD"}}})
            << listJson({{"3FX", QVariantList{"GBP/USD"}}}) << false;
        QTest::addRow("favourites: one added, one removed")
            << storedEur << QStringList{"fav GBP/USD", "fav EUR/USD"}
            << listJson({{"3FX", QVariantList{kEurUsd}}}, {kEurUsd, "XAU/USD"})
            << listJson({{"3FX", QVariantList{kEurUsd}}}, {"GBP/USD", "XAU/USD"}) << true;
        QTest::addRow("the settings' whole list, as its changes")
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}})
            << QStringList{"replace EUR/USD_3FX|XAU/USD_3Metals|US30_7"}
            << listJson({{"3FX", QVariantList{"GBP/USD", "EUR/GBP"}}})
            << listJson({{"3FX", QVariantList{"EUR/GBP"}},
                         {"3Metals", QVariantList{"XAU/USD"}},
                         {"7", QVariantList{"US30"}}})
            << true;
        QTest::addRow("an answer of one array, by tab key first")
            << storedEur << QStringList{"toggle XAU/USD_3Metals"}
            << QVariantMap{{"default_symbol_list", QVariantList{"GBP/USD", kEurUsd}},
                           {"fav_symbol_list", QVariantList{}}}
            << listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}, {"3Metals", QVariantList{"XAU/USD"}}})
            << true;
        QTest::addRow("an empty answer gets the adds alone")
            << storedEur << QStringList{"toggle GBP/USD_3FX"} << QVariantMap()
            << QVariantMap{{"default_symbol_list", QVariantMap{{"3FX", QVariantList{"GBP/USD"}}}}} << true;
    }

    void editsBeforeTheListAreReplayed()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, edits);
        QFETCH(QVariantMap, answer);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, uploaded);

        manager().resetJson(stored);
        for (const QString &edit : edits) {
            const QString verb = edit.section(u' ', 0, 0);
            const QString item = edit.section(u' ', 1);
            if (verb == u"toggle") {
                manager().setSymbolArr({item});
            } else if (verb == u"delete") {
                manager().deleteSymbolArr({item});
            } else if (verb == u"fav") {
                manager().setFavoritesArr({item});
            } else {
                manager().updateSymbolArr(item.split(u'|'));
            }
            manager().uploadData();
        }
        QVERIFY(m_backOffice->puts.isEmpty());

        const auto lists = buildLists(answer);
        QTRY_VERIFY(manager().remoteListKnown());
        const QVariantMap json = manager().symbolJson();
        QCOMPARE(TradeManager::defaultLists(json), TradeManager::defaultLists(expected));
        QCOMPARE(TradeManager::favoriteNames(json), TradeManager::favoriteNames(expected));
        QVERIFY(manager().heldEdits().isEmpty());
        // Shown as stored.
        QStringList shown;
        for (const TradeListModelPtr &tab : std::as_const(lists->usedTabs)) {
            if (tab->secType != 0) {
                shown.append(names(tab->symbols));
            }
        }
        QStringList storedNames = TradeManager::defaultNames(json);
        storedNames.sort();
        shown.sort();
        QCOMPARE(shown, storedNames);
        QStringList favorites = names(lists->usedTabs.first()->symbols);
        QCOMPARE(favorites, TradeManager::favoriteNames(json));
        if (uploaded) {
            QTRY_COMPARE(m_backOffice->puts.size(), 1);
            QCOMPARE(m_backOffice->puts.first(), json);
            QTRY_VERIFY(!manager().needUpload);
        } else {
            QCoreApplication::processEvents();
            QVERIFY(m_backOffice->puts.isEmpty());
        }
    }

    // A removal waits for the back office; before its list is known it waits
    // for that list too, then goes after the replayed edits.
    void removalBeforeTheListWaitsForIt()
    {
        manager().resetJson(listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}));
        manager().setSymbolArr({QStringLiteral("XAU/USD_3Metals")});
        manager().uploadData();
        std::optional<bool> removed;
        const QVariantMap after = manager().symbolDictAfterDeleteSymbolArr({QStringLiteral("GBP/USD_3FX")});
        manager().uploadData(after, [&removed](bool ok) { removed = ok; });
        QCoreApplication::processEvents();
        QVERIFY(!removed);
        QVERIFY(m_backOffice->puts.isEmpty());

        const auto lists = buildLists(listJson({{"3FX", QVariantList{"GBP/USD", "EUR/GBP"}}}));
        QTRY_VERIFY(removed.has_value());
        QVERIFY(*removed);
        QTRY_VERIFY(!manager().uploadInFlight());
        QCOMPARE(m_backOffice->puts.size(), 2);
        QCOMPARE(TradeManager::defaultLists(m_backOffice->puts.first()).value("3Metals"),
                 QStringList{"XAU/USD"});
        QCOMPARE(TradeManager::defaultLists(m_backOffice->puts.first()).value("3FX"),
                 (QStringList{"GBP/USD", "EUR/GBP"}));
        QCOMPARE(TradeManager::defaultLists(m_backOffice->puts.last()).value("3FX"), QStringList{"EUR/GBP"});
        QCOMPARE(TradeManager::defaultLists(m_backOffice->puts.last()).value("3Metals"),
                 QStringList{"XAU/USD"});
    }

    // Three failed reads: a waiting removal is told it did not happen; the
    // edits stay held for a read that succeeds.
    void failedReadsFailAWaitingRemoval()
    {
        manager().resetJson(listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}));
        manager().setSymbolArr({QStringLiteral("XAU/USD_3Metals")});
        std::optional<bool> removed;
        manager().uploadData(manager().symbolDictAfterDeleteSymbolArr({QStringLiteral("GBP/USD_3FX")}),
                             [&removed](bool ok) { removed = ok; });
        m_port->symbols = dictionary();
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QTRY_VERIFY(removed.has_value());
        QVERIFY(!*removed);
        QCOMPARE(m_backOffice->gets, 3);
        QVERIFY(m_backOffice->puts.isEmpty());
        QCOMPARE(manager().heldEdits().size(), 1);
        QCOMPARE(tabsOf(lists.usedTabs).value("Metals"), QStringList{"XAU/USD"});
        QCOMPARE(tabsOf(lists.usedTabs).value("Forex"), (QStringList{kEurUsd, "GBP/USD"}));

        m_backOffice->getAnswers = {{0, listJson({{"3FX", QVariantList{"EUR/GBP"}}})}};
        QCoro::waitFor(lists.getBoSymbolList());
        QCOMPARE(tabsOf(lists.usedTabs).value("Metals"), QStringList{"XAU/USD"});
        QCOMPARE(tabsOf(lists.usedTabs).value("Forex"), QStringList{"EUR/GBP"});
        QTRY_COMPARE(m_backOffice->puts.size(), 1);
    }

    // Held edits and uploads belong to their account: another account's list
    // gets none of them, and until that list is read nothing is uploaded to it.
    void heldEditsStayWithTheirAccount()
    {
        manager().resetJson(listJson({{"3FX", QVariantList{kEurUsd}}}));
        manager().setSymbolArr({QStringLiteral("GBP/USD_3FX")});
        std::optional<bool> removed;
        manager().uploadData(manager().symbolDictAfterDeleteSymbolArr({QStringLiteral("EUR/USD_3FX")}),
                             [&removed](bool ok) { removed = ok; });
        session().userInfo().account = QStringLiteral("10002");
        const auto lists = buildLists(listJson({{"3FX", QVariantList{"EUR/GBP"}}}));
        QTRY_VERIFY(manager().remoteListKnown());
        QTRY_VERIFY(removed.has_value());
        QVERIFY(!*removed);
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), QStringList{"EUR/GBP"});
        QVERIFY(m_backOffice->puts.isEmpty());

        // A switch back: the list read was another account's, so an edit now is held.
        session().userInfo().account = QStringLiteral("10001");
        QVERIFY(!manager().remoteListKnown());
        manager().setSymbolArr({QStringLiteral("US30_7")});
        manager().uploadData();
        QCoreApplication::processEvents();
        QVERIFY(m_backOffice->puts.isEmpty());
        QCOMPARE(manager().heldEdits().size(), 1);

        // Sign-out drops what is held.
        manager().clear();
        QVERIFY(manager().heldEdits().isEmpty());
    }

    void newSignInWithoutProfileListBuildsAndStoresDefaults()
    {
        session().isNewLoginProcess = true;
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QCOMPARE(m_backOffice->gets, 0);
        auto na = makeSymbol(QStringLiteral("NA1"), SecurityType::na, 5);
        QList<SymbolPtr> symbols = dictionary();
        symbols.append(na);
        lists.onSymbolList(symbols);
        QCOMPARE(tabsOf(lists.usedTabs).value("Forex"), (QStringList{kEurUsd, "GBP/USD", "EUR/GBP"}));
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"),
                 (QStringList{kEurUsd, "GBP/USD", "EUR/GBP"}));
        // A symbol of type na (tab id 0) that is shown sits in the favourites tab.
        QCOMPARE(tabsOf(lists.usedTabs).value("Favorites"), QStringList{"NA1"});
        QVERIFY(!store().getString(manager().getKey()).isEmpty());

        // An empty dictionary empties the map and leaves the tabs.
        lists.onSymbolList({});
        QVERIFY(manager().symbols().isEmpty());
        QVERIFY(!lists.usedTabs.isEmpty());
        session().isNewLoginProcess = false;
    }

    // A dictionary fills the symbol map with one change notice, not one per symbol.
    void dictionaryFillsTheMapWithOneNotice()
    {
        session().isNewLoginProcess = true;
        // One slice whatever the machine's speed (slices are cut by time).
        TradeListViewModel::setSliceSymbolsForTest(1000);
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        const QList<SymbolPtr> symbols = forexDictionary(300);
        QSignalSpy changed(&manager().symbols(), &SymbolMap::changed);
        lists.onSymbolList(symbols);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(manager().symbols().size(), symbols.size());
        QCOMPARE(manager().symbols().modelOf(symbols.last()),
                 manager().symbols().value(symbols.last()->sym).get());
        session().isNewLoginProcess = false;
    }

    // Each trade manager keeps its own symbol map: the lists of one fill and
    // empty only theirs, and a quote finds no model in the other's.
    void eachManagerHasItsOwnMap()
    {
        session().isNewLoginProcess = true;
        TradeListViewModel::setSliceSymbolsForTest(1000);
        TradeManager other(m_port, m_http, session(), store());
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        TradeListViewModel otherLists(nullptr, m_symbolChanges, m_quotes, m_events, other, m_connection,
                                      m_configs, session());
        lists.start();
        otherLists.start();
        const QList<SymbolPtr> symbols = forexDictionary(20);
        lists.onSymbolList(symbols);
        QCOMPARE(manager().symbols().size(), symbols.size());
        QVERIFY(other.symbols().isEmpty());
        QCOMPARE(other.symbols().modelOf(symbols.first()), nullptr);

        otherLists.onSymbolList(symbols.mid(0, 5));
        QCOMPARE(other.symbols().size(), 5);
        QCOMPARE(manager().symbols().size(), symbols.size());
        QVERIFY(other.symbols().value(symbols.first()->sym) !=
                manager().symbols().value(symbols.first()->sym));

        otherLists.onSymbolList({});
        QVERIFY(other.symbols().isEmpty());
        QCOMPARE(manager().symbols().size(), symbols.size());
        session().isNewLoginProcess = false;
    }

    // A large dictionary is listed a slice at a time: the event loop runs
    // between two slices, and the tabs come once, in dictionary order.
    void listingYieldsBetweenSlices()
    {
        session().isNewLoginProcess = true;
        TradeListViewModel::setSliceSymbolsForTest(100);
        QStringList order;
        TradeListViewModel lists([&order](bool) { order << QStringLiteral("listed"); }, m_symbolChanges,
                                 m_quotes, m_events, manager(), m_connection, m_configs, session());
        lists.start();
        const QList<SymbolPtr> symbols = forexDictionary(250);
        lists.onSymbolList(symbols);
        QMetaObject::invokeMethod(
            &lists, [&order] { order << QStringLiteral("another turn"); }, Qt::QueuedConnection);
        QVERIFY(lists.listing());
        QVERIFY(manager().symbols().isEmpty());
        QVERIFY(order.isEmpty());
        QCoreApplication::processEvents(); // the second slice
        QCOMPARE(order, QStringList{QStringLiteral("another turn")});
        QCoreApplication::processEvents(); // the third slice, then the tabs
        QCOMPARE(order, (QStringList{QStringLiteral("another turn"), QStringLiteral("listed")}));
        QVERIFY(!lists.listing());
        QStringList expected;
        for (const SymbolPtr &symbol : symbols) {
            expected << symbol->sym;
        }
        QCOMPARE(tabsOf(lists.usedTabs).value("Forex"), expected);
        QCOMPARE(manager().symbols().size(), symbols.size());
    }

    void largeListingTakesItsStepsInOrder_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("serverVersion");
        QTest::addRow("5 digits") << 5 << 0;
        QTest::addRow("3 digits, MT gateway") << 3 << 1;
        QTest::addRow("2 digits") << 2 << 0;
        QTest::addRow("0 digits, MT gateway") << 0 << 1;
    }

    // After its models, a large dictionary's listing goes on in steps with
    // the event loop between them (the tabs filled a slice at a time while
    // the old tabs stay shown), its effects in the order a trader sees them:
    // the map filled and the quotes subscribed together, the new tabs shown
    // with their rows in one turn, the dictionary stored last. The tabs are
    // the ones a listing in one task makes.
    void largeListingTakesItsStepsInOrder()
    {
        QFETCH(int, digits);
        QFETCH(int, serverVersion);
        m_configs.serverVersion = serverVersion;
        session().isNewLoginProcess = true;
        QList<SymbolPtr> symbols = forexDictionary(250);
        for (const SymbolPtr &symbol : std::as_const(symbols)) {
            symbol->dec = digits;
        }
        m_port->profileJson = listJson({{"3FX", QVariantList{"S00007/USD", "S00003/USD"}}}, {"S00003/USD"});

        // The same dictionary listed in one task.
        TradeListViewModel::setSliceSymbolsForTest(1000);
        QMap<QString, QStringList> expectedTabs;
        {
            TradeListViewModel once(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                    m_configs, session());
            once.start();
            once.onSymbolList(symbols);
            QVERIFY(!once.listing());
            expectedTabs = tabsOf(once.usedTabs);
            once.clear();
        }
        QVERIFY(!expectedTabs.isEmpty());
        if (serverVersion == 0) {
            QCOMPARE(expectedTabs.value("Forex").mid(0, 2), (QStringList{"S00007/USD", "S00003/USD"}));
        }
        m_port->calls.clear();
        TradeCacheDataManager::deleteAll(session());

        TradeListViewModel::setSliceSymbolsForTest(100);
        TradeListViewModel::setStepTurnsForTest(true);
        const auto restore = qScopeGuard([] { TradeListViewModel::setStepTurnsForTest(false); });
        int rowsShown = 0;
        TradeListViewModel lists([&rowsShown](bool) { ++rowsShown; }, m_symbolChanges, m_quotes, m_events,
                                 manager(), m_connection, m_configs, session());
        lists.start();
        lists.onSymbolList(dictionary());
        for (int turn = 0; turn < 20 && lists.listing(); ++turn) {
            QCoreApplication::processEvents();
        }
        QVERIFY(!lists.listing());
        QVERIFY(!lists.usedTabs.isEmpty());
        const QList<TradeListModelPtr> oldTabs = lists.usedTabs;
        QCoreApplication::processEvents(); // the small dictionary's storing
        TradeCacheDataManager::deleteAll(session());
        rowsShown = 0;
        m_port->calls.clear();

        lists.onSymbolList(symbols);
        // What each turn showed: map, subscribed, tabs (new ones shown), rows, stored.
        QStringList turns;
        for (int turn = 0; turn < 40; ++turn) {
            const bool mapped = manager().symbols().size() == symbols.size();
            const bool subscribed = m_port->calls.contains(QStringLiteral("init"));
            const bool tabsShown = lists.usedTabs != oldTabs;
            const bool stored = TradeCacheDataManager::findAllModels(session()).size() == symbols.size();
            turns << QStringLiteral("%1%2%3%4%5")
                         .arg(mapped ? "m" : "-", subscribed ? "s" : "-", tabsShown ? "t" : "-",
                              rowsShown > 0 ? "r" : "-", stored ? "d" : "-");
            if (stored) {
                break;
            }
            QCoreApplication::processEvents();
        }
        turns.removeDuplicates();
        QCOMPARE(turns, (QStringList{"-----", "ms---", "mstr-", "mstrd"}));
        QCOMPARE(rowsShown, 1);
        QCOMPARE(tabsOf(lists.usedTabs), expectedTabs);
        QCOMPARE(manager().symbols().size(), symbols.size());
    }

    // The steps of a large listing yield: the lists, each slice of the tabs
    // and each step after them take a turn of their own after the last
    // model's.
    void largeListingYieldsBetweenSteps()
    {
        session().isNewLoginProcess = true;
        TradeListViewModel::setSliceSymbolsForTest(100);
        TradeListViewModel::setStepTurnsForTest(true);
        const auto restore = qScopeGuard([] { TradeListViewModel::setStepTurnsForTest(false); });
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        lists.onSymbolList(forexDictionary(250));
        int turns = 0;
        while (lists.listing() && turns < 40) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY(!lists.listing());
        // Models 3 slices, lists 1, tabs 3 slices, map and subscription 1, order 1, shown 1.
        QCOMPARE(turns, 2 + 1 + 1 + 3 + 1 + 1);
    }

    // A listing under way ends for a newer dictionary (which alone is listed) or a clear.
    void listingEndsForNewerDictionaryOrClear_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addRow("newer dictionary") << true;
        QTest::addRow("cleared") << false;
    }

    void listingEndsForNewerDictionaryOrClear()
    {
        QFETCH(bool, newer);
        session().isNewLoginProcess = true;
        TradeListViewModel::setSliceSymbolsForTest(100);
        int callbacks = 0;
        TradeListViewModel lists([&callbacks](bool) { ++callbacks; }, m_symbolChanges, m_quotes, m_events,
                                 manager(), m_connection, m_configs, session());
        lists.start();
        lists.onSymbolList(forexDictionary(250));
        const QList<SymbolPtr> second = forexDictionary(50, 1000);
        if (newer) {
            lists.onSymbolList(second);
        } else {
            lists.clear();
        }
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
        }
        QVERIFY(!lists.listing());
        QCOMPARE(callbacks, newer ? 1 : 0);
        QCOMPARE(manager().symbols().size(), newer ? second.size() : 0);
        if (newer) {
            QCOMPARE(tabsOf(lists.usedTabs).value("Forex").first(), second.first()->sym);
        }
    }

    // New sign-in process: the first dictionary shows the profile's list. A
    // later one of the same account (a re-login) keeps the list as the trader
    // edited it since, shown against the new dictionary, and sends nothing.
    // After an account switch, and in a new sign-in, the profile counts again.
    void laterDictionaryKeepsTheEditedList()
    {
        session().isNewLoginProcess = true;
        m_port->profileJson = listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}, {kEurUsd});
        auto lists = std::make_unique<TradeListViewModel>(nullptr, m_symbolChanges, m_quotes, m_events,
                                                          manager(), m_connection, m_configs, session());
        lists->start();
        lists->onSymbolList(dictionary());
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), (QStringList{kEurUsd, "GBP/USD"}));
        QVERIFY(manager().remoteListKnown());

        manager().setSymbolArr({QStringLiteral("XAU/USD_3Metals")});
        manager().deleteSymbolArr({QStringLiteral("GBP/USD_3FX")});
        manager().setFavoritesArr({QStringLiteral("XAU/USD")});
        QTRY_VERIFY(!manager().needUpload);
        const QVariantMap edited = manager().symbolJson();
        QCOMPARE(m_backOffice->puts.size(), 1);

        // The re-login's dictionary lacks GBP/USD and EUR/GBP; US30 is new.
        QList<SymbolPtr> again = dictionary();
        again.removeAt(4);
        again.removeAt(1);
        lists->onSymbolList(again);
        QCOMPARE(tabsOf(lists->usedTabs), (QMap<QString, QStringList>{{"Favorites", {"XAU/USD", kEurUsd}},
                                                                      {"Forex", {kEurUsd}},
                                                                      {"Metals", {"XAU/USD"}},
                                                                      {"CFD", {}}}));
        QCOMPARE(manager().symbolJson(), edited);
        QCOMPARE(manager().favoritesArr(), (QStringList{"XAU/USD", kEurUsd}));
        QVERIFY(manager().symbols().value("XAU/USD")->isUsed());
        QVERIFY(!manager().symbols().contains("GBP/USD"));
        QCOMPARE(m_port->category(EssentialSymbolType::market), (QStringList{kEurUsd, "XAU/USD"}));
        QCoreApplication::processEvents();
        QCOMPARE(m_backOffice->puts.size(), 1);
        QVERIFY(!manager().needUpload);

        // An account switch: the next dictionary shows that account's profile.
        session().userInfo().account = QStringLiteral("10002");
        m_port->profileJson = listJson({{"3FX", QVariantList{"EUR/GBP"}}});
        lists->onSymbolList(dictionary());
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), QStringList{"EUR/GBP"});
        QVERIFY(manager().remoteListKnown());

        // Sign-out, then a new sign-in: its first dictionary shows the profile.
        lists->clear();
        lists.reset();
        manager().clear();
        session().userInfo().account = QStringLiteral("10001");
        m_port->profileJson = listJson({{"3FX", QVariantList{"GBP/USD"}}});
        TradeListViewModel next(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                m_configs, session());
        next.start();
        next.onSymbolList(dictionary());
        QCOMPARE(tabsOf(next.usedTabs).value("Forex"), QStringList{"GBP/USD"});
        QCOMPARE(TradeManager::defaultLists(manager().symbolJson()).value("3FX"), QStringList{"GBP/USD"});
    }

    void lateCacheResultDoesNotReplaceFresherTabs()
    {
        session().userInfo().account = QStringLiteral("10001");
        QVERIFY(TradeCacheDataManager::saveSymbols(
            session(), {makeSymbol(QStringLiteral("OLD/ONE"), SecurityType::FOR, 0)}));
        manager().resetJson(listJson({{"3FX", QVariantList{"OLD/ONE"}}}));
        // The back office answers before the cache read's turn comes.
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd}}}));
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), QStringList{kEurUsd});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(tabsOf(lists->usedTabs).value("Forex"), QStringList{kEurUsd});
        QVERIFY(!manager().symbols().contains("OLD/ONE"));
    }

    void cacheDrawsTabsBeforeTheServer()
    {
        QVERIFY(TradeCacheDataManager::saveSymbols(session(), dictionary()));
        manager().resetJson(listJson({{"3FX", QVariantList{"GBP/USD"}}}));
        manager().resetData();
        m_backOffice->getAnswers = {};
        session().isNewLoginProcess = true;
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        QTRY_COMPARE(tabsOf(lists.usedTabs).value("Forex"), QStringList{"GBP/USD"});
        // Quotes are not subscribed from the cache.
        QVERIFY(!m_port->calls.contains("init"));
        session().isNewLoginProcess = false;
    }

    // ---- quotes, depth and the connection ---------------------------------------------------

    void quotesReachTheModelAndResetTheCode()
    {
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd}}}));
        QTRY_VERIFY(manager().symbols().contains(kEurUsd));
        const SymbolModelPtr model = manager().symbols().value(kEurUsd);
        m_connection.setValue(ConnectedStatusCode::connecting);
        MarketData quote;
        quote.type = MarketDataType::L1;
        quote.symbol = m_port->symbols.first();
        quote.bids.append({1.1010, 1, {}});
        quote.asks.append({1.1012, 1, {}});
        m_quotes.post(quote);
        QTRY_COMPARE(model->bidPrice().priceText(), QStringLiteral("1.10100"));
        QCOMPARE(model->bidPrice().priceType, PriceType::up);
        QCOMPARE(m_connection.value(), ConnectedStatusCode::connected);
        // A quote of a symbol without a model still counts for the connection.
        m_connection.setValue(ConnectedStatusCode::connecting);
        quote.symbol = makeSymbol(QStringLiteral("NOT/LISTED"), SecurityType::FOR, 9);
        lists->onQuote(quote);
        QCOMPARE(m_connection.value(), ConnectedStatusCode::connected);
    }

    // A drop shows as lost at once (it used to show as "connecting", with the
    // dots running green, until the quick reconnection gave up about 30 s
    // later), and stays lost through the attempts until a login succeeds.
    void connectionCodeThroughDropGiveUpAndRecovery()
    {
        TradeListViewModel lists(nullptr, m_symbolChanges, m_quotes, m_events, manager(), m_connection,
                                 m_configs, session());
        lists.start();
        const auto step = [&](ConnectionStatus status, int code) {
            lists.onConnectionStatus(status);
            QCOMPARE(m_connection.value(), code);
        };
        step(ConnectionStatus::loginDone, ConnectedStatusCode::connected);
        step(ConnectionStatus::disconnected, ConnectedStatusCode::lost);
        step(ConnectionStatus::connecting, ConnectedStatusCode::lost);
        step(ConnectionStatus::connected, ConnectedStatusCode::lost);
        step(ConnectionStatus::multipleReconnectFail, ConnectedStatusCode::lost);
        step(ConnectionStatus::loginInProgress, ConnectedStatusCode::lost);
        step(ConnectionStatus::loginDone, ConnectedStatusCode::connected);
        // In the background too.
        m_port->foreground = false;
        step(ConnectionStatus::disconnected, ConnectedStatusCode::lost);
        // Connecting with nothing lost before (a reconnect asked for while up).
        QCOMPARE(TradeListViewModel::connectionCodeFor(ConnectionStatus::connecting,
                                                       ConnectedStatusCode::connected),
                 ConnectedStatusCode::connecting);
    }

    void depthSubscription()
    {
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd, "GBP/USD"}}}));
        QTRY_VERIFY(manager().symbols().contains("GBP/USD"));
        m_port->takeCalls();

        QCoro::waitFor(manager().subscribeMarketDataForDesktop(kEurUsd, 1, false));
        QCOMPARE(m_port->takeCalls(), QStringList{"sub EUR/USD"});
        MarketController *controller = manager().marketController();
        QVERIFY(controller);
        // The same view asking again sends nothing.
        QCoro::waitFor(manager().subscribeMarketDataForDesktop(kEurUsd, 1, false));
        QVERIFY(m_port->takeCalls().isEmpty());

        manager().updateSubscribe(depth(m_port->symbols.first(), 1.1));
        QCOMPARE(controller->market().bids.size(), 1);
        QCOMPARE(controller->market().bids.first().price, QStringLiteral("1.10000"));
        QCOMPARE(controller->market().bids.first().size, QStringLiteral("1.5K"));
        QCOMPARE(controller->market().asks.first().size, QStringLiteral("2.5M"));
        // Depth of another symbol is ignored.
        manager().updateSubscribe(depth(m_port->symbols.at(1), 1.3));
        QCOMPARE(controller->market().bids.first().price, QStringLiteral("1.10000"));

        // A new stamp: unsubscribe, a 200 ms pause, then the book empties and it subscribes again.
        auto again = manager().subscribeMarketDataForDesktop(kEurUsd, 2, false);
        QCOMPARE(m_port->takeCalls(), (QStringList{"clearL2 EUR/USD", "unsub EUR/USD"}));
        m_clock->advance(199);
        QVERIFY(m_port->calls.isEmpty());
        QCOMPARE(controller->market().bids.size(), 1);
        m_clock->advance(1);
        QTRY_VERIFY(!m_port->calls.isEmpty());
        QCOMPARE(m_port->takeCalls(), QStringList{"sub EUR/USD"});
        QVERIFY(controller->market().bids.isEmpty());

        // Another symbol: the book empties at once, the old one is unsubscribed without waiting.
        manager().updateSubscribe(depth(m_port->symbols.first(), 1.1));
        QCoro::waitFor(manager().subscribeMarketDataForDesktop("GBP/USD", 2, false));
        QCOMPARE(m_port->takeCalls(), (QStringList{"clearL2 EUR/USD", "unsub EUR/USD", "sub GBP/USD"}));
        QCOMPARE(manager().marketController(), controller);
        QCOMPARE(controller->symbol.value_or(QString()), QStringLiteral("GBP/USD"));
        QVERIFY(controller->market().bids.isEmpty());

        // A refused subscribe is asked again once by the next quote while connected.
        m_port->subscribeSucceeds = false;
        auto refused = manager().subscribeMarketDataForDesktop("GBP/USD", 3, false);
        m_clock->advance(200);
        QTRY_VERIFY(manager().l2SubscribeFailed());
        m_port->takeCalls();
        m_port->subscribeSucceeds = true;
        MarketData quote;
        quote.type = MarketDataType::L1;
        quote.symbol = m_port->symbols.at(1);
        quote.bids.append({1.3, 1, {}});
        lists->onQuote(quote);
        m_clock->advance(200);
        QTRY_VERIFY(m_port->calls.contains("sub GBP/USD"));
        QVERIFY(!manager().l2SubscribeFailed());

        // Not connected: nothing is sent, the controller follows; the login subscribes it.
        m_port->canExecute = false;
        m_port->takeCalls();
        QCoro::waitFor(manager().subscribeMarketDataForDesktop(kEurUsd, 3, false));
        QVERIFY(!m_port->calls.contains("sub EUR/USD"));
        QCOMPARE(controller->symbol.value_or(QString()), kEurUsd);
        m_port->canExecute = true;
        lists->onConnectionStatus(ConnectionStatus::loginDone);
        m_clock->advance(200);
        QTRY_VERIFY(m_port->calls.contains("sub EUR/USD"));

        // An unknown name changes nothing.
        QCoro::waitFor(manager().subscribeMarketDataForDesktop("NOPE", 9, true));
        QCOMPARE(controller->symbol.value_or(QString()), kEurUsd);

        manager().clear();
        QVERIFY(!manager().marketController());
        QVERIFY(manager().tradeLists.isEmpty());
    }

    void signOutDuringThePauseEndsTheSequence()
    {
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd}}}));
        QTRY_VERIFY(manager().symbols().contains(kEurUsd));
        QCoro::waitFor(manager().subscribeMarketDataForDesktop(kEurUsd, 1, false));
        auto again = manager().subscribeMarketDataForDesktop(kEurUsd, 2, false);
        m_port->takeCalls();
        manager().clear();
        m_clock->advance(200);
        QCoreApplication::processEvents();
        QVERIFY(!manager().marketController());
        QVERIFY(m_port->calls.isEmpty());
    }

    void depthThrottleRunsTheLatestDroppedUpdate()
    {
        const auto lists = buildLists(listJson({{"3FX", QVariantList{kEurUsd}}}));
        QTRY_VERIFY(manager().symbols().contains(kEurUsd));
        QCoro::waitFor(manager().subscribeMarketDataForDesktop(kEurUsd, 1, false));
        MarketController *controller = manager().marketController();
        QSignalSpy books(controller, &MarketController::marketChanged);
        const SymbolPtr symbol = m_port->symbols.first();

        lists->onQuote(depth(symbol, 1.1001));
        QCOMPARE(books.count(), 1);
        m_clock->advance(10);
        lists->onQuote(depth(symbol, 1.1002));
        m_clock->advance(10);
        lists->onQuote(depth(symbol, 1.1003));
        // Two updates inside 30 ms: the book waits ...
        QCOMPARE(books.count(), 1);
        QCOMPARE(controller->market().bids.first().price, QStringLiteral("1.10010"));
        // ... and shows the latest of them when the interval ends.
        m_clock->advance(10);
        QCOMPARE(books.count(), 2);
        QCOMPARE(controller->market().bids.first().price, QStringLiteral("1.10030"));
        // Quiet for a while: the next update goes straight through.
        m_clock->advance(100);
        lists->onQuote(depth(symbol, 1.1004));
        QCOMPARE(books.count(), 3);
    }

    // ---- order toasts ---------------------------------------------------------------------------

    void orderToastMemory()
    {
        const QVariantMap one{{"qty", 1}};
        for (int i = 0; i < 6; ++i) {
            manager().orderLatestMessageAdd(QStringLiteral("m%1").arg(i), one);
        }
        QCOMPARE(manager().orderLatestMessageCount(), qsizetype(5));
        QVERIFY(!manager().orderLatestMessageContain("m0", one));
        QVERIFY(manager().orderLatestMessageContain("m5", one));
        QVERIFY(!manager().orderLatestMessageContain("m5", QVariantMap{{"qty", 2}}));
        QVERIFY(!manager().orderLatestMessageContain("m5", std::nullopt));
        QVERIFY(TradeManager::areMapsEqual(std::nullopt, std::nullopt));
        m_clock->advance(5999);
        QVERIFY(manager().orderLatestMessageContain("m5", one));
        manager().orderLatestMessageAdd("late", std::nullopt);
        m_clock->advance(5999);
        QCOMPARE(manager().orderLatestMessageCount(), qsizetype(5));
        m_clock->advance(1);
        QCOMPARE(manager().orderLatestMessageCount(), qsizetype(0));
    }

    // ---- controller -----------------------------------------------------------------------------

    // The chart's symbols follow the rows in a later turn (its first page
    // starts the web engine): a listener of the dictionary called after the
    // lists still sees the old chart selection; the next turn sets it.
    void chartSymbolsFollowTheRowsInALaterTurn()
    {
        manager().setRemoteListKnown(true);
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{0, listJson({{"3FX", QVariantList{"GBP/USD", kEurUsd}}}, {"GBP/USD"})}};
        auto controller =
            std::make_shared<TradeViewModel>(m_global, m_symbolChanges, m_quotes, m_events, manager(),
                                             m_connection, m_configs, session(), m_settingsChanges);
        controller->onReady();
        QTRY_VERIFY(controller->isLoaded());
        QTRY_COMPARE(session().userInfo().chartIndexInSymbols, 0); // one chart symbol, EUR/USD

        session().userInfo().chartIndexInSymbols = 5;
        QSignalSpy rowsTold(controller.get(), &TradeViewModel::updated);
        std::optional<int> indexAfterTheLists;
        m_events.on<QList<SymbolPtr>>(QStringLiteral("test"), this, [&](const QList<SymbolPtr> &) {
            indexAfterTheLists = session().userInfo().chartIndexInSymbols;
        });
        m_events.fire(dictionary());
        QTRY_VERIFY(indexAfterTheLists.has_value());
        QVERIFY(!rowsTold.isEmpty());
        QCOMPARE(*indexAfterTheLists, 5);
        QTRY_COMPARE(session().userInfo().chartIndexInSymbols, 0);
        m_events.off(QStringLiteral("test"));
    }

    void controllerSelectionSearchAndEdits()
    {
        manager().setRemoteListKnown(true);
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{0, listJson({{"3FX", QVariantList{"GBP/USD", kEurUsd}}}, {"GBP/USD"})}};
        auto controller =
            std::make_shared<TradeViewModel>(m_global, m_symbolChanges, m_quotes, m_events, manager(),
                                             m_connection, m_configs, session(), m_settingsChanges);
        QSignalSpy updates(controller.get(), &TradeViewModel::updated);
        controller->onReady();
        QTRY_VERIFY(controller->isLoaded());
        // EUR/USD is shown: it is the selected, expanded row.
        QVERIFY(controller->selectedSymbol());
        QCOMPARE(controller->selectedSymbol()->name(), kEurUsd);
        QVERIFY(controller->selectedSymbol()->isExpanded());
        QCOMPARE(names(controller->useSymbolModels()), (QStringList{"GBP/USD", kEurUsd}));
        QCOMPARE(names(controller->favoriteListModel()->symbols), QStringList{"GBP/USD"});

        // Normal rows: each shown tab with its symbols when expanded.
        QList<std::shared_ptr<TradeSymbolInterface>> rows = controller->currentTradeList();
        QCOMPARE(rows.size(), 3 + 2);
        QVERIFY(rows.first()->isTab());
        controller->updateListModel(controller->usedTradeList().first());
        QCOMPARE(controller->currentTradeList().size(), 3);
        controller->updateListModel(controller->usedTradeList().first());

        // Search: every tab row and the names holding "usd", hidden ones included.
        controller->searchAction(QStringLiteral("usd"));
        QCOMPARE(controller->editMode(), TradeEditMode::search);
        QStringList found;
        for (const auto &row : controller->currentTradeList()) {
            if (!row->isTab() && controller->searchResult(*row)) {
                found.append(static_cast<const SymbolModel &>(*row).name());
            }
        }
        QCOMPARE(found, (QStringList{"GBP/USD", kEurUsd, "XAU/USD"}));
        controller->startDeleteMode();
        controller->cancelDeleteMode();
        QCOMPARE(controller->editMode(), TradeEditMode::normal);
        QCOMPARE(controller->searchText().value_or(QString()), QStringLiteral("usd"));
        controller->cancelSearchMode();
        QVERIFY(!controller->searchText());

        // Adding a hidden symbol: into its tab, sorted by name, selected, subscribed.
        m_port->takeCalls();
        controller->addSymbolModel(QStringLiteral("EUR/GBP"));
        QCOMPARE(names(controller->usedTradeList().first()->symbols),
                 (QStringList{"EUR/GBP", kEurUsd, "GBP/USD"}));
        QCOMPARE(controller->selectedSymbol()->name(), QStringLiteral("EUR/GBP"));
        QVERIFY(!manager().symbols().value(kEurUsd)->isExpanded());
        QVERIFY(m_port->calls.contains("add market EUR/GBP"));
        QTRY_COMPARE(m_backOffice->puts.size(), 1);
        QVERIFY(TradeManager::defaultLists(m_backOffice->puts.last()).value("3FX").contains("EUR/GBP"));

        // Removing waits for the back office; a refusal moves nothing.
        m_backOffice->putSucceeds = false;
        controller->removeSymbolModel(kEurUsd);
        QTRY_COMPARE(m_backOffice->puts.size(), 2);
        QTRY_VERIFY(!manager().symbols().value(kEurUsd)->isRemoving());
        QVERIFY(names(controller->useSymbolModels()).contains(kEurUsd));
        m_backOffice->putSucceeds = true;
        m_backOffice->holdPuts = true;
        controller->removeSymbolModel(kEurUsd);
        QVERIFY(manager().symbols().value(kEurUsd)->isRemoving());
        m_backOffice->release();
        QTRY_VERIFY(!names(controller->useSymbolModels()).contains(kEurUsd));
        QVERIFY(!manager().symbols().value(kEurUsd)->isUsed());
        QVERIFY(names(controller->unUseTradeList().first()->symbols).contains(kEurUsd));
        QVERIFY(m_port->calls.contains("remove market EUR/USD"));
        QVERIFY(!TradeManager::defaultLists(manager().symbolJson()).value("3FX").contains(kEurUsd));

        // Un-favouriting drops the favourite quote need; favouriting subscribes nothing.
        m_backOffice->holdPuts = false;
        controller->collectionSymbolModel(QStringLiteral("GBP/USD"));
        QVERIFY(m_port->calls.contains("remove favorite GBP/USD"));
        QVERIFY(controller->favoriteListModel()->symbols.isEmpty());
        m_port->takeCalls();
        controller->collectionSymbolModel(QStringLiteral("GBP/USD"));
        QVERIFY(m_port->calls.isEmpty());
        QCOMPARE(names(controller->favoriteListModel()->symbols), QStringList{"GBP/USD"});
        QVERIFY(updates.count() > 0);
        controller->clear();
    }

    void selectionAfterRebuild()
    {
        m_port->symbols = dictionary();
        m_backOffice->getAnswers = {{0, listJson({{"3FX", QVariantList{"GBP/USD"}}})},
                                    {0, listJson({{"7", QVariantList{"US30"}}})}};
        auto controller =
            std::make_shared<TradeViewModel>(m_global, m_symbolChanges, m_quotes, m_events, manager(),
                                             m_connection, m_configs, session(), m_settingsChanges);
        controller->onReady();
        // Without EUR/USD shown, the first symbol of the first shown tab.
        QTRY_VERIFY(controller->selectedSymbol());
        QCOMPARE(controller->selectedSymbol()->name(), QStringLiteral("GBP/USD"));
        // No longer shown after a rebuild: no row stays expanded.
        QCoro::waitFor(controller->tradeListViewModel()->getBoSymbolList());
        QVERIFY(!controller->selectedSymbol());
        controller->clear();
    }

    void chartSymbolIndex_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        QTest::addRow("no names") << QStringList{} << 0 << -1;
        QTest::addRow("stored index inside") << QStringList{"A", "B"} << 1 << 1;
        QTest::addRow("outside: EUR/USD") << QStringList{"A", kEurUsd} << 5 << 1;
        QTest::addRow("outside, no EUR/USD") << QStringList{"A", "B"} << -1 << 0;
    }

    void chartSymbolIndex()
    {
        QFETCH(QStringList, names);
        QFETCH(int, stored);
        QFETCH(int, index);
        QCOMPARE(TradeViewModel::chartSymbolIndexFrom(names, stored), index);
    }
};

QTEST_MAIN(TestTradeLists)
#include "tst_trade_lists.moc"
