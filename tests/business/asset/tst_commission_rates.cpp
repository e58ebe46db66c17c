// The commission rates: rows made from the back office's user record and
// commission list, the value texts, the asset-type labels, the row views,
// and the personal members of the user record kept out of the log.
#include "business/asset/account_rate_symbol_model.h"
#include "business/asset/bo_users_entity.h"
#include "business/asset/commission_rates_loader.h"
#include "business/asset/ui/commission_rate_views.h"
#include "core/network/http_hooks.h"
#include "core/network/http_log_interceptor.h"
#include "core/network/json_variant.h"
#include "generated/json/json_convert.h"

#include <QtTest>

namespace {

// Makes the reply that the loader functions are fed. An empty text leaves the body as HttpResponse
// makes it, which stands for a reply without a body; other text is parsed and the result
// dereferenced at once, so it must be well-formed JSON.
HttpResponse answer(const QString &json, int status = 200)
{
    HttpResponse response;
    response.statusCode = status;
    if (!json.isEmpty()) {
        response.data = *JsonVariant::parse(json);
    }
    return response;
}

// A row as one text: symbol|fee/base|assettype|subType|mode|min|dealt|metals.
QString describe(const AccountRateSymbolModel &row)
{
    // An unset value prints as "-", so the expected texts can tell it from a value that is set but
    // empty: "1||By Share" holds an empty sub-type, "3|-|By Value" none at all.
    const auto text = [](const std::optional<QString> &value) {
        return value.value_or(QStringLiteral("-"));
    };
    // Three states, since an unset flag must not pass for one that is off.
    const auto flag = [](const std::optional<bool> &value) {
        return value ? (*value ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("-");
    };
    return QStringList{row.symbol,     row.perUnitValue(),      text(row.assettype),   text(row.subType),
                       text(row.mode), text(row.minCommission), flag(row.useDealtCcy), flag(row.isMetals)}
        .join(QLatin1Char('|'));
}

// Keeps the order of the rows, so comparing the lists also checks the order in which the loader
// made them.
QStringList describe(const QList<AccountRateSymbolModel> &rows)
{
    QStringList texts;
    for (const AccountRateSymbolModel &row : rows) {
        texts << describe(row);
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once for each table row.
class TestCommissionRates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The json column holds a single JSON value, not a document. Numbers and numeric texts must
    // give the same kind of text: thousands grouped, decimals kept only where there are some, and
    // 0 for whatever is no number.
    void valueTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::addRow("text half") << QStringLiteral("\"0.5\"") << QStringLiteral("0.5");
        QTest::addRow("whole number") << QStringLiteral("3") << QStringLiteral("3");
        QTest::addRow("grouped text") << QStringLiteral("\"2500\"") << QStringLiteral("2,500");
        QTest::addRow("grouped with decimals") << QStringLiteral("1234.5") << QStringLiteral("1,234.5");
        QTest::addRow("fifteen hundred") << QStringLiteral("1500") << QStringLiteral("1,500");
        QTest::addRow("a word is 0") << QStringLiteral("\"fee\"") << QStringLiteral("0");
        QTest::addRow("null is 0") << QStringLiteral("null") << QStringLiteral("0");
        // The parsed value is a whole number written as a real; the text must come out as 100,000
        // without a trailing ".0".
        QTest::addRow("real with .0") << QStringLiteral("100000.0") << QStringLiteral("100,000");
    }

    void valueTexts()
    {
        QFETCH(QString, json);
        // The brackets turn the bare value into a one-element list, so the parser gets a whole
        // document, and first() takes the value out again.
        const QVariant value = *JsonVariant::parse(QStringLiteral("[") + json + QStringLiteral("]"));
        QTEST(CommissionRatesLoader::formatValue(value.toList().first()), "text");
    }

    // An accepted record always gives two rows here, first the one from the fx members and then
    // the one from the cfd members. They word the mode differently: "Calculate by Value" or
    // "Calculate by Lot" in the first, "By Value" or "By Share" in the second.
    void accountRows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rows");
        // Fees and bases are accepted as numbers or as texts. With cfdfeebyshare 0 the second row
        // keeps its minimum of 1.5 but has no dealt-currency flag, although cfdfeeinccy is "1".
        QTest::addRow("by value, no fx mode")
            << QStringLiteral(
                   R"({"code":0,"data":{"fxperunitfee":"3","fxbaseusdamount":100000,"cfdperunitfee":0.5,
                "cfdbaseusdamount":"2500","cfdfeebyshare":0,"cfdfeeminpershare":"1.5","cfdfeeinccy":"1"}})")
            << QStringList{QStringLiteral("Calculate by Value|3/100,000|-|-|-|-|-|-"),
                           QStringLiteral("By Value|0.5/2,500|-|-|-|1.5|-|-")};
        // Members left out count as zero, hence 0/0 in both rows. The missing minimum reads 0 in
        // the cfd row and stays unset in the fx row.
        QTest::addRow("by share in the dealt currency")
            << QStringLiteral(R"({"data":{"fxfeebyshare":1,"cfdfeebyshare":1,"cfdfeeinccy":1}})")
            << QStringList{QStringLiteral("Calculate by Lot|0/0|-|-|-|-|-|-"),
                           QStringLiteral("By Share|0/0|-|-|-|0|on|-")};
        // A fee mode of 2 is by share as well. The flag is on for the number 1 in the case above,
        // while the boolean true gives off, which differs from the unset flag of the first case.
        QTest::addRow("dealt currency as true is off")
            << QStringLiteral(R"({"data":{"cfdfeebyshare":2,"cfdfeeinccy":true}})")
            << QStringList{QStringLiteral("Calculate by Value|0/0|-|-|-|-|-|-"),
                           QStringLiteral("By Share|0/0|-|-|-|0|off|-")};
    }

    void accountRows()
    {
        QFETCH(QString, json);
        const std::optional<QList<AccountRateSymbolModel>> rows =
            CommissionRatesLoader::accountRowsFrom(answer(json));
        // QVERIFY leaves the slot on failure, so the dereference below is reached only with a
        // value.
        QVERIFY(rows);
        QTEST(describe(*rows), "rows");
    }

    // Replies from which no rows may be made. The fee mode is stricter than the fees: as the text
    // "1" it makes the loader give up the whole record, whereas fxperunitfee may be the text "3".
    void accountRowsUnchanged_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addRow("empty body") << QString();
        QTest::addRow("no data") << QStringLiteral(R"({"code":0})");
        QTest::addRow("data null") << QStringLiteral(R"({"data":null})");
        QTest::addRow("data a list") << QStringLiteral(R"({"data":[1]})");
        QTest::addRow("fee mode a text") << QStringLiteral(R"({"data":{"cfdfeebyshare":"1"}})");
        QTest::addRow("body a list") << QStringLiteral("[1,2]");
    }

    void accountRowsUnchanged()
    {
        QFETCH(QString, json);
        // The result must be an empty optional, which a caller can tell apart from a list of rows
        // filled with zeros.
        QVERIFY(!CommissionRatesLoader::accountRowsFrom(answer(json)));
    }

    // Elements with asset type 3, as number or text, go to the fx list and the others to the other
    // list, each in the order of the reply. The four elements also cover members left out, down to
    // a missing symbol, which gives an empty text.
    void symbolRows()
    {
        const QString json = QStringLiteral(R"({"data":{"list":[
            {"symbol":"EUR/USD","assettype":3,"metals":0,"commissionperunitfee":3,"commissionbaseusdamount":100000},
            {"symbol":"XAU/USD","assettype":"3","cfdfeebyshare":1},
            {"symbol":"US30","assettype":7,"subType":1,"commissionperunitfee":1500,"cfdfeeminpershare":2,"cfdfeeinccy":1},
            {"assettype":1,"cfdfeebyshare":1,"cfdfeeinccy":"0"}
        ]}})");
        const auto rows = CommissionRatesLoader::symbolRowsFrom(answer(json));
        QVERIFY(rows);
        // The metals flag is off where the reply says 0, yet on for XAU/USD, which carries no
        // metals member. Sub-type, minimum and dealt currency stay unset in fx rows, and fee mode
        // 1 is worded "By Lot".
        QCOMPARE(describe(rows->fx), (QStringList{QStringLiteral("EUR/USD|3/100,000|3|-|By Value|-|-|off"),
                                                  QStringLiteral("XAU/USD|0/0|3|-|By Lot|-|-|on")}));
        // Here the metals flag stays unset instead. The last element has no subType and no
        // minimum, and gets an empty text and 0 for them; its cfdfeeinccy of "0" gives off.
        QCOMPARE(describe(rows->other), (QStringList{QStringLiteral("US30|1,500/0|7|1|By Value|2|on|-"),
                                                     QStringLiteral("|0/0|1||By Share|0|off|-")}));
    }

    // A symbol that is a number ends the reading of the list. The row made before it is kept,
    // while the well-formed GBP/USD after it is dropped, so the result is a shortened list and not
    // a failure.
    void symbolRowsStopAtAMalformedElement()
    {
        const QString json = QStringLiteral(R"({"data":{"list":[
            {"symbol":"EUR/USD","assettype":3},
            {"symbol":7,"assettype":3},
            {"symbol":"GBP/USD","assettype":3}
        ]}})");
        const auto rows = CommissionRatesLoader::symbolRowsFrom(answer(json));
        QVERIFY(rows);
        QCOMPARE(rows->fx.size(), 1);
        QCOMPARE(rows->fx.first().symbol, QStringLiteral("EUR/USD"));
    }

    void symbolRowsUnchanged_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("status");
        // The body alone would give a row; the status is what rules it out.
        QTest::addRow("status 404") << QStringLiteral(R"({"data":{"list":[{"symbol":"A","assettype":3}]}})")
                                    << 404;
        QTest::addRow("list an object") << QStringLiteral(R"({"data":{"list":{}}})") << 200;
        QTest::addRow("no data") << QStringLiteral(R"({"code":5})") << 200;
    }

    void symbolRowsUnchanged()
    {
        QFETCH(QString, json);
        QFETCH(int, status);
        QVERIFY(!CommissionRatesLoader::symbolRowsFrom(answer(json, status)));
    }

    // A data object without a list member is a valid reply with no rows, so the optional is set
    // and both lists are empty. That differs from a missing data object or a list of the wrong
    // type, which give no result.
    void emptyListMakesNoRows()
    {
        const auto rows = CommissionRatesLoader::symbolRowsFrom(answer(QStringLiteral(R"({"data":{}})")));
        QVERIFY(rows);
        QVERIFY(rows->fx.isEmpty() && rows->other.isEmpty());
    }

    void assetTypeName_data()
    {
        QTest::addColumn<std::optional<QString>>("assettype");
        QTest::addColumn<std::optional<QString>>("subType");
        QTest::addColumn<std::optional<bool>>("metals");
        QTest::addColumn<QString>("name");
        // The table checks that each streamed value has exactly the type of its column, so the
        // empty text needs a typed optional; std::nullopt or a plain QString would not match. The
        // lambda below wraps its texts for the same reason.
        const std::optional<QString> none;
        const auto text = [](const char *value) {
            return std::optional<QString>(QString::fromLatin1(value));
        };
        QTest::addRow("FX metal") << text("3") << none << std::optional<bool>(true)
                                  << QStringLiteral("Metals");
        QTest::addRow("FX without flag")
            << text("3") << none << std::optional<bool>() << QStringLiteral("FX");
        QTest::addRow("CFD indices") << text("7") << text("1") << std::optional<bool>()
                                     << QStringLiteral("CFD Indices");
        // An unknown sub-type falls back to the name of the class alone, so 7 with 99 is "CFD",
        // while 7 with 1 is "CFD Indices".
        QTest::addRow("CFD unknown sub-class")
            << text("7") << text("99") << std::optional<bool>() << QStringLiteral("CFD");
        QTest::addRow("crypto spot") << text("12") << text("10") << std::optional<bool>()
                                     << QStringLiteral("Crypto Spot");
        QTest::addRow("futures index")
            << text("4") << text("20") << std::optional<bool>() << QStringLiteral("Futures Index");
        // Sub-type 1 adds nothing to class 1, though the same number names the indices under class
        // 7.
        QTest::addRow("stock alone") << text("1") << text("1") << std::optional<bool>()
                                     << QStringLiteral("Stock");
        // A class that is no number ends in the same "na" as a class that is not set.
        QTest::addRow("no class index") << text("x") << none << std::optional<bool>() << QStringLiteral("na");
        QTest::addRow("none") << none << none << std::optional<bool>() << QStringLiteral("na");
    }

    void assetTypeName()
    {
        AccountRateSymbolModel row;
        QFETCH(std::optional<QString>, assettype);
        QFETCH(std::optional<QString>, subType);
        QFETCH(std::optional<bool>, metals);
        row.assettype = assettype;
        row.subType = subType;
        row.isMetals = metals;
        QTEST(row.assetTypeName(), "name");
    }

    // The view always gives the heading and the fee line; the minimum and the dealt currency add a
    // line each only when the row has them set.
    void accountViewLines()
    {
        AccountRateSymbolModel row;
        row.symbol = QStringLiteral("By Value");
        row.perUnitFee = QStringLiteral("3");
        row.baseUsdAmount = QStringLiteral("100,000");
        AccountCommissionRateView plain(row, QStringLiteral("By Account"));
        QCOMPARE(plain.lines(),
                 (QStringList{QStringLiteral("By Account"), QStringLiteral("By Value|3/100,000")}));
        row.minCommission = QStringLiteral("1.5");
        row.useDealtCcy = true;
        AccountCommissionRateView full(row, QStringLiteral("By Account"));
        // The first two lines were compared on the plain view, so only the added ones are left to
        // check.
        QCOMPARE(full.lines().mid(2), (QStringList{QStringLiteral("Min Commission|1.5"),
                                                   QStringLiteral("Use Dealt CCY|radio:on")}));
    }

    // Whether a row is open has to outlive its widget: the tabs get a pointer to the list, and a
    // tab made later from the same list shows the row open again.
    void rowExpandsAndKeepsItsState()
    {
        QList<AccountRateSymbolModel> rows(1);
        rows[0].symbol = QStringLiteral("US30");
        rows[0].assettype = QStringLiteral("7");
        rows[0].subType = QStringLiteral("1");
        rows[0].mode = QStringLiteral("By Value");
        // Set to false, not left unset, so the details must show the line with the radio off. The
        // minimum is unset and has no line.
        rows[0].useDealtCcy = false;
        {
            // The inner scope destroys this tab before the next one is made, so the open state can
            // come only from the rows. Without an account row there is no account view.
            CommissionRateOtherWidget tab(std::nullopt, &rows);
            QVERIFY(!tab.accountView());
            QCOMPARE(tab.rowWidgets().size(), 1);
            AccountCommissionRateWidget *widget = tab.rowWidgets().first();
            QVERIFY(!widget->detailsShown());
            widget->toggle();
            QVERIFY(widget->detailsShown());
            QCOMPARE(widget->detailLines(),
                     (QStringList{QStringLiteral("Asset Type|CFD Indices"), QStringLiteral("Mode|By Value"),
                                  QStringLiteral("Use Dealt CCY|radio:off")}));
        }
        // Made again from the same row: still open.
        CommissionRateOtherWidget again(std::nullopt, &rows);
        QVERIFY(again.rowWidgets().first()->detailsShown());
        // An empty list shows only the headings.
        QList<AccountRateSymbolModel> none;
        CommissionRateFXWidget empty(std::nullopt, &none);
        QVERIFY(empty.rowWidgets().isEmpty());
    }

    // ---- the user record ----------------------------------------------------------------

    void userRecordEmpty()
    {
        // A record read from an empty map still writes each of its 109 members, as null.
        const BoUsersEntity record = BoUsersEntity::fromJson({});
        const QVariantMap written = JsonVariant::parse(record.toJson())->toMap();
        QCOMPARE(written.size(), 109);
        for (const QVariant &value : written) {
            QVERIFY(value.isNull());
        }
        // QVariantMap sorts its keys, so the order of the members can be checked only in the
        // written bytes, here by the first and the last one.
        const QByteArray text = record.toJson();
        QVERIFY(text.startsWith("{\"zdsToken\":null,"));
        QVERIFY(text.endsWith(",\"in_regulatory_report\":null}"));
    }

    // Scalars are kept as texts whatever their JSON type, so 7 reads back as "7" and true as
    // "true". Members the record doesn't know are dropped, both on reading and on writing.
    void userRecordReadsTexts()
    {
        const QString json =
            QStringLiteral(R"({"login":7,"viewonly":true,"fxperunitfee":"3","cfdperunitfee":2.5,
            "stockAccountInfos":[{"account":"A1"},5],
            "loginCryptoSubTypeRights":[1,"two",{"x":3},null],
            "unknownMember":"gone"})");
        const BoUsersEntity record = BoUsersEntity::fromJson(JsonVariant::parse(json)->toMap());
        QCOMPARE(record.text(QStringLiteral("login")), std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(record.text(QStringLiteral("viewonly")), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(record.text(QStringLiteral("cfdperunitfee")), std::optional<QString>(QStringLiteral("2.5")));
        QVERIFY(!record.text(QStringLiteral("unknownMember")));
        // The 5 is no object, yet it keeps its place in the list as a record with nothing set, so
        // the positions of the other elements don't shift.
        QCOMPARE(record.stockAccountInfos->size(), 2);
        QCOMPARE(record.stockAccountInfos->at(0).account, std::optional<QString>(QStringLiteral("A1")));
        QVERIFY(!record.stockAccountInfos->at(0).countrycode);
        QCOMPARE(record.stockAccountInfos->at(1), BoUsersStockAccountInfos());
        const QByteArray written = record.toJson();
        // This list is written back with its mixed element types unchanged, unlike the scalars
        // that become texts.
        QVERIFY(written.contains("\"loginCryptoSubTypeRights\":[1,\"two\",{\"x\":3},null]"));
        QVERIFY(!written.contains("unknownMember"));
        QCOMPARE(BoUsersStockAccountInfos().toString(),
                 QStringLiteral("{\"account\":null,\"countrycode\":null,\"initmargin\":null,"
                                "\"maintmargin\":null,\"regtmargin\":null,\"smaenabled\":null}"));
    }

    // An object where a list belongs makes fromJson throw, while the same input through the
    // registry gives an empty result. The converters must be registered before the registry is
    // asked.
    void userRecordListThatIsNoList()
    {
        const QVariantMap json{
            {QStringLiteral("stockAccountInfos"), QVariantMap{{QStringLiteral("account"), 1}}}};
        QVERIFY_THROWS_EXCEPTION(BoUsersEntityTypeError, BoUsersEntity::fromJson(json));
        BoUsersEntity::registerJsonConverters();
        QVERIFY(!JsonConvert::instance().convert<BoUsersEntity>(json));
        // Through the registry, a list of records.
        const QVariantList two{QVariantMap{{QStringLiteral("login"), QStringLiteral("1")}}, QVariantMap{}};
        const auto list = JsonConvert::instance().fromJsonAsT<QList<BoUsersEntity>>(two);
        QVERIFY(list);
        QCOMPARE(list->size(), 2);
        // The registry is shared by the whole process, so it is reset for the tests that follow.
        JsonConvert::resetForTest();
    }

    // Logs a reply with the record nested under data, as the back office sends it, and looks for
    // the values themselves, so a member name may appear in the log but its content may not.
    void personalMembersNeverLogged()
    {
        const QVariantMap record{{QStringLiteral("login"), QStringLiteral("10001")},
                                 {QStringLiteral("firstname"), QStringLiteral("Avery")},
                                 {QStringLiteral("birthday"), QStringLiteral("1980-02-29")},
                                 {QStringLiteral("ssn"), QStringLiteral("000-00-0000")},
                                 {QStringLiteral("email"), QStringLiteral("a@example.test")},
                                 {QStringLiteral("street"), QStringLiteral("1 Sample Street")},
                                 {QStringLiteral("idno_s"), QStringLiteral("X1234567")},
                                 {QStringLiteral("statement_password"), QStringLiteral("secret")},
                                 {QStringLiteral("fxperunitfee"), QStringLiteral("3")}};
        const QString logged = HttpLogInterceptor::parseDynamic(QVariantMap{{QStringLiteral("data"), record}},
                                                                HttpHooks(), nullptr);
        for (const char *value : {"Avery", "1980-02-29", "000-00-0000", "a@example.test", "Sample Street",
                                  "X1234567", "secret"}) {
            // The value is passed as the message, so a failure tells which member got through.
            QVERIFY2(!logged.contains(QLatin1String(value)), value);
        }
        // Proves that the record was logged at all; an empty log would pass the checks above.
        QVERIFY(logged.contains(QStringLiteral("fxperunitfee")));
    }
};

// The class is declared in a .cpp file, so the meta-object code that moc makes for it has to be
// included here, after the class.
QTEST_MAIN(TestCommissionRates)
#include "tst_commission_rates.moc"
