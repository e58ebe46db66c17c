// The program's side of one chart page, with a fake page and a fake history
// request on the manual clock: the debounced requests, the assembly of
// chunked answers and earlier history, live bars, the watchdog in every case,
// restarts, trade and ask lines, display changes and every page message.
#include "chart_test_support.h"
#include "support/fake_key_backend.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/chart/chart_data_model.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/time_utils.h"
#include "support/test_env.h"
#include "ui_kit/helpers/app_state_utils.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <optional>

using Status = MasterKeyBackend::Status;

namespace {

const QString kEur = QStringLiteral("EUR/USD");
const QString kGold = QStringLiteral("XAUUSD");
constexpr qint64 kMinute = 60'000;

// Prices derive from the close: for 1.1 the open is 1.099, the high 1.102 and the low 1.098, so
// the bar is always consistent (low below open and close, high above both). The time is built in
// UTC, which lets the tests compare milliseconds without any zone shift.
ChartBar bar(qint64 timeMs, double close)
{
    ChartBar made;
    made.time = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC);
    made.o = close - 0.001;
    made.h = close + 0.002;
    made.l = close - 0.002;
    made.c = close;
    made.v = 10;
    return made;
}

// Builds one part of an answer. The model matches an answer to its request by reqId, so that value
// and the symbol must echo the request being answered. Passing a foreign id is how the tests
// imitate a late or stray answer. A chunk alone does not finish a history: endMark() with the same
// id has to follow.
ChartData chunk(qint64 reqId, const QList<qint64> &times, const QString &symbol = kEur)
{
    ChartData data;
    data.request.reqId = reqId;
    data.request.sym = symbol;
    for (const qint64 time : times) {
        data.bars.append(bar(time, 1.1));
    }
    return data;
}

// Closes the answer that chunk() feeds. It goes through the same updateByChartHis() call as the
// bars, and only then does the model hand the collected history to the page. The mark carries no
// bars, so sending it without any chunk before it stands for an empty history.
ChartData endMark(qint64 reqId, const QString &symbol = kEur)
{
    return ChartData::endOfRequestMark(ChartRequest(reqId, symbol, ChartType::minute, 3, QDateTime(), 1));
}

// A price left out gives an empty book side, which is not the same as an entry priced 0:
// liveBars() expects a warning for the zero and silence for the missing entry. The time stamp
// comes from the installed clock, so a quote made right after an advance() carries exactly now().
MarketData quote(const SymbolPtr &symbol, std::optional<double> bid, std::optional<double> ask,
                 std::optional<double> high = std::nullopt, std::optional<double> low = std::nullopt)
{
    MarketData q;
    q.type = MarketDataType::L1;
    q.symbol = symbol;
    q.stMs = AppClock::current().currentMSecsSinceEpoch();
    if (bid) {
        q.bids.append(MDEntry{*bid, 1, {}});
    }
    if (ask) {
        q.asks.append(MDEntry{*ask, 1, {}});
    }
    q.h = high;
    q.l = low;
    return q;
}

} // namespace

// One object of this class serves the whole run, so whatever a test changes in a member is still
// there for the next one unless init() or cleanup() puts it back. Both run around each test
// function and, for functions with a _data companion, around each of its rows.
class TestChartDataModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Members are constructed in declaration order and destroyed in reverse, so the environment
    // exists before the store below it is constructed and outlives it.
    IsolatedTestEnvironment m_env;
    // The preferences store, opened by the first case and kept by the later
    // ones, and the signed-in state, made fresh from it for each test.
    SpUtils m_store;
    // The session holds on to m_store and the account settings are built from the session, so the
    // three are created in that order and released in the reverse one in cleanup().
    std::unique_ptr<Session> m_session;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // The server is pointed at this empty directory: the tests need its address and its origin
    // check, not real page assets.
    QTemporaryDir m_assets;
    // The foreground state the chart server reports focus and blur to.
    AppStateUtils m_appState;
    // The application information the server and the models share.
    AppUtils m_app;
    // The trading server's bus the chart server and the models tell the
    // chart views on, heard here; kept across the cases, emptied after each.
    BusinessEventBus m_events;
    std::unique_ptr<LocalWebServerManager> m_server;
    // The address messages from the page are said to come from. It is taken from the running
    // server, so the model's origin check accepts what send() delivers.
    QUrl m_origin;
    std::unique_ptr<ManualClock> m_clock;
    // Shared with the model, which takes its own reference, so a test can go on steering it: hold
    // keeps answers back, answer sets what comes back, clientExists and canExecute take the
    // connection away, and sent lists what went out.
    std::shared_ptr<FakeHistoryClient> m_client;
    // The model is given the raw pointer of this page through setController(), so the page has to
    // outlive the model. cleanup() releases the model first for that reason.
    std::unique_ptr<FakeWrapperController> m_page;
    std::unique_ptr<BusinessManager> m_business;
    std::unique_ptr<ChartDataModel> m_model;
    // The symbols the model can look up. A name outside this table yields a null pointer, which
    // symbolProperties() uses for its unknown symbol.
    QHash<QString, SymbolPtr> m_symbols;
    // What was fired on the bus above.
    QList<WSMsgType> m_fired;
    // The chart's line actions on their way to the books, heard here.
    EventBus m_chartLines{QStringLiteral("chartPanelEventBus")};
    QList<ChartPanelOrder> m_orderActions;
    QList<ChartPanelTicket> m_ticketActions;
    QStringList m_settingsEvents;
    QList<bool> m_loadingChanges;
    QList<bool> m_buttonChanges;

    ChartDataModel &model() { return *m_model; }
    qint64 now() const { return m_clock->currentMSecsSinceEpoch(); }

    // The value is pasted into the message as raw JSON, so a text needs its own quotes: "\"60\""
    // sends the text 60 and "3" sends the number 3. A null byte array, the default, leaves the
    // value member out altogether, which differs from sending the JSON word null.
    void send(const QString &key, const QByteArray &value = {})
    {
        QString text = QStringLiteral("{\"key\":\"") + key + u'"';
        if (!value.isNull()) {
            text += QStringLiteral(",\"value\":") + QString::fromUtf8(value);
        }
        model().onMessageReceived(text + u'}', m_origin);
    }
    // Brings the page to the state in which scripts reach it: it has to be loaded and to have
    // reported ready. The recorded calls are then wiped, so what a test counts afterwards starts
    // at zero and does not include the catch-up done on ready.
    void readyPage()
    {
        model().setWrapperLoaded(true);
        send(QStringLiteral("CHART_READY"));
        m_page->reset();
    }
    // A full request for the symbol, made when no other request is younger than
    // the delay, so it goes out at once; answers its id.
    qint64 requestHistory(const QString &symbol = kEur)
    {
        const int before = int(m_client->sent.size());
        model().queryChartCommand(symbol, QStringLiteral("test"), ChartDataModel::QueryOptions{});
        // Advancing by zero moves no time but runs the timers already due, which is what sends a
        // request that has no delay left.
        m_clock->advance(0);
        // The size is compared first because last() would otherwise return the id of an older
        // request. Zero means nothing went out, either because the request is still being
        // debounced or because there is no client.
        return m_client->sent.size() > before ? m_client->sent.last().request.reqId : 0;
    }
    // A complete answer of `count` one-minute bars, the newest one `newestAgeMs` old.
    qint64 loadHistory(int count = 3, qint64 newestAgeMs = kMinute, const QString &symbol = kEur)
    {
        // Needs the last full request to be older than the delay, else no request goes out, the id
        // is 0 and the bars below answer nothing. Tests that load twice advance the clock by 5000
        // ms in between.
        const qint64 id = requestHistory(symbol);
        QList<qint64> times;
        // Counts down so that the oldest bar comes first. With the defaults (3 bars, newest 60 s
        // old) the times are now minus 180 s, minus 120 s and minus 60 s.
        for (int i = count - 1; i >= 0; --i) {
            times << now() - newestAgeMs - i * kMinute;
        }
        model().updateByChartHis(chunk(id, times, symbol));
        model().updateByChartHis(endMark(id, symbol));
        return id;
    }
    // Parses the first argument of the latest setSymbol call. A null result means the page has
    // been given no history since its calls were last wiped, so callers check the pointer before
    // reading from it.
    std::shared_ptr<JsonDocument> lastSymbolProps() const
    {
        const QStringList arguments = m_page->lastArguments(QStringLiteral("setSymbol"));
        if (arguments.isEmpty()) {
            return nullptr;
        }
        return std::make_shared<JsonDocument>(arguments.first().toUtf8());
    }
    // A one-minute history 90 s old when the connection came back: the next
    // quote has the watchdog reload it.
    void watchdogReloadAfterReconnect()
    {
        readyPage();
        loadHistory();
        // Setting the flag does not reload anything by itself. The watchdog looks at it when a
        // quote arrives, and compares the age of the history at that moment, so the 90 s have to
        // pass before the quote.
        model().detector().reconnected = true; // the chart view heard reconnectWs
        m_clock->advance(90'000);
        quoteEur();
        m_clock->advance(0);
    }
    // One quote a second, and the requests they start sent.
    void quoteEverySecondFor(int seconds)
    {
        for (int second = 1; second <= seconds; ++second) {
            m_clock->advance(1000);
            quoteEur();
        }
        // A request started by one quote goes out with the next step of the loop. The last quote
        // has no such step, so its request is flushed here.
        m_clock->advance(0);
    }
    void quoteEur(double bid = 1.1, double ask = 1.2)
    {
        model().updateChartBarData(quote(m_symbols.value(kEur), bid, ask));
    }

private Q_SLOTS:
    // The server is started once for all tests, since its address does not depend on what they
    // change. Logging is switched to saving because several tests check their result by reading
    // the log.
    void initTestCase()
    {
        QVERIFY(Log::init(QStringLiteral("Zendra Chart Model Test")));
        Log::setSaveEnabled(true);
        m_server = std::make_unique<LocalWebServerManager>(m_appState, m_app, m_events);
        m_server->setAssetRoot(m_assets.path());
        const std::optional<QString> url = m_server->start(false);
        QVERIFY(url);
        // The path makes this a page address and not a bare origin, so the check in isPageOrigin()
        // gets an address with a path, as a real page has.
        m_origin = QUrl(*url + QStringLiteral("/index.html"));
    }
    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        // The key backends are in place before the store is opened. The first one finds a key of
        // 32 equal bytes and the second reports itself unavailable, so the store works without a
        // key kept on the machine.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        QCoro::waitFor(m_store.init());
        // Session switches logging by its stored preference; these tests read the log.
        m_session = std::make_unique<Session>(m_store);
        m_accountSettings.emplace(m_configs, *m_session);
        Log::setSaveEnabled(true);
        m_clock = std::make_unique<ManualClock>();
        // Installed before the client and the model are made, so that time stamps, debounce delays
        // and watchdog ages all follow this clock. Nothing moves until a test calls advance(),
        // which is why the tests can name exact milliseconds.
        AppClock::install(m_clock.get());
        m_client = std::make_shared<FakeHistoryClient>();

        // The two symbols differ in each property the page is told: 5 digits against 2, and
        // different security types. Only gold has a path group, which symbolProperties() expects
        // to replace the type on an MT gateway.
        auto eur = std::make_shared<Symbol>();
        eur->sym = kEur;
        eur->dec = 5;
        eur->secType = SecurityType::FOR;
        auto gold = std::make_shared<Symbol>();
        gold->sym = kGold;
        gold->dec = 2;
        gold->secType = SecurityType::Metals;
        gold->pathGroup = QStringLiteral("Metals\\Spot");
        m_symbols = {{kEur, eur}, {kGold, gold}};
        m_business = std::make_unique<BusinessManager>();
        // The manager gets a lookup but no client. The model is handed the fake client directly,
        // and managerWithoutClientAsksNothing() relies on this manager having none of its own.
        m_business->setSymbolMapLookup([this](const QString &name) { return m_symbols.value(name); });

        // The lists are members of the one test object, so what an earlier test recorded has to go
        // before the listeners below are added again.
        m_fired.clear();
        m_orderActions.clear();
        m_ticketActions.clear();
        m_settingsEvents.clear();
        m_loadingChanges.clear();
        m_buttonChanges.clear();
        m_events.on<WSMsgType>(QStringLiteral("test"), this, [this](WSMsgType t) { m_fired << t; });
        m_chartLines.on<ChartPanelOrder>(QStringLiteral("test"), this,
                                         [this](const ChartPanelOrder &line) { m_orderActions << line; });
        m_chartLines.on<ChartPanelTicket>(QStringLiteral("test"), this,
                                          [this](const ChartPanelTicket &line) { m_ticketActions << line; });
        m_accountSettings->changes().on<QString>(QStringLiteral("test"), this,
                                                 [this](const QString &event) { m_settingsEvents << event; });
        ChartLinks links;
        links.changeChartLoadingStates = [this](bool loading) {
            m_loadingChanges << loading;
        };
        links.showBuySellButtonsByPage = [this](bool show) {
            m_buttonChanges << show;
        };
        // The question goes to the real server, so the tests of refused messages exercise its
        // actual rule for which addresses belong to the page.
        links.isPageOrigin = [this](const QUrl &origin) {
            return m_server->isPageOrigin(origin);
        };
        links.lineActions = &m_chartLines;
        links.serverEvents = &m_events;

        m_page = std::make_unique<FakeWrapperController>();
        m_model = std::make_unique<ChartDataModel>(m_business.get(), m_app, m_configs, *m_accountSettings,
                                                   *m_session, m_store, std::nullopt, nullptr, m_client);
        // The links are in place before a page is attached and before any message arrives. Answers
        // to the page, such as the end of loading, leave through them.
        model().setLinks(std::move(links));
        model().setController(m_page.get());
    }
    void cleanup()
    {
        // The model goes first: it was built with references to the session, the settings and the
        // store, and with pointers to the manager and the page. Everything released below is
        // something it could still reach.
        m_model.reset();
        m_page.reset();
        m_client.reset();
        m_business.reset();
        // Drops the listeners that init() adds again. Without this each further test would hear
        // every event once more than the one before, and the counts of fired events would no
        // longer match.
        m_events.resetForTest();
        m_chartLines.resetForTest();
        // Back to the defaults, since tests change the theme, the language and the server version
        // here. The session and settings made in the next init() read this same object.
        m_configs = AppConfigs();
        m_accountSettings.reset();
        m_session.reset();
        // The installed clock is a plain pointer, so it is taken out before the clock it points to
        // is destroyed.
        AppClock::install(nullptr);
        m_clock.reset();
    }

    // ---- requests
    void firstRequestGoesOutOnTheNextTurn();
    void requestsWithinTheDelayAreDebounced();
    void loadMoreWaitsLongerAndNeedsAnEndTime_data();
    void loadMoreWaitsLongerAndNeedsAnEndTime();
    void reloadOfTheShownHistoryDoesNothing();
    void anotherSymbolSwitchesThePageAtOnce();
    void requestIdsNeverRepeat();
    void noClientSendsNothingAndStaysFree();
    void managerWithoutClientAsksNothing_data();
    void managerWithoutClientAsksNothing();
    // ---- history
    void historyArrivesInChunks();
    void endMarkAloneIsAnEmptyHistory();
    void earlierHistoryGoesInFront();
    void chunksOfOtherRequestsAreIgnored();
    void historyWaitsForThePage();
    void chunkAfterTheHistoryStartsANewBuffer();
    void symbolProperties_data();
    void symbolProperties();
    // ---- live bars
    void liveBars_data();
    void liveBars();
    void pushesOnlyWhatThePageShows_data();
    void pushesOnlyWhatThePageShows();
    void noPushWhileAFullRequestIsInFlight();
    void failedAnswerReloadsAtTheNextQuote();
    // ---- watchdog
    void reconnectReloadsAnOldHistory_data();
    void reconnectReloadsAnOldHistory();
    void unconfirmedReloadWarnsAndRetriesEvery30Seconds();
    void pageConfirmsTheReloadedHistory();
    void barsMissingMarksTheHistoryForReload();
    void stalePage_data();
    void stalePage();
    void restart_data();
    void restart();
    // ---- lines and display
    void linesNeedAReadyPage();
    void tradeAndAskLines();
    void themeAndLanguageChangedTogether();
    void displayChangesWaitForThePage();
    void serverZoneKnownBeforeThePageIsReadyGoesOnReady();
    void readyHidesTheSettingsButtonOfSmallCharts();
    void readyInEitherOrderCatchesUp_data();
    void readyInEitherOrderCatchesUp();
    void bigChartResetsTheHistorySettings();
    void mainChartKeepsItsIntervalOverARestart();
    void scriptErrorsAreLogged();
    void pageUrlFollowsTheApplication();
    // ---- page messages
    void seriesTypeMessage_data();
    void seriesTypeMessage();
    void lineActionsGoToTheBooks();
    void brokenPageActionsAreLoggedAndDropped_data();
    void brokenPageActionsAreLoggedAndDropped();
    void loadHistoryMessage();
    void historyMessagesOfTheWrongShape_data();
    void historyMessagesOfTheWrongShape();
    void pageAndWindowMessages();
    void messagesFromElsewhereAreRefused();
    void clearEndsTheModelsWork();
};

