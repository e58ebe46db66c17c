/*
 * Runs the access server prober against a simulated broker over real HTTP requests, while pauses
 * and latencies follow a manual clock. The broker hands each echo it is about to answer to the
 * test, which keeps it in a list, moves the clock and then lets the echo go, so a row's latency is
 * exactly half the time advanced. The link classes at the top stand in for the trading client: a
 * switch records its address in one, and the other signs in against the last address recorded.
 * Each test gets a fresh store, session, clock and prober, while the broker is shared by the whole
 * run. Network answers still arrive through the event loop, so results are awaited and not read
 * straight after a release.
 */
#include "app/global/app_configs.h"
#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/access_server_sign_in_link.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_view_model.h"
#include "core/network/af.h"
#include "core/network/http_utils.h"
#include "core/network/json_variant.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/fake_key_backend.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "support/test_http.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;
using Rows = AccessServerViewModel::Rows;

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kPassword = QStringLiteral("SimDemo#1");

// The trading-server client as the prober sees it.
class FakeClient final : public AccessServerClientLink
{
public:
    bool hasClient() const override { return exists; }
    // Clearing loggedIn alone models an outage: the client still exists but can't trade.
    bool canExecuteCommands() const override { return exists && loggedIn; }
    bool clientInBackground() const override { return background; }
    // Addresses are only recorded, in call order. A switch that fails and goes back therefore
    // leaves two entries, the new host and then the former one.
    void switchToServer(const QString &address) override { addresses << address; }
    void notifyAccessPointUpdate() override { ++accessPointUpdates; }

    bool exists = true;
    bool loggedIn = true;
    bool background = false;
    QStringList addresses;
    int accessPointUpdates = 0;
};

// The sign-in steps of a switch, done over the wire against the address the
// transport was pointed at.
class WireSignIn final : public AccessServerSignInLink
{
public:
    // Keeps a reference to the HTTP client and not a copy, so the link has to be created after the
    // client was renewed for the test.
    WireSignIn(std::shared_ptr<FakeClient> client, HttpUtils &http)
        : m_client(std::move(client))
        , m_http(http)
    {}

    QCoro::Task<AccessServerLoginResult> login(QString password, QString account) override
    {
        AF::PostArgs args;
        args.params =
            QVariantMap{{QStringLiteral("MT"), QStringLiteral("Login")},
                        {QStringLiteral("UserInfo"), QVariantMap{{QStringLiteral("login"), account},
                                                                 {QStringLiteral("password"), password},
                                                                 {QStringLiteral("clientType"), 9}}},
                        {QStringLiteral("WL_info_ver"), 0}};
        const QString address =
            QStringLiteral("https://") + m_client->addresses.last() + QStringLiteral("/rest");
        const HttpResponse response = co_await AF::post(m_http, address, std::move(args));
        AccessServerLoginResult result;
        result.reply = response.dataMap();
        // Status 200 is not enough: a reply without a token, such as an error message, counts as a
        // failed login.
        result.success =
            response.statusCode == 200 && !result.reply.value(QStringLiteral("Tok")).toString().isEmpty();
        co_return result;
    }

    QCoro::Task<> loginSuccessAndInitWS(AccessServerLoginResult login) override
    {
        // Opens no channel. The token is noted so that a test can check that it is the one stored
        // for the user and that this step ran just once.
        channels << login.reply.value(QStringLiteral("Tok")).toString();
        co_return;
    }

    QCoro::Task<AccessServerBoSignInResult> signInToBO(QString login, QString host, QString password) override
    {
        // Noted before the request goes out, so failed attempts are counted as well; the retry
        // test relies on that.
        boHosts << host;
        AF::PostArgs args;
        args.params = QVariantMap{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
        const HttpResponse response = co_await AF::post(
            m_http, QStringLiteral("https://") + host + QStringLiteral("/BOAPI/login"), std::move(args));
        const QVariantMap body = response.dataMap();
        AccessServerBoSignInResult result;
        // Both the HTTP status and the code inside the body have to report success.
        result.success = response.statusCode == 200 && body.value(QStringLiteral("code")).toInt() == 0;
        result.data = body.value(QStringLiteral("data"));
        co_return result;
    }

    QStringList channels;
    QStringList boHosts;

private:
    std::shared_ptr<FakeClient> m_client;
    HttpUtils &m_http;
};

} // namespace

// The helpers build on each other: sweep() sets which hosts refuse, startSweep() sends the echoes,
// answer() lets them go in order, and release() runs a single one. Tests that need to look in the
// middle of a sweep call the inner helpers themselves.
class TestAccessServerViewModel : public QObject
{
    Q_OBJECT

