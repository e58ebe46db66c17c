/*
 * Drives the main chart model and its manager through their public calls and checks what reaches
 * the chart, the tab list, the stored preferences and the update signals. The hooks hand the model
 * fakes that write to a shared log and to an interest list, so a test acts on the model and then
 * compares those records. Time comes from a manual clock, so frame refreshes and the 30-second
 * delay run when a test advances it. Every test gets a new environment, store, session and
 * settings from init(), and cleanup() takes them down with dependents first. Most tests begin with
 * makeManager(), because model() needs a manager to exist.
 */
#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/models/refresh_intervals.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "support/fake_key_backend.h"
#include "support/fake_symbol_model.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using Status = MasterKeyBackend::Status;

namespace {

const QString kHost = QStringLiteral("trade.example.com");
const QString kEur = QStringLiteral("EUR/USD");
const QString kGbp = QStringLiteral("GBP/USD");
const QString kGold = QStringLiteral("XAUUSD");

// Records what the main chart model asks of its chart page.
struct ChartLog
{
    // Chart calls in the order they came, as short text. Live bars and history chunks go to their
    // own lists, so a test can compare this list exactly without them mixed in.
    QStringList calls;
    bool bigChart = false;
    // Unset until the model calls the setter, which lets a test tell "set to false" from "never
    // set".
    std::optional<bool> hideSettingsButton;
    // The id the chart gives as its pending load-more request. Unset means none is pending;
    // historyFlags() sets it to 7 to show that the matching reply is treated differently.
    std::optional<qint64> loadMoreId;
    // Starts at a value other than the 120 that chartPassThrough() uses as the server's zone, so
    // the first push there is a real change.
    int timeZone = -300;
    QList<Order> orderLines;
    QList<Ticket> ticketLines;
    QStringList liveBarSymbols;
    QList<qint64> historyChunks;
};

// Writes to a log it shares with the test, so the records stay readable after the model has
// dropped its chart. Two charts made in one test write to the same log.
class FakeChart final : public ChartDataModelApi
{
public:
    explicit FakeChart(std::shared_ptr<ChartLog> log)
        : m_log(std::move(log))
    {}

    void setBigChart(bool bigChart) override { m_log->bigChart = bigChart; }
    void setHideSettingsButton(bool hide) override { m_log->hideSettingsButton = hide; }
    void queryChartCommand(const QString &symbol, const QString &source, bool loadAnother, int days,
                           int groupSize, ChartType type) override
    {
        // The bool and the chart type print as numbers. "query GBP/USD
        // MainDataManager@onMainDataManagerInit 0 3 5 1" therefore reads: loadAnother false, 3
        // days, group size 5, chart type 1.
        m_log->calls << QStringLiteral("query %1 %2 %3 %4 %5 %6")
                            .arg(symbol, source)
                            .arg(loadAnother)
                            .arg(days)
                            .arg(groupSize)
                            .arg(int(type));
    }
    // These fixed answers come back in the expected query strings as "3 5 1", so changing one of
    // them breaks those comparisons.
    int days() const override { return 3; }
    int groupSize() const override { return 5; }
    ChartType chartType() const override { return ChartType::minute; }
    int timeZone() const override { return m_log->timeZone; }
    std::optional<qint64> loadMoreRequestId() const override { return m_log->loadMoreId; }
    // Returns false for an end-of-request mark and true for any other chunk. The model takes this
    // answer as whether the chunk brought bars, which historyChunksGoThroughTheChart() relies on.
    bool updateByChartHis(const ChartData &chunk) override
    {
        m_log->historyChunks << chunk.request.reqId;
        return !chunk.isEndOfReqMark();
    }
    void updateChartBarData(const MarketData &quote) override { m_log->liveBarSymbols << quote.symbol->sym; }
    void addAskPriceLine(double price) override { m_log->calls << QStringLiteral("ask %1").arg(price); }
    void removeAskPriceLine() override { m_log->calls << QStringLiteral("no ask"); }
    void addAllOrderLines(const QList<Order> &orders) override
    {
        m_log->orderLines = orders;
        m_log->calls << QStringLiteral("orders %1").arg(orders.size());
    }
    void removeAllOrderLines() override { m_log->calls << QStringLiteral("no orders"); }
    void addAllTicketLines(const QList<Ticket> &tickets) override
    {
        m_log->ticketLines = tickets;
        m_log->calls << QStringLiteral("tickets %1").arg(tickets.size());
    }
    void removeAllTicketLines() override { m_log->calls << QStringLiteral("no tickets"); }
    void updateChartTheme(const QString &theme) override { m_log->calls << QStringLiteral("theme ") + theme; }
    void updateChartLanguage(MultiLanguage language) override
    {
        m_log->calls << QStringLiteral("language ") + language.shortName();
    }
    void updateChartTimeZone(int minutes) override
    {
        // The new zone is kept so that timeZone() reports it afterwards; a second push of the same
        // zone can then be recognised as no change.
        m_log->timeZone = minutes;
        m_log->calls << QStringLiteral("timezone %1").arg(minutes);
    }
    void updateChartUI() override { m_log->calls << QStringLiteral("ui"); }
    void clear() override { m_log->calls << QStringLiteral("clear"); }

private:
    std::shared_ptr<ChartLog> m_log;
};

SymbolPtr symbol(const QString &name, double ask = 0)
{
    auto s = std::make_shared<Symbol>();
    s->sym = name;
    s->ask = ask;
    return s;
}

// A side without a price leaves its list empty instead of holding a zero entry, which is how the
// one-sided rows of quotes_data() are built. The symbol is a new object carrying the name, so
// prices arrive through the bid and ask entries alone.
MarketData quote(const QString &name, std::optional<double> bid, std::optional<double> ask)
{
    MarketData q;
    q.symbol = symbol(name);
    if (bid) {
        q.bids.append(MDEntry{*bid, 1, {}});
    }
    if (ask) {
        q.asks.append(MDEntry{*ask, 1, {}});
    }
    return q;
}

// A reply that carries a request id and no bars. Tests that call onChartHisDataUpdated() with it
// pass separately whether data came.
ChartData history(qint64 requestId)
{
    ChartData data;
    data.request.reqId = requestId;
    return data;
}

// Works for Order and Ticket alike, since both name their symbol in sym.
template<class Record>
Record record(const QString &name)
{
    Record r;
    r.sym = name;
    return r;
}

} // namespace

class TestMainDataModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The hooks the models made here are handed, as the main window hands the session's.
    MainChartHooks m_hooks;

    // Made first and released last, because the store keeps its data inside this environment.
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // A fresh preferences store in the test's folder and the signed-in state
    // kept in it, for each test; everything below that keeps them goes first.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // AppClock is given a plain pointer to this clock, so cleanup() has to uninstall it before
    // freeing it.
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<ChartLog> m_chart;
    // Interest changes as text: "+X" for an added symbol, "-X" for a removed one and "A>B" for a
    // move from A to B.
    QStringList m_interests;
    QHash<QString, SymbolPtr> m_dictionary;
    // Read when the hook is called, so a test can change the default symbol after the manager has
    // been made. Empty means there is no default yet.
    QString m_defaultSymbol;
    std::shared_ptr<MainDataManager> m_manager;

    UserInfo &user() { return m_session->userInfo(); }
    // Dereferences the manager, so a test must have made one first.
    MainDataModel &model() { return *m_manager->dataManager(); }
    // Reads the store directly under the host's key, bypassing the model. A list that was never
    // stored and an empty one both come back as an empty list.
    QStringList storedTabs() const
    {
        return m_store->getListString(PreferenceKeys::chartPanelSymbols(kHost)).value_or(QStringList());
    }
    // Gives null when the model has no symbol model. A model without a symbol still has one here,
    // with an empty name, because the makeSymbolModel hook never returns null.
    FakeSymbolModel *symModel() { return dynamic_cast<FakeSymbolModel *>(model().symModel().get()); }

    // Builds the manager as if the given index had been stored earlier, then empties the call log
    // so that a test sees just what it causes itself. A test that wants to look at the initial
    // query must construct the manager directly.
    void makeManager(const QString &symbol, const QStringList &tabs, int selected, bool queryChart = true)
    {
        // Has to be set before the construction, since the manager starts from the index in the
        // user's data.
        user().chartIndexInSymbols = selected;
        m_manager = std::make_unique<MainDataManager>(m_hooks, m_configs, *m_accountSettings, *m_session,
                                                      *m_store, symbol, queryChart, tabs);
        m_session->mainTabTag = m_manager->observerTag();
        m_chart->calls.clear();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // Both key backends are replaced before the store is opened. The first one answers with a
        // fixed 32-byte key and the second reports itself unavailable, so the result doesn't
        // depend on the machine.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        // Blocks until the store has finished its asynchronous start, because the session made
        // next is built on it.
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        m_clock = std::make_unique<ManualClock>();
        // Installed before any manager exists, so the model's timers run on the manual clock from
        // the beginning.
        AppClock::install(m_clock.get());
        user().hostUrl = kHost;
        user().account = QStringLiteral("10001");
        m_accountSettings.emplace(m_configs, *m_session);
        m_chart = std::make_shared<ChartLog>();
        m_interests.clear();
        // The asks are the starting prices of the symbol models. quotes_data() expects them where
        // a quote leaves the ask alone: 1.1 for EUR/USD.
        m_dictionary = {{kEur, symbol(kEur, 1.1)}, {kGbp, symbol(kGbp, 1.3)}, {kGold, symbol(kGold, 2300)}};
        m_defaultSymbol.clear();

        MainChartHooks &hooks = m_hooks;
        hooks.makeChartDataModel = [this]() {
            return std::make_unique<FakeChart>(m_chart);
        };
        // A null symbol produces a model with an empty name, not a null pointer. A known symbol
        // passes on its ask, so an ask price is there before the first quote.
        hooks.makeSymbolModel = [](const SymbolPtr &s) {
            auto made = std::make_shared<FakeSymbolModel>(s ? s->sym : QString());
            if (s) {
                made->setAsk(s->ask);
            }
            return made;
        };
        // A name that is not in the dictionary gives a null symbol.
        hooks.findSymByName = [this](const QString &name) {
            return m_dictionary.value(name);
        };
        hooks.defaultSymbolName = [this]() {
            return m_defaultSymbol;
        };
        hooks.addChartInterest = [this](const QString &name) {
            m_interests << QStringLiteral("+") + name;
        };
        hooks.changeChartInterest = [this](const QString &from, const QString &to) {
            m_interests << from + QStringLiteral(">") + to;
        };
        hooks.removeChartInterest = [this](const QString &name) {
            m_interests << QStringLiteral("-") + name;
        };
    }

    // Takes things down in reverse order of dependence: the manager before the settings, session
    // and store it was given, and the store before the environment. The check for a manager is
    // needed because startSelection() makes none and clearKeepsTheStoredTabs() has already dropped
    // its own.
    void cleanup()
    {
        if (m_manager) {
            m_manager->clear();
            m_manager.reset();
        }
        // Some tests install lambdas that refer to their own local variables, so the hooks must
        // not carry over into the next test.
        m_hooks = {};
        m_configs = AppConfigs();
        // AppClock must let go of the clock before the next line destroys it.
        AppClock::install(nullptr);
        m_clock.reset();
        m_accountSettings.reset();
        // Writes out pending preferences while the store and its folder still exist.
        m_store->sync();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    // Constructs the manager directly because makeManager() would erase the initial query that is
    // checked here.
    void managerMakesAndRegistersTheMainModel()
    {
        user().chartIndexInSymbols = 1;
        m_manager = std::make_unique<MainDataManager>(m_hooks, m_configs, *m_accountSettings, *m_session,
                                                      *m_store, kGbp, true, QStringList{kEur, kGbp});
        QVERIFY(m_manager->observerTag().startsWith(QStringLiteral("_mainDataModel") + kGbp));
        QCOMPARE(m_manager->activeModel().get(), m_manager->dataManager());
        QCOMPARE(model().title(), kGbp);
        QCOMPARE(model().chartPanelSymbols().symbols, (QStringList{kEur, kGbp}));
        QCOMPARE(storedTabs(), QStringList()); // handed over, not stored again
        QVERIFY(m_chart->bigChart);
        QCOMPARE(m_chart->hideSettingsButton, std::optional<bool>(false));
        QCOMPARE(m_chart->calls,
                 QStringList{QStringLiteral("query GBP/USD MainDataManager@onMainDataManagerInit 0 3 5 1")});
        QCOMPARE(symModel()->name(), kGbp);

        // The order-entry window's manager: same symbol, same moment, its own tag, no query.
        m_chart->calls.clear();
        // Passing false for the query and no tab list gives a manager that leaves the chart log
        // empty. The log is shared with the main manager's chart, so the comparison below covers
        // both.
        MainDataManager second(m_hooks, m_configs, *m_accountSettings, *m_session, *m_store, kGbp, false);
        QVERIFY(second.observerTag() != m_manager->observerTag());
        QCOMPARE(m_chart->calls, QStringList());
        second.onSymbolChanged(kGold);
        QCOMPARE(second.title(), kGold);
        QCOMPARE(dynamic_cast<FakeSymbolModel *>(second.dataManager()->symModel().get())->name(), kGold);
        // Clearing one manager must leave the other one's model registered, although both were
        // made for the same symbol. Their different tags keep them apart.
        second.clear();
        QVERIFY(!second.activeModel());
        QVERIFY(m_manager->activeModel());
    }

    // A stored index is used when it lies inside the list; otherwise the position of EUR/USD is
    // taken, then 0, and -1 for an empty list. With {GBP/USD, EUR/USD} and a stored 5, which is
    // past the end, the result is 1.
    void startSelection_data()
    {
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::addRow("no tabs") << QStringList() << 0 << -1;
        QTest::addRow("stored index within the list") << QStringList{kGbp, kEur} << 0 << 0;
        QTest::addRow("outside: the position of EUR/USD") << QStringList{kGbp, kEur} << 5 << 1;
        QTest::addRow("outside, no EUR/USD: the first") << QStringList{kGbp, kGold} << -1 << 0;
        QTest::addRow("one tab, none stored") << QStringList{kGold} << -1 << 0;
    }

    void startSelection()
    {
        QFETCH(QStringList, tabs);
        QFETCH(int, stored);
        QFETCH(int, selected);
        QCOMPARE(ChartPanelSymbols::selectedIndexFor(tabs, stored), selected);
    }

    // Runs one model through a chain of edits, so each step starts from the tabs the one before it
    // left: two tabs, then three, then a replaced first tab, then a fourth.
    void editingTabs()
    {
        makeManager(kEur, {kEur, kGbp}, 0);
        QSignalSpy updates(&model(), &MainDataModel::updated);
        QSignalSpy priceUpdates(&model(), &MainDataModel::updatedWithId);

        // Index 3 with two tabs appends a third tab and selects it.
        model().onSymbolEdited(3, kGold);
        QCOMPARE(model().chartPanelSymbols().symbols, (QStringList{kEur, kGbp, kGold}));
        QCOMPARE(storedTabs(), (QStringList{kEur, kGbp, kGold}));
        QCOMPARE(ChartPanelSymbols::load(*m_session, *m_store), storedTabs());
        QCOMPARE(user().chartIndexInSymbols, 2);
        QCOMPARE(model().title(), kGold);
        QCOMPARE(symModel()->name(), kGold);
        QCOMPARE(m_interests, QStringList{QStringLiteral("+XAUUSD")});
        // The old symbol's ask, order and ticket lines are taken off before the new symbol is
        // queried. The 1 after the source is loadAnother, which was 0 in the manager's initial
        // query.
        QCOMPARE(m_chart->calls, (QStringList{QStringLiteral("no ask"), QStringLiteral("no orders"),
                                              QStringLiteral("no tickets"),
                                              QStringLiteral("query XAUUSD MainDataModel 1 3 5 1")}));
        QCOMPARE(updates.count(), 1);
        QCOMPARE(priceUpdates.count(), 1);
        QCOMPARE(priceUpdates.first().first().toString(), MainDataModel::kPriceViewsUpdateId);

        // The name a tab already holds changes nothing and notifies nothing.
        model().onSymbolEdited(2, kGold);
        // A negative index and an empty name are ignored as well, so the update count stays at 1.
        model().onSymbolEdited(-1, kGbp);
        model().onSymbolEdited(0, QString());
        QCOMPARE(updates.count(), 1);

        // Another name replaces the tab, selects it in memory and moves the interest.
        model().onSymbolEdited(0, kGold);
        // Editing does not look for duplicates: XAUUSD now fills the first and the third tab. The
        // interest is moved in one step instead of being removed and added.
        QCOMPARE(model().chartPanelSymbols().symbols, (QStringList{kGold, kGbp, kGold}));
        QCOMPARE(user().chartIndexInSymbols, 0);
        QCOMPARE(m_interests.last(), QStringLiteral("EUR/USD>XAUUSD"));
        QCOMPARE(model().title(), kGold);

        // A symbol that has a tab selects its first tab; another is appended.
        model().changeSymbol(kGbp);
        QCOMPARE(user().chartIndexInSymbols, 1);
        QCOMPARE(model().title(), kGbp);
        // EUR/USD lost its tab in the replacement above, so it is appended as the fourth tab,
        // index 3.
        model().changeSymbol(kEur);
        QCOMPARE(model().chartPanelSymbols().count(), 4);
        QCOMPARE(model().title(), kEur);
        QCOMPARE(user().chartIndexInSymbols, 3);
    }

    // Deleting a tab before the selected one lowers the index by one to stay on the same symbol:
    // with XAUUSD selected at 2, deleting 0 leaves it selected at 1. Deleting the selected tab
    // moves to the one before it, or to the new first tab if it was the first. An index past the
    // end changes neither index nor title.
    void deletingTabsMovesTheSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QString>("title");
        QTest::addRow("a tab after the selected one") << 0 << 2 << 0 << kEur;
        QTest::addRow("a tab before the selected one keeps its symbol") << 2 << 0 << 1 << kGold;
        QTest::addRow("the selected tab selects the one before") << 1 << 1 << 0 << kEur;
        QTest::addRow("the selected first tab selects the new first") << 0 << 0 << 0 << kGbp;
        QTest::addRow("an index outside the list") << 1 << 3 << 1 << kGbp;
    }

    void deletingTabsMovesTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(int, selectedAfter);
        QFETCH(QString, title);
        const QStringList tabs{kEur, kGbp, kGold};
        makeManager(tabs.at(selected), tabs, selected);
        model().onSymbolDelete(deleted);
        QCOMPARE(user().chartIndexInSymbols, selectedAfter);
        QCOMPARE(model().title(), title);
        // The row with an index outside the list removes nothing, so there is no interest change
        // or smaller count to check.
        if (deleted < tabs.size()) {
            QCOMPARE(m_interests, QStringList{QStringLiteral("-") + tabs.at(deleted)});
            QCOMPARE(model().chartPanelSymbols().count(), 2);
        }
        // The chart is kept for reuse when the last tab goes, and here at least two tabs remain. A
        // new model starts with the loading flag up, as loadingAndScrolling() shows, so the next
        // check also proves that the call lowered it.
        QVERIFY(!model().keepChartWhileEmpty());
        QVERIFY(!model().chartLoading());
    }

    void lastTabDeletedAndAnotherAddedWithin30s()
    {
        makeManager(kEur, {kEur}, 0);
        // Loading is ended and the chart marked empty first, so that the checks after the deletion
        // can show the empty flag being reset.
        model().onChartLoadingStatesChanged(false);
        model().onChartHisDataUpdated(history(1), false);
        QVERIFY(model().chartDataEmpty());
        model().onSymbolDelete(0);
        QCOMPARE(user().chartIndexInSymbols, -1);
        QCOMPARE(model().title(), QString());
        QCOMPARE(symModel()->name(), QString());
        QVERIFY(model().keepChartWhileEmpty());
        QVERIFY(model().symbolDeleteTimerActive());
        QVERIFY(!model().chartDataEmpty());
        QVERIFY(!model().chartLoading());
        QCOMPARE(storedTabs(), QStringList());

        // One millisecond short of the 30 seconds, so the kept chart is still there when the new
        // tab arrives.
        m_clock->advance(29'999);
        QVERIFY(model().keepChartWhileEmpty());
        model().onSymbolEdited(0, kGbp);
        // The kept chart view is reused: no loading indicator comes back.
        QVERIFY(!model().symbolDeleteTimerActive());
        QVERIFY(!model().keepChartWhileEmpty());
        QVERIFY(!model().chartLoading());
        QCOMPARE(user().chartIndexInSymbols, 0);
        // Goes well past the original deadline to show that the timer was really stopped; one
        // still running would have brought the loading indicator back.
        m_clock->advance(60'000);
        QVERIFY(!model().chartLoading());
    }

    void lastTabDeletedAndNothingFor30s()
    {
        makeManager(kEur, {kEur}, 0);
        model().onSymbolDelete(0);
        // Created after the deletion, so the deletion's own update is not counted and what remains
        // is the timer's.
        QSignalSpy updates(&model(), &MainDataModel::updated);
        m_clock->advance(29'999);
        QCOMPARE(updates.count(), 0);
        // 29,999 + 1 reaches exactly 30,000 ms, the moment at which the kept chart is given up and
        // one update is sent.
        m_clock->advance(1);
        QVERIFY(!model().keepChartWhileEmpty());
        QVERIFY(model().chartLoading());
        QCOMPARE(updates.count(), 1);
    }

    // The expected bid and ask are what the symbol model holds afterwards. Where a side is not
    // applied, the starting value stays: bid 0.0, and ask 1.1 for EUR/USD. In the last row the
    // GBP/USD model starts at 1.3, the same as the quote's ask, so the untouched bid of 0.0 is
    // what shows that the quote was not taken.
    void quotes_data()
    {
        QTest::addColumn<QString>("quoteSymbol");
        QTest::addColumn<QString>("modelSymbol");
        QTest::addColumn<bool>("withBid");
        QTest::addColumn<bool>("withAsk");
        QTest::addColumn<bool>("askLineSetting");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QStringList>("chartCalls");
        QTest::addRow("both sides, ask line on") << kEur << kEur << true << true << true << 1.2 << 1.3 << true
                                                 << QStringList{QStringLiteral("ask 1.3")};
        QTest::addRow("both sides, ask line off")
            << kEur << kEur << true << true << false << 1.2 << 1.3 << true << QStringList();
        QTest::addRow("only bid") << kEur << kEur << true << false << true << 1.2 << 1.1 << true
                                  << QStringList();
        QTest::addRow("only ask") << kEur << kEur << false << true << true << 0.0 << 1.3 << true
                                  << QStringList{QStringLiteral("ask 1.3")};
        QTest::addRow("neither side")
            << kEur << kEur << false << false << true << 0.0 << 1.1 << false << QStringList();
        QTest::addRow("another symbol")
            << kGbp << kEur << true << true << true << 0.0 << 1.1 << false << QStringList();
        QTest::addRow("the title while symModel names another")
            << kEur << kGbp << true << true << true << 0.0 << 1.3 << false << QStringList();
    }

    void quotes()
    {
        QFETCH(QString, quoteSymbol);
        QFETCH(QString, modelSymbol);
        QFETCH(bool, withBid);
        QFETCH(bool, withAsk);
        QFETCH(bool, askLineSetting);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(bool, notified);
        QFETCH(QStringList, chartCalls);
        makeManager(kEur, {kEur}, 0);
        // No settings event is fired, so these rows also show that the ask line setting is read
        // when a quote is processed.
        m_accountSettings->showAskPriceLine = askLineSetting;
        if (modelSymbol != kEur) {
            model().initSymbolModel(modelSymbol); // the title stays EUR/USD
        }
        QCOMPARE(symModel()->name(), modelSymbol);
        m_chart->calls.clear();
        m_chart->liveBarSymbols.clear();
        QSignalSpy priceUpdates(&model(), &MainDataModel::updatedWithId);
        model().onMarketDataUpdated(quote(quoteSymbol, withBid ? std::optional<double>(1.2) : std::nullopt,
                                          withAsk ? std::optional<double>(1.3) : std::nullopt));
        // The model holds quotes back for a refresh instead of handling them inside the call.
        // Advancing by 0 runs the refresh that is already due.
        m_clock->advance(0);
        QCOMPARE(symModel()->bid(), bid);
        QCOMPARE(symModel()->ask(), ask);
        QCOMPARE(priceUpdates.count(), notified ? 1 : 0);
        QCOMPARE(symModel()->refreshes, notified ? 1 : 0);
        QCOMPARE(m_chart->calls, chartCalls);
        // Every quote of the chart's symbol feeds the live bar, whatever the symbol model shows.
        QCOMPARE(m_chart->liveBarSymbols, quoteSymbol == kEur ? QStringList{kEur} : QStringList());
    }

    // Quotes are merged: the latest one waits for the next refresh and replaces whatever was
    // waiting before it.
    void quotesReachTheChartOncePerFrame()
    {
        makeManager(kEur, {kEur}, 0);
        m_accountSettings->showAskPriceLine = true;
        m_chart->calls.clear();
        m_chart->liveBarSymbols.clear();
        QSignalSpy priceUpdates(&model(), &MainDataModel::updatedWithId);
        // A burst of quotes in one turn: one live bar, one ask line, the last quote's.
        for (int i = 1; i <= 40; ++i) {
            // The last turn, i = 40, gives a bid of 1.0 + 0.04 = 1.04 and an ask of 1.1 + 0.04 =
            // 1.14, the values expected below.
            model().onMarketDataUpdated(quote(kEur, 1.0 + i / 1000.0, 1.1 + i / 1000.0));
        }
        QVERIFY(m_chart->liveBarSymbols.isEmpty());
        m_clock->advance(0);
        QCOMPARE(m_chart->liveBarSymbols.size(), 1);
        QCOMPARE(m_chart->calls, QStringList{QStringLiteral("ask 1.14")});
        QCOMPARE(symModel()->bid(), 1.04);
        QCOMPARE(priceUpdates.count(), 1);

        // A quote every millisecond: at most one a frame, and the last one shown.
        m_chart->calls.clear();
        m_chart->liveBarSymbols.clear();
        for (int ms = 0; ms < 160; ++ms) {
            // The ask rises by 0.0001 per millisecond. The last quote, at ms = 159, is 1.2 +
            // 0.0159 = 1.2159.
            model().onMarketDataUpdated(quote(kEur, 1.0, 1.2 + ms / 10000.0));
            m_clock->advance(1);
        }
        // One more frame lets the last waiting quote through; without it the final ask might not
        // have been drawn yet.
        m_clock->advance(RefreshInterval::kFrameMs);
        // One refresh per full frame in 160 ms, plus one because the first quote can be shown
        // without waiting.
        QVERIFY(m_chart->liveBarSymbols.size() <= 160 / RefreshInterval::kFrameMs + 1);
        QCOMPARE(m_chart->calls.last(), QStringLiteral("ask 1.2159"));

        // A quote still waiting when the chart changes symbol is not shown.
        m_chart->liveBarSymbols.clear();
        model().onMarketDataUpdated(quote(kEur, 1.0, 1.3));
        // The waiting quote is dropped here through clear(), not through a change of tab.
        model().clear();
        m_clock->advance(RefreshInterval::kFrameMs);
        QVERIFY(m_chart->liveBarSymbols.isEmpty());
    }

    void historyChunksGoThroughTheChart()
    {
        makeManager(kEur, {kEur}, 0);
        // The chart's answer decides: only a first chunk that is the end mark means no bars.
        model().onChartHistoryChunk(ChartData::endOfRequestMark(history(3).request));
        QVERIFY(model().chartDataEmpty());
        ChartData bars = history(4);
        bars.bars.append(ChartBar());
        bars.bars.first().c = 1.1;
        model().onChartHistoryChunk(bars);
        QVERIFY(!model().chartDataEmpty());
        QVERIFY(model().chartDataReceived());
        // The end mark is handed to the chart too, since it is the chart's return value that tells
        // the model no bars came.
        QCOMPARE(m_chart->historyChunks, (QList<qint64>{3, 4}));
    }

    // Settings events arrive through the event loop, so the checks retry until the chart has been
    // called. value() yields an empty string while the log is still short, where indexing would be
    // out of range.
    void askLineFollowsTheSetting()
    {
        makeManager(kEur, {kEur}, 0);
        SettingsDataManager &settings = *m_accountSettings;
        settings.showAskPriceLine = true;
        m_accountSettings->changes().fire(SettingsEvent::settingsChartValueChanged);
        QTRY_COMPARE(m_chart->calls.value(0), QStringLiteral("ui"));
        // No quote has arrived yet; 1.1 is the ask the symbol model took from the dictionary.
        QCOMPARE(m_chart->calls.value(1), QStringLiteral("ask 1.1"));
        m_chart->calls.clear();
        settings.showAskPriceLine = false;
        m_accountSettings->changes().fire(SettingsEvent::settingsChartValueChanged);
        QTRY_COMPARE(m_chart->calls.value(1), QStringLiteral("no ask"));
        model().onMarketDataUpdated(quote(kEur, 1.0, 1.05));
        m_clock->advance(0);
        // The live bar proves that the quote was processed, so the missing ask line below is due
        // to the setting and not to a refresh still pending.
        QVERIFY(!m_chart->liveBarSymbols.isEmpty());
        QVERIFY(!m_chart->calls.contains(QStringLiteral("ask 1.05")));
    }

    // A nullopt argument leaves its switch as it is. The general update is sent when the buttons'
    // visibility changes, while the flags signal also reports a switch that changes with the
    // buttons still hidden.
    void buySellButtonsNeedAllThreeSwitches()
    {
        makeManager(kEur, {kEur}, 0);
        QVERIFY(!model().showBSBtnOnChart()); // the setting is off until applied
        QSignalSpy updates(&model(), &MainDataModel::updated);
        QSignalSpy flags(&model(), &MainDataModel::bsButtonFlagsChanged);
        model().onShowBSBtnOnChartChanged(std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(updates.count(), 0);
        model().onShowBSBtnOnChartChanged(std::nullopt, false, std::nullopt);
        QCOMPARE(updates.count(), 0); // still hidden
        QCOMPARE(flags.count(), 1);
        model().onShowBSBtnOnChartChanged(true, true, std::nullopt);
        QVERIFY(model().showBSBtnOnChart());
        QCOMPARE(updates.count(), 1);

        // The settings event applies the setting and the fold choice.
        m_accountSettings->showBSBtnOnChart = false;
        // The buttons were visible before this, so turning the setting off hides them and brings
        // the second update. The fold choice is separate and stays on.
        m_accountSettings->changes().fire(SettingsEvent::settingsChartValueChanged);
        QTRY_VERIFY(!model().showBSBtnOnChartBySettings());
        QVERIFY(model().showBSBtnOnChartByUsersSelf());
        QCOMPARE(updates.count(), 2);
    }

    // Settings applied before the main window made its model (at sign-in)
    // show the strip, folded as chosen, from the start.
    void buySellButtonsFollowSettingsAtStart()
    {
        m_accountSettings->showBSBtnOnChart = true;
        m_accountSettings->expandBSBtnOnChart = false;
        makeManager(kEur, {kEur}, 0);
        QVERIFY(model().showBSBtnOnChartBySettings());
        QVERIFY(!model().showBSBtnOnChartByUsersSelf());
        m_accountSettings->expandBSBtnOnChart = true;
        m_manager.reset();
        // A new manager reads the changed fold choice while it is being made; no settings event is
        // fired in this test.
        makeManager(kEur, {kEur}, 0);
        QVERIFY(model().showBSBtnOnChart());
    }

    void foldChoiceTakesEffectOnceSaved()
    {
        makeManager(kEur, {kEur}, 0);
        bool accept = false;
        QList<std::optional<bool>> savedValues;
        // The lambda is a coroutine, so its captures live in the closure that m_hooks holds. That
        // closure must stay in place until waitFor() returns.
        m_hooks.saveAccountPreference = [&]() -> QCoro::Task<bool> {
            savedValues << m_accountSettings->expandBSBtnOnChart;
            co_return accept;
        };
        QCoro::waitFor(model().onExpandBSBtnOnChartChanged(false));
        // The hook saw false, so the preference is changed before the save is asked for. The save
        // was refused, and the model's own flag therefore stays true until the second attempt
        // succeeds.
        QCOMPARE(savedValues, QList<std::optional<bool>>{false});
        QVERIFY(model().showBSBtnOnChartByUsersSelf());
        accept = true;
        QCoro::waitFor(model().onExpandBSBtnOnChartChanged(false));
        QVERIFY(!model().showBSBtnOnChartByUsersSelf());
    }

    // The flag passed with a reply tells whether it brought data. Each block checks that an update
    // is sent when one of the model's flags changes and not when a reply repeats the known state.
    void historyFlags()
    {
        makeManager(kEur, {kEur}, 0);
        QSignalSpy updates(&model(), &MainDataModel::updated);
        model().onChartHisDataUpdated(history(1), false);
        QVERIFY(model().chartDataEmpty());
        QCOMPARE(updates.count(), 1);
        model().onChartHisDataUpdated(history(2), false); // a second empty reply changes nothing
        QCOMPARE(updates.count(), 1);
        // An answer to the chart's load-more request does not clear the waiting flag.
        m_chart->loadMoreId = 7;
        model().onChartHisDataUpdated(history(7), true);
        QVERIFY(model().chartDataEmpty());
        QVERIFY(model().chartDataReceived());
        QCOMPARE(updates.count(), 2);
        model().onChartHisDataUpdated(history(8), true);
        QVERIFY(!model().chartDataEmpty());
        QCOMPARE(updates.count(), 3);
        model().onChartHisDataUpdated(history(9), true);
        QCOMPARE(updates.count(), 3);
        // A new tab starts both flags afresh.
        model().onSymbolEdited(1, kGbp);
        QVERIFY(!model().chartDataReceived());
        QVERIFY(!model().chartDataEmpty());
    }

    void defaultSymbolAndSymbolLists()
    {
        makeManager(QString(), {}, -1);
        QCOMPARE(model().title(), QString());
        // No default yet (the market watch has no symbols): nothing happens.
        model().onSymbolDataUpdated({m_dictionary.value(kGbp)});
        QCOMPARE(model().chartPanelSymbols().count(), 0);
        m_defaultSymbol = kEur;
        model().onSymbolDataUpdated({m_dictionary.value(kGbp)});
        QCOMPARE(model().chartPanelSymbols().symbols, QStringList{kEur});
        QCOMPARE(model().title(), kEur);
        QCOMPARE(user().chartIndexInSymbols, 0);
        // With a tab open the default is not added again; a list holding the
        // title renews the symbol model.
        m_defaultSymbol = kGbp;
        model().setDefaultSymbol();
        QCOMPARE(model().chartPanelSymbols().count(), 1);
        QSignalSpy updates(&model(), &MainDataModel::updated);
        // Keeps the old model alive, so its address cannot be reused and the comparison below
        // really shows a new object.
        const auto before = model().symModel();
        model().onSymbolDataUpdated({m_dictionary.value(kGbp), m_dictionary.value(kEur)});
        QVERIFY(model().symModel() != before);
        QCOMPARE(updates.count(), 1);
    }

    void setSymbolsFromTheMarketWatch()
    {
        makeManager(kEur, {kEur, kGold}, 0);
        // Changed behind the model's back: the title is still EUR/USD when the new list comes.
        // onSetSymbols() goes by this index and picks XAUUSD, position 1 in the new list.
        user().chartIndexInSymbols = 1;
        model().onSetSymbols({kGbp, kGold});
        QCOMPARE(storedTabs(), (QStringList{kGbp, kGold}));
        QCOMPARE(model().title(), kGold);
        QCOMPARE(m_interests, QStringList{QStringLiteral("+XAUUSD")});
    }

    // The chart gets the records of its own symbol alone, and a kind with no matching record has
    // its lines removed.
    void tradeLevels()
    {
        makeManager(kEur, {kEur}, 0);
        const QList<Order> orders{record<Order>(kEur), record<Order>(kGbp), record<Order>(kEur)};
        QList<Ticket> tickets{record<Ticket>(kGbp)};
        // Unset means that no order page is registered, which differs from a registered page with
        // an empty list: the model then makes no order call at all.
        std::optional<QList<Order>> registered;
        // Installed after the manager was made and still effective, so the model must read the
        // hooks when it needs them.
        m_hooks.registeredOrders = [&]() {
            return registered;
        };
        m_hooks.ticketManagerTickets = [&]() {
            return tickets;
        };

        model().showTradeLevels();
        QCOMPARE(m_chart->calls, (QStringList{QStringLiteral("no orders"), QStringLiteral("no tickets")}));
        m_chart->calls.clear();
        m_accountSettings->showTradeLevels = true;
        model().showTradeLevels();
        // The one ticket is for GBP/USD, so none is left for the EUR/USD chart and the ticket
        // lines are removed.
        QCOMPARE(m_chart->calls, QStringList{QStringLiteral("no tickets")}); // no order page registered
        m_chart->calls.clear();
        registered = orders;
        tickets.append(record<Ticket>(kEur));
        model().showTradeLevels();
        // Two of the three orders and one of the two tickets are for EUR/USD.
        QCOMPARE(m_chart->calls, (QStringList{QStringLiteral("orders 2"), QStringLiteral("tickets 1")}));
        QCOMPARE(m_chart->ticketLines.first().sym, kEur);
        m_chart->calls.clear();
        // Passing true takes the lines off even though the setting is on and matching records
        // exist.
        model().showTradeLevels(true);
        QCOMPARE(m_chart->calls, (QStringList{QStringLiteral("no orders"), QStringLiteral("no tickets")}));
        // A record naming its symbol through the shared Symbol counts by that name.
        Order shared = record<Order>(QString());
        shared.symbol = symbol(kEur);
        m_chart->calls.clear();
        // Orders handed over directly redraw the order lines and leave the ticket lines alone.
        model().onOrdersDataChanged({shared});
        QCOMPARE(m_chart->calls, QStringList{QStringLiteral("orders 1")});
    }

    void chartPassThrough()
    {
        makeManager(kEur, {kEur}, 0);
        m_configs.isDark = false;
        model().onThemeModeChanged();
        m_configs.language = MultiLanguage::arAE;
        model().onLanguageChanged();
        // The time zone goes only when it differs from the chart's.
        m_hooks.serverTimeZone = [] {
            return 120;
        };
        // The first call changes the chart from -300 to 120. The second finds 120 already there,
        // so the log holds a single timezone entry.
        model().onTimeZoneChanged();
        model().onTimeZoneChanged();
        QCOMPARE(m_chart->calls, (QStringList{QStringLiteral("theme light"), QStringLiteral("language ar_AE"),
                                              QStringLiteral("timezone 120")}));
        // A language switch reaches the model of the manager the session
        // holds; without a listener, or once the session holds none, the
        // chart keeps its language.
        m_chart->calls.clear();
        GlobalDataManager global;
        global.setMainDataManager(m_manager);
        // The same listener is used before and after the manager is taken out of the global
        // object, so it has to look the manager up on each call and cope with finding none.
        const std::function<void()> chart = MainDataManager::languageListener(global);
        MessagesController::changeLanguageToUse(m_configs, *m_store, 0, chart);
        QCOMPARE(m_chart->calls, QStringList{QStringLiteral("language en_US")});
        m_chart->calls.clear();
        MessagesController::changeLanguageToUse(m_configs, *m_store, 0);
        QVERIFY(m_chart->calls.isEmpty());
        global.setMainDataManager(nullptr);
        MessagesController::changeLanguageToUse(m_configs, *m_store, 1, chart);
        QVERIFY(m_chart->calls.isEmpty());
    }

    void loadingAndScrolling()
    {
        makeManager(kEur, {kEur}, 0);
        QVERIFY(model().chartLoading());
        QSignalSpy updates(&model(), &MainDataModel::updated);
        // The model starts out loading, so reporting the same state again sends no update.
        model().onChartLoadingStatesChanged(true);
        QCOMPARE(updates.count(), 0);
        model().onChartLoadingStatesChanged(false);
        QCOMPARE(updates.count(), 1);
        model().onSymbolScrolling(true, true);
        QCOMPARE(updates.count(), 2);
        model().onSymbolScrolling(true, false); // scrolled to the end
        QVERIFY(model().canScrollToStart());
        QVERIFY(!model().canScrollToEnd());
        QCOMPARE(updates.count(), 3);
        model().onSymbolScrolling(true, false);
        QCOMPARE(updates.count(), 3);
    }

    void clearKeepsTheStoredTabs()
    {
        makeManager(kEur, {kEur}, 0);
        model().onSymbolEdited(1, kGbp);
        // Taken before the manager is cleared and read while the manager still exists, because
        // activeModel() is null afterwards.
        MainDataModel *cleared = m_manager->dataManager();
        m_manager->clear();
        QVERIFY(!m_manager->activeModel());
        QCOMPARE(cleared->chartPanelSymbols().count(), 0);
        // clear() empties the list in memory without writing it, so the tabs are there for the
        // next start.
        QCOMPARE(storedTabs(), (QStringList{kEur, kGbp}));
        QCOMPARE(m_chart->calls.last(), QStringLiteral("clear"));
        // Settings events no longer reach it.
        m_chart->calls.clear();
        m_accountSettings->changes().fire(SettingsEvent::settingsChartValueChanged);
        // Settings events are delivered later through the event loop. Running it twice gives a
        // late one time to arrive before the log is expected to be empty.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_chart->calls, QStringList());
        m_manager.reset();
    }

    // With empty hooks there is no chart and no symbol model, so the calls below must cope with
    // both pointers being null while the tab list and title still work.
    void worksWithoutLaterSubsystems()
    {
        m_hooks = {};
        makeManager(kEur, {kEur}, 0);
        QCOMPARE(model().chartDataModel(), nullptr);
        QCOMPARE(model().symModel(), nullptr);
        model().onSymbolEdited(1, kGbp);
        model().onMarketDataUpdated(quote(kGbp, 1.2, 1.3));
        m_clock->advance(0);
        model().showTradeLevels();
        model().onThemeModeChanged();
        model().onSymbolDelete(0);
        // The first deletion removed EUR/USD and this one removes GBP/USD, the last tab, so the
        // title becomes empty and the model enters its waiting state.
        model().onSymbolDelete(0);
        QCOMPARE(model().title(), QString());
        QVERIFY(model().keepChartWhileEmpty());
    }
};

// The test class is declared in this source file with Q_OBJECT, so the moc file has to be included
// after it for the slots and signals to link.
QTEST_MAIN(TestMainDataModel)
#include "tst_main_data_model.moc"