// ---- requests

void TestChartDataModel::firstRequestGoesOutOnTheNextTurn()
{
    // With the answer held back the request stays open, so the busy state can be observed before
    // it is released.
    m_client->hold = true;
    model().queryChartCommand(kEur, QStringLiteral("MainDataModel"), ChartDataModel::QueryOptions{});
    // The call only schedules the request. It goes out on the next turn of the clock, even with no
    // delay left, which gives a second call in the same turn the chance to replace it.
    QVERIFY(m_client->sent.isEmpty());
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), 1);
    const FakeHistoryClient::Sent &sent = m_client->sent.first();
    QCOMPARE(sent.request.sym, kEur);
    QCOMPARE(sent.request.type, ChartType::minute);
    QCOMPARE(sent.request.days, 3);
    QCOMPARE(sent.request.groupSize, 1);
    // The id is the time of sending in milliseconds. As no end time was asked for, the history
    // also ends at that moment.
    QCOMPARE(sent.request.reqId, now());
    QCOMPARE(sent.request.endTime.toMSecsSinceEpoch(), now());
    QCOMPARE(sent.orgTag, QStringLiteral("MainDataModel, EUR/USD"));
    QVERIFY(!sent.loadMore);
    QCOMPARE(model().chartData().request.reqId, sent.request.reqId);
    // A full request keeps the command busy until its answer.
    QVERIFY(model().command().busy());
    m_client->release(sent.request.reqId, {true, {}, {}});
    // The macro keeps processing events until the condition holds or its time runs out, so the
    // test does not depend on how many turns the release needs.
    QTRY_VERIFY(!model().command().busy());
}

void TestChartDataModel::requestsWithinTheDelayAreDebounced()
{
    requestHistory();
    QCOMPARE(m_client->sent.size(), 1);
    // With the first request at T, gold is asked for at T+500 and EUR/USD at T+600. The second
    // call starts the delay of 1000 ms afresh, so nothing has gone out at T+1599 and the request
    // leaves at T+1600. Gold is never sent.
    const qint64 first = now();
    m_clock->advance(500);
    model().queryChartCommand(kGold, QStringLiteral("a"), ChartDataModel::QueryOptions{});
    m_clock->advance(100);
    // A newer call replaces the waiting one, and waits the whole delay again.
    model().queryChartCommand(kEur, QStringLiteral("b"), ChartDataModel::QueryOptions{.days = 5});
    m_clock->advance(999);
    QCOMPARE(m_client->sent.size(), 1);
    m_clock->advance(1);
    QCOMPARE(m_client->sent.size(), 2);
    QCOMPARE(m_client->sent.last().request.sym, kEur);
    QCOMPARE(m_client->sent.last().request.reqId, first + 1600);
    // Well after the last request, the next one goes out at once.
    m_clock->advance(5000);
    model().queryChartCommand(kGold, QStringLiteral("c"), ChartDataModel::QueryOptions{});
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), 3);
}

// Zero counts as no end time, just like a missing value. Earlier history without a point to end at
// cannot be asked for, so both rows expect that nothing is sent.
void TestChartDataModel::loadMoreWaitsLongerAndNeedsAnEndTime_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("sent");
    QTest::addRow("end time") << QByteArray("1699990000000") << true;
    QTest::addRow("zero") << QByteArray("0") << false;
    QTest::addRow("no value") << QByteArray() << false;
}

