#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/view_model_registry.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_env.h"
#include "support/test_http.h"
#include "ui_kit/helpers/app_state_utils.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using Item = GlobalDataManager::Item;

namespace {

// A page data manager of a later subsystem: writes its clear into the shared log.
class FakeItem : public GlobalDataManagerItem
{
public:
    FakeItem(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {}

    void clear() override
    {
        m_log->append(m_name);
        ++clears;
    }

    int clears = 0;

private:
    QString m_name;
    QStringList *m_log;
};

// Only the chart's clear matters here: it marks the main chart's teardown.
class ClearLoggingChart final : public ChartDataModelApi
{
public:
    explicit ClearLoggingChart(QStringList *log)
        : m_log(log)
    {}
    void setBigChart(bool) override {}
    void setHideSettingsButton(bool) override {}
    void queryChartCommand(const QString &, const QString &, bool, int, int, ChartType) override {}
    int days() const override { return 3; }
    int groupSize() const override { return 1; }
    ChartType chartType() const override { return ChartType::minute; }
    int timeZone() const override { return 0; }
    std::optional<qint64> loadMoreRequestId() const override { return std::nullopt; }
    bool updateByChartHis(const ChartData &chunk) override { return !chunk.isEndOfReqMark(); }
    void updateChartBarData(const MarketData &) override {}
    void addAskPriceLine(double) override {}
    void removeAskPriceLine() override {}
    void addAllOrderLines(const QList<Order> &) override {}
    void removeAllOrderLines() override {}
    void addAllTicketLines(const QList<Ticket> &) override {}
    void removeAllTicketLines() override {}
    void updateChartTheme(const QString &) override {}
    void updateChartLanguage(MultiLanguage) override {}
    void updateChartTimeZone(int) override {}
    void updateChartUI() override {}
    void clear() override { m_log->append(QStringLiteral("mainDataManager")); }

private:
    QStringList *m_log;
};

class Base : public QObject
{
};
class Derived : public Base
{
};

} // namespace

class TestGlobalDataManager : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The chart hooks the main models made here are handed.
    MainChartHooks m_chartHooks;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // A preferences store (never opened: it answers only defaults) and the
    // signed-in state kept in it, fresh for each test; everything below that
    // keeps them goes first.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // The account's preferences of the main data manager a test makes, kept
    // past the session data that holds the manager.
    std::optional<SettingsDataManager> m_accountSettings;
    QStringList m_log;

    // The foreground state the probers made here follow; it outlives the manager.
    // The client the probers ask through; it outlives every prober made here.
    TestHttp m_http{m_configs};
    std::unique_ptr<AppStateUtils> m_appState;
    std::unique_ptr<GlobalDataManager> m_global;
    GlobalDataManager &gdm() { return *m_global; }

    void installFakeFactories()
    {
        const std::array<std::pair<Item, QString>, GlobalDataManager::kItemCount> items{{
            {Item::accountPageDataManager, QStringLiteral("accountPageDataManager")},
            {Item::menuSettingsViewModel, QStringLiteral("menuSettingsViewModel")},
            {Item::tradeViewModelDesktop, QStringLiteral("tradeViewModelDesktop")},
            {Item::priceAlertViewModel, QStringLiteral("priceAlertViewModel")},
            {Item::orderManager, QStringLiteral("orderManager")},
            {Item::ticketManager, QStringLiteral("ticketManager")},
            {Item::positionManager, QStringLiteral("positionManager")},
        }};
        for (const auto &[item, name] : items) {
            gdm().setFactory(item,
                             [this, name = name]() { return std::make_shared<FakeItem>(name, &m_log); });
        }
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
        m_http->setSession(*m_session);
        m_log.clear();
        m_appState = std::make_unique<AppStateUtils>();
        m_global = std::make_unique<GlobalDataManager>();
        m_global->setAccessServerMaker([this] {
            return std::make_shared<AccessServerViewModel>(*m_appState, m_http.get(), *m_session, nullptr,
                                                           nullptr);
        });
        installFakeFactories();
    }

    void cleanup()
    {
        m_global.reset();
        m_chartHooks = {};
        m_appState.reset();
        m_accountSettings.reset();
        m_session.reset();
        m_store.reset();
        m_env.reset();
    }

