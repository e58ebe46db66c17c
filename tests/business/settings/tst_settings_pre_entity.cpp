/*
 * Checks the preferences record that is exchanged as JSON: its reader takes values of several
 * kinds as text, its writer puts out every member in one fixed order with null for the unset ones,
 * and a default record is built from the configuration and the account. SettingsPreEntity covers
 * nine shared keys and SettingsPreRecord adds the others, keeping price_alert last. Whole written
 * records are compared byte for byte, so a changed order or a dropped null fails. Cases that start
 * from JSON text go through parseObject() first, since fromJson() takes a map.
 */
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_pre_record.h"
#include "core/network/json_variant.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "generated/json/json_convert.h"
#include "support/test_env.h"

#include <QtTest>

#include <memory>

namespace {

// The 21 member names of the full record in writing order. Those between night_mode and
// price_alert are absent from the nine-key base record.
const QStringList kDesktopKeys = {
    "order_refresh",        "order_entry_confirm",    "price_increment", "lot_trading",
    "trade_one_click",      "market_depth",           "language",        "night_mode",
    "number_days",          "show_trade_level",       "show_ask_price",  "show_order_entry_message",
    "show_buy_sell_button", "expand_buy_sell_button", "sound",           "show_news_update",
    "toast_duration",       "toast_transparency",     "timeZone",        "showSummaryHeader",
    "price_alert",
};

QStringList keysOf(const SettingsPreEntity::Members &members)
{
    QStringList keys;
    for (const auto &[key, value] : members) {
        keys << key;
    }
    return keys;
}

// JSON written with single quotes, which keeps the expected texts readable.
QByteArray json(const char *singleQuoted)
{
    // Every single quote is replaced, so a value cannot hold an apostrophe. A quote inside a value
    // needs an escaped backslash before it in the source, which leaves a properly escaped double
    // quote in the JSON.
    return QByteArray(singleQuoted).replace('\'', '"');
}

// Text that does not parse, or is not an object, comes back as an empty map, so a mistyped fixture
// looks like a record with no members.
QVariantMap parseObject(const QByteArray &json)
{
    const std::optional<QVariant> parsed = JsonVariant::parse(json);
    return parsed ? parsed->toMap() : QVariantMap();
}

} // namespace