void TestChartDataModel::loadMoreWaitsLongerAndNeedsAnEndTime()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, sent);
    readyPage();
    loadHistory();
    const int before = int(m_client->sent.size());
    m_clock->advance(100);
    send(QStringLiteral("LOAD_MORE"), value);
    // The delay for earlier history is 1500 ms and counts from the message, not from the last full
    // request. With the history loaded at T and the message at T+100, nothing has gone out at
    // T+1599 and the request leaves at T+1600.
    m_clock->advance(1499);
    QCOMPARE(m_client->sent.size(), before);
    m_clock->advance(1);
    QCOMPARE(m_client->sent.size(), before + (sent ? 1 : 0));
    if (sent) {
        const FakeHistoryClient::Sent &more = m_client->sent.last();
        QVERIFY(more.loadMore);
        QCOMPARE(more.request.endTime.toMSecsSinceEpoch(), 1699990000000LL);
        // The id is kept apart from that of the shown history, so that answers to both can be told
        // from each other while the shown request stays in place.
        QCOMPARE(model().loadMoreRequestId(), std::optional<qint64>(more.request.reqId));
        // Earlier history runs beside the shown one: nothing cleared, nothing busy.
        QCOMPARE(model().chartData().bars.size(), 3);
        QVERIFY(!model().command().busy());
    }
}

void TestChartDataModel::reloadOfTheShownHistoryDoesNothing()
{
    readyPage();
    loadHistory();
    m_clock->advance(5000);
    const int before = int(m_client->sent.size());
    // The default options describe the history already on the page (3 days of one-minute bars), so
    // a reload would bring the same bars and is not even queued. The next call asks for 7 days,
    // which differs, and goes out.
    model().queryChartCommand(kEur, QStringLiteral("t"), {.reloadBars = true});
    QVERIFY(!model().queryPending());
    model().queryChartCommand(kEur, QStringLiteral("t"), {.days = 7, .reloadBars = true});
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before + 1);
    QCOMPARE(model().chartConfig().days, 7);
    // The same again with resetCache: the shown history is replaced anyway.
    m_clock->advance(5000);
    m_page->reset();
    model().reloadChartBars(QStringLiteral("menu"), true);
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before + 2);
    // The reset is sent along with the request, before any answer. No setSymbol follows here
    // because the test does not deliver the bars.
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("resetHistory")});
}

void TestChartDataModel::anotherSymbolSwitchesThePageAtOnce()
{
    const LogReader log;
    // There is no page yet, so the switch fails and leaves a line in the log. The history request
    // behind it is queued all the same and is still waiting when the next call replaces it.
    model().queryChartCommand(kGold, QStringLiteral("t"), {.loadAnother = true});
    QVERIFY(log.contains(QStringLiteral("=====Call window.switchSymbol(XAUUSD) failed, can't runJS, "
                                        "chartWrapper:false, chartReady:false.")));
    readyPage();
    model().queryChartCommand(kEur, QStringLiteral("t"), {.loadAnother = true});
    // The page is switched inside the call itself, while resetHistory comes only once the request
    // is sent. The trader therefore sees the new symbol before its bars are on their way.
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("switchSymbol")});
    QCOMPARE(m_page->lastArguments(QStringLiteral("switchSymbol")), QStringList{kEur});
    m_clock->advance(0);
    // The new request replaces the shown history.
    QCOMPARE(m_page->functions(),
             (QStringList{QStringLiteral("switchSymbol"), QStringLiteral("resetHistory")}));
    QCOMPARE(m_client->sent.last().request.sym, kEur);
}

void TestChartDataModel::requestIdsNeverRepeat()
{
    readyPage();
    // An answer is assigned by its id alone, so two requests with the same id would have their
    // bars mixed: the earlier bar would replace the shown history and not go in front of it. The
    // final count of 4 is the 3 loaded bars plus the 1 earlier one.
    const qint64 full = loadHistory();
    // Earlier history asked for in the same millisecond as the full request.
    model().queryChartCommand(kEur, QStringLiteral("t"), {.endTimeSinceEpoc = 1, .loadMore = true});
    m_clock->advance(ChartDataModel::kLoadMoreDelayMs);
    const qint64 more = m_client->sent.last().request.reqId;
    QVERIFY(more != full);
    QVERIFY(model().updateByChartHis(chunk(more, {1000})));
    QVERIFY(model().updateByChartHis(endMark(more)));
    QCOMPARE(model().chartData().bars.size(), 4);
}

void TestChartDataModel::noClientSendsNothingAndStaysFree()
{
    m_client->clientExists = false;
    // Without a client there is nobody to answer, so the command must not mark itself busy: it
    // would stay so forever and hold back live bars. The chart still takes over the symbol that
    // was asked for.
    requestHistory();
    QVERIFY(m_client->sent.isEmpty());
    QVERIFY(!model().command().busy());
    QCOMPARE(model().chartData().request.sym, kEur);
}

// With no client handed in the command asks the one its manager holds: none
// without a manager, none while the manager holds no client.
void TestChartDataModel::managerWithoutClientAsksNothing_data()
{
    QTest::addColumn<bool>("withManager");
    QTest::addRow("no manager") << false;
    QTest::addRow("manager without a client") << true;
}

void TestChartDataModel::managerWithoutClientAsksNothing()
{
    QFETCH(bool, withManager);
    // A command of its own, made without the fake client. Both rows lead to the same result: no
    // manager to ask, or a manager that has no client.
    ChartCommand command(withManager ? m_business.get() : nullptr, m_configs);
    QVERIFY(!command.canExecuteCommands());
    bool answered = false;
    // The request is built and returned even though it cannot be sent, so the caller still learns
    // the symbol and the settings it stands for. The callback is not called, neither at once nor,
    // as processEvents() shows, later.
    const ChartRequest request =
        command.queryChart(kEur, m_clock->currentDateTimeUtc(), ChartConfig(), QStringLiteral("test"), false,
                           [&answered](const BizApiRet3 &) { answered = true; });
    QCOMPARE(request.sym, kEur);
    QVERIFY(!command.busy());
    QCoreApplication::processEvents();
    QVERIFY(!answered);
    QVERIFY(m_client->sent.isEmpty());
}

// ---- history

void TestChartDataModel::historyArrivesInChunks()
{
    readyPage();
    const qint64 id = requestHistory();
    const qint64 t = now() - 10 * kMinute;
    QVERIFY(model().updateByChartHis(chunk(id, {t, t + kMinute})));
    QVERIFY(model().updateByChartHis(chunk(id, {t + 2 * kMinute})));
    // Chunks are only collected. The page must not see a partial history, so the first setSymbol
    // is expected after the end mark.
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 0);
    // Moves the end of the answer 250 ms away from the request, so that the check of
    // historySetTime below tells the time of delivery from the time of asking.
    m_clock->advance(250);
    QVERIFY(model().updateByChartHis(endMark(id)));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 1);
    const std::shared_ptr<JsonDocument> props = lastSymbolProps();
    QVERIFY(props);
    QStringList keys;
    props->object().forEachMember([&keys](std::string_view key, const JsonValue &) {
        keys << QString::fromUtf8(key.data(), key.size());
    });
    // Compares the names in their order, so a renamed, added or moved member fails the test, not
    // just a missing one.
    QCOMPARE(keys, (QStringList{"symbol", "symbolType", "interval", "hasMore", "digit", "history"}));
    QCOMPARE(props->object().text("symbol"), kEur);
    QCOMPARE(props->object().text("symbolType"), QStringLiteral("FOR"));
    QCOMPARE(props->object().text("interval"), QStringLiteral("1"));
    QCOMPARE(props->object().optBool("hasMore"), std::optional<bool>(true));
    QCOMPARE(props->object().integer("digit"), 5);
    QCOMPARE(historyTimes(props->object()), (QList<qint64>{t, t + kMinute, t + 2 * kMinute}));
    const JsonObject first = props->object().array("history").at(0).toObject();
    QCOMPARE(first.number("close"), 1.1);
    QCOMPARE(model().detector().newestBarTime, std::optional<qint64>(t + 2 * kMinute));
    QCOMPARE(model().detector().historySetTime, std::optional<qint64>(now()));
    // The flag stands for a finished history that still waits for the page. Here the page was
    // ready, the history has been handed over and nothing waits any more; historyWaitsForThePage()
    // shows the opposite case.
    QVERIFY(!model().historyComplete());
}

void TestChartDataModel::endMarkAloneIsAnEmptyHistory()
{
    readyPage();
    const qint64 id = requestHistory();
    // The result is false when the request ends without a single bar. The page still gets its
    // setSymbol, with an empty history and hasMore false, so it stops waiting and does not ask for
    // earlier bars.
    QVERIFY(!model().updateByChartHis(endMark(id)));
    std::shared_ptr<JsonDocument> props = lastSymbolProps();
    QVERIFY(props);
    QCOMPARE(props->object().optBool("hasMore"), std::optional<bool>(false));
    QVERIFY(historyTimes(props->object()).isEmpty());

    // For earlier history, the bars already held go again, with no more to come.
    m_clock->advance(5000);
    loadHistory(2);
    m_page->reset();
    send(QStringLiteral("LOAD_MORE"), "1600000000000");
    m_clock->advance(ChartDataModel::kLoadMoreDelayMs);
    // The two bars already held are sent again because setSymbol carries the whole history at
    // once: an empty list here would clear the page. The message is needed all the same, to tell
    // the page that no earlier bars exist.
    QVERIFY(!model().updateByChartHis(endMark(m_client->sent.last().request.reqId)));
    props = lastSymbolProps();
    QCOMPARE(props->object().optBool("hasMore"), std::optional<bool>(false));
    QCOMPARE(historyTimes(props->object()).size(), 2);
}

void TestChartDataModel::earlierHistoryGoesInFront()
{
    readyPage();
    loadHistory(2, kMinute);
    const QList<ChartBar> held = model().chartData().bars;
    send(QStringLiteral("LOAD_MORE"), QByteArray::number(held.first().time.toMSecsSinceEpoch()));
    m_clock->advance(ChartDataModel::kLoadMoreDelayMs);
    const qint64 more = m_client->sent.last().request.reqId;
    const qint64 oldest = held.first().time.toMSecsSinceEpoch();
    // The held bars start at "oldest", and the answer brings three older ones in two chunks: minus
    // 3 and minus 2 minutes, then minus 1. In front of the two held bars they make 5 in rising
    // order, with "oldest" now at index 3.
    QVERIFY(model().updateByChartHis(chunk(more, {oldest - 3 * kMinute, oldest - 2 * kMinute})));
    QVERIFY(model().updateByChartHis(chunk(more, {oldest - kMinute})));
    QVERIFY(model().updateByChartHis(endMark(more)));
    const QList<qint64> times = historyTimes(m_page->lastArgument(QStringLiteral("setSymbol")));
    QCOMPARE(times.size(), 5);
    QCOMPARE(times.first(), oldest - 3 * kMinute);
    QCOMPARE(times.at(3), oldest);
    QCOMPARE(times.last(), held.last().time.toMSecsSinceEpoch());
}

