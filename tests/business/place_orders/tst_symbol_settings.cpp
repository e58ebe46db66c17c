// The back office's symbol settings: the answer's types (any JSON number
// where a number belongs), what makes an answer unusable, writing it back,
// and when a panel's manager asks for them.
#include "app/global/app_configs.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/place_orders/symbol_setting_model.h"
#include "business/place_orders/symbol_settings_data_manager.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/network/json_variant.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"

#include <QtTest>

#include <memory>

namespace {

QVariant parse(const QByteArray &json)
{
    return JsonVariant::parse(json).value_or(QVariant());
}

// "data" with a Symbol whose members are given as JSON text.
QByteArray answer(const QByteArray &symbolMembers, const QByteArray &swaps = "[]",
                  const QByteArray &trades = "[]")
{
    return "{\"Symbol\": {" + symbolMembers + "}, \"SwapSchedule\": " + swaps +
           ", \"TradeSchedule\": " + trades + "}";
}

} // namespace

class TestSymbolSettings : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The HTTP client the code under test is handed; it reads the fixture's
    // signed-in state, handed to it for each case.
    HttpUtils m_http;
    // The back-office logins whose end the managers wait for, fresh per case.
    std::unique_ptr<SignInHelper> m_backOffice;

    std::unique_ptr<SessionStoreFixture> m_store;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_http.setSession(m_store->session());
        m_backOffice = std::make_unique<SignInHelper>();
        m_configs.serverVersion = 0;
    }

    void cleanup()
    {
        m_backOffice.reset();
        m_configs.serverVersion = 0;
        m_store.reset();
    }

    void numbers()
    {
        QString error;
        std::optional<SymbolSettingModel> model = SymbolSettingModel::fromJson(
            parse(answer("\"Initial_Margin\": 5, \"Maintenace_Margin\": 5.0, \"Swap_Long\": 3, \"Lot_Size\": "
                         "1e5, \"Number_of_Deciamal\": 5.0, \"Swap_Mode\": \"Interest\"")),
            &error);
        QVERIFY2(model, qPrintable(error));
        QCOMPARE(model->symbol.initialMargin, std::optional<double>(5));
        QCOMPARE(model->initialMarginOrZero(), 5.0);
        QCOMPARE(model->symbol.maintenanceMargin, std::optional<double>(5));
        QCOMPARE(model->symbol.swapLong, std::optional<double>(3));
        QCOMPARE(model->symbol.lotSize, std::optional<qint64>(100'000));
        QCOMPARE(model->symbol.numberOfDecimal, std::optional<qint64>(5));
        QVERIFY(model->symbol.swapIsInterest());
        QVERIFY(!model->symbol.account);
    }

    void allNullAndEmptyLists()
    {
        const std::optional<SymbolSettingModel> model = SymbolSettingModel::fromJson(parse(
            answer("\"Account\": null, \"Symbol\": null, \"Initial_Margin\": null, \"Lot_Size\": null")));
        QVERIFY(model);
        QVERIFY(!model->symbol.account && !model->symbol.symbol && !model->symbol.initialMargin &&
                !model->symbol.lotSize);
        QCOMPARE(model->initialMarginOrZero(), 0.0);
        QVERIFY(model->swapSchedule.isEmpty());
        QVERIFY(model->tradeSchedule.isEmpty());
    }

    void unusableAnswers_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addRow("data null") << QByteArray("null");
        QTest::addRow("no TradeSchedule") << QByteArray("{\"Symbol\": {}, \"SwapSchedule\": []}");
        QTest::addRow("Symbol an array")
            << QByteArray("{\"Symbol\": [], \"SwapSchedule\": [], \"TradeSchedule\": []}");
        QTest::addRow("a number as text") << answer("\"Initial_Margin\": \"5\"");
        QTest::addRow("a flag for a number") << answer("\"Lot_Size\": true");
        QTest::addRow("a number for a text") << answer("\"Swap_Mode\": 1");
        QTest::addRow("swap entry not an object") << answer("", "[1]");
        QTest::addRow("swap day as text") << answer("", "[{\"day\": \"1\"}]");
        QTest::addRow("trade entry not an object") << answer("", "[]", "[\"Monday\"]");
    }

    void unusableAnswers()
    {
        QFETCH(QByteArray, data);
        QString error;
        QVERIFY(!SymbolSettingModel::fromJson(parse(data), &error));
        QVERIFY(!error.isEmpty());
    }

    void writtenBackInOrder()
    {
        const std::optional<SymbolSettingModel> model = SymbolSettingModel::fromJson(
            parse(answer("\"Swap_Cost_Value_CCY\": \"USD\", \"Account\": \"10001\", \"Initial_Margin\": 1.5",
                         "[{\"symbol\": \"EUR/USD\", \"day\": 3, \"factor\": 3}]",
                         "[{\"Day\": 1, \"DEST\": \"EUR/USD\", \"0\": \"00:00-59:59\"}]")));
        QVERIFY(model);
        const QByteArray json = model->toJson();
        QVERIFY(json.startsWith("{\"Symbol\":{\"Account\":\"10001\",\"Symbol\":null,"));
        QVERIFY(json.contains("\"Initial_Margin\":1.5"));
        QVERIFY(json.contains("\"Swap_Cost_Value_CCY\":\"USD\"}"));
        QVERIFY(json.contains("\"SwapSchedule\":[{\"symbol\":\"EUR/USD\",\"day\":3,\"factor\":3}]"));
        QVERIFY(json.contains("\"DEST\":\"EUR/USD\""));
        // What it writes reads back the same.
        const std::optional<SymbolSettingModel> again = SymbolSettingModel::fromJson(parse(json));
        QVERIFY(again);
        QCOMPARE(again->toJson(), json);
    }

    // When a panel's manager asks: never for an empty symbol or on an MT
    // gateway by itself; on the own server once the back-office sign-in has
    // ended (at once if it has), again after each later success.
    void whenTheManagerAsks()
    {
        UserInfo &user = m_store->session().userInfo();
        user.boSignedIn.reset();
        int rebuilt = 0;
        SymbolSettingsDataManager empty(m_http, m_backOffice.get(), m_configs, m_store->session(), QString(),
                                        [&rebuilt] { ++rebuilt; });
        m_configs.serverVersion = 5;
        SymbolSettingsDataManager mt(m_http, m_backOffice.get(), m_configs, m_store->session(),
                                     QStringLiteral("EUR/USD"), [&rebuilt] { ++rebuilt; });
        m_configs.serverVersion = 0;
        SymbolSettingsDataManager waiting(m_http, m_backOffice.get(), m_configs, m_store->session(),
                                          QStringLiteral("EUR/USD"), [&rebuilt] { ++rebuilt; });
        QCOMPARE(waiting.requestCount(), 0);

        user.boSignedIn = false;
        m_backOffice->noticeEventListener();
        QCOMPARE(waiting.requestCount(), 0);
        // Opened after the sign-in failed: asks at once.
        SymbolSettingsDataManager afterFailure(m_http, m_backOffice.get(), m_configs, m_store->session(),
                                               QStringLiteral("GBP/USD"), [&rebuilt] { ++rebuilt; });
        QCOMPARE(afterFailure.requestCount(), 1);

        user.boSignedIn = true;
        m_backOffice->noticeEventListener();
        QCOMPARE(waiting.requestCount(), 1);
        QCOMPARE(afterFailure.requestCount(), 2);
        QCOMPARE(empty.requestCount(), 0);
        QCOMPARE(mt.requestCount(), 0);

        // Asked for by hand, they ask whatever the server or the symbol.
        empty.resetSymbolSetting2(QStringLiteral("EUR/USD"));
        mt.resetSymbolSetting2(QStringLiteral("EUR/USD"));
        QCOMPARE(empty.requestCount(), 1);
        QCOMPARE(mt.requestCount(), 1);

        waiting.clear();
        m_backOffice->noticeEventListener();
        QCOMPARE(waiting.requestCount(), 1);
        QCOMPARE(afterFailure.requestCount(), 3);
        QCOMPARE(rebuilt, 0);
        // The requests end while their managers live: none is left waiting
        // when the program's clients go at exit.
        HttpClient::cancelAll();
    }
};

QTEST_MAIN(TestSymbolSettings)
#include "tst_symbol_settings.moc"
