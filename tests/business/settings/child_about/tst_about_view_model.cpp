/*
 * Drives AboutViewModel against a simulated broker served with the test authority's certificate,
 * checking what it publishes, caches, reports and toasts. One preferences store is opened for the
 * whole run, so a cached record outlasts the case that fetched it, while the HTTP client, toast
 * switch, window and broker are made anew for each case. The helpers set the stored language,
 * replace the broker's answer and block until a fetch has ended. The HTTP layer's own toasts land
 * in m_layerToasts and the model's notices in the ToastHost, so a case can tell one from the
 * other.
 */
#include "app/global/app_configs.h"
#include "business/common/about/about_view_model.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/network/json_variant.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/ui_utils.h"

#include "support/fake_key_backend.h"

#include "sim_broker.h"

#include <QJsonDocument>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Answer = SimBackOffice::Answer;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Answer)

class TestAboutViewModel : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Declared before the store and the session, so it is destroyed after them.
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store (in the environment above) and the signed-in
    // state the view models are handed.
    SpUtils m_store;
    // Built from m_store, so it must stay below it: members are initialised in the order they are
    // declared.
    Session m_session{m_store};
    // The client the view models ask through, a new one per test.
    std::unique_ptr<HttpUtils> m_http;
    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<QWidget> m_frame;
    // Made by init for the current m_frame; not to be used once cleanup has reset that frame.
    ToastHost *m_toasts = nullptr;
    // The HTTP layer's toast switch the view models turn off around their requests.
    std::unique_ptr<NetWorkUtils> m_network;
    QStringList m_layerToasts; // transport toasts of the HTTP layer
    // Counts the client's requests to show the loading overlay; init sets it back to 0.
    int m_overlays = 0;

    // The list holds the language code and then the country code: {en, US} gives the cache suffix
    // en_US. An empty list stands for no stored language.
    void storeLanguage(const QStringList &language)
    {
        if (language.isEmpty()) {
            m_store.setListString(QString(PreferenceKeys::language), {});
        } else {
            m_store.setListString(QString(PreferenceKeys::language), language);
        }
    }

    // Reads the raw cached text, so a case can compare it character for character; it is empty
    // where nothing was cached under that suffix.
    QString cached(const QString &languageItems) const
    {
        return m_store.getString(PreferenceKeys::aboutStorageJson(languageItems));
    }

    // The answer is captured by value because the route outlives the caller's variable: it serves
    // every later about request until init builds the next broker.
    void answerAbout(Answer answer)
    {
        m_sim->backOffice().addRoute(u"POST"_s, u"/v1/about/getAboutInfo"_s, false,
                                     [answer](const SimBackOffice::Call &) { return answer; });
    }

    // waitFor keeps the event loop turning until the coroutine ends, so replies and signals are
    // delivered while the test blocks here.
    AboutDataResult fetch(AboutViewModel &model, AboutDataArgs args = {})
    {
        return QCoro::waitFor(model.getAboutData(std::move(args)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // Set before the store is opened: the first backend hands out a fixed 32-byte key and the
        // second reports itself unavailable, so the run does not depend on the machine's own key
        // store.
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'a')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        QCoro::waitFor(m_store.init());
        QVERIFY(m_store.isOpen());
        // Comes after the store is open, since the session loads its state from it.
        m_session.loadStored();
        m_configs.whiteLabelConfigs.initCfg();
    }

    void init()
    {
        // A fresh client (no reused connections, no hooks) for each test.
        m_http = std::make_unique<HttpUtils>(m_configs, m_session);
        m_network = std::make_unique<NetWorkUtils>();
        HttpHooks &hooks = m_http->hooks();
        // Reads the switch at the moment the layer asks, so a model that turns it off for one
        // request is obeyed without setting the hook again.
        hooks.transportToastsEnabled = [this] {
            return m_network->showRequestErrors;
        };
        hooks.showToast = [this](const QString &text) {
            m_layerToasts << text;
        };
        hooks.showLoading = [this] {
            ++m_overlays;
        };
        // Does nothing: the cases count only how often the overlay is asked for.
        hooks.dismissLoading = [] {
        };
        m_layerToasts.clear();
        m_overlays = 0;

        m_frame = std::make_unique<QWidget>();
        m_frame->resize(800, 600);
        m_toasts = new ToastHost(m_frame.get());

        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        // QJsonObject hands out copies, so the nested object is changed and then put back at each
        // level; without the inserts the broker would keep its old scenario.
        QJsonObject whiteLabel = m_sim->scenario().whiteLabel;
        QJsonObject languages = whiteLabel.value("language"_L1).toObject();
        languages.insert("zh"_L1,
                         QJsonObject{{"Company"_L1, u"模拟经纪"_s}, {"Copyright"_L1, u"仅供测试"_s}});
        whiteLabel.insert("language"_L1, languages);
        // The two logos differ so that a record shows which theme it was fetched in: isDark true
        // gives dark.png, false gives light.png.
        whiteLabel.insert("theme"_L1, QJsonObject{{"dark"_L1, QJsonObject{{"Logo"_L1, "dark.png"_L1}}},
                                                  {"light"_L1, QJsonObject{{"Logo"_L1, "light.png"_L1}}}});
        m_sim->scenario().whiteLabel = whiteLabel;
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // Taken once the broker is running; a fetch without a host of its own goes here.
        m_session.userInfo().hostUrl = m_sim->host();

        // The configuration and the store outlast each case, so the dark theme and en_US are set
        // again for cases that follow a change.
        m_configs.isDark = true;
        storeLanguage({u"en"_s, u"US"_s});
    }

    void cleanup()
    {
        m_sim.reset();
        m_frame.reset();
        // What the test left in flight ends, cancelled, with its client.
        HttpClient::cancelAll();
        m_http.reset();
    }

    void fetchPublishesAndCachesPerLanguage()
    {
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        model.onInit();
        QSignalSpy changed(&model, &AboutViewModel::aboutEntityChanged);
        QSignalSpy loaded(&model, &AboutViewModel::loadedChanged);

        const AboutDataResult english = fetch(model);
        QVERIFY(english.ok);
        QCOMPARE(english.record, model.aboutEntity());
        QCOMPARE(model.aboutEntity().infoEntity->company, std::optional<QString>(u"Simulated Broker Ltd."_s));
        QCOMPARE(model.aboutEntity().logo, std::optional<QString>(u"dark.png"_s));
        QCOMPARE(model.aboutEntity().wlSettings->version, std::optional<qint64>(10));
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.loaded());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(AboutViewModel::getKey(m_store), u"tradeStorageJson"_s + u"en_US"_s);
        QVERIFY(!cached(u"en_US"_s).isEmpty());
        // The store is shared by the whole run, so this holds only while no earlier case has
        // fetched under zh_CN.
        QVERIFY(cached(u"zh_CN"_s).isEmpty());

        // Another language and theme: another record, under another key.
        storeLanguage({u"zh"_s, u"CN"_s});
        m_configs.isDark = false;
        AboutViewModel chinese(*m_http, m_configs, m_session, m_network.get(), m_store);
        // Nothing is cached for this language yet: the call returns false and leaves the default
        // record in place.
        QVERIFY(!chinese.setAboutCacheData());
        QCOMPARE(chinese.aboutEntity(), AboutEntity());
        QVERIFY(fetch(chinese).ok);
        QCOMPARE(chinese.aboutEntity().infoEntity->company, std::optional<QString>(u"模拟经纪"_s));
        QCOMPARE(chinese.aboutEntity().logo, std::optional<QString>(u"light.png"_s));

        // A later controller of a language shows that language's record before asking.
        storeLanguage({u"en"_s, u"US"_s});
        AboutViewModel later(*m_http, m_configs, m_session, m_network.get(), m_store);
        QVERIFY(later.setAboutCacheData());
        // The theme is still light here, while the record compared was fetched in dark: the cache
        // gives it back as it was fetched.
        QCOMPARE(later.aboutEntity(), model.aboutEntity());
        storeLanguage({u"zh"_s, u"CN"_s});
        // The same model now finds the Chinese record, so the key is worked out from the stored
        // language at each call and not kept from construction.
        QVERIFY(later.setAboutCacheData());
        QCOMPARE(later.aboutEntity(), chinese.aboutEntity());
    }

    // With no language the key is the bare prefix, and a fetch still succeeds and caches under it.
    void noStoredLanguage()
    {
        storeLanguage({});
        QCOMPARE(AboutViewModel::getKey(m_store), u"tradeStorageJson"_s);
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        QVERIFY(fetch(model).ok);
        QVERIFY(!cached(QString()).isEmpty());
    }

    // The host in the arguments takes the place of the signed-in one for that request.
    void hostGivenOrSignedIn()
    {
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        // The signed-in host is unreachable: only the given host answers.
        m_session.userInfo().hostUrl = u"localhost:1"_s;
        QVERIFY(!fetch(model).ok);
        QVERIFY(fetch(model, {.host = m_sim->host()}).ok);
    }

    // Qt Test calls this before init, so the rows must not use the broker or the client.
    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");   // empty: not checked
        QTest::addColumn<QString>("cacheText"); // empty: the cache keeps the earlier text

        const QString noData = Message::text(u"request_error_data"_s);
        const QString objectText = u"{\"logo\":\"text.png\",\"info\":{\"Company\":\"Textual\"}}"_s;
        QTest::addRow("data as the text of an object is cached as received")
            << Answer{0, u"success"_s, objectText} << true << u"success"_s << objectText;
        QTest::addRow("back-office error")
            << Answer{5, u"Param is invalid."_s, QJsonValue()} << false << QString() << QString();
        QTest::addRow("code 0 with null data is a failure")
            << Answer{0, u"success"_s, QJsonValue()} << false << noData << QString();
        // An empty object counts as no data, the same as null.
        QTest::addRow("code 0 with empty data is a failure")
            << Answer{0, u"success"_s, QJsonObject()} << false << noData << QString();
        QTest::addRow("data text not JSON")
            << Answer{0, u"success"_s, u"{\"logo\":"_s} << false << noData << QString();
        // Valid JSON is not enough: the text has to hold an object.
        QTest::addRow("data text of a list")
            << Answer{0, u"success"_s, u"[1]"_s} << false << noData << QString();
        QTest::addRow("data a number") << Answer{0, u"success"_s, 5} << false << noData << QString();
    }
    // Each row first fetches a good record, so that a failure has something to leave untouched,
    // then swaps the broker's answer and asks twice.
    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QString, cacheText);

        // Another broker's record, cached and shown from an earlier run.
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        UIUtils::showNoticesOf(&model); // as the About panel does
        QVERIFY(fetch(model).ok);
        const AboutEntity earlier = model.aboutEntity();
        const QString earlierText = cached(u"en_US"_s);

        answerAbout(answer);
        // The pass without toasts has to come first: it expects an empty host, and the second pass
        // may leave a toast there.
        for (const bool showToast : {false, true}) {
            int calls = 0;
            const AboutDataResult result = fetch(model, {.showToast = showToast, .callBack = [&] {
                                                             ++calls;
                                                         }});
            QCOMPARE(result.ok, ok);
            // The callback runs exactly once, on failure as on success.
            QCOMPARE(calls, 1);
            QVERIFY(model.loaded());
            QVERIFY(m_network->showRequestErrors);
            if (!message.isEmpty()) {
                QCOMPARE(result.message, message);
            }
            QCOMPARE(cached(u"en_US"_s), cacheText.isEmpty() ? earlierText : cacheText);
            if (ok) {
                QCOMPARE(result.record, model.aboutEntity());
                QCOMPARE(model.aboutEntity().infoEntity->company, std::optional<QString>(u"Textual"_s));
                QVERIFY(m_toasts->texts().isEmpty());
            } else {
                // A failure never takes the held record away, nor reports it as fetched.
                QCOMPARE(model.aboutEntity(), earlier);
                QCOMPARE(m_toasts->texts().isEmpty(), !showToast);
                if (showToast) {
                    // Compares only the first five characters, so the toast may differ from the
                    // message further on.
                    QVERIFY(m_toasts->texts().last().startsWith(result.message.left(5)));
                }
            }
        }
    }

    void transportFailuresRaiseNoToast()
    {
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        const AboutDataResult result = fetch(model, {.host = u"localhost:1"_s});
        QVERIFY(!result.ok);
        QCOMPARE(result.message, Message::text(u"request_failed"_s));
        QVERIFY(m_toasts->texts().isEmpty());
        // The layer's own toast was switched off for the request, and is on again.
        QVERIFY(m_layerToasts.isEmpty());
        QVERIFY(m_network->showRequestErrors);
        // A plain request past the model raises one toast, which shows that the hook works and
        // that the silence above came from the switch.
        QCoro::waitFor(AF::get(*m_http, u"https://localhost:1/BOAPI/v1/x"_s));
        QCOMPARE(m_layerToasts.size(), 1);
    }

    // In a URL the text before "@" is user information, so the name after it would become the
    // host. The model refuses such a host, and the broker logs no line.
    void refusedHostSendsNothing()
    {
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        QSignalSpy lines(m_sim.get(), &SimBroker::logged);
        const AboutDataResult result = fetch(model, {.host = m_sim->host() + u"@evil.example"_s});
        QVERIFY(!result.ok);
        // A refused request counts as loaded too, so a page does not wait for ever.
        QVERIFY(model.loaded());
        QVERIFY(m_network->showRequestErrors);
        QVERIFY(lines.isEmpty());
    }

    // The overlay appears only when it is asked for and no cached record is on screen.
    void loadingOverlay_data()
    {
        QTest::addColumn<bool>("showLoading");
        QTest::addColumn<bool>("haveCache");
        QTest::addColumn<int>("overlays");
        QTest::addRow("asked") << true << false << 1;
        QTest::addRow("asked with a cache on screen") << true << true << 0;
        QTest::addRow("not asked") << false << false << 0;
    }
    void loadingOverlay()
    {
        QFETCH(bool, showLoading);
        QFETCH(bool, haveCache);
        QFETCH(int, overlays);
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        QVERIFY(fetch(model, {.showLoading = showLoading, .haveCache = haveCache}).ok);
        QCOMPARE(m_overlays, overlays);
    }

    void clearCancelsAndFreezes()
    {
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        model.onInit();
        QVERIFY(fetch(model).ok);
        const AboutEntity held = model.aboutEntity();
        QSignalSpy changed(&model, &AboutViewModel::aboutEntityChanged);
        int calls = 0;
        // The coroutine runs at once up to its first wait, so the request is already under way
        // when clear is called below.
        auto task = model.getAboutData({.callBack = [&] {
            ++calls;
        }});
        model.clear();
        const AboutDataResult result = QCoro::waitFor(std::move(task));
        QVERIFY(!result.ok);
        // The cancelled task still returns the record held before, but sends no change signal and
        // makes no callback.
        QCOMPARE(result.record, held);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(calls, 0);
        QVERIFY(m_toasts->texts().isEmpty());
        QVERIFY(m_network->showRequestErrors);
    }

    // The suspended task outlives its model: it must end as a failure and still turn the toast
    // switch back on.
    void destroyedWhilePending()
    {
        auto model =
            std::make_unique<AboutViewModel>(*m_http, m_configs, m_session, m_network.get(), m_store);
        auto task = model->getAboutData();
        model.reset();
        QVERIFY(!QCoro::waitFor(std::move(task)).ok);
        QVERIFY(m_network->showRequestErrors);
    }

    void malformedCacheIsIgnored()
    {
        // Valid JSON of the wrong shape, written over whatever an earlier case cached under this
        // key.
        m_store.setString(AboutViewModel::getKey(m_store), u"[\"not a record\"]"_s);
        AboutViewModel model(*m_http, m_configs, m_session, m_network.get(), m_store);
        QVERIFY(!model.setAboutCacheData());
        QCOMPARE(model.aboutEntity(), AboutEntity());
    }
};

QTEST_MAIN(TestAboutViewModel)
#include "tst_about_view_model.moc"