void TestChartDataModel::chunksOfOtherRequestsAreIgnored()
{
    readyPage();
    // An answer without its request echo while nothing is asked for.
    QVERIFY(model().updateByChartHis(chunk(0, {1000})));
    QVERIFY(model().updateByChartHis(endMark(0)));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 0);

    // The bar at 1000 is already collected when gold is asked for. The new request must drop it
    // along with everything that still arrives for the old id, so at the end only the bar at 4000
    // is on the page.
    const qint64 old = requestHistory();
    QVERIFY(model().updateByChartHis(chunk(old, {1000})));
    m_clock->advance(5000);
    const qint64 current = requestHistory(kGold);
    // The older request's chunks no longer count.
    QVERIFY(model().updateByChartHis(chunk(old, {2000})));
    QVERIFY(model().updateByChartHis(endMark(old)));
    // An id that was never asked for. Ignored answers return true, so the caller does not take
    // them for an empty history.
    QVERIFY(model().updateByChartHis(chunk(99, {3000})));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 0);
    QVERIFY(model().updateByChartHis(chunk(current, {4000}, kGold)));
    QVERIFY(model().updateByChartHis(endMark(current, kGold)));
    QCOMPARE(historyTimes(m_page->lastArgument(QStringLiteral("setSymbol"))), QList<qint64>{4000});
}

void TestChartDataModel::historyWaitsForThePage()
{
    const qint64 id = requestHistory();
    model().updateByChartHis(chunk(id, {1000, 2000}));
    model().updateByChartHis(endMark(id));
    QVERIFY(model().historyComplete());
    // Loaded is not enough: the page's functions exist once it reports ready, so until then the
    // finished history is kept and the loading state stays untouched.
    model().setWrapperLoaded(true);
    QVERIFY(m_page->scripts.isEmpty());
    QVERIFY(m_loadingChanges.isEmpty());
    send(QStringLiteral("CHART_READY"));
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("setSymbol")});
    QCOMPARE(historyTimes(m_page->lastArgument(QStringLiteral("setSymbol"))), (QList<qint64>{1000, 2000}));
    QCOMPARE(m_loadingChanges, QList<bool>{false});
    // Ready again changes nothing.
    send(QStringLiteral("CHART_READY"));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 1);
}

void TestChartDataModel::chunkAfterTheHistoryStartsANewBuffer()
{
    readyPage();
    const qint64 id = loadHistory(2);
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 1);
    // The history of this id has been delivered already. A further chunk must not be added to it
    // on the page at once: it opens a new buffer, and the page hears of it with the next end mark.
    QVERIFY(model().updateByChartHis(chunk(id, {now()})));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 1);
    QVERIFY(model().updateByChartHis(endMark(id)));
    QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 2);
}

void TestChartDataModel::symbolProperties_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QString>("symbolType"); // "null" for none
    QTest::addColumn<int>("digit");
    // The same symbol is described in two ways: by its security type on the program's own server,
    // and by its path group when the server version is not zero. An unknown symbol has neither and
    // falls back to 5 digits.
    QTest::addRow("own server") << kGold << 0 << "Metals" << 2;
    QTest::addRow("MT gateway: group of the path") << kGold << 5 << "Metals\\Spot" << 2;
    QTest::addRow("unknown symbol") << "ZZZ/ZZZ" << 0 << "null" << 5;
}

void TestChartDataModel::symbolProperties()
{
    QFETCH(QString, symbol);
    QFETCH(int, serverVersion);
    QFETCH(QString, symbolType);
    QFETCH(int, digit);
    m_configs.serverVersion = serverVersion;
    readyPage();
    loadHistory(1, kMinute, symbol);
    const std::shared_ptr<JsonDocument> props = lastSymbolProps();
    QVERIFY(props);
    QCOMPARE(props->object().textForm("symbolType"), symbolType);
    QCOMPARE(props->object().integer("digit"), digit);
    QCOMPARE(props->object().text("symbol"), symbol);
}

// ---- live bars

void TestChartDataModel::liveBars_data()
{
    // A negative ask means no ask entry at all, while 0 is an entry priced 0. The first is passed
    // over in silence; the second is logged as a faulty quote. A high of 0 is no error: the quote
    // is pushed without high and low.
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("bid");
    QTest::addColumn<double>("ask"); // 0 = no ask entry when negative
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("low");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("withHighLow");
    QTest::addRow("valid quote") << kEur << 1.1 << 1.2 << 1.3 << 1.0 << true << false << true;
    QTest::addRow("zero high: no high and low") << kEur << 1.1 << 1.2 << 0.0 << 1.0 << true << false << false;
    QTest::addRow("zero ask: warning, not pushed")
        << kEur << 1.1 << 0.0 << 1.3 << 1.0 << false << true << false;
    QTest::addRow("no ask entry") << kEur << 1.1 << -1.0 << 1.3 << 1.0 << false << false << false;
    // A quote of a symbol the chart does not show still updates the live bar, with its high and
    // low, but must not reach the page, which would draw gold prices into the EUR/USD chart.
    QTest::addRow("another symbol") << kGold << 2300.0 << 2301.0 << 2310.0 << 2290.0 << false << false
                                    << true;
}

void TestChartDataModel::liveBars()
{
    QFETCH(QString, symbol);
    QFETCH(double, bid);
    QFETCH(double, ask);
    QFETCH(double, high);
    QFETCH(double, low);
    QFETCH(bool, pushed);
    QFETCH(bool, warned);
    QFETCH(bool, withHighLow);
    readyPage();
    loadHistory();
    m_page->reset();
    const LogReader log;
    model().updateChartBarData(
        quote(m_symbols.value(symbol), bid, ask < 0 ? std::nullopt : std::optional(ask), high, low));
    QCOMPARE(m_page->count(QStringLiteral("pushChartData")), pushed ? 1 : 0);
    QCOMPARE(log.contains(QStringLiteral("============WARNING! Bid or ask in MarketData is error! ")),
             warned);
    // The push time feeds the watchdog, so it may be set only when the page was really given a
    // bar.
    QCOMPARE(model().detector().lastPushTime.has_value(), pushed);
    const Bar &live = *model().liveBar();
    QCOMPARE(live.symbolName, symbol);
    if (warned) {
        QCOMPARE(live.high, 0.0); // a quote with a zero price gives no high and low
    }
    QCOMPARE(live.toJson().contains("\"h\""), withHighLow);
    if (pushed) {
        const JsonDocument json(m_page->lastArgument(QStringLiteral("pushChartData")).toUtf8());
        QStringList keys;
        json.object().forEachMember([&keys](std::string_view key, const JsonValue &) {
            keys << QString::fromUtf8(key.data(), key.size());
        });
        // High and low go together: in the row with a zero high the valid low of 1.0 is left out
        // as well, since half a range would be of no use to the page.
        QCOMPARE(keys, (withHighLow ? QStringList{"time", "volume", "symbol", "a", "b", "h", "l"}
                                    : QStringList{"time", "volume", "symbol", "a", "b"}));
        QCOMPARE(json.object().integer("time"), now());
        QCOMPARE(json.object().integer("volume"), 0);
        QCOMPARE(json.object().text("symbol"), symbol);
        QCOMPARE(json.object().number("a"), ask);
        QCOMPARE(json.object().number("b"), bid);
    }
}

void TestChartDataModel::pushesOnlyWhatThePageShows_data()
{
    // Quotes of the chart's symbol, each after its pause in ms; the history's
    // newest one-minute bar started a minute ago, so the bar of the first
    // quote ends 60 s after it.
    QTest::addColumn<QList<int>>("pauses");
    QTest::addColumn<QList<double>>("bids");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<double>("lastBid");
    QTest::addRow("unchanged bid within a bar")
        << QList<int>{0, 1000, 1000, 1000} << QList<double>{1.1, 1.1, 1.1, 1.1} << 1 << 1.1;
    QTest::addRow("new bid a second apart")
        << QList<int>{0, 1000, 1000} << QList<double>{1.1, 1.2, 1.3} << 3 << 1.3;
    // The bid does not change, yet a second push is due: 59 s after the first quote is still the
    // same bar, 61 s is past its end at 60 s, and the page needs the push to open the next bar.
    QTest::addRow("unchanged bid opens the next bar")
        << QList<int>{0, 59'000, 2000} << QList<double>{1.1, 1.1, 1.1} << 2 << 1.1;
    // The quotes arrive 0, 1, 2 and 3 ms after the start. The first is pushed at once, 1.2 and 1.3
    // are overtaken within the frame, and 1.4 goes out when the frame ends.
    QTest::addRow("burst within a frame: first at once, latest at its end")
        << QList<int>{0, 1, 1, 1} << QList<double>{1.1, 1.2, 1.3, 1.4} << 2 << 1.4;
    // What counts at the end of the frame is the latest bid against the one the page shows. The
    // 1.2 was never shown and the bid is back at 1.1, so there is nothing to push.
    QTest::addRow("back to the shown bid within a frame")
        << QList<int>{0, 5, 5} << QList<double>{1.1, 1.2, 1.1} << 1 << 1.1;
}

void TestChartDataModel::pushesOnlyWhatThePageShows()
{
    QFETCH(QList<int>, pauses);
    QFETCH(QList<double>, bids);
    QFETCH(int, pushes);
    QFETCH(double, lastBid);
    readyPage();
    loadHistory();
    m_page->reset();
    for (qsizetype i = 0; i < bids.size(); ++i) {
        m_clock->advance(pauses.at(i));
        quoteEur(bids.at(i), bids.at(i) + 0.1);
    }
    // Lets a push that was put off to the end of its frame happen before the calls are counted.
    m_clock->advance(20); // a frame
    QCOMPARE(m_page->count(QStringLiteral("pushChartData")), pushes);
    const JsonDocument json(m_page->lastArgument(QStringLiteral("pushChartData")).toUtf8());
    QCOMPARE(json.object().number("b"), lastBid);

    // History sent again: the page's bars are new, so the unchanged bar goes again.
    m_clock->advance(5000); // past the delay between two full requests
    loadHistory();
    m_clock->advance(1000);
    quoteEur(lastBid, lastBid + 0.1);
    QCOMPARE(m_page->count(QStringLiteral("pushChartData")), pushes + 1);
}

void TestChartDataModel::noPushWhileAFullRequestIsInFlight()
{
    readyPage();
    m_client->hold = true;
    const qint64 id = requestHistory();
    // The page's bars are about to be replaced, so a push now would land in a history on its way
    // out. The quote is dropped and not kept for later: after the release the count is 1, not 2.
    quoteEur();
    QCOMPARE(m_page->count(QStringLiteral("pushChartData")), 0);
    m_client->release(id, {true, {}, {}});
    QTRY_VERIFY(!model().command().busy());
    quoteEur();
    QCOMPARE(m_page->count(QStringLiteral("pushChartData")), 1);
}

void TestChartDataModel::failedAnswerReloadsAtTheNextQuote()
{
    readyPage();
    m_client->answer = {false, QStringLiteral("refused"), {}};
    requestHistory();
    // The failure only leaves a mark. Asking again is left to the next quote, so a server that
    // refuses is not asked in a tight loop.
    QVERIFY(model().reloadNeeded());
    m_client->answer = {true, {}, {}};
    m_clock->advance(2000);
    const int before = int(m_client->sent.size());
    // The mark has to survive quotes that arrive while the connection cannot take a request, or
    // the reload would be lost. It is cleared when the reload is sent.
    m_client->canExecute = false;
    quoteEur();
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before); // not while the connection cannot take it
    m_client->canExecute = true;
    quoteEur();
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before + 1);
    QVERIFY(!model().reloadNeeded());
    QCOMPARE(m_page->count(QStringLiteral("resetHistory")), 1);
}