    // The configuration whose edition the client's error texts name.
    AppConfigs m_configs;
    // The client the probers and the sign-in link ask through, a new one per test.
    TestHttp m_http{m_configs};
    std::unique_ptr<SimBroker> m_sim;
    QString m_host; // the white-label host, listed as "Simulator"
    QString m_hostA;
    QString m_hostB;
    QString m_hostC;
    // Echoes the broker has received but not answered, as host and the function that sends the
    // answer. A sweep can't finish while one of its echoes waits here.
    QList<std::pair<QString, std::function<void()>>> m_held;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // A fresh preferences store in the test's folder and the signed-in state
    // kept in it, for each test; everything below that keeps them goes first.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
    // Installed in AppClock by plain pointer, so it has to be uninstalled before it is destroyed.
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeClient> m_client;
    std::shared_ptr<WireSignIn> m_signIn;
    // Whether the program is in the foreground, a fresh one for each test's prober.
    std::unique_ptr<AppStateUtils> m_appState;
    std::shared_ptr<AccessServerViewModel> m_prober;
    // Raised by the completion handed to ping(), which runs when the pause after a sweep is over,
    // not when the sweep closes.
    int m_completions = 0;

    UserInfo &user() { return m_session->userInfo(); }
    // The fastest host is kept per white-label host, so the lookup key is m_host and not the host
    // in use.
    QString storedLowest() const { return m_session->lowestHost(m_host); }

    std::shared_ptr<AccessServerModel> row(const QString &host) const
    {
        // The match is exact, so the host must be spelt as the row keeps it. Without a match the
        // result is null, and callers here use it unchecked.
        for (const auto &r : m_prober->accessServers()) {
            if (r->ip() == host) {
                return r;
            }
        }
        return nullptr;
    }

    void refuseEchoes(const QStringList &hosts)
    {
        // Sets all four hosts each time: one left out of the list answers again, and an empty list
        // lets every host answer.
        for (const QString &h : {m_host, m_hostA, m_hostB, m_hostC}) {
            m_sim->tradingServer().setEchoRefused(h, hosts.contains(h));
        }
    }

    // Lets a pending pause run out, then starts a sweep over every row.
    void startSweep()
    {
        // A full default interval is enough for the pause of the previous sweep. Its completion
        // runs here and raises m_completions, which matters to tests that count them.
        m_clock->advance(AccessServerViewModel::kPingIntervalSeconds * 1000);
        QVERIFY(!m_prober->hasPendingSweep());
        // Echoes left from an earlier sweep would spoil the count that answer() waits for.
        m_held.clear();
        m_prober->ping(m_prober->accessServers(), [this]() { ++m_completions; });
    }

    // The echoes of the hosts answer in the given order, each `delay`
    // milliseconds of the manual clock after the sweep went out; the
    // latency of each is half of it. Every other host is refused.
    void answer(const QList<std::pair<QString, int>> &answers)
    {
        // The echoes travel over real connections, so they arrive some time after ping(). The
        // clock may only move once all are held, and a host that neither answers nor refuses would
        // make this wait fail.
        QTRY_COMPARE(int(m_held.size()), int(answers.size()));
        int elapsed = 0;
        for (const auto &[host, delay] : answers) {
            // The wait at the end of the loop would pass at once if the row already showed the
            // expected value. This is why successive sweeps use delays such as 100, 120 and 140.
            QVERIFY2(row(host)->ms() != delay / 2, "choose a latency that differs from the row's");
            // Delays count from the start of the sweep, so only the difference is advanced: for
            // 100, 700 and 1200 the steps are 100, 600 and 500. The list must be in rising order;
            // equal delays advance by 0.
            m_clock->advance(delay - elapsed);
            elapsed = delay;
            release(host);
            // Waiting for each row before the next release fixes the order in which the prober
            // sees the answers. The division drops the remainder: a delay of 3 gives 1 and a delay
            // of 1 gives 0.
            QTRY_COMPARE(row(host)->ms(), delay / 2);
        }
    }

    void release(const QString &host)
    {
        for (int i = 0; i < m_held.size(); ++i) {
            // The broker reports hosts in lower case, hence the conversion of the name looked for.
            if (m_held.at(i).first == host.toLower()) {
                // Taken out of the list before it runs, so that cleanup() doesn't run the same
                // answer a second time.
                const auto run = m_held.takeAt(i).second;
                run();
                return;
            }
        }
        // Ends only this helper; the calling test runs on, already marked as failed.
        QFAIL(qPrintable(QStringLiteral("no echo held for ") + host));
    }

