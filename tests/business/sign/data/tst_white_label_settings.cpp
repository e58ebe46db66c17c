#include "app/global/app_configs.h"
#include "business/common/back_office/af_url.h"
#include "business/sign/data/about_new_entity.h"
#include "core/network/json_variant.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QVariantMap object(const QByteArray &json)
{
    return JsonVariant::parse(json).value_or(QVariant()).toMap();
}

struct Applied
{
    int serverVersion = 0;
    int quoteThrottleMs = 0;
    bool badge = false;
    int decimals = 2;
    bool enableL2 = true;
    bool showBuyingPower = true;
    bool showLeverageRatio = true;

    static Applied current(const AppConfigs &configs, const Session &session)
    {
        return {configs.serverVersion,     configs.quoteThrottleMs, configs.enableDemoStatus,
                session.acctValueDecimals, configs.enableL2,        session.showBuyingPower,
                session.showLeverageRatio};
    }
    bool operator==(const Applied &) const = default;
};

char *toString(const Applied &a)
{
    return qstrdup(QByteArray("version=" + QByteArray::number(a.serverVersion) +
                              " throttle=" + QByteArray::number(a.quoteThrottleMs) + " badge=" +
                              QByteArray::number(a.badge) + " decimals=" + QByteArray::number(a.decimals) +
                              " l2=" + QByteArray::number(a.enableL2) +
                              " buyingPower=" + QByteArray::number(a.showBuyingPower) +
                              " leverage=" + QByteArray::number(a.showLeverageRatio))
                       .constData());
}

// Values no default has, so a row shows that every member was written.
void scramble(AppConfigs &configs, Session &session)
{
    configs.serverVersion = 9;
    configs.quoteThrottleMs = 777;
    configs.enableDemoStatus = true;
    configs.enableL2 = false;
    session.acctValueDecimals = 7;
    session.showBuyingPower = false;
    session.showLeverageRatio = false;
}

} // namespace

Q_DECLARE_METATYPE(Applied)