// ---- watchdog

void TestChartDataModel::reconnectReloadsAnOldHistory_data()
{
    // Two ages are judged. For one-minute bars the rows differ in how long ago the history was
    // set, 90 s against 30 s; for hourly bars in the age of the newest bar, 5 h against 3 h. An
    // interval without a limit of its own reloads even after 1 ms.
    QTest::addColumn<QString>("interval");
    QTest::addColumn<qint64>("historyAgeMs");
    QTest::addColumn<qint64>("newestBarAgeMs");
    QTest::addColumn<bool>("reload");
    QTest::addRow("1 minute, history 90 s old") << "1" << 90'000LL << 90'000LL << true;
    QTest::addRow("1 minute, history 30 s old") << "1" << 30'000LL << 30'000LL << false;
    QTest::addRow("1 hour, newest bar 5 h old") << "60" << 600'000LL << 18'000'000LL << true;
    QTest::addRow("1 hour, newest bar 3 h old") << "60" << 600'000LL << 10'800'000LL << false;
    QTest::addRow("interval outside the table") << "7" << 1LL << 1LL << true;
}

void TestChartDataModel::reconnectReloadsAnOldHistory()
{
    QFETCH(QString, interval);
    QFETCH(qint64, historyAgeMs);
    QFETCH(qint64, newestBarAgeMs);
    QFETCH(bool, reload);
    readyPage();
    send(QStringLiteral("CHART_RESOLUTION_CHANGED"), '"' + interval.toUtf8() + '"');
    // The newest bar is made younger by the time that passes below. For the 5 h row it is 17,400 s
    // old when loaded, and the 600 s of the advance bring it to 18,000 s when the quote arrives.
    loadHistory(3, newestBarAgeMs - historyAgeMs);
    model().detector().reconnected = true; // the chart view heard reconnectWs
    m_clock->advance(historyAgeMs);
    const int before = int(m_client->sent.size());
    const LogReader log;
    quoteEur();
    // Waits the whole delay and not just a turn: in the row with an age of 1 ms the reload comes 1
    // ms after the first request and is therefore debounced.
    m_clock->advance(ChartDataModel::kQueryDelayMs);
    QCOMPARE(m_client->sent.size(), before + (reload ? 1 : 0));
    QCOMPARE(log.contains(QStringLiteral(" reconnectWs@")), reload);
    // Stays false from the reload until the page confirms the new bars. The watchdog repeats the
    // request as long as it is false.
    QCOMPARE(model().detector().answered, !reload);
    if (reload) {
        QVERIFY(m_client->sent.last().request.sym == kEur);
        // The reload replaced the history on the page and waits for its confirmation.
        QCOMPARE(m_page->count(QStringLiteral("resetHistory")), 1);
        QVERIFY(model().clearCachePending());
        QCOMPARE(model().detector().watchedInterval, std::optional<QString>(interval));
    }
}

void TestChartDataModel::unconfirmedReloadWarnsAndRetriesEvery30Seconds()
{
    watchdogReloadAfterReconnect();
    const int afterReload = int(m_client->sent.size());
    const LogReader log;
    const QString warning = QStringLiteral("NO response was received from ChartHisReq within 30 seconds");
    // The page never confirms here. The watch lasts 30 s and starts anew with each retry, so 65 s
    // of quotes cover two rounds and stay clear of a third. Each round gives one warning and one
    // request.
    quoteEverySecondFor(65);
    QCOMPARE(log.count(warning), 2);
    QCOMPARE(m_client->sent.size(), afterReload + 2);
    // Once the interval has changed, the watch ends.
    send(QStringLiteral("CHART_RESOLUTION_CHANGED"), "\"5\"");
    // More than one further round of 30 s, so a watch still running would show up as a third
    // warning.
    quoteEverySecondFor(40);
    QCOMPARE(log.count(warning), 2);
    QCOMPARE(m_client->sent.size(), afterReload + 2);
}

void TestChartDataModel::pageConfirmsTheReloadedHistory()
{
    watchdogReloadAfterReconnect();
    QVERIFY(model().clearCachePending());
    m_page->reset();
    // The confirmation must name both the symbol and the interval being watched. The first message
    // has the wrong symbol, the second the wrong interval; accepting either would end the watch
    // while the reloaded bars are still missing.
    send(QStringLiteral("GET_HISTORY_SUCCESS"), R"({"symbol":"XAUUSD","interval":"1"})");
    send(QStringLiteral("GET_HISTORY_SUCCESS"), R"({"symbol":"EUR/USD","interval":"5"})");
    QVERIFY(m_page->scripts.isEmpty());
    send(QStringLiteral("GET_HISTORY_SUCCESS"), R"({"symbol":"EUR/USD","interval":"1"})");
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("reloadChart")});
    QVERIFY(!model().clearCachePending());
    QVERIFY(model().detector().answered);
    // Confirmed: no more warnings.
    const int sent = int(m_client->sent.size());
    // Longer than the 30 s of the watch, so a retry that was not called off would be counted.
    quoteEverySecondFor(40);
    QCOMPARE(m_client->sent.size(), sent);
    // Without a pending cache reload the message does nothing.
    send(QStringLiteral("GET_HISTORY_SUCCESS"), R"({"symbol":"EUR/USD","interval":"1"})");
    QCOMPARE(m_page->count(QStringLiteral("reloadChart")), 1);
}

void TestChartDataModel::barsMissingMarksTheHistoryForReload()
{
    readyPage();
    loadHistory();
    m_clock->advance(5000);
    // The page reports a gap for an interval that is no longer shown, for instance in a message
    // sent before a change. Only a report for the shown symbol and interval marks the history.
    send(QStringLiteral("CHART_BARS_MISSING"), R"({"symbol":"EUR/USD","interval":"5"})");
    QVERIFY(!model().reloadNeeded());
    send(QStringLiteral("CHART_BARS_MISSING"), R"({"symbol":"EUR/USD","interval":"1"})");
    QVERIFY(model().reloadNeeded());
    const int before = int(m_client->sent.size());
    // The report itself sends nothing; the quote starts the reload. The 5 s that passed since the
    // history was loaded put it past the debounce, so one turn is enough to send it.
    quoteEur();
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before + 1);
}

void TestChartDataModel::stalePage_data()
{
    QTest::addColumn<qint64>("pushAfterMs");
    QTest::addColumn<bool>("stale");
    // The limit is more than 60 whole seconds. Parts of a second are cut off, so 60.9 s counts as
    // 60 and is not stale yet, while 61 s is.
    QTest::addRow("61 s") << 61'000LL << true;
    QTest::addRow("60 s") << 60'000LL << false;
    QTest::addRow("60.9 s") << 60'900LL << false;
}

void TestChartDataModel::stalePage()
{
    QFETCH(qint64, pushAfterMs);
    QFETCH(bool, stale);
    readyPage();
    loadHistory();
    QCOMPARE(model().detector().secondsDifferenceBid(), 0);
    // The clock stands still between loading the history and this message, so the pause below runs
    // from both. The push that follows is what the detector compares against.
    send(QStringLiteral("CHART_DATA_LOADED"));
    m_clock->advance(pushAfterMs);
    quoteEur();
    QCOMPARE(model().detector().reloadChartView(), stale);
}

void TestChartDataModel::restart_data()
{
    QTest::addColumn<bool>("barsHeld");
    QTest::addColumn<qint64>("sentAgoMs");
    QTest::addColumn<bool>("canExecute");
    QTest::addColumn<bool>("reloadNeeded");
    // A request of 3 s may still be answered, so no reload is asked for; after 6 s, or with the
    // connection down, the answer is given up. Bars already held make the age irrelevant, as they
    // can simply be sent again.
    QTest::addRow("no bars, request 3 s old") << false << 3000LL << true << false;
    QTest::addRow("no bars, request 6 s old") << false << 6000LL << true << true;
    QTest::addRow("no bars, request 3 s old, connection down") << false << 3000LL << false << true;
    QTest::addRow("bars held: sent again") << true << 6000LL << true << false;
}