    void registryFindsByTypeAndTag()
    {
        ViewModelRegistry registry;
        auto derived = registry.put(std::make_shared<Derived>(), QStringLiteral("t"));
        auto untagged = registry.put(std::make_shared<Base>());
        QCOMPARE(registry.find<Derived>(QStringLiteral("t")), derived);
        // Found through its base under the same tag, not under another tag.
        QCOMPARE(registry.find<Base>(QStringLiteral("t")).get(), derived.get());
        QCOMPARE(registry.find<Base>(), untagged);
        QCOMPARE(registry.find<Derived>(), nullptr);
        QCOMPARE(registry.find<Derived>(QStringLiteral("u")), nullptr);
        // Same type and tag again replaces.
        auto successor = registry.put(std::make_shared<Derived>(), QStringLiteral("t"));
        QCOMPARE(registry.size(), 2);
        // An owner going away removes only its own entry.
        QVERIFY(!registry.removeInstance(QStringLiteral("t"), derived.get()));
        QCOMPARE(registry.find<Derived>(QStringLiteral("t")), successor);
        QVERIFY(registry.remove<Base>(QStringLiteral("t")));
        QVERIFY(!registry.isRegistered<Derived>(QStringLiteral("t")));
        QCOMPARE(successor.use_count(), 1); // the registry's share is gone

        // Find-or-put makes and starts a shared page manager once.
        int made = 0;
        int started = 0;
        const auto make = [&made] {
            ++made;
            return std::make_shared<Derived>();
        };
        const auto start = [&started](const std::shared_ptr<Derived> &) {
            ++started;
        };
        auto first = registry.findOrPut<Derived>(QStringLiteral("p"), make, start);
        auto second = registry.findOrPut<Derived>(QStringLiteral("p"), make, start);
        QCOMPARE(second, first);
        QCOMPARE(registry.find<Derived>(QStringLiteral("p")), first);
        QCOMPARE(made, 1);
        QCOMPARE(started, 1);
    }

    void gettersMakeOnce()
    {
        auto account = gdm().accountPageDataManager();
        QVERIFY(account);
        QCOMPARE(gdm().accountPageDataManager(), account);
        QCOMPARE(gdm().heldItem(Item::accountPageDataManager), account);
        auto orders = gdm().orderManager();
        QCOMPARE(gdm().orderManager(), orders);
        QVERIFY(!gdm().heldChartAndBooksPanelModel());
        auto panel = gdm().chartAndBooksPanelModel();
        QCOMPARE(gdm().chartAndBooksPanelModel(), panel);
        QCOMPARE(gdm().heldChartAndBooksPanelModel(), panel);
        auto prober = gdm().accessServerViewModel();
        QCOMPARE(gdm().accessServerViewModel(), prober);
        // A subsystem that installed no factory yet: nothing, and nothing breaks.
        gdm().setFactory(Item::tradeViewModelDesktop, nullptr);
        QCOMPARE(gdm().tradeViewModelDesktop(), nullptr);
        QCOMPARE(gdm().heldItem(Item::tradeViewModelDesktop), nullptr);
    }

    void releasesAndSetters()
    {
        // Nothing held: nothing happens.
        gdm().releaseOrderManager();
        gdm().releaseAccountPageDataManager();
        QCOMPARE(m_log, QStringList());
        gdm().ticketManager();
        gdm().releaseTicketManager();
        gdm().releaseTicketManager();
        QCOMPARE(m_log, QStringList{QStringLiteral("ticketManager")});
        QVERIFY(gdm().ticketManager()); // a new one after the release

        auto panel = gdm().chartAndBooksPanelModel();
        panel->layoutChartHeight(800);
        gdm().setChartAndBooksPanelModel(panel);
        QCOMPARE(panel->chartHeight(), std::optional<double>(469)); // same model twice: not cleared
        gdm().setChartAndBooksPanelModel(nullptr);                  // the panel's disposal
        QCOMPARE(panel->chartHeight(), std::nullopt);
        QVERIFY(!gdm().heldChartAndBooksPanelModel());
        QVERIFY(gdm().chartAndBooksPanelModel() != panel);
    }

    void handingOverAProberStopsTheHeldOne()
    {
        m_session->userInfo().wlHost = QStringLiteral("wl.example.com");
        auto first = gdm().accessServerViewModel();
        QCOMPARE(first->accessServers().size(), 1);
        first->ping(first->accessServers(), []() {}); // no client: only the next sweep is armed
        QVERIFY(first->hasPendingSweep());
        QSignalSpy rows(first.get(), &AccessServerViewModel::accessServersChanged);
        auto second =
            std::make_shared<AccessServerViewModel>(*m_appState, m_http.get(), *m_session, nullptr, nullptr);
        gdm().setAccessServerViewModel(second);
        QVERIFY(!first->hasPendingSweep());
        QVERIFY(first->accessServers().isEmpty());
        QCOMPARE(rows.count(), 1);
        QCOMPARE(gdm().accessServerViewModel(), second);
        // Handing over the held one again keeps it running.
        second->ping(second->accessServers(), []() {});
        gdm().setAccessServerViewModel(second);
        QVERIFY(second->hasPendingSweep());
        QCOMPARE(second->accessServers().size(), 1);
        // A sign-in renews it: the held one stops, a new one from the maker is held.
        gdm().renewAccessServerViewModel();
        QVERIFY(!second->hasPendingSweep());
        QVERIFY(second->accessServers().isEmpty());
        const auto third = gdm().accessServerViewModel();
        QVERIFY(third && third != second);
        QCOMPARE(third->accessServers().size(), 1);
    }