class TestSettingsPreEntity : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // A preferences store that is never opened (every preference reads as
    // unset) and a signed-in state of its own, fresh for each test.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        m_configs = AppConfigs();
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
    }

    void cleanup()
    {
        m_session.reset();
        m_store.reset();
        m_configs = AppConfigs();
        // The converter registry is shared by the whole process; clearing it here keeps a
        // registration made by one case from helping another.
        JsonConvert::resetForTest();
        m_env.reset();
    }

    void anEmptyObjectGivesEveryMemberAsNullPriceAlertLast()
    {
        const SettingsPreRecord entity = SettingsPreRecord::fromJson({});
        QCOMPARE(keysOf(entity.members()), kDesktopKeys);
        for (const auto &[key, value] : entity.members()) {
            QVERIFY2(!value, qPrintable(key));
        }
        QCOMPARE(entity.toJson(),
                 json("{'order_refresh':null,'order_entry_confirm':null,'price_increment':null,"
                      "'lot_trading':null,'trade_one_click':null,'market_depth':null,'language':null,"
                      "'night_mode':null,'number_days':null,'show_trade_level':null,'show_ask_price':null,"
                      "'show_order_entry_message':null,'show_buy_sell_button':null,"
                      "'expand_buy_sell_button':null,'sound':null,'show_news_update':null,"
                      "'toast_duration':null,'toast_transparency':null,'timeZone':null,"
                      "'showSummaryHeader':null,'price_alert':null}"));
    }

    // Pairs kinds of value that can arrive with the text each becomes. Null and absent both leave
    // the member unset, while an empty text is a value.
    void readingTakesEveryValueAsText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("text") << QVariant(QStringLiteral("ja_JP")) << std::optional<QString>("ja_JP");
        QTest::addRow("empty text") << QVariant(QString()) << std::optional<QString>("");
        QTest::addRow("integer") << QVariant(qint64(2)) << std::optional<QString>("2");
        QTest::addRow("real") << QVariant(2.5) << std::optional<QString>("2.5");
        // Keeps its decimal part, where QVariant's own text for 2.0 would be "2".
        QTest::addRow("whole real") << QVariant(2.0) << std::optional<QString>("2.0");
        QTest::addRow("boolean") << QVariant(true) << std::optional<QString>("true");
        QTest::addRow("list") << QVariant(QVariantList{qint64(1), QStringLiteral("a")})
                              << std::optional<QString>("[1,\"a\"]");
        QTest::addRow("null") << QVariant::fromValue(nullptr) << std::optional<QString>();
        // An invalid QVariant stands for a missing key; the case then passes an empty map.
        QTest::addRow("absent") << QVariant() << std::optional<QString>();
    }

    void readingTakesEveryValueAsText()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<QString>, expected);
        QVariantMap record;
        if (value.isValid()) {
            // Both members must convert alike, although price_alert has its own place at the end
            // of the record.
            record.insert(QStringLiteral("price_increment"), value);
            record.insert(QStringLiteral("price_alert"), value);
        }
        const SettingsPreRecord entity = SettingsPreRecord::fromJson(record);
        QCOMPARE(entity.priceIncrement, expected);
        QCOMPARE(entity.priceAlert, expected);
        QVERIFY(!entity.sound);
    }

    // The JSON text as the back office sends it, through the reader and the
    // writer and back: values kept as texts, unknown members dropped, the
    // fixed member order restored whatever the order of arrival.
    void roundTripKeepsValuesAndTheFixedOrder()
    {
        // The members arrive out of order, extra_key and note are unknown, and sound and
        // price_increment are not texts. The note also carries escaped quotes and a Unicode escape
        // that the parser must get through before the reader drops it.
        const QByteArray incoming =
            json("{'price_alert':'W3siaWQiOiIxIn1d','showSummaryHeader':'0','timeZone':'HKT','sound':true,"
                 "'price_increment':2,'language':'ja_JP','extra_key':'x','night_mode':'0',"
                 "'toast_duration':'10','note':'say \\'hi\\' \\u00e9'}");
        const SettingsPreRecord entity = SettingsPreRecord::fromJson(parseObject(incoming));
        QCOMPARE(entity.priceIncrement, std::optional<QString>("2"));
        QCOMPARE(entity.sound, std::optional<QString>("true"));
        QCOMPARE(entity.language, std::optional<QString>("ja_JP"));

        const QByteArray written = entity.toJson();
        // The number 2 has become the text '2' and true the text 'true'; both unknown members are
        // gone, and known members that did not arrive are null.
        QCOMPARE(written,
                 json("{'order_refresh':null,'order_entry_confirm':null,'price_increment':'2',"
                      "'lot_trading':null,'trade_one_click':null,'market_depth':null,'language':'ja_JP',"
                      "'night_mode':'0','number_days':null,'show_trade_level':null,'show_ask_price':null,"
                      "'show_order_entry_message':null,'show_buy_sell_button':null,"
                      "'expand_buy_sell_button':null,'sound':'true','show_news_update':null,"
                      "'toast_duration':'10','toast_transparency':null,'timeZone':'HKT',"
                      "'showSummaryHeader':'0','price_alert':'W3siaWQiOiIxIn1d'}"));
        // The second reading finds texts already, so nothing changes any more.
        QCOMPARE(SettingsPreRecord::fromJson(parseObject(written)), entity);
    }

    void textsAreEscapedWhenWritten()
    {
        SettingsPreRecord entity;
        // A quote, a backslash, a line break and two non-ASCII characters: a writer that left the
        // quote or backslash unescaped would not give the same text back.
        entity.timeZone = QStringLiteral("a\"b\\c\n\u00e9\u4e2d");
        const QVariantMap back = parseObject(entity.toJson());
        QCOMPARE(back.value(QStringLiteral("timeZone")).toString(), *entity.timeZone);
        // All 21 keys are present although one member is set, the rest being null.
        QCOMPARE(back.size(), 21);
    }

    void priceAlertNullLeavesItUnsetEmptyTextSetsIt()
    {
        const auto fromNull = SettingsPreRecord::fromJson(parseObject(json("{'price_alert':null}")));
        const auto fromEmpty = SettingsPreRecord::fromJson(parseObject(json("{'price_alert':''}")));
        QVERIFY(!fromNull.priceAlert);
        QCOMPARE(fromEmpty.priceAlert, std::optional<QString>(""));
        // Checking the end of the text is enough because price_alert is the last member written.
        QVERIFY(fromEmpty.toJson().endsWith(json("'price_alert':''}")));
    }

    void theBaseRecordWritesItsNineKeysPriceAlertLast()
    {
        // sound belongs to the larger record, so the base reader ignores it and it must not turn
        // up below.
        const SettingsPreEntity entity = SettingsPreEntity::fromJson(
            parseObject(json("{'sound':'1','price_alert':'x','order_refresh':'0','night_mode':'1'}")));
        QCOMPARE(entity.toJson(),
                 json("{'order_refresh':'0','order_entry_confirm':null,'price_increment':null,"
                      "'lot_trading':null,'trade_one_click':null,'market_depth':null,'language':null,"
                      "'night_mode':'1','price_alert':'x'}"));
    }

    // A language and a country part are both needed and are joined with an underscore. List items
    // that are not texts are skipped, so es, 7, ES gives es_ES. The rows without two parts fall
    // back to en_US, as "ja" alone does.
    void defaultRecordTakesTheWhiteLabelLanguage_data()
    {
        QTest::addColumn<QVariant>("wlLanguage");
        QTest::addColumn<QString>("expected");
        QTest::addRow("text with underscore") << QVariant(QStringLiteral("pt_PT")) << "pt_PT";
        QTest::addRow("text with hyphen") << QVariant(QStringLiteral("zh-HK")) << "zh_HK";
        QTest::addRow("list of two codes")
            << QVariant(QVariantList{QStringLiteral("ja"), QStringLiteral("JP")}) << "ja_JP";
        QTest::addRow("list with a non-text item")
            << QVariant(QVariantList{QStringLiteral("es"), qint64(7), QStringLiteral("ES")}) << "es_ES";
        QTest::addRow("language code alone") << QVariant(QStringLiteral("ja")) << "en_US";
        QTest::addRow("empty text") << QVariant(QString()) << "en_US";
        QTest::addRow("a number") << QVariant(qint64(3)) << "en_US";
        QTest::addRow("absent") << QVariant() << "en_US";
    }

    void defaultRecordTakesTheWhiteLabelLanguage()
    {
        QFETCH(QVariant, wlLanguage);
        QFETCH(QString, expected);
        if (wlLanguage.isValid()) {
            m_configs.whiteLabelConfigs.record.insert(QStringLiteral("wl_language"), wlLanguage);
        }
        QCOMPARE(SettingsPreRecord::getDefaultEntity(m_configs, *m_session).language,
                 std::optional<QString>(expected));
    }

    void defaultRecordValues()
    {
        // This switch comes from the account: false gives trade_one_click '0'. With no wl_language
        // configured, the language is en_US.
        m_session->userInfo().showTradeInBigChart = false;
        const SettingsPreRecord entity = SettingsPreRecord::getDefaultEntity(m_configs, *m_session);
        // The defaults are texts, numbers included; price_alert alone has none and stays null.
        QCOMPARE(entity.toJson(),
                 json("{'order_refresh':'1','order_entry_confirm':'1','price_increment':'1',"
                      "'lot_trading':'1','trade_one_click':'0','market_depth':'1','language':'en_US',"
                      "'night_mode':'1','number_days':'2','show_trade_level':'0','show_ask_price':'0',"
                      "'show_order_entry_message':'1','show_buy_sell_button':'0',"
                      "'expand_buy_sell_button':'1','sound':'0','show_news_update':'1',"
                      "'toast_duration':'5','toast_transparency':'20','timeZone':'EST',"
                      "'showSummaryHeader':'1','price_alert':null}"));

        // The account's one-click switch is read at the moment of the call.
        m_session->userInfo().showTradeInBigChart = true;
        QCOMPARE(SettingsPreRecord::getDefaultEntity(m_configs, *m_session).tradeOneClick,
                 std::optional<QString>("1"));
    }

    void genericConversionBuildsBothRecords()
    {
        // One call registers the converters for both record types. cleanup() clears the registry,
        // so this case must register them itself before it converts.
        SettingsPreRecord::registerJsonConverters();
        const QVariantMap json{{QStringLiteral("sound"), QStringLiteral("1")},
                               {QStringLiteral("order_refresh"), qint64(0)}};
        // The same map feeds both types: the full record takes sound, and the base record turns
        // the number 0 into the text "0".
        const auto desktop = JsonConvert::instance().convert<SettingsPreRecord>(json);
        const auto base = JsonConvert::instance().convert<SettingsPreEntity>(json);
        QVERIFY(desktop && base);
        QCOMPARE(desktop->sound, std::optional<QString>("1"));
        QCOMPARE(base->orderRefresh, std::optional<QString>("0"));
        // A text is not an object, so the conversion gives no record at all instead of an empty
        // one.
        QVERIFY(!JsonConvert::instance().convert<SettingsPreRecord>(QVariant(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsPreEntity)
#include "tst_settings_pre_entity.moc"