class TestWhiteLabelSettings : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store opened for the whole run and the signed-in state
    // kept in it (both go before the environment).
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'w')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        QVERIFY(m_store->isOpen());
        m_session = std::make_unique<Session>(*m_store);
    }

    void init()
    {
        m_configs = AppConfigs();
        m_configs.whiteLabelConfigs.wlHost = u"wl.example:9443"_s;
    }

    void applyClampsAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<Applied>("applied");

        const Applied defaults;
        QTest::addRow("empty block gives the defaults") << QByteArray("{}") << defaults;
        QTest::addRow("MT4") << QByteArray(R"({"ServerVersion":"MT4"})") << Applied{.serverVersion = 4};
        QTest::addRow("MT5") << QByteArray(R"({"ServerVersion":"MT5"})") << Applied{.serverVersion = 5};
        QTest::addRow("lower-case mt4 is the own server")
            << QByteArray(R"({"ServerVersion":"mt4"})") << defaults;
        QTest::addRow("MT5 with a blank is the own server")
            << QByteArray(R"({"ServerVersion":"MT5 "})") << defaults;
        QTest::addRow("throttle -250 gives 250")
            << QByteArray(R"({"QuoteThrottleMS":-250})") << Applied{.quoteThrottleMs = 250};
        QTest::addRow("throttle 2500 gives 1000")
            << QByteArray(R"({"QuoteThrottleMS":2500})") << Applied{.quoteThrottleMs = 1000};
        QTest::addRow("throttle 99.9 gives 99")
            << QByteArray(R"({"QuoteThrottleMS":99.9})") << Applied{.quoteThrottleMs = 99};
        QTest::addRow("throttle 1000 stays")
            << QByteArray(R"({"QuoteThrottleMS":1000})") << Applied{.quoteThrottleMs = 1000};
        QTest::addRow("throttle as text")
            << QByteArray(R"({"QuoteThrottleMS":"300"})") << Applied{.quoteThrottleMs = 300};
        QTest::addRow("throttle huge")
            << QByteArray(R"({"QuoteThrottleMS":1e300})") << Applied{.quoteThrottleMs = 1000};
        QTest::addRow("throttle not a number gives 0")
            << QByteArray(R"({"QuoteThrottleMS":"fast"})") << defaults;
        QTest::addRow("decimals 0 gives 2")
            << QByteArray(R"({"ShowAcctValueInDecimalNumber":0})") << defaults;
        QTest::addRow("decimals 4 stays")
            << QByteArray(R"({"ShowAcctValueInDecimalNumber":4})") << Applied{.decimals = 4};
        QTest::addRow("decimals 12 gives 10")
            << QByteArray(R"({"ShowAcctValueInDecimalNumber":12})") << Applied{.decimals = 10};
        QTest::addRow("decimals negative gives 2")
            << QByteArray(R"({"ShowAcctValueInDecimalNumber":-3})") << defaults;
        QTest::addRow("every switch turned")
            << QByteArray(R"({"EnableDemoStatus":true,"EnableL2":false,)"
                          R"("ShowBuyingPower":false,"ShowLeverageRatio":false})")
            << Applied{
                   .badge = true, .enableL2 = false, .showBuyingPower = false, .showLeverageRatio = false};
        QTest::addRow("switches as texts") << QByteArray(R"({"EnableDemoStatus":"true","EnableL2":"0"})")
                                           << Applied{.badge = true, .enableL2 = false};
        QTest::addRow("null members are absent")
            << QByteArray(R"({"ServerVersion":null,"QuoteThrottleMS":null,"EnableL2":null})") << defaults;
    }
    void applyClampsAndDefaults()
    {
        QFETCH(QByteArray, settings);
        QFETCH(Applied, applied);

        scramble(m_configs, *m_session);
        QVERIFY(WlSettings::wlInfoConfig(WlSettings::fromJson(object(settings)), m_configs, *m_session));
        QCOMPARE(Applied::current(m_configs, *m_session), applied);

        scramble(m_configs, *m_session);
        QVERIFY(WlSettings::wlInfoConfig(std::nullopt, m_configs, *m_session));
        QCOMPARE(Applied::current(m_configs, *m_session), Applied());
    }

    void chartStorageAddressFollowsSignIns()
    {
        const QString builtIn = u"https://wl.example:9443/settings"_s;
        QCOMPARE(AFUrl::chartStorageApi(m_configs), builtIn);

        WlSettings::wlInfoConfig(WlSettings::fromJson(object("{\"ChartSettingsDNS\":\"https:/"
                                                             "/charts.one/x\"}")),
                                 m_configs, *m_session);
        QCOMPARE(AFUrl::chartStorageApi(m_configs), u"https://charts.one/x"_s);
        // Settings without an address, or with an empty one, leave it as the last sign-in left it.
        WlSettings::wlInfoConfig(WlSettings::fromJson(object(R"({"EnableL2":true})")), m_configs, *m_session);
        QCOMPARE(AFUrl::chartStorageApi(m_configs), u"https://charts.one/x"_s);
        WlSettings::wlInfoConfig(WlSettings::fromJson(object(R"({"ChartSettingsDNS":""})")), m_configs,
                                 *m_session);
        QCOMPARE(AFUrl::chartStorageApi(m_configs), u"https://charts.one/x"_s);
        // Only the defaults put the built-in address back.
        WlSettings::useDefaultSettings(m_configs, *m_session);
        QCOMPARE(AFUrl::chartStorageApi(m_configs), builtIn);

        m_configs.whiteLabelConfigs.record.insert(u"wl_chart_settings_host"_s, u"charts.belmor"_s);
        WlSettings::useDefaultSettings(m_configs, *m_session);
        QCOMPARE(AFUrl::chartStorageApi(m_configs), u"https://charts.belmor/settings"_s);
    }

    void settingsWriteEveryKeyInOrder_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::addRow("empty")
            << QByteArray("{}")
            << QByteArray(R"({"ChartSettingsDNS":null,"ShowBuyingPower":null,)"
                          R"("ShowLeverageRatio":null,"ServerVersion":null,)"
                          R"("QuoteThrottleMS":null,"2FAEnabled":null,"IsLive":null,)"
                          R"("version":null,"EnableDemoStatus":null,)"
                          R"("ShowAcctValueInDecimalNumber":null,"EnableL2":null,"PowerBy":null})");
        QTest::addRow("full, out of order")
            << QByteArray(R"({"PowerBy":true,"version":"7","QuoteThrottleMS":200,"2FAEnabled":false,)"
                          R"("ServerVersion":"MT5","IsLive":true,"EnableL2":false,"ShowBuyingPower":true,)"
                          R"("ShowLeverageRatio":false,"EnableDemoStatus":true,"ChartSettingsDNS":"https:/)"
                          R"(/c/s",)"
                          R"("ShowAcctValueInDecimalNumber":3,"Unknown":1})")
            << QByteArray(R"({"ChartSettingsDNS":"https:/)"
                          R"(/c/s","ShowBuyingPower":true,"ShowLeverageRatio":false,)"
                          R"("ServerVersion":"MT5","QuoteThrottleMS":200,"2FAEnabled":false,"IsLive":true,)"
                          R"("version":7,"EnableDemoStatus":true,"ShowAcctValueInDecimalNumber":3,)"
                          R"("EnableL2":false,"PowerBy":true})");
        QTest::addRow("fractional throttle kept")
            << QByteArray(R"({"QuoteThrottleMS":99.5})")
            << QByteArray(R"({"ChartSettingsDNS":null,"ShowBuyingPower":null,"ShowLeverageRatio":null,)"
                          R"("ServerVersion":null,"QuoteThrottleMS":99.5,"2FAEnabled":null,"IsLive":null,)"
                          R"("version":null,"EnableDemoStatus":null,"ShowAcctValueInDecimalNumber":null,)"
                          R"("EnableL2":null,"PowerBy":null})");
    }
    void settingsWriteEveryKeyInOrder()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(WlSettings::fromJson(object(input)).toJson(), written);
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<qint64>("version");

        QTest::addRow("empty text") << QString() << false << qint64(0);
        QTest::addRow("empty object") << u"{}"_s << false << qint64(0);
        QTest::addRow("not JSON") << u"{\"language\":"_s << false << qint64(0);
        QTest::addRow("a list") << u"[1,2]"_s << false << qint64(0);
        QTest::addRow("no settings") << u"{\"language\":{}}"_s << true << qint64(0);
        QTest::addRow("settings not an object") << u"{\"Settings\":\"v7\"}"_s << true << qint64(0);
        QTest::addRow("version 7") << u"{\"Settings\":{\"version\":7}}"_s << true << qint64(7);
        QTest::addRow("version as text") << u"{\"Settings\":{\"version\":\"12\"}}"_s << true << qint64(12);
    }
    void storedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasRecord);
        QFETCH(qint64, version);

        const std::optional<AboutNewEntity> record = AboutNewEntity::fromJsonStr(text);
        QCOMPARE(record.has_value(), hasRecord);
        QCOMPARE(AboutNewEntity::settingsVersion(record), version);
    }

    void whiteLabelInformationReadAndWritten()
    {
        const AboutNewEntity record = AboutNewEntity::fromJson(object(
            R"({"language":{"en":{"Company":"Sim","Contact_Email":"a@b.c","Copyright":"c2024"},"fr":"oops"},)"
            R"("Settings":{"ServerVersion":"MT4"},"extra":[1]})"));
        QVERIFY(record.language.has_value());
        QCOMPARE(record.language->size(), 2);
        QCOMPARE(record.language->value(u"en"_s)->email, std::optional<QString>(u"a@b.c"_s));
        QVERIFY(!record.language->value(u"fr"_s).has_value());
        QVERIFY(!record.theme.has_value());
        QCOMPARE(record.settings->serverVersionCode(), 4);

        // "theme" absent is written as an empty object, the contact block with its own keys.
        const QByteArray written = record.toJson();
        QVERIFY2(written.startsWith(R"({"language":{"en":{"company":"Sim","website":null,"email":"a@b.c",)"
                                    R"("phone":null,"address":null,"desc":"c2024"},"fr":null},"theme":{},)"
                                    R"("Settings":{"ChartSettingsDNS":null,)"),
                 written.constData());

        const QByteArray withoutLanguage =
            AboutNewEntity::fromJson(object(R"({"theme":{"dark":{"Logo":"d.png"},"light":5}})")).toJson();
        QCOMPARE(withoutLanguage, QByteArray(R"({"language":null,"theme":{"dark":{"Logo":"d.png",)"
                                             R"("PowerByLogo":null},"light":null},"Settings":null})"));

        // The written contact block holds none of the server's keys, so it reads back empty.
        const AboutInfoEntity again =
            AboutInfoEntity::fromJson(object(record.language->value(u"en"_s)->toJson()));
        QCOMPARE(again, AboutInfoEntity());
    }

    void storedPerSelectedHost()
    {
        Session &session = *m_session;
        const QVariantMap wlInfo = object(R"({"Settings":{"version":9,"EnableL2":false},"theme":{}})");
        QVERIFY(AboutNewEntity::storeRaw(session, u"one.example"_s, wlInfo));
        QVERIFY(AboutNewEntity::storeRaw(session, u"two.example"_s, object(R"({"Settings":{"version":3}})")));

        QCOMPARE(AboutNewEntity::settingsVersion(AboutNewEntity::loadStored(session, u"one.example"_s)), 9);
        QCOMPARE(AboutNewEntity::settingsVersion(AboutNewEntity::loadStored(session, u"two.example"_s)), 3);
        QVERIFY(!AboutNewEntity::loadStored(session, u"three.example"_s).has_value());
        // The raw object is kept, members the records do not know included.
        QCOMPARE(object(session.loadWLInfo(u"one.example"_s).toUtf8()), wlInfo);
    }
};

QTEST_GUILESS_MAIN(TestWhiteLabelSettings)
#include "tst_white_label_settings.moc"
