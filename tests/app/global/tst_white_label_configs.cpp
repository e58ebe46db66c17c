/*
 * Checks how a JSON asset becomes one selected white label record, and how option readers, default
 * language, image paths and logo sizes draw on that record; further tests cover version text,
 * break points, time zone and language switching. Small assets go either through loaded(), which
 * gives a free-standing object, or into m_configs, whose language then decides how the record
 * reads. Message, TimeUtils, AppClock and m_configs outlive a single test, so cleanup() has to put
 * them back before the next one runs.
 */
#include "app/global/app_configs.h"
#include "app/global/app_images.h"
#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "core/languages/language_table.h"
#include "core/languages/local_strings.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/time_utils.h"

#include <QtTest>

#include <optional>

namespace {

// The result belongs to no AppConfigs, so m_configs.language has no effect on what it reads.
WhiteLabelConfigs loaded(const QByteArray &asset)
{
    WhiteLabelConfigs configs;
    configs.initCfgFromJson(asset);
    return configs;
}

// A record with the given members; "id" 1 is selected by default.
QByteArray assetWithRecord(const QByteArray &members)
{
    // The members are pasted in as raw JSON text, without outer braces and never empty, since the
    // comma before them is fixed. "\"x\":1" gives {"RECORDS":[{"id":1,"x":1}]}. There is no
    // run_as, so the choice rests on the default id.
    return "{\"RECORDS\":[{\"id\":1," + members + "}]}";
}

} // namespace