    // One full sweep in the foreground: the listed hosts answer, the others are refused.
    void sweep(const QList<std::pair<QString, int>> &answers)
    {
        QStringList answering;
        for (const auto &a : answers) {
            answering << a.first;
        }
        QStringList refused;
        for (const QString &h : {m_host, m_hostA, m_hostB, m_hostC}) {
            if (!answering.contains(h)) {
                refused << h;
            }
        }
        // Has to come before the echoes go out. A host neither refused nor listed would be held
        // too, and answer() would wait for a count that never fits.
        refuseEchoes(refused);
        startSweep();
        answer(answers);
        // Arming happens only after the refused hosts have reported their failure as well, so the
        // caller may check rows, count and stored host right away.
        QTRY_VERIFY(m_prober->hasPendingSweep()); // closed: the next one is armed
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        // One broker serves all tests. init() clears its faults and refusals, but not its echo
        // counts, so a test compares those with a number taken beforehand.
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_host = m_sim->host();
        m_hostA = m_sim->addAccessHost(QStringLiteral("Access A"));
        m_hostB = m_sim->addAccessHost(QStringLiteral("Access B"));
        m_hostC = m_sim->addAccessHost(QStringLiteral("Access C"));
        QVERIFY(!m_hostC.isEmpty());
        for (const QString &h : {m_host, m_hostA, m_hostB, m_hostC}) {
            m_sim->tradingServer().setEchoDelay(h, 1); // held by the scheduler below
        }
        // From here on an echo is answered only when a test runs the stored function; the delay
        // passed in is ignored.
        m_sim->tradingServer().setEchoScheduler(
            [this](const QString &host, int, QObject *, std::function<void()> run) {
                m_held.append({host, run});
            });
    }

    void cleanupTestCase() { m_sim.reset(); }

    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // The backends must be in place before the store is initialised below. The first reports a
        // fixed 32-byte key as found, the second reports that it is unavailable.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        // Runs the event loop until the store is ready, since init() can't await a task itself.
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        // A fresh client (no reused connections) for each test.
        m_http.renew();
        // renew() replaced the client, so the new one has to be given the session again.
        m_http->setSession(*m_session);
        m_clock = std::make_unique<ManualClock>();
        // Installed before the prober exists, so that its first timer already runs on the manual
        // clock.
        AppClock::install(m_clock.get());
        m_appState = std::make_unique<AppStateUtils>();
        // The first departure is never reported; start from a reported return.
        m_appState->onAppForegroundChanged(false);
        m_appState->onAppForegroundChanged(true);

