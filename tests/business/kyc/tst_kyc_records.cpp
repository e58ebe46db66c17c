/*
 * JSON text is parsed into a map, converted to a record through the registry and written back, and
 * the bytes are compared exactly, so key order, nulls and the choice between number and text all
 * count. Each data row carries its own conversion as a function object, which lets one test body
 * serve all the record types. The converters have to be registered before a row runs, which
 * initTestCase does once for the whole run. The last test converts lists through the same
 * registry.
 */
#include "business/kyc/kyc_address_entity.h"
#include "business/kyc/kyc_bank_info_save_entity.h"
#include "business/kyc/kyc_contact_info_save_entity.h"
#include "business/kyc/kyc_image_history_data_entity.h"
#include "business/kyc/kyc_json_converters.h"
#include "business/kyc/kyc_personal_cert_type_entity.h"
#include "business/kyc/kyc_personal_info_save_entity.h"
#include "business/kyc/risk_question_entity.h"
#include "business/kyc/upload_img_entity.h"
#include "business/sign/data/sign_json_converters.h"
#include "core/network/json_variant.h"

#include <QtTest>

#include <functional>

namespace {

// Gives an empty map for text that doesn't parse and also for JSON that is no object, such as a
// list or a number. memberConversions relies on this to catch a row whose input can't be read.
QVariantMap object(const QByteArray &json)
{
    const std::optional<QVariant> parsed = JsonVariant::parse(json);
    return parsed ? parsed->toMap() : QVariantMap();
}

// Converts through the registry by type name, as the back-office callers do,
// and writes the record back; none when the conversion gives no record.
using RoundTrip = std::function<std::optional<QByteArray>(const QVariantMap &)>;

// Fixes the record type at compile time and hides it behind RoundTrip, so rows for different
// records fit in one test column.
template<class E>
RoundTrip roundTrip()
{
    return [](const QVariantMap &json) -> std::optional<QByteArray> {
        // A failed conversion stays apart from an empty record: the first gives nullopt, the
        // second a text in which the keys are null.
        const std::optional<E> record = JsonConvert::instance().convert<E>(json);
        return record ? std::optional<QByteArray>(record->toJson()) : std::nullopt;
    };
}

// Writes the keys in the order given, without spaces, as toJson is expected to: url and
// cert_upload_id give {"url":null,"cert_upload_id":null}. Keys are not escaped, so they must be
// plain names.
QByteArray nulls(const QList<const char *> &keys)
{
    QByteArray out = "{";
    for (const char *key : keys) {
        // The text starts as a single brace, so a size above 1 means that a key is already there
        // and a comma is due. The first key gets none.
        out += (out.size() > 1 ? ",\"" : "\"") + QByteArray(key) + "\":null";
    }
    return out + "}";
}

} // namespace

// Lets Qt Test keep a RoundTrip in a data column and fetch it again. The macro has to stand
// outside any namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(RoundTrip)

class TestKycRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The registry is a single shared instance, so it is emptied
    // first and then holds what these two calls register.
    void initTestCase()
    {
        JsonConvert::resetForTest();
        KycJsonConverters::registerAll();
        SignJsonConverters::registerAll();
    }

    // The keys are listed in the order the record writes them. The input map is empty and can't
    // supply an order, so a key that is renamed, moved or added in a record shows up here and the
    // row has to change with it.
    void emptyObjectWritesEveryKeyAsNull_data()
    {
        QTest::addColumn<RoundTrip>("convert");
        QTest::addColumn<QByteArray>("written");

        QTest::addRow("UploadImgEntity") << roundTrip<UploadImgEntity>() << nulls({"url", "cert_upload_id"});
        // The codes don't all follow one pattern: citizenship_code and tax_country_code come right
        // after their names, while id_information_code stands by itself.
        QTest::addRow("KycPersonalInfoSaveEntity") << roundTrip<KycPersonalInfoSaveEntity>()
                                                   << nulls({"id",
                                                             "first_name",
                                                             "middle_name",
                                                             "last_name",
                                                             "date_of_birth",
                                                             "gender",
                                                             "citizenship",
                                                             "citizenship_code",
                                                             "id_information_code",
                                                             "id_number",
                                                             "country_of_residence",
                                                             "employment_status",
                                                             "employment_industry",
                                                             "occupation",
                                                             "previous_employment_industry",
                                                             "previous_occupation",
                                                             "tax_country",
                                                             "tax_country_code",
                                                             "tax_information",
                                                             "account"});
        // Writes country, city and state first and their three codes after them, then the same
        // again with the pre_ prefix. The telphone keys are compared letter by letter, so their
        // spelling is part of the format.
        QTest::addRow("KycContactInfoSaveEntity") << roundTrip<KycContactInfoSaveEntity>()
                                                  << nulls({"id",
                                                            "country",
                                                            "city",
                                                            "state",
                                                            "country_code",
                                                            "city_code",
                                                            "state_code",
                                                            "pre_country",
                                                            "pre_city",
                                                            "pre_state",
                                                            "pre_country_code",
                                                            "pre_city_code",
                                                            "pre_state_code",
                                                            "postcode",
                                                            "pre_postcode",
                                                            "year_current_address",
                                                            "month_current_address",
                                                            "telphone_code",
                                                            "telphone_num",
                                                            "email",
                                                            "address_cert_upload_id",
                                                            "account",
                                                            "address",
                                                            "pre_address"});
        // Here each code follows its own name, country then country_code, unlike the contact
        // record, where the names come first as a group.
        QTest::addRow("KycBankInfoSaveEntity")
            << roundTrip<KycBankInfoSaveEntity>()
            << nulls({"id", "bank_name", "swift_code", "bank_account_number", "bank_account_name", "country",
                      "country_code", "city", "city_code", "state", "state_code", "bank_address",
                      "bank_cert_upload_id", "account"});
        // Key styles are mixed within one record: title_cn has an underscore, selectType and
        // imageUrl have none.
        QTest::addRow("KycPersonalCertTypePhotos")
            << roundTrip<KycPersonalCertTypePhotos>()
            << nulls({"id", "title", "title_cn", "title_hk", "prompt", "prompt_cn", "prompt_hk", "selectType",
                      "detail", "detail_cn", "detail_hk", "imageUrl"});
        // photos holds a list, and when absent it is written as null, not as an empty list.
        QTest::addRow("KycPersonalCertTypeEntity")
            << roundTrip<KycPersonalCertTypeEntity>()
            << nulls({"id", "certType", "certType_cn", "certType_hk", "isShowCertNo", "inputType", "certCode",
                      "photos"});
        QTest::addRow("KycImageHistoryEntity")
            << roundTrip<KycImageHistoryEntity>()
            << nulls({"upload_id", "url", "create_time", "status", "certType", "certType_cn", "certType_hk",
                      "certCode", "language", "title", "title_cn", "title_hk"});
        // The id comes near the end here, just before photos, and not first as in the certificate
        // kind above.
        QTest::addRow("KycImageHistoryDataEntity")
            << roundTrip<KycImageHistoryDataEntity>()
            << nulls({"certType", "certType_cn", "certType_hk", "certCode", "language", "id", "photos"});
        QTest::addRow("KycAddressEntity")
            << roundTrip<KycAddressEntity>()
            << nulls({"id",      "pid",     "short_name", "name",     "merger_name",
                      "level",   "en_name", "tw_name",    "ja_name",  "es_name",
                      "pt_name", "ar_name", "phone_code", "zip_code", "first",
                      "lng",     "lat",     "area_code",  "code",     "d_code"});
        // The last key, editContent, is written even when nothing was edited, like the others.
        QTest::addRow("RiskQuestionAnswers")
            << roundTrip<RiskQuestionAnswers>()
            << nulls({"id", "question_id", "answer", "sort", "score", "status", "editable", "questions_hided",
                      "create_time", "update_time", "editContent"});
        // Both list members, answers and chooseAnswerId, are null when absent; a reader of this
        // text can tell that from an empty list.
        QTest::addRow("RiskQuestionEntity")
            << roundTrip<RiskQuestionEntity>()
            << nulls({"id", "main_id", "large_title", "subject", "prompt", "sort", "status", "is_single",
                      "create_time", "update_time", "answers", "chooseAnswerId"});
    }
    void emptyObjectWritesEveryKeyAsNull()
    {
        QFETCH(RoundTrip, convert);
        QFETCH(QByteArray, written);
        // Comparing with an optional also rejects a missing record: an empty object must still
        // convert.
        QCOMPARE(convert(QVariantMap()), std::optional<QByteArray>(written));
        // Null members read as absent, unknown keys are dropped.
        QVariantMap noisy{{QStringLiteral("unknown"), 1},
                          {QStringLiteral("id"), QVariant::fromValue(nullptr)}};
        // The id is present here but holds a null value, and must give the same text as no id at
        // all. For a record that has no id, such as UploadImgEntity, both keys are unknown and
        // both are dropped.
        QCOMPARE(convert(noisy), std::optional<QByteArray>(written));
    }

    // Neighbouring raw strings are joined into one text by the compiler, so the line breaks
    // between the pieces add nothing to the JSON. Members the input leaves out are expected as
    // null.
    void memberConversions_data()
    {
        QTest::addColumn<RoundTrip>("convert");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written"); // empty: no record

        // The text "7" becomes 7, and fractions are cut toward zero: 2.9 gives 2 and "-1.5" gives
        // -1. The text "1" becomes true, while the number 12 becomes "12" because answer is a text
        // member.
        QTest::addRow("risk answer converts integers and booleans")
            << roundTrip<RiskQuestionAnswers>()
            << QByteArray(
                   R"({"id":"7","question_id":3,"sort":2.9,"status":"-1.5","editable":"1","answer":12})")
            << QByteArray(R"({"id":7,"question_id":3,"answer":"12","sort":2,"score":null,"status":-1,)"
                          R"("editable":true,"questions_hided":null,"create_time":null,"update_time":null,)"
                          R"("editContent":null})");
        // The two kinds of member differ on text they can't read: a boolean becomes false, an
        // integer becomes null.
        QTest::addRow("editable yes is false, an integer that is no number is absent")
            << roundTrip<RiskQuestionAnswers>() << QByteArray(R"({"editable":"yes","id":"seven"})")
            << QByteArray(
                   R"({"id":null,"question_id":null,"answer":null,"sort":null,"score":null,"status":null,)"
                   R"("editable":false,"questions_hided":null,"create_time":null,"update_time":null,)"
                   R"("editContent":null})");
        // score, questions_hided and the two times have no fixed type. A fraction stays a
        // fraction, and lists and objects keep their nesting, down to the null inside update_time.
        QTest::addRow("any members come back as read")
            << roundTrip<RiskQuestionAnswers>()
            << QByteArray(R"({"score":1.5,"questions_hided":[1,"a",{"b":false}],"create_time":"2024-01-02",)"
                          R"("update_time":{"t":20240102,"z":null}})")
            << QByteArray(
                   R"({"id":null,"question_id":null,"answer":null,"sort":null,"score":1.5,"status":null,)"
                   R"("editable":null,"questions_hided":[1,"a",{"b":false}],"create_time":"2024-01-02",)"
                   R"("update_time":{"t":20240102,"z":null},"editContent":null})");
        // Elements are not skipped: null and 7 are no objects, yet each becomes a record of nulls,
        // so three answers go in and three come out in the same places. In chooseAnswerId null
        // turns into an empty text and the number 5 into "5".
        QTest::addRow("question with null answer and null choice")
            << roundTrip<RiskQuestionEntity>()
            << QByteArray(
                   R"({"id":1,"is_single":"true","answers":[null,{"id":5},7],"chooseAnswerId":[null,5,"x"]})")
            << QByteArray(
                   R"({"id":1,"main_id":null,"large_title":null,"subject":null,"prompt":null,"sort":null,)"
                   R"("status":null,"is_single":true,"create_time":null,"update_time":null,"answers":[)" +
                   nulls({"id", "question_id", "answer", "sort", "score", "status", "editable",
                          "questions_hided", "create_time", "update_time", "editContent"}) +
                   R"(,{"id":5,"question_id":null,"answer":null,"sort":null,"score":null,"status":null,)"
                   R"("editable":null,"questions_hided":null,"create_time":null,"update_time":null,)"
                   R"("editContent":null},)" +
                   nulls({"id", "question_id", "answer", "sort", "score", "status", "editable",
                          "questions_hided", "create_time", "update_time", "editContent"}) +
                   R"(],"chooseAnswerId":["","5","x"]})");
        // The valid id doesn't save the record. An object where a list belongs refuses the whole
        // conversion, unlike a bad element inside a list, which is kept as an empty record.
        QTest::addRow("answers not a list gives no record")
            << roundTrip<RiskQuestionEntity>() << QByteArray(R"({"id":1,"answers":{"id":5}})")
            << QByteArray();
        // A single value is not wrapped into a list of one; it is refused as well.
        QTest::addRow("chooseAnswerId not a list gives no record")
            << roundTrip<RiskQuestionEntity>() << QByteArray(R"({"chooseAnswerId":"5"})") << QByteArray();
        // The input has the titles before the certificate members and the output has them after,
        // so the order written comes from the record and not from the input.
        QTest::addRow("image history drops id and parent_cert_id, titles last")
            << roundTrip<KycImageHistoryEntity>()
            << QByteArray(
                   R"({"id":"9","parent_cert_id":"3","upload_id":"u1","url":"img.png","create_time":"t",)"
                   R"("status":"1","title":"T","title_cn":"Tc","title_hk":"Th","certType":"C",)"
                   R"("certType_cn":"Cc","certType_hk":"Ch","certCode":"P","language":"en"})")
            << QByteArray(
                   R"({"upload_id":"u1","url":"img.png","create_time":"t","status":"1","certType":"C",)"
                   R"("certType_cn":"Cc","certType_hk":"Ch","certCode":"P","language":"en","title":"T",)"
                   R"("title_cn":"Tc","title_hk":"Th"})");
        // The text "0" becomes false, and the null photo becomes a record of nulls that keeps its
        // place before the second one. In that second photo selectType "3" is written as the
        // number 3.
        QTest::addRow("certificate kind with a null photo")
            << roundTrip<KycPersonalCertTypeEntity>()
            << QByteArray(R"({"isShowCertNo":"0","photos":[null,{"selectType":"3","title":"Front"}]})")
            << QByteArray(
                   R"({"id":null,"certType":null,"certType_cn":null,"certType_hk":null,)"
                   R"("isShowCertNo":false,"inputType":null,"certCode":null,"photos":[)" +
                   nulls({"id", "title", "title_cn", "title_hk", "prompt", "prompt_cn", "prompt_hk",
                          "selectType", "detail", "detail_cn", "detail_hk", "imageUrl"}) +
                   R"(,{"id":null,"title":"Front","title_cn":null,"title_hk":null,"prompt":null,)"
                   R"("prompt_cn":null,"prompt_hk":null,"selectType":3,"detail":null,"detail_cn":null,)"
                   R"("detail_hk":null,"imageUrl":null}]})");
        // The word "true" is accepted like the "1" of the risk answer. photos is missing from the
        // input and stays null, which is allowed; the next row shows that a present value of
        // another type is not.
        QTest::addRow("isShowCertNo true")
            << roundTrip<KycPersonalCertTypeEntity>() << QByteArray(R"({"isShowCertNo":"true"})")
            << QByteArray(R"({"id":null,"certType":null,"certType_cn":null,)"
                          R"("certType_hk":null,"isShowCertNo":true,"inputType":null,)"
                          R"("certCode":null,"photos":null})");
        QTest::addRow("photos not a list gives no record")
            << roundTrip<KycPersonalCertTypeEntity>() << QByteArray(R"({"photos":"front.png"})")
            << QByteArray();
        // The same rule with a number in place of text, in the other record that has a photos
        // list.
        QTest::addRow("history data photos not a list gives no record")
            << roundTrip<KycImageHistoryDataEntity>() << QByteArray(R"({"photos":3})") << QByteArray();
        // level 2 and d_code 86 are text members and come out as "2" and "86". lng, lat, zip_code
        // and merger_name come back in the form they arrived in: a number, a text, a number and a
        // list. The accented letter is written as it is, not as an escape, and es_name precedes
        // pt_name although the input has them the other way round.
        QTest::addRow("region keeps coordinates, level as text, es before pt")
            << roundTrip<KycAddressEntity>()
            << QByteArray(R"({"level":2,"lng":121.4737,"lat":"31.23","zip_code":200000,"pt_name":"Xangai",)"
                          R"("es_name":"Shanghái","merger_name":["CN","SH"],"first":"S","d_code":86})")
            << QByteArray(
                   R"({"id":null,"pid":null,"short_name":null,"name":null,"merger_name":["CN","SH"],)"
                   R"("level":"2","en_name":null,"tw_name":null,"ja_name":null,"es_name":"Shanghái",)"
                   R"("pt_name":"Xangai","ar_name":null,"phone_code":null,"zip_code":200000,"first":"S",)"
                   R"("lng":121.4737,"lat":"31.23","area_code":null,"code":null,"d_code":"86"})");
    }
    // An empty expected text means that no record may come back; a record never writes an empty
    // text, so the two cases can't be confused.
    void memberConversions()
    {
        QFETCH(RoundTrip, convert);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);

        const QVariantMap json = object(input);
        // Without this check, input that can't be read would go on as an empty map and test
        // something else than the row says.
        QVERIFY(!json.isEmpty());
        const std::optional<QByteArray> out = convert(json);
        // Ends the test when a record is missing or not expected, so the byte comparison below
        // runs only for rows that should give one.
        QCOMPARE(out.has_value(), !written.isEmpty());
        if (out) {
            QCOMPARE(*out, written);
        }
    }

    // Asks for a whole list by its type, where the other tests convert one record at a time.
    void listsThroughTheRegistry()
    {
        const QVariant list =
            JsonVariant::parse(QByteArray(R"([{"id":1},{"id":"2","editable":true}])")).value();
        // The result is an optional around the list, so a list that can't be converted differs
        // from an empty one.
        const auto answers = JsonConvert::instance().fromJsonAsT<QList<RiskQuestionAnswers>>(list);
        QVERIFY(answers.has_value());
        QCOMPARE(answers->size(), 2);
        // The second id was the text "2", so list elements get the same member conversions as a
        // single record.
        QCOMPARE(answers->at(1).id, std::optional<qint64>(2));

        // One malformed question spoils the list, not the program.
        const QVariant questions = JsonVariant::parse(QByteArray(R"([{"id":1},{"answers":"none"}])")).value();
        // The first question, {"id":1}, is fine by itself, yet the result is no list at all and
        // not a list of one. Callers can't expect the good elements to be kept.
        QVERIFY(!JsonConvert::instance().fromJsonAsT<QList<RiskQuestionEntity>>(questions).has_value());
    }
};

// Starts a core application without a GUI, which is enough because these tests use no widgets and
// need no display.
QTEST_GUILESS_MAIN(TestKycRecords)
#include "tst_kyc_records.moc"
