/*
 * Checks how the sign-in and sign-up records are read from JSON and written back, how a sign-up
 * form prints itself, and how a message chooses its alignment. Most tests are tables: a row gives
 * JSON text, object() parses it into a map, the record is built from that map, and its output is
 * compared byte for byte, so member order and explicit nulls count too. Some records are also read
 * through the JsonConvert registry, which init() has to fill first.
 */
#include "app/global/app_configs.h"
#include "business/sign/data/country_and_regions_entity.h"
#include "business/sign/data/directional_message.h"
#include "business/sign/data/login_user_info.h"
#include "business/sign/data/security_2fa_check_entity.h"
#include "business/sign/data/security_2fa_enable_entity.h"
#include "business/sign/data/sign_in_pin_code_entity.h"
#include "business/sign/data/sign_json_converters.h"
#include "business/sign/data/sign_up.h"
#include "business/sign/data/sign_up_req_entity.h"
#include "core/network/json_variant.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Text that can't be parsed, or whose top level is not an object, yields an empty map and no
// error. A typing slip in a literal therefore shows up as missing members.
QVariantMap object(const char *json)
{
    return JsonVariant::parse(QByteArray(json)).value_or(QVariant()).toMap();
}

} // namespace

class TestSignRecords : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private Q_SLOTS:
    // The converter registry is shared through JsonConvert::instance(), so it is reset before the
    // converters are registered again. Without the registration, the convert() calls below would
    // have nothing registered here to rely on.
    void init()
    {
        m_configs = AppConfigs();
        JsonConvert::resetForTest();
        SignJsonConverters::registerAll();
    }

    // An absent member prints as null, but both passwords print as *** even when absent, so the
    // text doesn't reveal whether one was entered.
    void signUpTextHidesPasswords_data()
    {
        QTest::addColumn<SignUp>("form");
        QTest::addColumn<QString>("text");

        QTest::addRow("empty form shows every member as null")
            << SignUp{}
            << u"host=null crCode=null userName=null phone=null phoneVer=null email=null "
               u"password=*** passwordConf=***"_s;
        // Only the third value of the country, 34, appears in the text, as crCode; its name and
        // image are left out.
        SignUp filled;
        filled.host = u"demo.example"_s;
        filled.country = CountryAndRegionsEntity{u"Spain"_s, u"es.png"_s, u"34"_s};
        filled.userName = u"ana"_s;
        filled.phone = u"600000000"_s;
        filled.phoneVer = u"1234"_s;
        filled.email = u"ana@example.org"_s;
        filled.password = u"Secret#1"_s;
        filled.passwordConf = u"Secret#1"_s;
        QTest::addRow("filled form masks both passwords")
            << filled
            << u"host=demo.example crCode=34 userName=ana phone=600000000 phoneVer=1234 "
               u"email=ana@example.org password=*** passwordConf=***"_s;
        // A country is set but its code is not, so crCode must print null just as it does with no
        // country at all.
        SignUp countryWithoutCode;
        countryWithoutCode.country = CountryAndRegionsEntity{u"Spain"_s, {}, {}};
        QTest::addRow("country without dialling code")
            << countryWithoutCode
            << u"host=null crCode=null userName=null phone=null phoneVer=null email=null "
               u"password=*** passwordConf=***"_s;
    }
    void signUpTextHidesPasswords()
    {
        QFETCH(SignUp, form);
        QFETCH(QString, text);
        QCOMPARE(form.toString(), text);
        // The password is optional, and the rows without one have nothing to search for. In the
        // filled row, "Secret#1" must not appear anywhere in the text.
        if (form.password) {
            QVERIFY(!form.toString().contains(*form.password));
        }
    }

    // Each row carries both "Enabled" and "Result", so the same data and expected value serve two
    // records. The written column is for the Enabled record alone.
    void secondFactorAnswers_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QByteArray>("written");

        // The JSON boolean is kept as text and stays text when written: true comes in, "true" in
        // quotes goes out.
        QTest::addRow("bool true reads as the text true")
            << QByteArray(R"({"Enabled":true,"Result":true})") << std::optional<QString>(u"true"_s)
            << QByteArray(R"({"Enabled":"true"})");
        QTest::addRow("text false") << QByteArray(R"({"Enabled":"false","Result":"false"})")
                                    << std::optional<QString>(u"false"_s)
                                    << QByteArray(R"({"Enabled":"false"})");
        // Null and a missing key both read as an empty optional, and both are written as an
        // explicit null, so the output no longer tells them apart.
        QTest::addRow("null stays absent") << QByteArray(R"({"Enabled":null,"Result":null})")
                                           << std::optional<QString>() << QByteArray(R"({"Enabled":null})");
        QTest::addRow("missing stays absent")
            << QByteArray(R"({"other":1})") << std::optional<QString>() << QByteArray(R"({"Enabled":null})");
    }
    void secondFactorAnswers()
    {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<QString>, value);
        QFETCH(QByteArray, written);

        const QVariantMap json = object(data.constData());
        const Security2faEnableEntity enable = Security2faEnableEntity::fromJson(json);
        QCOMPARE(enable.enabled, value);
        QCOMPARE(enable.toJson(), written);
        QCOMPARE(Security2faCheckEntity::fromJson(json).result, value);

        // The same through the converter registry, as the sign-in reads the answer's "data".
        const auto converted = JsonConvert::instance().convert<Security2faEnableEntity>(json);
        // QVERIFY leaves the test function on failure, which keeps the dereference below from
        // touching an empty optional.
        QVERIFY(converted.has_value());
        QCOMPARE(*converted, enable);
    }

    void loginUserInfo_data()
    {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<QByteArray>("written"); // empty: no record

        // Several keys change between reading and writing: svrExecMode becomes svrExecModeStr,
        // Enable2FA becomes enable2FA and demo becomes isDemo. The extra viewonlypwd is not
        // written.
        QTest::addRow("complete record")
            << QByteArray(R"({"svrExecMode":"Ticket","Enable2FA":false,"viewonly":true,"EnableKYC":false,)"
                          R"("demo":true,"viewonlypwd":true})")
            << QByteArray(R"({"svrExecModeStr":"Ticket","enable2FA":false,"viewonly":true,"enableKYC":false,)"
                          R"("isDemo":true})");
        // "true" and "1" count as on, "false" and "0" as off. The empty svrExecMode is still a
        // present value, so the record is made.
        QTest::addRow("switches as texts")
            << QByteArray(
                   R"({"svrExecMode":"","Enable2FA":"true","viewonly":"0","EnableKYC":"1","demo":"false"})")
            << QByteArray(R"({"svrExecModeStr":"","enable2FA":true,"viewonly":false,"enableKYC":true,)"
                          R"("isDemo":false})");
        // Each of these members is required. The loop gives two rows per name, one with the key
        // removed and one with it set to null, and neither may yield a record.
        const char *members[] = {"svrExecMode", "Enable2FA", "viewonly", "EnableKYC", "demo"};
        for (const char *missing : members) {
            QVariantMap complete = object(R"({"svrExecMode":"Position","Enable2FA":false,"viewonly":false,)"
                                          R"("EnableKYC":false,"demo":false})");
            QVariantMap without = complete;
            without.remove(QString::fromLatin1(missing));
            QTest::addRow("without %s", missing) << JsonVariant::write(without) << QByteArray();
            // The key stays and only its value becomes null. The copy used for the row above was
            // taken earlier, so it is not affected.
            complete.insert(QString::fromLatin1(missing), QVariant::fromValue(nullptr));
            QTest::addRow("%s null", missing) << JsonVariant::write(complete) << QByteArray();
        }
    }
    void loginUserInfo()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(QByteArray, written);

        const std::optional<LoginUserInfo> record = LoginUserInfo::fromReply(object(userInfo.constData()));
        // An empty expected text stands for "no record", so this single comparison covers both the
        // accepted and the refused rows.
        QCOMPARE(record.has_value(), !written.isEmpty());
        if (record) {
            QCOMPARE(record->toJson(), written);
        }
    }

    // The alignment departs from the leading edge in one case: a message fixed to left-to-right
    // inside a right-to-left layout.
    void directionalMessageAlignment_data()
    {
        QTest::addColumn<std::optional<Qt::LayoutDirection>>("direction");
        QTest::addColumn<DirectionMode>("layout");
        QTest::addColumn<Qt::Alignment>("alignment");

        // Qt mirrors AlignLeading in a right-to-left layout. AlignAbsolute switches that mirroring
        // off, so the right-hand value means the physical right side.
        const Qt::Alignment start = Qt::AlignLeading;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute;
        using Direction = std::optional<Qt::LayoutDirection>;
        QTest::addRow("fixed LTR in Arabic layout")
            << Direction(Qt::LeftToRight) << DirectionMode::dRTL << right;
        QTest::addRow("fixed LTR in LTR layout")
            << Direction(Qt::LeftToRight) << DirectionMode::dLTR << start;
        QTest::addRow("no direction in Arabic layout") << Direction() << DirectionMode::dRTL << start;
        QTest::addRow("no direction in LTR layout") << Direction() << DirectionMode::dLTR << start;
        QTest::addRow("fixed RTL in Arabic layout")
            << Direction(Qt::RightToLeft) << DirectionMode::dRTL << start;
    }
    void directionalMessageAlignment()
    {
        QFETCH(std::optional<Qt::LayoutDirection>, direction);
        QFETCH(DirectionMode, layout);
        QFETCH(Qt::Alignment, alignment);

        // A local configuration is enough here, because textAlignStart() takes the configuration
        // as an argument.
        AppConfigs configs;
        configs.directionMode = layout;
        QCOMPARE(DirectionalMessage({u"Invalid password"_s, direction}).textAlignStart(configs), alignment);
    }

    // Five members are written whether or not they were given, with null for the absent ones. The
    // invitation is appended at the end when it was read, and otherwise its key is left out
    // altogether.
    void signUpRequestInvitation_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::addRow("empty object writes five nulls")
            << QByteArray("{}")
            << QByteArray(R"({"username":null,"password":null,"phone":null,"email":null,"country":null})");
        QTest::addRow("invitationcode is written as invitation")
            << QByteArray(R"({"username":"ana","invitationcode":"XY12","country":"ES"})")
            << QByteArray(R"({"username":"ana","password":null,"phone":null,"email":null,"country":"ES",)"
                          R"("invitation":"XY12"})");
        // The key that is read differs from the key that is written, so feeding the written JSON
        // back in would lose the invitation.
        QTest::addRow("invitation alone is not read")
            << QByteArray(R"({"invitation":"XY12"})")
            << QByteArray(R"({"username":null,"password":null,"phone":null,"email":null,"country":null})");
        // After both layers of escaping the password is a"b\c, and it has to come out escaped the
        // same way. The number 600123 comes out as the text "600123".
        QTest::addRow("numbers read as texts, quotes escaped")
            << QByteArray("{\"phone\":600123,\"password\":\"a\\\"b\\\\c\"}")
            << QByteArray("{\"username\":null,\"password\":\"a\\\"b\\\\c\",\"phone\":\"600123\","
                          "\"email\":null,\"country\":null}");
    }
    void signUpRequestInvitation()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(SignUpReqEntity::fromJson(object(input.constData())).toJson(), written);
    }

    // A QVariantMap sorts its keys, so the order of the input is already lost after parsing. The
    // written order must come from the records: Result is first here although the input names it
    // last but one, and the unknown x is dropped.
    void pinCodeAndCountryKeepTheirOrder()
    {
        const QVariantMap pin = object(R"({"SmsError":"","EmailError":"mail down","Result":"ok","x":1})");
        const SignInPinCodeEntity reply = SignInPinCodeEntity::fromJson(pin);
        // The empty SmsError is written as "" while the missing PhoneNumber is written as null, so
        // empty text and absence stay distinct.
        QCOMPARE(reply.emailError, std::optional<QString>(u"mail down"_s));
        QCOMPARE(reply.toJson(), QByteArray(R"({"Result":"ok","PhoneNumber":null,"EmailAddress":null,)"
                                            R"("EmailError":"mail down","SmsError":""})"));

        // The number 86 is read as text and written as "86", and the null img stays null. The
        // input names d_code first, yet it is written last.
        const auto country = JsonConvert::instance().convert<CountryAndRegionsEntity>(
            object(R"({"d_code":86,"name":"China","img":null})"));
        QVERIFY(country.has_value());
        QCOMPARE(country->toJson(), QByteArray(R"({"name":"China","img":null,"d_code":"86"})"));
    }
};

// No GUI application is needed, since the alignment test compares flag values and draws nothing.
QTEST_GUILESS_MAIN(TestSignRecords)
#include "tst_sign_records.moc"