        // The user has to be filled in before the prober is built, because its constructor makes
        // the rows from this data. The host in use starts out as the white-label host.
        user().wlHost = m_host;
        user().hostUrl = m_host;
        user().account = kAccount;
        user().defaultAccount = kAccount;
        user().password = kPassword;
        // A recognisable value: a test can tell whether a switch replaced the token or left it as
        // it was.
        user().token = QStringLiteral("trading-token");
        user().accessServers = {{QStringLiteral("Simulator"), m_host},
                                {QStringLiteral("Access A"), m_hostA},
                                {QStringLiteral("Access B"), m_hostB},
                                {QStringLiteral("Access C"), m_hostC}};
        m_client = std::make_shared<FakeClient>();
        m_signIn = std::make_shared<WireSignIn>(m_client, m_http.get());
        m_sim->faults().clear();
        // Undoes the refusals of the test before, which live on in the shared broker.
        refuseEchoes({});
        m_held.clear();
        m_completions = 0;
        m_prober = std::make_shared<AccessServerViewModel>(*m_appState, m_http.get(), *m_session, m_client,
                                                           m_signIn);
    }

    void cleanup()
    {
        // Stopped first, so that the answers let go below reach a prober that no longer acts on
        // them.
        m_prober->stopAndClear();
        m_prober.reset();
        // Let refused or cancelled requests finish before the clock goes.
        for (const auto &held : std::as_const(m_held)) {
            // The broker still owes these answers. Left unsent, their requests would stay open
            // into the next test.
            held.second();
        }
        m_held.clear();
        letAnswersArrive();
        // Goes after the prober, which was built on a reference to it.
        m_appState.reset();
        // AppClock must let go of the pointer before the clock is destroyed on the next line.
        AppClock::install(nullptr);
        m_clock.reset();
        // What the test left in flight ends, cancelled, with its client.
        m_http.renew();
        // Pending writes are flushed while the test's folder still exists. The session goes before
        // the store it refers to, and the environment goes last.
        m_store->sync();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    void latencyTextAndLevel_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        // "Not measured" is a value of its own, distinct from 0, which is a real and very good
        // latency.
        QTest::addRow("not measured") << AccessServerModel::kNotMeasured << QStringLiteral("n/a") << 0;
        QTest::addRow("under 1 ms") << 0 << QStringLiteral("<1 ms") << 5;
        QTest::addRow("1 ms") << 1 << QStringLiteral("1 ms") << 5;
        QTest::addRow("299 ms") << 299 << QStringLiteral("299 ms") << 5;
        // The limits belong to the worse level: 299 still has five bars and 300 has three, 499 has
        // three and 500 has one.
        QTest::addRow("300 ms") << 300 << QStringLiteral("300 ms") << 3;
        QTest::addRow("499 ms") << 499 << QStringLiteral("499 ms") << 3;
        QTest::addRow("500 ms") << 500 << QStringLiteral("500 ms") << 1;
        QTest::addRow("1234 ms") << 1234 << QStringLiteral("1,234 ms") << 1;
        QTest::addRow("2000 ms") << 2000 << QStringLiteral("2,000 ms") << 1;
        // 2,000 is the last value shown exactly; one more and the text stays at the cap, while the
        // level remains 1.
        QTest::addRow("2001 ms") << 2001 << QStringLiteral("> 2,000 ms") << 1;
    }

    void latencyTextAndLevel()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QFETCH(int, level);
        QCOMPARE(AccessServerViewModel::displayMS(ms), text);
        QCOMPARE(AccessServerModel::signalLevel(ms), level);
    }

    void listFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<AccessServer>>("servers");
        // The order of members inside a record doesn't matter: the second record gives its name
        // first.
        QTest::addRow("two records") << QByteArray("{\"AccessServerList\":[{\"ip\":\"a.example\",\"name\":"
                                                   "\"A\"},{\"name\":\"B\",\"ip\":\"b.example\"}]}")
                                     << QList<AccessServer>{
                                            {QStringLiteral("A"), QStringLiteral("a.example")},
                                            {QStringLiteral("B"), QStringLiteral("b.example")}};
        // A null or absent member becomes an empty string and the record is kept. The comparison
        // doesn't tell a null QString from an empty one.
        QTest::addRow("missing and null members")
            << QByteArray("{\"AccessServerList\":[{\"ip\":null},{\"name\":\"N\"}]}")
            << QList<AccessServer>{{QString(), QString()}, {QStringLiteral("N"), QString()}};
        // Of the five items only the last is an object, so one server remains, with an empty name.
        QTest::addRow("items that are no objects are skipped")
            << QByteArray("{\"AccessServerList\":[\"x\",3,null,[],{\"ip\":\"c\"}]}")
            << QList<AccessServer>{{QString(), QStringLiteral("c")}};
        QTest::addRow("no list") << QByteArray("{\"MT\":\"GetAccessServerInfo\"}") << QList<AccessServer>{};
        QTest::addRow("null list") << QByteArray("{\"AccessServerList\":null}") << QList<AccessServer>{};
        // An object in place of the list gives an empty result; it is not read as a single record.
        QTest::addRow("list of the wrong type")
            << QByteArray("{\"AccessServerList\":{\"ip\":\"a\"}}") << QList<AccessServer>{};
    }

    void listFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<AccessServer>, servers);
        QCOMPARE(AccessServerModel::listFromJson(JsonVariant::parse(json)->toMap()), servers);
    }

    void rowsFromTheList()
    {
        user().wlHost = QStringLiteral("WL.Example.com");
        user().hostUrl = QStringLiteral("b.example");
        user().accessServers = {{QStringLiteral("A"), QStringLiteral("a.example")},
                                {QStringLiteral("B"), QStringLiteral("b.example")}};
        // Built anew because m_prober took its rows in init(), before the user data was changed.
        AccessServerViewModel withoutWlHost(*m_appState, m_http.get(), *m_session, m_client, m_signIn);
        // Two listed servers plus one added at the end, since the white-label host isn't in the
        // list. The added row holds the host in lower case.
        QCOMPARE(withoutWlHost.accessServers().size(), 3);
        QCOMPARE(withoutWlHost.accessServers().last()->name(), QStringLiteral("default"));
        QCOMPARE(withoutWlHost.accessServers().last()->ip(), QStringLiteral("wl.example.com"));
        QCOMPARE(withoutWlHost.currentAccessServer()->name(), QStringLiteral("B"));
        QVERIFY(withoutWlHost.isSelected(*withoutWlHost.currentAccessServer()));

        user().accessServers = {{QStringLiteral("Main"), QStringLiteral("wl.example.com")},
                                {QStringLiteral("A"), QStringLiteral("a.example")}};
        user().hostUrl = QStringLiteral("elsewhere.example");
        AccessServerViewModel withWlHost(*m_appState, m_http.get(), *m_session, m_client, m_signIn);
        // Here the white-label host is listed, though in other letter case. No row is added; the
        // listed one keeps its place and shows "default" in place of "Main".
        QCOMPARE(withWlHost.accessServers().size(), 2);
        QCOMPARE(withWlHost.accessServers().first()->name(), QStringLiteral("default"));
        // No row for the host in use: a fresh row that is not listed.
        const auto current = withWlHost.currentAccessServer();
        QCOMPARE(current->ip(), QString());
        QVERIFY(!withWlHost.accessServers().contains(current));
        withWlHost.stopAndClear();
        withoutWlHost.stopAndClear();
    }

    void sweepShowsLatenciesAndLevels()
    {
        QCOMPARE(m_prober->accessServers().size(), 4);
        QCOMPARE(m_prober->accessServers().first()->name(), QStringLiteral("default"));
        // Half the delays give 50, 350 and 600 ms, one value for each of the levels 5, 3 and 1.
        // The white-label host is refused and covers level 0.
        sweep({{m_hostA, 100}, {m_hostB, 700}, {m_hostC, 1200}});
        QCOMPARE(row(m_hostA)->ms(), 50);
        QCOMPARE(row(m_hostB)->ms(), 350);
        QCOMPARE(row(m_hostC)->ms(), 600);
        QCOMPARE(row(m_host)->ms(), AccessServerModel::kNotMeasured);
        QCOMPARE(AccessServerModel::signalLevel(row(m_hostA)->ms()), 5);
        QCOMPARE(AccessServerModel::signalLevel(row(m_hostB)->ms()), 3);
        QCOMPARE(AccessServerModel::signalLevel(row(m_hostC)->ms()), 1);
        QCOMPARE(AccessServerModel::signalLevel(row(m_host)->ms()), 0);
        // The pause after the sweep runs the completion.
        QCOMPARE(m_completions, 0);
        // The completion here only counts. It doesn't call ping() again, so no new sweep starts
        // until the test asks for one.
        m_clock->advance(6000);
        QCOMPARE(m_completions, 1);
        // A host that stops answering shows "n/a" again.
        sweep({{m_hostB, 800}, {m_hostC, 1000}});
        // The former 50 ms must not linger after a refused echo.
        QCOMPARE(row(m_hostA)->ms(), AccessServerModel::kNotMeasured);
        QCOMPARE(AccessServerViewModel::displayMS(row(m_hostA)->ms()), QStringLiteral("n/a"));
        QCOMPARE(AccessServerModel::signalLevel(row(m_hostA)->ms()), 0);
    }

    // On a fast local link the echo comes back within a millisecond: half
    // the round trip is 0, a measured latency with full bars, not a failure.
    void echoWithinAMillisecondIsMeasured()
    {
        sweep({{m_hostA, 1}, {m_hostB, 100}});
        QCOMPARE(row(m_hostA)->ms(), 0);
        // Code that treats 0 as "no value" would fail here and in the choice of the fastest host
        // below.
        QVERIFY(row(m_hostA)->isMeasured());
        QCOMPARE(AccessServerViewModel::displayMS(row(m_hostA)->ms()), QStringLiteral("<1 ms"));
        QCOMPARE(AccessServerModel::signalLevel(row(m_hostA)->ms()), 5);
        // Delays of 3 and 102 give 1 and 51 ms, which differ from the 0 and 50 before, as answer()
        // requires. The last sweep goes back to 0 ms, so the host is chosen with that latency.
        sweep({{m_hostA, 3}, {m_hostB, 102}});
        sweep({{m_hostA, 1}, {m_hostB, 104}});
        QCOMPARE(storedLowest(), m_hostA);
    }

    void fastestHostStoredAfterThirdSweepAndDropped()
    {
        sweep({{m_hostA, 100}, {m_hostB, 300}});
        sweep({{m_hostA, 120}, {m_hostB, 320}});
        // The count starts at 3 and each closed sweep takes one off. Nothing is stored until it
        // reaches 0.
        QCOMPARE(m_prober->sweepsLeft(), 1);
        QCOMPARE(storedLowest(), QString());
        sweep({{m_hostA, 140}, {m_hostB, 340}});
        QCOMPARE(storedLowest(), m_hostA);
        QCOMPARE(m_prober->lowestHost(), std::optional<QString>(m_hostA));
        // Still the fastest: stays stored.
        sweep({{m_hostA, 160}, {m_hostB, 360}});
        QCOMPARE(storedLowest(), m_hostA);
        // Another host answers faster: dropped, and the count starts again.
        sweep({{m_hostB, 100}, {m_hostA, 180}});
        // B answered in 50 ms against 90 ms for A. One faster sweep is enough to drop A but not to
        // store B, which needs three sweeps of its own.
        QCOMPARE(storedLowest(), QString());
        QCOMPARE(m_prober->lowestHost(), std::nullopt);
        // The sweep that dropped the host isn't counted, so the full three remain.
        QCOMPARE(m_prober->sweepsLeft(), 3);
        sweep({{m_hostB, 120}, {m_hostA, 200}});
        sweep({{m_hostB, 140}, {m_hostA, 220}});
        sweep({{m_hostB, 160}, {m_hostA, 240}});
        QCOMPARE(storedLowest(), m_hostB);
        // The stored host fails: dropped at once, the rest of the sweep counts anew.
        sweep({{m_hostA, 260}});
        QCOMPARE(storedLowest(), QString());
        // One less than after the drop above: the failure resets the count to 3 and the same
        // sweep, once closed, takes one off.
        QCOMPARE(m_prober->sweepsLeft(), 2);
    }

    void equalLatencyKeepsTheFirstAnswer()
    {
        // Both rows get 100 ms, and B is let go first. The next two sweeps use 110 and 120 ms, so
        // each wait sees a real change.
        sweep({{m_hostB, 200}, {m_hostA, 200}});
        refuseEchoes({m_host, m_hostC});
        for (int latency : {220, 240}) {
            startSweep();
            QTRY_COMPARE(int(m_held.size()), 2);
            // One step of the clock covers both echoes, so only the order of release tells them
            // apart.
            m_clock->advance(latency);
            release(m_hostB);
            // A may be let go only after B's answer has arrived; otherwise the network could swap
            // them.
            QTRY_COMPARE(row(m_hostB)->ms(), latency / 2);
            release(m_hostA); // same time, answered second
            QTRY_COMPARE(row(m_hostA)->ms(), latency / 2);
            QTRY_VERIFY(m_prober->hasPendingSweep());
        }
        QCOMPARE(storedLowest(), m_hostB);
    }

    void thirdSweepWithoutAnswerStoresNothing()
    {
        sweep({{m_hostA, 100}});
        sweep({{m_hostA, 120}});
        // All four hosts refuse, so no echo is held and the sweep closes through failures alone.
        sweep({});
        // The sweep that ends the count had no answer to choose from, and the answers of the two
        // before it don't make up for that.
        QCOMPARE(m_prober->sweepsLeft(), 0);
        sweep({{m_hostA, 140}});
        sweep({{m_hostA, 160}});
        QCOMPARE(storedLowest(), QString());
        // The count runs on below zero, from 0 to -1 and -2. The choice falls only at the sweep
        // that reaches 0, so later answers store nothing.
        QCOMPARE(m_prober->sweepsLeft(), -2);
        // A reload starts the choice again.
        m_prober->reloadAccessServerInfo({});
        // Awaited because the count is set back only once the server's reply is in.
        QTRY_COMPARE(m_prober->sweepsLeft(), 3);
    }

    // During an outage no echo goes out, and the latencies measured before it
    // are not shown as if the link were healthy.
    void noEchoWhileTheClientCannotTrade()
    {
        sweep({{m_hostA, 100}, {m_hostB, 300}});
        QCOMPARE(row(m_hostA)->ms(), 50);
        // Lets the pause of the first sweep end before the counter is cleared, so its completion
        // isn't taken for the one tested below.
        m_clock->advance(AccessServerViewModel::kPingIntervalSeconds * 1000);
        m_completions = 0;
        m_client->loggedIn = false;
        const int before = m_sim->tradingServer().echoCount(m_hostA);
        m_prober->pingInterval = AccessServerViewModel::kPingIntervalListOpenSeconds;
        m_prober->ping(m_prober->accessServers(), [this]() { ++m_completions; });
        // A pause is armed although nothing was sent, so probing can go on by itself once the
        // client is able to trade again.
        QVERIFY(m_prober->hasPendingSweep());
        // With the interval of the open list the pause is 3000 ms: still waiting at 2999, over one
        // millisecond later.
        m_clock->advance(2999);
        QCOMPARE(m_completions, 0);
        m_clock->advance(1);
        QCOMPARE(m_completions, 1);
        // Gives an echo sent by mistake time to reach the broker, so that the count below would
        // show it.
        letAnswersArrive();
        QCOMPARE(m_sim->tradingServer().echoCount(m_hostA), before);
        // Still 2 from the sweep before the outage: one that sends nothing doesn't count.
        QCOMPARE(m_prober->sweepsLeft(), 2);
        for (const auto &r : m_prober->accessServers()) {
            QCOMPARE(r->ms(), AccessServerModel::kNotMeasured);
        }
        QCOMPARE(AccessServerViewModel::displayMS(row(m_hostA)->ms()), QStringLiteral("n/a"));
    }

    void backgroundStopsTheSweepsAndReturnRestartsThem()
    {
        sweep({{m_hostA, 100}, {m_hostB, 300}});
        QVERIFY(m_prober->hasPendingSweep());
        // The client's own flag and the app state are set together, as both describe the same
        // departure.
        m_client->background = true;
        m_appState->onAppForegroundChanged(false);
        QVERIFY(!m_prober->isActive());
        QVERIFY(!m_prober->hasPendingSweep());

        // A sweep in the background: the rows keep their latencies, the
        // choice of the fastest host goes on, nothing is armed.
        refuseEchoes({m_host, m_hostC});
        startSweep();
        QTRY_COMPARE(int(m_held.size()), 2);
        // An answer at 400 ms would show as 200 ms, so the unchanged 50 below proves that the rows
        // were not touched.
        m_clock->advance(400);
        release(m_hostA);
        release(m_hostB);
        // The two sweeps so far took the count from 3 to 1. Since no row changes, the count is
        // what shows that this one has ended.
        QTRY_COMPARE(m_prober->sweepsLeft(), 1);
        QCOMPARE(row(m_hostA)->ms(), 50);
        QVERIFY(!m_prober->hasPendingSweep());

        // Back: a sweep starts at once through the last completion.
        m_client->background = false;
        const int completions = m_completions;
        m_appState->onAppForegroundChanged(true);
        // The restart is queued with no delay. Advancing by 0 runs what is already due without
        // moving the time.
        m_clock->advance(0);
        QCOMPARE(m_completions, completions + 1);
        // Slow answers leave the rows as they were, a fast one brings them back.
        startSweep();
        QTRY_COMPARE(int(m_held.size()), 2);
        // 1200 ms means a latency of 600, which is too slow to make the prober active again.
        m_clock->advance(1200);
        release(m_hostA);
        release(m_hostB);
        QTRY_COMPARE(m_prober->sweepsLeft(), 0); // the third sweep chose a host
        QCOMPARE(row(m_hostA)->ms(), 50);
        QVERIFY(!m_prober->isActive());
        startSweep();
        QTRY_COMPARE(int(m_held.size()), 2);
        // 500 ms means a latency of 250. The first such answer turns the prober active and is
        // shown itself; the answer of B then finds it active.
        m_clock->advance(500);
        release(m_hostA);
        QTRY_COMPARE(row(m_hostA)->ms(), 250);
        QVERIFY(m_prober->isActive());
        release(m_hostB);
        QTRY_COMPARE(row(m_hostB)->ms(), 250);
    }

    void reloadRebuildsTheRows()
    {
        sweep({{m_hostA, 100}});
        sweep({{m_hostA, 120}});
        sweep({{m_hostA, 140}});
        QCOMPARE(storedLowest(), m_hostA);
        // Emptied so that the rows checked after the reload can only come from the server's reply.
        user().accessServers.clear();
        m_prober->stopAndClear();
        m_prober = std::make_shared<AccessServerViewModel>(*m_appState, m_http.get(), *m_session, m_client,
                                                           m_signIn);
        QCOMPARE(m_prober->accessServers().size(), 1); // only the white-label host

        int listened = 0;
        bool completed = false;
        m_prober->addReloadListener(QStringLiteral("list"), [&listened]() { ++listened; });
        // The caller sets the flag and the reload clears it, which is checked below once the
        // completion has run.
        m_prober->setIsReloading(true);
        m_prober->reloadAccessServerInfo([&completed]() { completed = true; });
        QTRY_VERIFY(completed);
        QVERIFY(!m_prober->isReloading());
        QCOMPARE(listened, 1);
        QStringList names;
        for (const auto &r : m_prober->accessServers()) {
            names << r->name();
        }
        QCOMPARE(names, (QStringList{QStringLiteral("default"), QStringLiteral("Access A"),
                                     QStringLiteral("Access B"), QStringLiteral("Access C")}));
        // A was stored by the former prober; a reload drops it, and the choice has to be earned
        // again.
        QCOMPARE(storedLowest(), QString());

        // A failed reload leaves the white-label host's row alone.
        m_sim->faults().answerHttpStatus(QStringLiteral("rest"), QStringLiteral("GetAccessServerInfo"), 503);
        completed = false;
        m_prober->reloadAccessServerInfo([&completed]() { completed = true; });
        QTRY_VERIFY(completed);
        // The three other rows from the successful reload are gone, not kept as they were.
        QCOMPARE(m_prober->accessServers().size(), 1);
        QCOMPARE(m_prober->accessServers().first()->ip(), m_host.toLower());
        // Listeners and the completion run after a failed reload too, so a waiting view isn't left
        // hanging.
        QCOMPARE(listened, 2);
    }

    void switchMovesTheConnection()
    {
        QSignalSpy rows(m_prober.get(), &AccessServerViewModel::accessServersChanged);
        bool completed = false;
        const QString boToken = user().boToken;
        m_prober->switchIP(m_host, [&completed]() { completed = true; }); // the host in use
        // Choosing the host in use must not touch the connection.
        QCOMPARE(m_client->addresses, QStringList());

        m_prober->switchIP(m_hostB, [&completed]() { completed = true; });
        QTRY_VERIFY(completed);
        QCOMPARE(m_client->addresses, QStringList{m_hostB + QStringLiteral("/WEBTRADER")});
        // The user keeps the bare host; the path is added only to the address given to the client.
        QCOMPARE(user().hostUrl, m_hostB);
        QVERIFY(user().token != QStringLiteral("trading-token"));
        // The channel is opened once, with the same token that was stored for the user.
        QCOMPARE(m_signIn->channels, QStringList{user().token});
        QCOMPARE(storedLowest(), m_hostB);
        QCOMPARE(m_client->accessPointUpdates, 1);
        // Awaited separately, because the back office sign-in need not be done when the completion
        // runs.
        QTRY_VERIFY(user().boToken != boToken);
        QCOMPARE(m_signIn->boHosts, QStringList{m_hostB});
        QVERIFY(m_prober->isManualSwitch());

        // While the trader's choice stands, no fastest host is stored or dropped.
        sweep({{m_hostA, 100}, {m_hostB, 300}});
        sweep({{m_hostA, 120}, {m_hostB, 320}});
        sweep({{m_hostA, 140}, {m_hostB, 340}});
        // A was faster in all three sweeps, 50 ms against 150 in the first, yet B stays and the
        // count doesn't move.
        QCOMPARE(storedLowest(), m_hostB);
        QCOMPARE(m_prober->sweepsLeft(), 3);
    }

    void failedSwitchRestoresTheHost()
    {
        // The toast host needs a parent widget, but nothing has to be shown on screen: the texts
        // are read from the host.
        QWidget frame;
        ToastHost toasts(&frame);
        UIUtils::showNoticesOf(m_prober.get()); // as the views of the shared prober do
        UIUtils::showNoticesOf(m_prober.get()); // a second view: each notice still shows once
        m_sim->faults().answerError(QStringLiteral("rest"), QStringLiteral("Login"), 3,
                                    QStringLiteral("Server busy"));
        bool completed = false;
        m_prober->switchIP(m_hostC, [&completed]() { completed = true; });
        // The second address is the return to the former host, so its arrival marks the end of the
        // failed switch.
        QTRY_COMPARE(m_client->addresses.size(), 2);
        QCOMPARE(m_client->addresses, (QStringList{m_hostC + QStringLiteral("/WEBTRADER"),
                                                   m_host + QStringLiteral("/WEBTRADER")}));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("IP switching failed.")});
        // The completion belongs to a successful switch only; a caller that waits for it learns of
        // the failure through the notice.
        QVERIFY(!completed);
        QCOMPARE(user().hostUrl, m_host);
        QCOMPARE(user().token, QStringLiteral("trading-token"));
        QCOMPARE(m_client->accessPointUpdates, 0);
        // The mark of a manual switch stays set even though the switch failed.
        QVERIFY(m_prober->isManualSwitch());
    }

    void backOfficeSignInTriedThreeTimes()
    {
        // A known former token, so that a failed sign-in that overwrote or emptied it would be
        // noticed.
        user().boToken = QStringLiteral("former-bo-token");
        m_sim->faults().answerError(QStringLiteral("bo"), QStringLiteral("/login"), 500,
                                    QStringLiteral("down"), 3);
        bool completed = false;
        m_prober->switchIP(m_hostA, [&completed]() { completed = true; });
        // The switch completes even though the back office can't be reached.
        QTRY_VERIFY(completed);
        QTRY_COMPARE(m_signIn->boHosts.size(), 3);
        // Leaves room for a fourth attempt, so the second check of the count proves that there is
        // none.
        letAnswersArrive();
        QCOMPARE(m_signIn->boHosts.size(), 3);
        QCOMPARE(user().boToken, QStringLiteral("former-bo-token"));
    }

    void stoppedProberIgnoresLateAnswers()
    {
        refuseEchoes({m_host, m_hostB, m_hostC});
        startSweep();
        QTRY_COMPARE(int(m_held.size()), 1);
        // Stops while an echo is still on its way. cleanup() calls stopAndClear() again, so a
        // second call has to do no harm.
        m_prober->stopAndClear();
        QVERIFY(m_prober->accessServers().isEmpty());
        m_clock->advance(100);
        release(m_hostA);
        letAnswersArrive();
        QVERIFY(!m_prober->hasPendingSweep());
        // The late answer must not close a sweep that was given up, so the count stays at its
        // starting value.
        QCOMPARE(m_prober->sweepsLeft(), 3);
        // Foreground changes no longer reach it.
        m_appState->onAppForegroundChanged(false);
        m_appState->onAppForegroundChanged(true);
        // On a prober still listening, the return to the foreground would run the completion at
        // this point.
        m_clock->advance(0);
        QCOMPARE(m_completions, 0);
    }
};

// Provides the application object that the widgets in the switch test need. The class is declared
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAccessServerViewModel)
#include "tst_access_server_view_model.moc"