// Qt Test runs every slot and data row on one object of this class, so whatever a row leaves in
// m_configs would reach the next.
class TestWhiteLabelConfigs : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private Q_SLOTS:
    // Runs after each test function and after each of its data rows, also when one has failed.
    void cleanup()
    {
        // A fresh object is needed, not just new field values: a record once held is not replaced,
        // so the next row's asset would otherwise be ignored.
        m_configs = AppConfigs();
        Message::resetForTest();
        TimeUtils::resetForTest();
        // serverTimeZone() installs a clock that lives on its own stack; the pointer must go
        // before a later test reads the time.
        AppClock::install(nullptr);
    }

    // Reads the real asset through initCfg(), so changing the shipped record's id, host, name or
    // language means changing the values here too.
    void shippedAssetSelectsTheBelmorRecord()
    {
        WhiteLabelConfigs configs;
        configs.initCfg();
        QCOMPARE(configs.record.value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(configs.whiteLabel, WhiteLabel::belmor);
        QCOMPARE(configs.wlHost, std::optional<QString>(QStringLiteral("localhost:18443")));
        QCOMPARE(configs.getStringCfgBy(QStringLiteral("wl_app_name")), QStringLiteral("Belmor Trader"));
        QCOMPARE(configs.getAppNameEnUs(), QStringLiteral("Belmor Trader"));
        QCOMPARE(configs.getLanguage().first, QStringLiteral("en_US"));
        // Only the presence of these options is checked, so their values may change freely; the
        // key is the failure message and names the missing one.
        for (const char *key : {"wl_company_name", "wl_site", "wl_home_logo_format",
                                "logoSizeHeightToWidthBigScreen", "indexLogoSizeHeightToWidthBigScreen",
                                "wl_display_signin_bg_image", "powered_by", "powered_by_text"}) {
            QVERIFY2(configs.getOptionValueBy(QString::fromLatin1(key)).isValid(), key);
        }
    }

    // A null chosenName means that no record is selected. The runAs column is the id the object
    // ends up with, also when no record has it.
    void recordSelection_data()
    {
        QTest::addColumn<QByteArray>("asset");
        QTest::addColumn<int>("runAs");
        QTest::addColumn<QString>("chosenName");
        // The search must not stop at the first match: both "first two" and "second two" have id
        // 2, and the last one counts. The text and the number between them are passed over as they
        // are not objects.
        QTest::addRow("later of two equal ids wins")
            << QByteArray(
                   "{\"run_as\":2,\"RECORDS\":[{\"id\":1,\"n\":\"one\"},{\"id\":2,\"n\":\"first two\"},"
                   "\"not a record\",7,{\"id\":2,\"n\":\"second two\"}]}")
            << 2 << QStringLiteral("second two");
        // Id 1 stands second in the list, which shows that the default goes by id and not by
        // position.
        QTest::addRow("run_as missing keeps id 1")
            << QByteArray("{\"RECORDS\":[{\"id\":2,\"n\":\"two\"},{\"id\":1,\"n\":\"one\"}]}") << 1
            << QStringLiteral("one");
        // The text "2" is not converted to a number, so record 2 is not chosen.
        QTest::addRow("run_as not an integer keeps id 1")
            << QByteArray(
                   "{\"run_as\":\"2\",\"RECORDS\":[{\"id\":2,\"n\":\"two\"},{\"id\":1,\"n\":\"one\"}]}")
            << 1 << QStringLiteral("one");
        // runAs keeps the 3 that was asked for; there is no falling back to record 1.
        QTest::addRow("no matching id")
            << QByteArray("{\"run_as\":3,\"RECORDS\":[{\"id\":1,\"n\":\"one\"}]}") << 3 << QString();
        QTest::addRow("no RECORDS") << QByteArray("{\"run_as\":1}") << 1 << QString();
        // The text breaks off after run_as, so the parse fails as a whole and the expected 1 is
        // simply the default.
        QTest::addRow("malformed asset") << QByteArray("{\"run_as\":1,") << 1 << QString();
        // A fitting record directly in a top-level list is not found, because records are looked
        // up in the RECORDS member of an object.
        QTest::addRow("asset is a list") << QByteArray("[{\"id\":1}]") << 1 << QString();
    }

    void recordSelection()
    {
        QFETCH(QByteArray, asset);
        QFETCH(int, runAs);
        QFETCH(QString, chosenName);
        const WhiteLabelConfigs configs = loaded(asset);
        QCOMPARE(configs.runAs, runAs);
        // An option that is not there reads as the translation of its own key, so with no record
        // "n" gives Message::text("n").
        QCOMPARE(configs.getStringCfgBy(QStringLiteral("n")),
                 chosenName.isNull() ? Message::text(QStringLiteral("n")) : chosenName);
        // With no record each reader has its own fallback: png for the logo format, no host, no
        // sign-in background.
        if (chosenName.isNull()) {
            QVERIFY(configs.record.isEmpty());
            QCOMPARE(configs.wlHomeLogoFormat, QStringLiteral("png"));
            QCOMPARE(configs.wlHost, std::nullopt);
            QVERIFY(!configs.displaySignInBgImage());
            // Without a second argument a missing boolean option counts as true, unlike
            // displaySignInBgImage() just above.
            QVERIFY(configs.getBoolCfgBy(QStringLiteral("anything")));
        }
    }

    // The first record loaded wins for the object's lifetime, whichever of the two load methods is
    // called later.
    void aHeldRecordIsNeverReplaced()
    {
        WhiteLabelConfigs configs = loaded(assetWithRecord("\"n\":\"first\""));
        configs.initCfgFromJson(assetWithRecord("\"n\":\"second\""));
        // If the shipped record had taken over, the "first" loaded above would be gone.
        configs.initCfg();
        QCOMPARE(configs.getStringCfgBy(QStringLiteral("n")), QStringLiteral("first"));
    }

    void perLanguageOverrides_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        // Holds the option at both levels, so the text returned tells which level was read. The
        // Chinese text goes into the JSON as its bytes, so this source must stay UTF-8.
        const QByteArray both = "\"wl_app_name\":\"Top\",\"zh_CN\":{\"wl_app_name\":\"中文名\"}";
        QTest::addRow("language object wins") << both << int(MultiLanguage::zhCN) << QStringLiteral("中文名");
        QTest::addRow("other language reads the top level")
            << both << int(MultiLanguage::jaJP) << QStringLiteral("Top");
        QTest::addRow("English reads the top level")
            << both << int(MultiLanguage::enUS) << QStringLiteral("Top");
        // The top level decides whether an option exists at all; a language object can only
        // override it, so this reads as missing.
        QTest::addRow("language object alone is not enough")
            << QByteArray("\"zh_CN\":{\"wl_app_name\":\"中文名\"}") << int(MultiLanguage::zhCN) << QString();
        // "zh_CN" holds a text where an object is expected, so it is ignored and the top level
        // still answers.
        QTest::addRow("language entry that is not an object")
            << QByteArray("\"wl_app_name\":\"Top\",\"zh_CN\":\"oops\"") << int(MultiLanguage::zhCN)
            << QStringLiteral("Top");
        QTest::addRow("a number is not a text")
            << QByteArray("\"wl_app_name\":5") << int(MultiLanguage::enUS) << QString();
    }

    void perLanguageOverrides()
    {
        QFETCH(QByteArray, members);
        QFETCH(int, language);
        QFETCH(QString, expected);
        // The column carries the language as an index; fromIndex() turns it back into the value
        // that has language and country codes.
        const MultiLanguage member = MultiLanguage::fromIndex(language);
        m_configs.language = member;
        // Two places hold a language: m_configs.language picks the override inside the record, and
        // Message's locale serves the translated fallback. Both are set so that they agree.
        Message::instance().setLocale(member.languageCode(), member.countryCode());
        // The configuration's own record reads in the configuration's language.
        m_configs.whiteLabelConfigs.initCfgFromJson(assetWithRecord(members));
        const WhiteLabelConfigs &configs = m_configs.whiteLabelConfigs;
        const QString key = QStringLiteral("wl_app_name");
        // A missing or non-text option falls back to the translated key.
        QCOMPARE(configs.getStringCfgBy(key), expected.isNull() ? Message::text(key) : expected);
    }

    // Only a JSON true counts as true. The text "true" at the top level reads as false, while the
    // real boolean under "ja_JP" is taken once the language is Japanese.
    void booleanOptions()
    {
        m_configs.whiteLabelConfigs.initCfgFromJson(assetWithRecord(
            "\"wl_display_signin_bg_image\":true,\"powered_by\":\"true\",\"ja_JP\":{\"powered_by\":true}"));
        const WhiteLabelConfigs &configs = m_configs.whiteLabelConfigs;
        QVERIFY(configs.displaySignInBgImage());
        QVERIFY(!configs.poweredBy());
        // The second argument replaces the default of true for an option that is missing.
        QVERIFY(!configs.getBoolCfgBy(QStringLiteral("missing"), false));
        // configs refers into m_configs, so the new language shows at the next read, without
        // loading again.
        m_configs.language = MultiLanguage::jaJP;
        QVERIFY(configs.poweredBy());
    }

    // Each configuration's record reads in that configuration's language,
    // also after a copy or an assignment whose source has gone; a record
    // made alone reads in English.
    void recordsFollowTheirOwnConfigurationsLanguage()
    {
        // powered_by is false at the top and true under "ja_JP", so poweredBy() reveals which
        // language a record reads in.
        const QByteArray asset = assetWithRecord("\"powered_by\":false,\"ja_JP\":{\"powered_by\":true}");
        // Held in an optional so that the source can be destroyed halfway through the test.
        std::optional<AppConfigs> source(std::in_place);
        source->whiteLabelConfigs.initCfgFromJson(asset);
        // Set after loading on purpose: the language is looked up when an option is read, not when
        // the asset is parsed.
        source->language = MultiLanguage::jaJP;
        AppConfigs copy = *source;
        AppConfigs assigned;
        assigned = *source;
        // From here on a copy that still looked at its source's language would be reading a
        // destroyed object.
        source.reset();
        QVERIFY(copy.whiteLabelConfigs.poweredBy());
        QVERIFY(assigned.whiteLabelConfigs.poweredBy());
        // Only the copy turns to English; the assigned object keeps Japanese, so the two share no
        // language.
        copy.language = MultiLanguage::enUS;
        QVERIFY(!copy.whiteLabelConfigs.poweredBy());
        QVERIFY(assigned.whiteLabelConfigs.poweredBy());

        m_configs.language = MultiLanguage::jaJP;
        // m_configs is Japanese at this point, yet a free-standing record still gives the English
        // false.
        QVERIFY(!loaded(asset).poweredBy());
    }

    // wl_language may be a text or a list of texts. The result is a pair: the pieces joined with
    // an underscore, and the pieces themselves.
    void defaultLanguage_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("pieces");
        const QStringList enUs{QStringLiteral("en"), QStringLiteral("US")};
        QTest::addRow("hyphenated text") << QByteArray("\"wl_language\":\"zh-HK\"") << QStringLiteral("zh_HK")
                                         << QStringList{QStringLiteral("zh"), QStringLiteral("HK")};
        QTest::addRow("list of two texts")
            << QByteArray("\"wl_language\":[\"pt\",\"PT\"]") << QStringLiteral("pt_PT")
            << QStringList{QStringLiteral("pt"), QStringLiteral("PT")};
        // The 1 and the null are dropped before the pieces are counted, so "ja" and "JP" remain as
        // a valid pair.
        QTest::addRow("non-text items skipped")
            << QByteArray("\"wl_language\":[1,\"ja\",null,\"JP\"]") << QStringLiteral("ja_JP")
            << QStringList{QStringLiteral("ja"), QStringLiteral("JP")};
        // One piece is too few, so the whole default en_US is used; "en" is not completed from its
        // own value.
        QTest::addRow("language code alone")
            << QByteArray("\"wl_language\":\"en\"") << QStringLiteral("en_US") << enUs;
        QTest::addRow("number") << QByteArray("\"wl_language\":5") << QStringLiteral("en_US") << enUs;
        QTest::addRow("absent") << QByteArray("\"x\":1") << QStringLiteral("en_US") << enUs;
    }

    void defaultLanguage()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, language);
        QFETCH(QStringList, pieces);
        // The pair is copied out, so both names stay valid after the temporary configuration is
        // gone.
        const auto [text, parts] = loaded(assetWithRecord(members)).getLanguage();
        QCOMPARE(text, language);
        QCOMPARE(parts, pieces);
    }

    // The name is taken from the "en_US" object if it is a non-empty text there, and otherwise
    // from the built-in English table. A name at the top level alone is not used.
    void englishAppName()
    {
        QCOMPARE(loaded(assetWithRecord("\"en_US\":{\"wl_app_name\":\"Folder Name\"}")).getAppNameEnUs(),
                 QStringLiteral("Folder Name"));
        // find() gives a null pointer for an unknown key; the expected name is then empty.
        const QString *fromTable = LocalEnsString::enMap().find(QStringLiteral("wl_app_name"));
        const QString tableName = fromTable ? *fromTable : QString();
        QCOMPARE(loaded(assetWithRecord("\"en_US\":{\"wl_app_name\":\"\"}")).getAppNameEnUs(), tableName);
        QCOMPARE(loaded(assetWithRecord("\"wl_app_name\":\"Top only\"")).getAppNameEnUs(), tableName);
    }

    void imagePathsFollowThemeAndRecord()
    {
        const QString base = QStringLiteral("assets/images/white_label_images/");
        AppConfigs &configs = m_configs;
        // No record is loaded yet, so the logo format is the default png and only the theme shapes
        // the path.
        configs.isDark = false;
        QCOMPARE(AppImages::themeMode(configs), QStringLiteral("light"));
        QCOMPARE(WhiteLabelImages::indexLogo(configs),
                 base + QStringLiteral("desktop/home_index_logo_light.png"));
        configs.isDark = true;
        // wl_home_logo_format changes the ending of the index and navigation logos only; the
        // sign-in background, sign logo and circle icon below stay png.
        configs.whiteLabelConfigs.initCfgFromJson(assetWithRecord("\"wl_home_logo_format\":\"svg\""));
        QCOMPARE(WhiteLabelImages::indexLogo(configs),
                 base + QStringLiteral("desktop/home_index_logo_dark.svg"));
        QCOMPARE(WhiteLabelImages::homeNavLogo(configs),
                 base + QStringLiteral("desktop/home_nav_logo_dark.svg"));
        QCOMPARE(WhiteLabelImages::signinBgImage(configs),
                 base + QStringLiteral("desktop/signin_bg_dark.png"));
        QCOMPARE(WhiteLabelImages::signLogo(configs), base + QStringLiteral("sign_logo_icon_dark.png"));
        QCOMPARE(WhiteLabelImages::commonCircleIcon(configs),
                 base + QStringLiteral("common_circle_dark.png"));
    }

    // The option text is "height:width". Without it the sign-in logo has 1 and 1, the index logo 1
    // and 3.
    void logoRatios_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QList<double>>("ratios"); // sign-in h, w, index h, w
        QTest::addRow("both given") << QByteArray("\"logoSizeHeightToWidthBigScreen\":\"2:0.5\","
                                                  "\"indexLogoSizeHeightToWidthBigScreen\":\"1:4\"")
                                    << QList<double>{2, 0.5, 1, 4};
        // "0.5" has no width part, so the width stays at 1, and the index logo keeps 1 and 3.
        QTest::addRow("no colon sets the height only")
            << QByteArray("\"logoSizeHeightToWidthBigScreen\":\"0.5\"") << QList<double>{0.5, 1, 1, 3};
        // In "x:2" the height cannot be read and stays 1, while the width is still taken as 2.
        QTest::addRow("height not a number keeps it")
            << QByteArray("\"indexLogoSizeHeightToWidthBigScreen\":\"x:2\"") << QList<double>{1, 1, 1, 2};
        QTest::addRow("not text changes nothing")
            << QByteArray("\"logoSizeHeightToWidthBigScreen\":2") << QList<double>{1, 1, 1, 3};
    }

    void logoRatios()
    {
        QFETCH(QByteArray, members);
        QFETCH(QList<double>, ratios);
        AppConfigs &configs = m_configs;
        configs.whiteLabelConfigs.initCfgFromJson(assetWithRecord(members));
        // Must come after the record is loaded, since it turns the record's texts into the factors
        // used below.
        configs.applyLogoRatios();
        // Each helper multiplies the given size by its factor: "2:0.5" at size 10 gives height 20
        // and width 5.
        QCOMPARE(WhiteLabelImages::logoHeight(configs, 10), 10 * ratios[0]);
        QCOMPARE(WhiteLabelImages::logoWidth(configs, 10), 10 * ratios[1]);
        QCOMPARE(WhiteLabelImages::indexLogoHeight(configs, 10), 10 * ratios[2]);
        QCOMPARE(WhiteLabelImages::indexLogoWidth(configs, 10), 10 * ratios[3]);
    }

    void aboutVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        // The version already ends in ".3", so the build is not repeated and a 0 takes the fourth
        // place.
        QTest::addRow("version ends with its build") << "1.2.3"
                                                     << "3"
                                                     << "1.2.3.0";
        QTest::addRow("build appended") << "1.2.3"
                                        << "45"
                                        << "1.2.3.45";
        // "1.2.13" ends in 3 but not in ".3", so the build is appended as usual.
        QTest::addRow("suffix must follow a point") << "1.2.13"
                                                    << "3"
                                                    << "1.2.13.3";
    }

    void aboutVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        PackageInfo info;
        info.version = version;
        info.buildNumber = build;
        AppUtils utils;
        utils.updatePackageInfo(info);
        QCOMPARE(utils.getAboutVersion(), expected);
    }

    void applicationInformation()
    {
        const AppUtils utils;
        // "Unknown" stands until updatePackageInfo() is called.
        QCOMPARE(utils.appInfo.packageInfo.version, QStringLiteral("Unknown"));
        QCOMPARE(AppUtils::getAppSys(), QStringLiteral("9"));
        QVERIFY(utils.getOSName().startsWith(QStringLiteral("windows ")));
        QCOMPARE(utils.chartServerUrl, QString());
        QVERIFY(!m_configs.saveLogs());
        // saveLogs() follows the switch in Log, not a field of m_configs. cleanup() does not reset
        // that switch, so the test turns it off itself.
        Log::setSaveEnabled(true);
        QVERIFY(m_configs.saveLogs());
        Log::setSaveEnabled(false);
    }

    // Each lower bound belongs to the wider type: phone is below 550, tablet from 550, desktop
    // from 800 and web from 1920. The width is a double, so 549.9 is still a phone.
    void breakPoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("type");
        QTest::addRow("549.9 phone") << 549.9 << int(DeviceTypeBySize::phone);
        QTest::addRow("550 tablet") << 550.0 << int(DeviceTypeBySize::tablet);
        QTest::addRow("800 desktop") << 800.0 << int(DeviceTypeBySize::desktop);
        QTest::addRow("1919 desktop") << 1919.0 << int(DeviceTypeBySize::desktop);
        QTest::addRow("1920 web") << 1920.0 << int(DeviceTypeBySize::web);
    }

    void breakPoints()
    {
        QFETCH(double, width);
        QFETCH(int, type);
        // Asks about all four types, so that exactly one of them claims the width.
        for (const DeviceTypeBySize candidate : {DeviceTypeBySize::phone, DeviceTypeBySize::tablet,
                                                 DeviceTypeBySize::desktop, DeviceTypeBySize::web}) {
            QCOMPARE(AppUtils::judgeBreakPointPlatform(candidate, width), int(candidate) == type);
        }
    }

    void serverTimeZone()
    {
        // A fixed moment keeps the expected offset from depending on the day the test runs.
        ManualClock clock(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
        AppClock::install(&clock);
        AppUtils utils;
        QCOMPARE(utils.timezone(), -300);
        std::optional<int> serverOffset;
        // The source is asked again at each call. While it returns nothing the default of -300
        // holds; once serverOffset is 120, timezone() follows without a new registration.
        utils.setServerTimeZoneSource([&serverOffset] { return serverOffset; });
        QCOMPARE(utils.timezone(), -300);
        serverOffset = 120;
        QCOMPARE(utils.timezone(), 120);
    }

    void languageSetterAppliesDirectionOnce()
    {
        Message &message = Message::instance();
        AppConfigs &configs = m_configs;
        QList<MultiLanguage> used;
        // The listener writes to a local list through a reference, so it has to be taken off
        // before this function returns.
        message.setLanguageUsedListener([&used](MultiLanguage language) { used << language; });
        // useLanguage() writes the language and the matching text direction through its last two
        // arguments.
        message.useLanguage(MultiLanguage::arAE, configs.language, configs.directionMode);
        QCOMPARE(configs.language, MultiLanguage(MultiLanguage::arAE));
        QCOMPARE(configs.directionMode, DirectionMode::dRTL);
        // Choosing the language already in use is not reported: three calls leave only arAE and
        // enUS in the list.
        message.useLanguage(MultiLanguage::arAE, configs.language, configs.directionMode);
        message.useLanguage(MultiLanguage::enUS, configs.language, configs.directionMode);
        QCOMPARE(configs.directionMode, DirectionMode::dLTR);
        QCOMPARE(used, (QList<MultiLanguage>{MultiLanguage::arAE, MultiLanguage::enUS}));
        // The test reset takes the listener off.
        Message::resetForTest();
        // The language still changes without a listener; the list staying at two shows that
        // nothing was called.
        message.useLanguage(MultiLanguage::thTH, configs.language, configs.directionMode);
        QCOMPARE(used.size(), 2);
        QCOMPARE(configs.language, MultiLanguage(MultiLanguage::thTH));
    }
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestWhiteLabelConfigs)
#include "tst_white_label_configs.moc"