void TestChartDataModel::restart()
{
    QFETCH(bool, barsHeld);
    QFETCH(qint64, sentAgoMs);
    QFETCH(bool, canExecute);
    QFETCH(bool, reloadNeeded);
    readyPage();
    const qint64 id = requestHistory();
    if (barsHeld) {
        model().updateByChartHis(chunk(id, {1000, 2000}));
        model().updateByChartHis(endMark(id));
    }
    m_clock->advance(sentAgoMs);
    m_client->canExecute = canExecute;
    const QUrl url(QStringLiteral("http://127.0.0.1:1/?lang=en_US"));
    // The result tells the caller whether to ask for the history again. The page is new after the
    // restart, so both the loaded and the ready state fall back to false and the new address is
    // loaded exactly once.
    QCOMPARE(model().onRestartWebServer(url, true), reloadNeeded);
    QVERIFY(!model().chartReady());
    QVERIFY(!model().wrapperLoaded());
    QCOMPARE(m_page->loads, QList<QUrl>{url});
    QCOMPARE(model().resendPending(), barsHeld);
    if (barsHeld) {
        m_page->reset();
        // The new page goes through the same two steps as the first one. The kept bars then reach
        // it in a single setSymbol, without a further request to the server.
        model().setWrapperLoaded(true);
        send(QStringLiteral("CHART_READY"));
        QCOMPARE(m_page->count(QStringLiteral("setSymbol")), 1);
        QCOMPARE(historyTimes(m_page->lastArgument(QStringLiteral("setSymbol"))),
                 (QList<qint64>{1000, 2000}));
        QVERIFY(!model().resendPending());
    }
}

// ---- lines and display

void TestChartDataModel::linesNeedAReadyPage()
{
    // Three calls before the page is loaded and one after, while it has not reported ready. None
    // may run a script, because the functions it would call need not exist yet.
    model().addAllOrderLines(QList<Order>{Order()});
    model().removeAllTicketLines();
    model().addAskPriceLine(1.5);
    model().setWrapperLoaded(true);
    model().addAllOrderLines(QList<Order>{Order()});
    QVERIFY(m_page->scripts.isEmpty());
}

void TestChartDataModel::tradeAndAskLines()
{
    readyPage();
    // An empty list is not ignored: it removes the lines drawn before, so the last order or ticket
    // to be closed also disappears from the chart.
    model().addAllOrderLines(QList<Order>{});
    model().addAllTicketLines(QList<Ticket>{});
    QCOMPARE(m_page->functions(),
             (QStringList{QStringLiteral("removeAllOrderLines"), QStringLiteral("removeAllTicketLines")}));
    QVERIFY(m_page->calls().first().guarded);
    // The ticket-line removal goes without the guard.
    QVERIFY(!m_page->calls().last().guarded);
    QCOMPARE(m_page->calls().last().arguments, QStringList{QStringLiteral("0")});

    m_page->reset();
    Order limit;
    limit.clOrdId = QStringLiteral("o1");
    limit.ordType = OrderType::limit;
    limit.px = 1.1;
    // Copied from the limit order, so it still has the price 1.1 as well. The check for 1.3 below
    // proves that the line of a stop order is drawn at its stop price.
    Order stop = limit;
    stop.clOrdId = QStringLiteral("o2");
    stop.ordType = OrderType::stop;
    stop.stopPx = 1.3;
    model().addAllOrderLines(QList<Order>{limit, stop});
    Ticket ticket;
    ticket.tktId = QStringLiteral("t1");
    ticket.opPx = 1.2;
    model().addAllTicketLines(QList<Ticket>{ticket});
    const JsonDocument orders(m_page->lastArgument(QStringLiteral("drawLineByOrders")).toUtf8());
    QCOMPARE(orders.root().toArray().size(), 2);
    QCOMPARE(orders.root().toArray().at(1).toObject().number("price"), 1.3);
    // The orders name no symbol, so no number of digits can be looked up for them and the line is
    // sent with 6.
    QCOMPARE(orders.root().toArray().at(0).toObject().integer("digit"), 6);
    const JsonDocument tickets(m_page->lastArgument(QStringLiteral("drawLineByTickets")).toUtf8());
    QCOMPARE(tickets.root().toArray().at(0).toObject().text("ticketId"), QStringLiteral("t1"));

    m_page->reset();
    model().addAskPriceLine(1.0);
    model().addAskPriceLine(1.23456);
    model().removeAskPriceLine();
    QStringList prices;
    for (const PageCall &call : m_page->calls()) {
        prices << call.arguments;
    }
    // A whole price keeps its decimal point, 1.0 and not 1, and 1.23456 is not rounded. Removing
    // the line is the same page call with a price of 0.
    QCOMPARE(prices, (QStringList{"1.0", "1.23456", "0"}));
}

void TestChartDataModel::themeAndLanguageChangedTogether()
{
    readyPage();
    // Both settings change before the page is told. Only the theme goes out at first; the language
    // waits for the page's reply, which names the one it shows. The two changes therefore never
    // overlap on the page.
    m_configs.isDark = false;
    m_configs.language = MultiLanguage::jaJP;
    model().updateChartUI();
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("changeTheme")});
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeTheme")), QStringList{QStringLiteral("light")});
    QCOMPARE(model().chartConfig().theme, QStringLiteral("light"));
    // The page answers with the language it shows; another one follows now.
    send(QStringLiteral("CHART_THEME_CHANGED"), R"({"lang":"en_US"})");
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeLang")), QStringList{QStringLiteral("ja_JP")});
    QCOMPARE(model().chartConfig().language, MultiLanguage(MultiLanguage::jaJP));
    // The page now names the language that is wanted, so nothing is sent. The empty name in the
    // next message is passed over too and not treated as a different language.
    send(QStringLiteral("CHART_TIMEZONE_CHANGED"), R"({"lang":"ja_JP"})");
    send(QStringLiteral("CHART_THEME_CHANGED"), R"({"lang":""})");
    QCOMPARE(m_page->count(QStringLiteral("changeLang")), 1);
    // Nothing left to change.
    m_page->reset();
    model().updateChartUI();
    QVERIFY(m_page->scripts.isEmpty());
}

void TestChartDataModel::displayChangesWaitForThePage()
{
    const LogReader log;
    model().updateChartTheme(QStringLiteral("light"));
    model().updateChartTimeZone(-240);
    QVERIFY(log.contains(QStringLiteral("=====changeTheme to light failed, can't runJS, chartWrapper:false, "
                                        "chartReady:false.")));
    QVERIFY(log.contains(QStringLiteral("=====changeTimeZone to -240 failed")));
    // A change that could not be sent must not be recorded as done. As the configuration still
    // says dark, the later updateChartUI() sees the difference and sends the theme once the page
    // is ready.
    QCOMPARE(model().chartConfig().theme, QStringLiteral("dark"));
    readyPage();
    m_configs.isDark = false;
    model().updateChartUI();
    QCOMPARE(m_page->functions(), QStringList{QStringLiteral("changeTheme")});
    model().updateChartTimeZone(-240);
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeTimeZone")), QStringList{QStringLiteral("-240")});
    QCOMPARE(model().timeZone(), -240);
    QVERIFY(log.contains(QStringLiteral("================== evaluate JavaScript runJs ===>>> "
                                        "if (typeof window.changeTimeZone === 'function')")));
}

// The page was addressed with the default zone; the server's zone came with
// the account while the page was still loading, so the change was dropped.
// The page gets it as soon as it reports ready.
void TestChartDataModel::serverZoneKnownBeforeThePageIsReadyGoesOnReady()
{
    m_app.chartServerUrl = QStringLiteral("http://127.0.0.1:40123");
    // Empty at first, so the page address is built with the default zone. Setting it to 120 later
    // imitates the account arriving while the page loads.
    std::optional<int> serverZone;
    m_app.setServerTimeZoneSource([&serverZone] { return serverZone; });
    const QUrl url = model().initChartUrl();
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("timezone")),
             QString::number(TimeUtils::kDefaultTimeZone()));
    serverZone = 120;
    QCOMPARE(m_app.timezone(), 120);
    model().updateChartTimeZone(m_app.timezone());
    QVERIFY(m_page->functions().isEmpty());
    model().setWrapperLoaded(true);
    send(QStringLiteral("CHART_READY"));
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeTimeZone")), QStringList{QStringLiteral("120")});
    QCOMPARE(model().timeZone(), 120);
    // Ready again (a rebuilt page) with nothing changed sends no second change.
    m_page->reset();
    model().updateChartUI();
    QVERIFY(!m_page->functions().contains(QStringLiteral("changeTimeZone")));
    // The zone source refers to a local variable of this function, and cleanup() does not touch
    // m_app. Replacing the object here keeps a later test from calling it after the variable is
    // gone.
    m_app = AppUtils();
}

void TestChartDataModel::readyHidesTheSettingsButtonOfSmallCharts()
{
    model().setHideSettingsButton(true);
    model().setWrapperLoaded(true);
    send(QStringLiteral("CHART_READY"));
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeElementVisible")),
             (QStringList{ChartDataModel::kSettingsButtonSelector, QStringLiteral("off")}));
}

void TestChartDataModel::readyInEitherOrderCatchesUp_data()
{
    QTest::addColumn<bool>("loadedLast");
    QTest::newRow("the page reports ready last") << false;
    QTest::newRow("the load finishes last") << true;
}

// A language chosen while a small chart's page loads: once the page has both
// loaded and reported ready, whichever comes last, it gets the language and
// its settings button is hidden, each once. (With the load finishing last the
// language once waited for a later history that might never come.)
void TestChartDataModel::readyInEitherOrderCatchesUp()
{
    QFETCH(bool, loadedLast);
    model().setHideSettingsButton(true);
    m_configs.language = MultiLanguage::arAE;
    model().updateChartLanguage(m_configs.language);
    if (loadedLast) {
        send(QStringLiteral("CHART_READY"));
    } else {
        model().setWrapperLoaded(true);
    }
    // Neither step is enough alone, whichever comes first. Sending at this point would call
    // functions of a page that is only half there.
    QVERIFY(m_page->functions().isEmpty());
    if (loadedLast) {
        model().setWrapperLoaded(true);
    } else {
        send(QStringLiteral("CHART_READY"));
    }
    QCOMPARE(m_page->functions(),
             (QStringList{QStringLiteral("changeElementVisible"), QStringLiteral("changeLang")}));
    QCOMPARE(m_page->lastArguments(QStringLiteral("changeLang")), QStringList{QStringLiteral("ar_AE")});
    QCOMPARE(model().chartConfig().language, MultiLanguage(MultiLanguage::arAE));
}