    void clearTearsDownInItsFixedOrder()
    {
        QStringList *log = &m_log;
        m_chartHooks.makeChartDataModel = [log]() {
            return std::make_unique<ClearLoggingChart>(log);
        };
        m_session->userInfo().wlHost = QStringLiteral("wl.example.com");
        SettingsDataManager &accountSettings = m_accountSettings.emplace(m_configs, *m_session);
        auto main = std::make_shared<MainDataManager>(m_chartHooks, m_configs, accountSettings, *m_session,
                                                      *m_store, QStringLiteral("EUR/USD"), false);
        gdm().setMainDataManager(main);
        // Read in the order the main window start-up reads them, then the rest.
        auto panel = gdm().chartAndBooksPanelModel();
        connect(panel.get(), &QObject::destroyed, this,
                [log]() { log->append(QStringLiteral("chartAndBooksPanelModel")); });
        gdm().menuSettingsViewModel();
        gdm().accountPageDataManager();
        gdm().tradeViewModelDesktop();
        gdm().priceAlertViewModel();
        gdm().positionManager();
        gdm().ticketManager();
        gdm().orderManager();
        auto prober = gdm().accessServerViewModel();
        connect(prober.get(), &AccessServerViewModel::accessServersChanged, this, [this, log]() {
            // The flags are reset before the prober goes.
            log->append(QStringLiteral("accessServerViewModel keep=%1 index=%2")
                            .arg(gdm().keepPageManagers)
                            .arg(gdm().bookTabIndex));
        });
        panel.reset();
        prober.reset();
        main.reset();
        gdm().keepPageManagers = true;
        gdm().bookTabIndex = 3;
        gdm().bookTabType = BookPanelTitleType::history;

        gdm().endSession();
        const QStringList expected{
            QStringLiteral("mainDataManager"),
            QStringLiteral("chartAndBooksPanelModel"),
            QStringLiteral("accountPageDataManager"),
            QStringLiteral("orderManager"),
            QStringLiteral("ticketManager"),
            QStringLiteral("positionManager"),
            QStringLiteral("menuSettingsViewModel"),
            QStringLiteral("tradeViewModelDesktop"),
            QStringLiteral("accessServerViewModel keep=0 index=0"),
            QStringLiteral("priceAlertViewModel"),
        };
        QCOMPARE(m_log, expected);
        QCOMPARE(gdm().pageModels.size(), 0);
        // A view disposed after the log-out finds the holder empty, the book
        // tab back at its first, and the next session's items are made by the
        // factories installed at start-up.
        QVERIFY(!gdm().keepPageManagers);
        QCOMPARE(gdm().bookTabType, BookPanelTitleType::order);
        QCOMPARE(gdm().mainDataManager(), nullptr);
        QCOMPARE(gdm().heldItem(Item::orderManager), nullptr);
        gdm().releaseOrderManager();
        QCOMPARE(m_log.size(), expected.size());
        QVERIFY(gdm().orderManager());
        gdm().endSession();
        QCOMPARE(m_log.size(), expected.size() + 1);
    }

    void clearResetsTabIndexButKeepsTabType()
    {
        gdm().bookTabIndex = 2;
        gdm().bookTabType = BookPanelTitleType::ticket;
        gdm().keepPageManagers = true;
        gdm().clear();
        QCOMPARE(gdm().bookTabIndex, 0);
        QCOMPARE(gdm().bookTabType, BookPanelTitleType::ticket);
        QVERIFY(!gdm().keepPageManagers);
        gdm().clear(); // nothing held: nothing happens
        QCOMPARE(m_log, QStringList());
    }

    void booksKeepTheirManagersWhileFlagged()
    {
        // The book page's disposal rule: release only while keepPageManagers is false.
        const auto disposeBookPage = [this]() {
            if (!gdm().keepPageManagers) {
                gdm().releaseOrderManager();
            }
        };
        auto orders = gdm().orderManager();
        gdm().keepPageManagers = true; // the chart went full screen once
        disposeBookPage();
        QCOMPARE(gdm().orderManager(), orders);
        gdm().clear();
        QCOMPARE(m_log, QStringList{QStringLiteral("orderManager")});
        QVERIFY(gdm().orderManager() != orders);
    }
};

QTEST_MAIN(TestGlobalDataManager)
#include "tst_global_data_manager.moc"