void TestChartDataModel::bigChartResetsTheHistorySettings()
{
    readyPage();
    send(QStringLiteral("CHART_RESOLUTION_CHANGED"), "\"60\"");
    send(QStringLiteral("CHART_DATE_RANGE_CHANGED"), "\"1M\"");
    send(QStringLiteral("CHART_TYPE_CHANGED"), "3");
    // The days and the group size come from a request, the interval, range and style from page
    // messages. Together they move every setting checked below away from its default, so the reset
    // cannot pass by chance.
    model().queryChartCommand(kEur, QStringLiteral("t"), {.days = 30, .groupSize = 60, .reloadBars = true});
    m_clock->advance(0);
    QCOMPARE(model().chartConfig().days, 30);
    model().setBigChart(false);
    const ChartConfig &config = model().chartConfig();
    QCOMPARE(config.interval, QStringLiteral("1"));
    QCOMPARE(config.dateRange, QStringLiteral("1h"));
    QCOMPARE(config.days, 3);
    QCOMPARE(config.groupSize, 1);
    QCOMPARE(config.seriesStyle, ChartSeriesStyle::area);
}

// The interval the trader picks on the main chart is where the main chart
// of the next run opens (it opened at one minute): the page address and the
// first history ask for it. A small chart neither keeps one nor takes it.
void TestChartDataModel::mainChartKeepsItsIntervalOverARestart()
{
    const QString key = QString(PreferenceKeys::chartInterval);
    // The store is kept across the tests and a failed check leaves the function early. The guard
    // removes the key in that case too, so no other test finds a stored interval.
    const auto forget = qScopeGuard([this, key] { m_store.remove(key); });
    model().setBigChart(true);
    readyPage();
    send(QStringLiteral("CHART_RESOLUTION_CHANGED"), "\"60\"");
    QCOMPARE(m_store.getString(key), QStringLiteral("60"));

    // Stands for the program's next run: a new model that shares nothing with the first but the
    // store. From the stored 60 it derives the group size of 60 and the 60 days as well, so the
    // first history fits the interval.
    ChartDataModel next(nullptr, m_app, m_configs, *m_accountSettings, *m_session, m_store);
    next.setBigChart(true);
    QCOMPARE(next.chartConfig().interval, QStringLiteral("60"));
    QCOMPARE(next.chartConfig().groupSize, 60);
    QCOMPARE(next.chartConfig().days, 60);
    QCOMPARE(next.chartConfig().type, ChartType::minute);
    QCOMPARE(QUrlQuery(next.initChartUrl()).queryItemValue(QStringLiteral("interval")), QStringLiteral("60"));

    // A small chart opens at its default and leaves the stored one alone.
    ChartDataModel small(nullptr, m_app, m_configs, *m_accountSettings, *m_session, m_store);
    small.setBigChart(false);
    QCOMPARE(small.chartConfig().interval, QStringLiteral("1"));
    // The same model becomes a small chart. Its change to 5 minutes must not overwrite what the
    // main chart stored, so the key still reads 60.
    model().setBigChart(false);
    send(QStringLiteral("CHART_RESOLUTION_CHANGED"), "\"5\"");
    QCOMPARE(m_store.getString(key), QStringLiteral("60"));

    // A stored code the page does not know leaves the default.
    m_store.setString(key, QStringLiteral("7X"));
    // The model held 60 minutes until now. An unknown code leads back to the default of one
    // minute, not to the interval it had before.
    next.setBigChart(true);
    QCOMPARE(next.chartConfig().interval, QStringLiteral("1"));
}

void TestChartDataModel::scriptErrorsAreLogged()
{
    readyPage();
    const LogReader log;
    m_page->failWith = QStringLiteral("ReferenceError: removeAllTicketLines is not defined");
    model().removeAllTicketLines();
    const qint64 id = requestHistory();
    QList<qint64> times;
    // Forty bars make the setSymbol script longer than 256 characters, which the cut checked below
    // needs.
    for (int i = 0; i < 40; ++i) {
        times << 1000 + i * kMinute;
    }
    model().updateByChartHis(chunk(id, times));
    model().updateByChartHis(endMark(id));
    // Two scripts ran while the page was failing, the removal of the ticket lines and setSymbol,
    // and each is logged once. A failed script does not keep the next one from being run.
    QCOMPARE(log.count(QStringLiteral("==================evaluate JavaScript ERROR=======================")),
             2);
    QVERIFY(log.contains(QStringLiteral("ReferenceError: removeAllTicketLines is not defined")));
    // A long script is cut to its first 256 characters.
    bool cut = false;
    for (const QString &line : log.lines()) {
        // The cut line is 259 characters long: 256 of the script and the three dots.
        cut = cut || (line.startsWith(QStringLiteral("if (typeof window.setSymbol")) && line.size() == 259 &&
                      line.endsWith(QStringLiteral("...")));
    }
    QVERIFY(cut);
}

void TestChartDataModel::pageUrlFollowsTheApplication()
{
    m_app.chartServerUrl = QStringLiteral("http://127.0.0.1:40123");
    m_configs.language = MultiLanguage::zhHK;
    m_configs.isDark = false;
    m_session->userInfo().defaultAccount = QStringLiteral("10001");
    m_session->userInfo().hostUrl = QStringLiteral("trade.example.com");
    // Takes the links already set, adds one and puts them all back, since setLinks() replaces the
    // whole set.
    ChartLinks links = model().links();
    links.chartStorageUrl = [] {
        return QStringLiteral("https://cs.example.com/settings");
    };
    model().setLinks(std::move(links));
    const LogReader log;
    const QUrl url = model().initChartUrl();
    const QUrlQuery query(url);
    // The page's own code for the language differs from the program's: zhHK is sent as zh_TW,
    // while the configuration keeps zhHK. Later comparisons are made with the kept value.
    QCOMPARE(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("zh_TW"));
    QCOMPARE(query.queryItemValue(QStringLiteral("theme")), QStringLiteral("light"));
    QCOMPARE(query.queryItemValue(QStringLiteral("timezone")), QString::number(m_app.timezone()));
    QCOMPARE(query.queryItemValue(QStringLiteral("btn_mode")), QStringLiteral("bottom"));
    QCOMPARE(query.queryItemValue(QStringLiteral("user_id")), QStringLiteral("10001"));
    QCOMPARE(query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("trade.example.com"));
    QCOMPARE(model().chartConfig().language, MultiLanguage(MultiLanguage::zhHK));
    QVERIFY(log.contains(QStringLiteral("=====initChartUrl===== url=http://127.0.0.1:40123?lang=zh_TW")));
    // The server address set above would otherwise stay for the tests that follow, as cleanup()
    // leaves m_app alone.
    m_app = AppUtils();
}

// ---- page messages

void TestChartDataModel::seriesTypeMessage_data()
{
    // A style may arrive as text or as a number. Everything that names no known style ends as
    // candles: other words, a missing value and 1e300, which no integer can hold.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("style");
    QTest::addRow("text 2") << QByteArray("\"2\"") << int(ChartSeriesStyle::line);
    QTest::addRow("number 2") << QByteArray("2") << int(ChartSeriesStyle::line);
    QTest::addRow("number 10") << QByteArray("10") << int(ChartSeriesStyle::baseline);
    QTest::addRow("1") << QByteArray("1") << int(ChartSeriesStyle::candles);
    QTest::addRow("4") << QByteArray("4") << int(ChartSeriesStyle::candles);
    QTest::addRow("not a number") << QByteArray("\"bars\"") << int(ChartSeriesStyle::candles);
    QTest::addRow("too large") << QByteArray("1e300") << int(ChartSeriesStyle::candles);
    QTest::addRow("no value") << QByteArray() << int(ChartSeriesStyle::candles);
}

void TestChartDataModel::seriesTypeMessage()
{
    QFETCH(QByteArray, value);
    QFETCH(int, style);
    // Starts from bars, a style none of the rows expects. A row that ends as candles has thus
    // really been set to it and not just been left unchanged.
    send(QStringLiteral("CHART_TYPE_CHANGED"), "0");
    QCOMPARE(model().chartConfig().seriesStyle, ChartSeriesStyle::bars);
    send(QStringLiteral("CHART_TYPE_CHANGED"), value);
    QCOMPARE(int(model().chartConfig().seriesStyle), style);
}

void TestChartDataModel::lineActionsGoToTheBooks()
{
    // The page has not reported ready here: what the trader does to a line is passed on regardless
    // of that state.
    send(QStringLiteral("ORDER_MODIFY"), R"({"orderId":"o-1","price":1.2345})");
    send(QStringLiteral("ORDER_CANCEL"), R"({"orderId":"o-2"})");
    send(QStringLiteral("TICKET_MODIFY"), R"({"ticketId":"t-1","price":1.5})");
    send(QStringLiteral("TICKET_CLOSE"), R"({"ticketId":"t-2","type":"SL"})");
    // The bus may deliver in a later turn, so the checks wait for both messages before looking at
    // their contents.
    QTRY_COMPARE(m_orderActions.size(), 2);
    QTRY_COMPARE(m_ticketActions.size(), 2);
    QCOMPARE(m_orderActions.at(0).action, ChartPanelBooksAction::modifyOrder);
    QCOMPARE(m_orderActions.at(0).id, QStringLiteral("o-1"));
    QCOMPARE(m_orderActions.at(0).price, 1.2345);
    // The message of the page has no side, so it stays unset, and a cancel without a price gives
    // 0. For tickets a missing line type is taken as TP, while a given SL is kept.
    QCOMPARE(m_orderActions.at(0).side, OrderSide::na);
    QCOMPARE(m_orderActions.at(1).action, ChartPanelBooksAction::cancelOrder);
    QCOMPARE(m_orderActions.at(1).price, 0.0);
    QCOMPARE(m_ticketActions.at(0).action, ChartPanelBooksAction::modifyTicket);
    QCOMPARE(m_ticketActions.at(0).lineType, QStringLiteral("TP"));
    QCOMPARE(m_ticketActions.at(1).action, ChartPanelBooksAction::closeTicket);
    QCOMPARE(m_ticketActions.at(1).lineType, QStringLiteral("SL"));
}

void TestChartDataModel::brokenPageActionsAreLoggedAndDropped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("logged");
    // A message without any value is dropped quietly. One whose value has the wrong form is
    // logged, because there the page did say something that could not be read.
    QTest::addRow("no value") << "ORDER_CANCEL" << QByteArray() << false;
    QTest::addRow("value not an object") << "ORDER_CANCEL" << QByteArray("\"o-1\"") << true;
    QTest::addRow("no id") << "TICKET_CLOSE" << QByteArray(R"({"price":1})") << true;
    QTest::addRow("id not text") << "ORDER_MODIFY" << QByteArray(R"({"orderId":12})") << true;
    QTest::addRow("price not a number")
        << "ORDER_MODIFY" << QByteArray(R"({"orderId":"o","price":"x"})") << true;
    QTest::addRow("menu value not an object") << "MENU_CLICK" << QByteArray("true") << true;
    QTest::addRow("menu flag not a bool") << "MENU_CLICK" << QByteArray(R"({"showMenu":"no"})") << true;
    QTest::addRow("loading value not an object") << "ON_LOADING" << QByteArray("[false]") << true;
    QTest::addRow("loading flag not a bool") << "ON_LOADING" << QByteArray(R"({"showLoading":0})") << true;
}

void TestChartDataModel::brokenPageActionsAreLoggedAndDropped()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, logged);
    const LogReader log;
    send(key, value);
    // Gives a wrongly sent action the turn it needs to arrive. Without it the empty lists below
    // would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(m_orderActions.isEmpty() && m_ticketActions.isEmpty());
    QVERIFY(m_buttonChanges.isEmpty() && m_loadingChanges.isEmpty());
    QCOMPARE(log.contains(QStringLiteral("==================ChartDataModel onMessageReceived ERROR")),
             logged);
}

void TestChartDataModel::loadHistoryMessage()
{
    readyPage();
    loadHistory();
    m_clock->advance(5000);
    const int before = int(m_client->sent.size());
    // Refused because the symbol is not the one shown. The next message has the right symbol but
    // the type 2. Neither may send a request or change the interval, since the page and the
    // chart's settings would drift apart.
    send(QStringLiteral("LOAD_HISTORY"),
         R"({"type":"0","sym":"XAUUSD","interval":"1D","days":30,"groupSize":1440})");
    send(QStringLiteral("LOAD_HISTORY"),
         R"({"type":"2","sym":"EUR/USD","interval":"1D","days":30,"groupSize":1440})");
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before);
    QCOMPARE(model().chartConfig().interval, QStringLiteral("1"));
    // Type 0 with the shown symbol is carried out: it asks for daily bars, and the days and group
    // size are taken over as the page gave them.
    send(QStringLiteral("LOAD_HISTORY"),
         R"({"type":"0","sym":"EUR/USD","interval":"1D","days":30,"groupSize":1440})");
    m_clock->advance(0);
    QCOMPARE(m_client->sent.size(), before + 1);
    const ChartRequest &request = m_client->sent.last().request;
    QCOMPARE(request.type, ChartType::daily);
    QCOMPARE(request.days, 30);
    QCOMPARE(request.groupSize, 1440);
    QCOMPARE(model().chartConfig().interval, QStringLiteral("1D"));
    // The tag goes on with the text of the message, so only its fixed start is compared: 24
    // characters up to the colon, then the brace and the quote.
    QCOMPARE(m_client->sent.last().orgTag.left(26), QStringLiteral("ChartDataModel@ChartSDK:{\""));
}

void TestChartDataModel::historyMessagesOfTheWrongShape_data()
{
    // Besides wrong types there are numbers beyond their range: 1e12 days do not fit a 32-bit
    // integer, and 1e300 as an end time does not fit a 64-bit one.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addRow("reload, value not an object") << "LOAD_HISTORY" << QByteArray("\"1\"");
    QTest::addRow("reload without days")
        << "LOAD_HISTORY" << QByteArray(R"({"type":"1","sym":"EUR/USD","interval":"5","groupSize":1})");
    QTest::addRow("reload, days out of range")
        << "LOAD_HISTORY"
        << QByteArray(R"({"type":"1","sym":"EUR/USD","interval":"5","days":1e12,"groupSize":1})");
    QTest::addRow("load more, end time not a number") << "LOAD_MORE" << QByteArray("\"soon\"");
    QTest::addRow("load more, end time out of range") << "LOAD_MORE" << QByteArray("1e300");
    QTest::addRow("bars missing, value not an object") << "CHART_BARS_MISSING" << QByteArray("[1]");
}

// A history message of the wrong shape is logged and changes nothing: no
// request, the interval kept, no reload marked.
void TestChartDataModel::historyMessagesOfTheWrongShape()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    readyPage();
    loadHistory();
    m_clock->advance(5000);
    const int before = int(m_client->sent.size());
    const LogReader log;
    send(key, value);
    // Longer than both delays, 1000 ms for a full request and 1500 ms for earlier history, so a
    // request that was queued by mistake would have gone out by now.
    m_clock->advance(2000);
    QCOMPARE(m_client->sent.size(), before);
    QCOMPARE(model().chartConfig().interval, QStringLiteral("1"));
    QVERIFY(!model().reloadNeeded());
    QCOMPARE(log.count(QStringLiteral("==================ChartDataModel onMessageReceived ERROR")), 1);
}

void TestChartDataModel::pageAndWindowMessages()
{
    const LogReader log;
    QList<bool> fullScreen;
    model().setFullScreenHandler([&fullScreen](bool enter) { fullScreen << enter; });
    // These work before the page is ready, as they concern the window and not the chart's data.
    send(QStringLiteral("ENTER_FULL_CHART"));
    send(QStringLiteral("EXIT_FULL_CHART"));
    QCOMPARE(fullScreen, (QList<bool>{true, false}));

    readyPage();
    send(QStringLiteral("CHART_REMOVE"));
    // The page stays attached but its chart is gone, so scripts must wait again. The rebuild is
    // asked for over the bus, and a new ready message ends the removed state.
    QVERIFY(!model().chartReady());
    QVERIFY(model().chartRemoved());
    QTRY_COMPARE(m_fired, QList<WSMsgType>{WSMsgType::rebuildChart});
    send(QStringLiteral("CHART_READY"));
    QVERIFY(model().chartReady());
    QVERIFY(!model().chartRemoved());

    // An open menu hides the buy and sell buttons and a closed one shows them, so the flag is
    // passed on reversed. The empty object and null say nothing about the menu and change nothing,
    // which leaves two entries.
    send(QStringLiteral("MENU_CLICK"), R"({"showMenu":true})");
    send(QStringLiteral("MENU_CLICK"), R"({})");
    send(QStringLiteral("MENU_CLICK"), "null");
    send(QStringLiteral("MENU_CLICK"), R"({"showMenu":false})");
    // A start of loading is not passed on, only its end. The three entries expected below are the
    // two ready messages and the last ON_LOADING; a forwarded true would stand between them.
    send(QStringLiteral("ON_LOADING"), R"({"showLoading":true})");
    send(QStringLiteral("ON_LOADING"), R"({"showLoading":false})");
    QCOMPARE(m_buttonChanges, (QList<bool>{false, true}));
    // Each time the page became ready, then ON_LOADING.
    QCOMPARE(m_loadingChanges, (QList<bool>{false, false, false}));

    send(QStringLiteral("SET_SYMBOL_SUCCESS"));
    send(QStringLiteral("CHART_LANGUAGE_CHANGED"));
    QTRY_COMPARE(m_settingsEvents.size(), 2);
    QCOMPARE(m_settingsEvents.first(), SettingsEvent::settingsChartValueChanged);

    m_session->userInfo().hostUrl = QStringLiteral("h");
    m_session->userInfo().account = QStringLiteral("10001");
    // The page's settings are stored as the text that came in the value, under a key that ends
    // with a mark of the signed-in user, so accounts do not share them. The host and account set
    // above feed that mark.
    send(QStringLiteral("SAVED_INDICATOR"), R"({"MA":[5,10],"name":"x"})");
    QCOMPARE(m_store.getString(QString(PreferenceKeys::userIndicatorConfigs) +
                               m_session->userInfo().distinguish()),
             QStringLiteral("{\"MA\":[5,10],\"name\":\"x\"}"));

    send(QStringLiteral("console.log"), "\"hi\"");
    send(QStringLiteral("SOMETHING_NEW"));
    // A readable message without a key is passed over without an error. Only the empty text after
    // it cannot be parsed, which accounts for the single error counted below.
    model().onMessageReceived(QStringLiteral("{\"value\":1}"), m_origin);
    model().onMessageReceived(QString(), m_origin);
    QVERIFY(log.contains(QStringLiteral("Javascript console messages received: {\"key\":\"console.log\"")));
    QVERIFY(log.contains(QStringLiteral("Javascript message received: {\"key\":\"SOMETHING_NEW\"}")));
    QVERIFY(log.contains(
        QStringLiteral("Javascript message received - chartRemoved: {\"key\":\"CHART_REMOVE\"}")));
    QCOMPARE(log.count(QStringLiteral("onMessageReceived ERROR")), 1); // the empty text
}

void TestChartDataModel::messagesFromElsewhereAreRefused()
{
    model().setWrapperLoaded(true);
    const LogReader log;
    const QString ready = QStringLiteral(R"({"key":"CHART_READY"})");
    // A different host, the server's address with another port, and no origin at all. The refusal
    // does not depend on the message: the ready message changes no state and the cancel sent below
    // reaches no listener, and all four are logged.
    for (const QString &origin :
         {QStringLiteral("https://evil.example/"), QStringLiteral("http://127.0.0.1:1/"), QString()}) {
        model().onMessageReceived(ready, QUrl(origin));
    }
    model().onMessageReceived(QStringLiteral(R"({"key":"ORDER_CANCEL","value":{"orderId":"o"}})"),
                              QUrl(QStringLiteral("http://localhost/")));
    QCoreApplication::processEvents();
    QVERIFY(!model().chartReady());
    QVERIFY(m_orderActions.isEmpty());
    QCOMPARE(log.count(QStringLiteral("Javascript message refused")), 4);
}

void TestChartDataModel::clearEndsTheModelsWork()
{
    readyPage();
    loadHistory();
    // The history was loaded in the same millisecond, so this request is debounced and still
    // waiting when clear() is called. Afterwards 5 s pass, well over the delay, to show that it
    // was called off.
    model().queryChartCommand(kGold, QStringLiteral("t"), ChartDataModel::QueryOptions{});
    QVERIFY(model().queryPending());
    const int before = int(m_client->sent.size());
    model().clear();
    m_clock->advance(5000);
    QCOMPARE(m_client->sent.size(), before);
    QVERIFY(model().chartData().bars.isEmpty());
    // The model lets go of the page, so nothing it still does can reach a page that is destroyed
    // later.
    QCOMPARE(model().controller(), nullptr);
}

// Runs the tests on an application object without a graphical interface, which the event
// processing and the waiting checks need. The include that follows brings in the generated
// meta-object code, required here because the class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestChartDataModel)
#include "tst_chart_data_model.moc"
