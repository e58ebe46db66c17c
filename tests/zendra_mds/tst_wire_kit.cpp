/*
 * Qt Test cases that pin down how wire messages are read from and written to JSON, and how
 * doubles, quantities, times and plain numbers turn into text and back. Qt Test runs a method with
 * a matching "_data" method once per table row, and the method picks up its columns by name
 * through QFETCH. Reader tests expect bad input to throw WireFormatError, while writer tests
 * expect the failure to be reported by finish(). Several tests feed written text back to the
 * reader, or compare two readers with each other. The class has no fields, so what the tests share
 * is the time zone, which initTestCase sets before the others run.
 */
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"
#include "zendra_mds/util/wire_number.h"

#include "mds_fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

// Qt Test finds the tests through the private slots, so a new test must be declared there. A table
// slot needs the exact name of its test plus "_data", otherwise the test runs without rows.
class TstWireKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readerAbsentAndNullKeepDefaults();
    void readerWrongTypeFails_data();
    void readerWrongTypeFails();
    void readerTellsIntegersFromReals();
    void readerTextForm_data();
    void readerTextForm();
    void readerKeyPresenceIncludesNull();
    void readerRejectsBrokenText_data();
    void readerRejectsBrokenText();
    void parserIsReusedAcrossFrames();
    void parserGivesBackBuffersOfLargeTexts();

    void writerGolden();
    void writerEscapes();
    void doubleForms_data();
    void doubleForms();
    void quantitySteps_data();
    void quantitySteps();
    void bareIntegers_data();
    void bareIntegers();
    void writerRefusesNonFinite();
    void writerRefusesUnbalanced();
    void writerVariantRoundTrip();

    void parseTimeForms_data();
    void parseTimeForms();
    void parseTimeRejectsNonDigits();
    void parseTimeFromBytes_data();
    void parseTimeFromBytes();
    void parseTimeMatchesCalendar();
    void parseTimeOfDatesInTurn();
    void membersInOnePass();
    void parseTimeZone();
    void formatTime();
    void strToNumbers_data();
    void strToNumbers();
    void evalBool_data();
    void evalBool();
};

void TstWireKit::initTestCase()
{
    // Local times are compared with fixed UTC values further down, so the zone has to be set
    // before the first test and must not depend on the machine.
    MdsFixtures::useTestTimeZone();
}

void TstWireKit::readerAbsentAndNullKeepDefaults()
{
    // One null member and one missing member are enough here: the getters must treat both alike
    // and fall back to the caller's default, or to an empty value where none is given.
    JsonDocument doc(R"({"n":null})");
    const JsonObject o = doc.object();
    QCOMPARE(o.text("missing"), QString());
    QCOMPARE(o.text("n"), QString());
    QCOMPARE(o.number("n", 7.5), 7.5);
    QCOMPARE(o.integer("missing", 5), 5);
    QVERIFY(!o.optText("n").has_value());
    QVERIFY(!o.optObject("n").has_value());
    QVERIFY(o.object("n").isEmpty());
    QCOMPARE(o.array("missing").size(), 0);
    QCOMPARE(o.boolean("n", true), true);
    QVERIFY(!o.has("n"));

    // The empty object answers every member as absent.
    const JsonObject empty;
    QCOMPARE(empty.number("x"), 0.0);
    QVERIFY(!empty.containsKey("x"));
}

// The "read" column selects the getter that the test calls. A name the test does not list falls
// through to requiredText, so a new getter needs its own branch there.
void TstWireKit::readerWrongTypeFails_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("read");

    // The spelling decides, not the value: 2.0 is whole but written as a real, so integer()
    // refuses it.
    QTest::addRow("real where integer") << QByteArray(R"({"v":2.0})") << "integer";
    QTest::addRow("text where integer") << QByteArray(R"({"v":"2"})") << "integer";
    QTest::addRow("number where text") << QByteArray(R"({"v":5})") << "text";
    QTest::addRow("bool where text") << QByteArray(R"({"v":true})") << "text";
    QTest::addRow("text where number") << QByteArray(R"({"v":"1.5"})") << "number";
    QTest::addRow("bool where number") << QByteArray(R"({"v":false})") << "number";
    QTest::addRow("number where bool") << QByteArray(R"({"v":1})") << "bool";
    QTest::addRow("list where object") << QByteArray(R"({"v":[]})") << "object";
    QTest::addRow("object where list") << QByteArray(R"({"v":{}})") << "list";
    QTest::addRow("required text absent") << QByteArray(R"({})") << "requiredText";
    // This is 2^64 - 1, above the int64 maximum of 9223372036854775807. It must fail instead of
    // wrapping round to -1.
    QTest::addRow("huge unsigned as integer") << QByteArray(R"({"v":18446744073709551615})") << "integer";
}

void TstWireKit::readerWrongTypeFails()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, read);
    // Parsing happens outside the expected exception. A row whose text does not parse therefore
    // fails the test instead of passing for the wrong reason.
    JsonDocument doc(json);
    const JsonObject o = doc.object();
    auto attempt = [&] {
        if (read == u"integer") {
            o.integer("v");
        } else if (read == u"text") {
            o.text("v");
        } else if (read == u"number") {
            o.number("v");
        } else if (read == u"bool") {
            o.optBool("v");
        } else if (read == u"object") {
            o.object("v");
        } else if (read == u"list") {
            o.array("v");
        } else {
            o.requiredText("v");
        }
    };
    QVERIFY_THROWS_EXCEPTION(WireFormatError, attempt());
}

void TstWireKit::readerTellsIntegersFromReals()
{
    // "r" and "e" hold whole values, 2 and 1000, but a decimal point or an exponent makes the
    // member a real.
    JsonDocument doc(R"({"i":2,"r":2.0,"e":1e3,"neg":-7})");
    const JsonObject o = doc.object();
    QVERIFY(o.value("i")->isInteger());
    QVERIFY(!o.value("r")->isInteger());
    QVERIFY(!o.value("e")->isInteger());
    QCOMPARE(o.integer("neg"), -7);
    // A number member takes both; an integer is the equal real.
    QCOMPARE(o.number("i"), 2.0);
    QCOMPARE(o.number("e"), 1000.0);
    // truncated() takes the real 2.0 that integer() would refuse.
    QCOMPARE(o.truncated("r"), 2);
}

void TstWireKit::readerTextForm_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("form");

    QTest::addRow("text") << QByteArray(R"({"v":"abc"})") << "abc";
    QTest::addRow("integer") << QByteArray(R"({"v":3})") << "3";
    QTest::addRow("negative integer") << QByteArray(R"({"v":-12})") << "-12";
    // The ".0" survives, so the text form of 77.0 stays distinct from that of 77.
    QTest::addRow("whole real") << QByteArray(R"({"v":77.0})") << "77.0";
    QTest::addRow("bool") << QByteArray(R"({"v":true})") << "true";
    QTest::addRow("null") << QByteArray(R"({"v":null})") << "null";
    // An absent member has the same text form as an explicit null, so textForm alone cannot tell
    // the two apart.
    QTest::addRow("absent") << QByteArray(R"({})") << "null";
}

void TstWireKit::readerTextForm()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, form);
    JsonDocument doc(json);
    QCOMPARE(doc.object().textForm("v"), form);
}

void TstWireKit::readerKeyPresenceIncludesNull()
{
    JsonDocument doc(R"({"a":null,"b":[1,{"x":1}]})");
    const JsonObject o = doc.object();
    QVERIFY(o.containsKey("a"));
    QVERIFY(!o.has("a"));
    const JsonArray list = o.array("b");
    QCOMPARE(list.size(), 2);
    // Element 0 is the number 1, not an object, so asking for an object there throws instead of
    // returning an empty one.
    QVERIFY_THROWS_EXCEPTION(WireFormatError, list.objectAt(0, "b"));
    QCOMPARE(list.objectAt(1, "b").integer("x"), 1);
}

void TstWireKit::readerRejectsBrokenText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("truncated") << QByteArray(R"({"MT":"Q")");
    QTest::addRow("empty") << QByteArray();
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 is an ordinary "(" and not a
    // continuation byte.
    QTest::addRow("bad utf-8") << QByteArray("{\"MT\":\"\xC3\x28\"}");
    // The root object is complete after "{}", yet the text must still be refused because something
    // other than white space follows it.
    QTest::addRow("trailing garbage") << QByteArray(R"({} x)");
}

void TstWireKit::readerRejectsBrokenText()
{
    QFETCH(QByteArray, text);
    JsonParser parser;
    QVERIFY_THROWS_EXCEPTION(WireFormatError,
                             parser.parse(std::string_view(text.constData(), size_t(text.size()))));
    // A root that is not an object fails where an object is wanted.
    QVERIFY_THROWS_EXCEPTION(WireFormatError, parser.parseObject("[1,2]"));
}

void TstWireKit::parserIsReusedAcrossFrames()
{
    JsonParser parser;
    // A long frame, then a short one: no bytes of the first may leak into the second.
    const std::string longFrame =
        R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.10001,"a":1.10003,"t":"20240102-03:04:05.678"}})";
    // The value is taken out as a QString before the parser gets its next frame, so the check does
    // not need the first object to outlive that frame.
    QCOMPARE(parser.parseObject(longFrame).object("Q").text("s"), QStringLiteral("EUR/USD"));
    const JsonObject small = parser.parseObject(R"({"MT":"pong"})");
    QCOMPARE(small.text("MT"), QStringLiteral("pong"));
    // A count of one shows that the "Q" member of the longer frame is gone.
    QCOMPARE(small.size(), 1);
}

void TstWireKit::parserGivesBackBuffersOfLargeTexts()
{
    // A symbol list far beyond what the buffers keep between frames.
    std::string list = R"({"MT":"SymListReq","CfgSymAry":[)";
    // The length is measured against the parser's own limit, so the list stays at more than twice
    // the kept capacity even if that constant changes.
    for (int i = 0; list.size() <= 2 * JsonParser::kKeptCapacity; ++i) {
        list += (i ? "," : "") + std::string(R"({"sym":"FX)") + std::to_string(i) + R"(/USD","dec":5})";
    }
    list += "]}";
    const std::string quote = R"({"MT":"Q","Q":{"s":"FX7/USD","b":1.1,"a":1.2}})";

    JsonParser parser;
    // Small frames reuse one allocation.
    QCOMPARE(parser.parseObject(quote).object("Q").text("s"), QStringLiteral("FX7/USD"));
    // This is the baseline for the rest of the test. The same quote text is parsed each time, so
    // the later checks can ask for exactly this capacity again.
    const size_t small = parser.capacity();
    QVERIFY(small > 0 && small <= JsonParser::kKeptCapacity);
    // Buffers within the kept limit must survive this call, otherwise small frames would allocate
    // again each time.
    parser.releaseLarge();
    QCOMPARE(parser.capacity(), small);

    // A large text is read whole, then its buffers go when the reader is done with it.
    const JsonArray symbols = parser.parseObject(list).array("CfgSymAry");
    QVERIFY(symbols.size() > 1000);
    // Reading the last element shows that the list was taken in to its end. All reads of symbols
    // come before releaseLarge, which gives up the buffers of this text.
    QCOMPARE(symbols.at(symbols.size() - 1).toObject().integer("dec"), 5);
    QVERIFY(parser.capacity() > JsonParser::kKeptCapacity);
    parser.releaseLarge();
    // Large buffers are dropped entirely, not shrunk to the kept limit. The next quote then
    // allocates afresh and ends up at the baseline capacity.
    QCOMPARE(parser.capacity(), size_t(0));
    QCOMPARE(parser.parseObject(quote).object("Q").number("b"), 1.1);
    QCOMPARE(parser.capacity(), small);

    // Without the call, the next small frame gives them back before it is parsed.
    parser.parseObject(list);
    QVERIFY(parser.capacity() > JsonParser::kKeptCapacity);
    QCOMPARE(parser.parseObject(quote).object("Q").number("a"), 1.2);
    QCOMPARE(parser.capacity(), small);

    // A broken large text leaves nothing behind either.
    QVERIFY_THROWS_EXCEPTION(WireFormatError,
                             parser.parse(std::string_view(list).substr(0, list.size() - 1)));
    // The refused text lacked only its closing brace. The release has to work after a throw just
    // as it does after a successful parse.
    parser.releaseLarge();
    QCOMPARE(parser.capacity(), size_t(0));
}

void TstWireKit::writerGolden()
{
    JsonWriter w;
    // Calls chain because each returns the writer. The writer places commas and colons itself, and
    // every begin needs its matching end before finish().
    w.beginObject();
    w.key("MT").string("OrdReq");
    w.key("Tok").string(u"t0k");
    w.key("RequestInfo").beginObject();
    // bareInteger takes digits held as text and writes them without quotes, so "5001" goes out as
    // the number 5001.
    w.key("login").bareInteger(u"5001");
    w.key("trade").beginObject();
    w.key("volume").integer(12);
    w.key("price").number(1.1);
    // The argument is an int, but number() writes a real, hence "0.0" in the expected text. The
    // volume went through integer() and stays "12".
    w.key("sl").number(0);
    w.key("tags").beginArray().string("a").integer(2).boolean(false).null().endArray();
    // The three closing calls end trade, RequestInfo and the root, in that order.
    w.endObject();
    w.endObject();
    w.endObject();
    const JsonText out = w.finish();
    QVERIFY2(out.ok(), qPrintable(out.error));
    // The comparison is byte for byte: members appear in the order of the calls, with no white
    // space between them.
    QCOMPARE(out.text,
             QByteArray(
                 R"({"MT":"OrdReq","Tok":"t0k","RequestInfo":{"login":5001,"trade":{"volume":12,"price":1.1,)"
                 R"("sl":0.0,"tags":["a",2,false,null]}}})"));
    // The text reads back as the same structure.
    JsonDocument back(out.text);
    QCOMPARE(back.object().object("RequestInfo").object("trade").number("price"), 1.1);
}

void TstWireKit::writerEscapes()
{
    JsonWriter w;
    w.beginObject();
    w.key("s").string(QStringLiteral("a\"b\\c\nd\te\x01 Ä€"));
    // Keys pass through the same escaping as values, and an empty text is written as "" and not
    // left out.
    w.key("q\"k").string(u"");
    w.endObject();
    const JsonText out = w.finish();
    QVERIFY(out.ok());
    QCOMPARE(out.text,
             QByteArray("{\"s\":\"a\\\"b\\\\c\\nd\\te\\u0001 \xC3\x84\xE2\x82\xAC\",\"q\\\"k\":\"\"}"));
    JsonDocument back(out.text);
    QCOMPARE(back.object().text("s"), QStringLiteral("a\"b\\c\nd\te\x01 Ä€"));
}

void TstWireKit::doubleForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::addRow("whole keeps .0") << 7000.0 << QByteArray("7000.0");
    QTest::addRow("zero") << 0.0 << QByteArray("0.0");
    // Zero and negative zero compare equal as doubles, so only the text column can show that the
    // sign is kept.
    QTest::addRow("negative zero") << -0.0 << QByteArray("-0.0");
    QTest::addRow("shortest") << 0.1 << QByteArray("0.1");
    // The sum of 0.1 and 0.2 is not the double nearest to 0.3, so it needs all 17 digits.
    // Formatting must not round them away.
    QTest::addRow("binary noise kept exact") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
    QTest::addRow("price") << 1.10525 << QByteArray("1.10525");
    QTest::addRow("hundred thousand not exponent") << 100000.0 << QByteArray("100000.0");
    QTest::addRow("negative") << -110.52 << QByteArray("-110.52");
    QTest::addRow("small fixed") << 0.000001 << QByteArray("0.000001");
    // The form changes between 0.000001 and 1e-7 at the small end, and between 1e20 and 1e21 at
    // the large end. Exponent forms get no ".0", since the exponent already marks them as reals.
    QTest::addRow("tiny exponent") << 1e-7 << QByteArray("1e-7");
    QTest::addRow("huge exponent") << 1e21 << QByteArray("1e+21");
    QTest::addRow("just below exponent") << 1e20 << QByteArray("100000000000000000000.0");
}

// Quantities add in the decimal steps their wire texts carry.
void TstWireKit::quantitySteps_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("decimalsOfA");
    QTest::addColumn<double>("sum");

    QTest::addRow("tenths") << 0.1 << 0.2 << 1 << 0.3;
    // 0.3 - 0.1 is 0.19999999999999998 in doubles.
    QTest::addRow("difference of tenths") << 0.3 << -0.1 << 1 << 0.2;
    QTest::addRow("tenth minus itself") << 0.1 << -0.1 << 1 << 0.0;
    // Plain subtraction gives about 0.3000000000029, because 100000.3 is stored with a coarser
    // error than 0.3. Counting in steps of 0.1 gives 1000003 - 1000000 = 3 steps, which is 0.3.
    QTest::addRow("large and fractional") << 100000.3 << -100000.0 << 1 << 0.3;
    // 7000.0 is written with ".0" but counts as having no decimal places.
    QTest::addRow("whole numbers") << 7000.0 << -2500.0 << 0 << 4500.0;
    // 1.25 and -0.05 both have two places, so the sum is 125 - 5 = 120 hundredths, or 1.2.
    QTest::addRow("finer step wins") << 1.25 << -0.05 << 2 << 1.2;
    // 1e-7 has no decimal point in its text. The places must come from the exponent, which gives
    // 7.
    QTest::addRow("exponent form") << 1e-7 << 2e-7 << 7 << 3e-7;
    QTest::addRow("negative") << -0.7 << -1.4 << 1 << -2.1;
}

void TstWireKit::quantitySteps()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, decimalsOfA);
    QFETCH(double, sum);
    QCOMPARE(WireNumber::decimalPlaces(a), decimalsOfA);
    QCOMPARE(WireNumber::sumInSteps(a, b), sum);
}

void TstWireKit::doubleForms()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(WireNumber::formatDouble(value), text);
    // Every form is JSON that reads back to the same double.
    JsonDocument back("[" + text + "]");
    QCOMPARE(back.root().toArray().at(0).toNumber(), value);
}

void TstWireKit::bareIntegers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("login") << "5001" << true;
    QTest::addRow("zero") << "0" << true;
    QTest::addRow("negative") << "-1" << true;
    QTest::addRow("max int64") << "9223372036854775807" << true;
    // One more than the int64 maximum in the row above, so the pair fixes the exact limit.
    QTest::addRow("beyond int64") << "9223372036854775808" << false;
    QTest::addRow("real") << "12.5" << false;
    // JSON allows neither leading zeros nor a plus sign. Since the text is written unquoted, it
    // has to be a valid JSON number as it stands.
    QTest::addRow("leading zero") << "007" << false;
    QTest::addRow("plus sign") << "+5" << false;
    QTest::addRow("blank") << " 5" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("minus alone") << "-" << false;
    // Written without a check, this text would add a second member "x" to the object.
    QTest::addRow("injection") << "1,\"x\":2" << false;
}

void TstWireKit::bareIntegers()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    JsonWriter w;
    // A refused value does not interrupt the chain. The writer keeps the error, and finish()
    // reports it.
    w.beginObject().key("order").bareInteger(text).endObject();
    const JsonText out = w.finish();
    QCOMPARE(out.ok(), accepted);
    if (accepted) {
        QCOMPARE(out.text, "{\"order\":" + text.toLatin1() + "}");
    } else {
        // A refused text carries no bytes that could be sent by mistake.
        QVERIFY(out.text.isEmpty());
        QVERIFY(out.error.contains(text));
    }
}

void TstWireKit::writerRefusesNonFinite()
{
    // JSON has no spelling for NaN or infinity. Each value gets a fresh writer, so the failure of
    // one cannot stand in for the other.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        JsonWriter w;
        w.beginObject().key("px").number(bad).endObject();
        QVERIFY(!w.finish().ok());
    }
}

void TstWireKit::writerRefusesUnbalanced()
{
    JsonWriter open;
    // The object is left open on purpose, with its member complete, so the missing end is the only
    // reason to refuse.
    open.beginObject().key("a").integer(1);
    QVERIFY(!open.finish().ok());

    JsonWriter dangling;
    // Here the braces balance, but the key has no value.
    dangling.beginObject().key("a");
    dangling.endObject();
    QVERIFY(!dangling.finish().ok());
}

void TstWireKit::writerVariantRoundTrip()
{
    JsonDocument doc(R"({"a":{"n":1,"r":2.5,"t":"x","l":[true,null]}})");
    const QVariant value = doc.object().value("a")->toVariant();
    // Integers must stay integers inside the variant, otherwise the writer would turn 1 into 1.0.
    QCOMPARE(value.toMap().value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
    JsonWriter w;
    w.variant(value);
    // The members come out sorted by key, not in the order they were read, because QVariantMap
    // iterates in key order.
    QCOMPARE(w.finish().text, QByteArray(R"({"l":[true,null],"n":1,"r":2.5,"t":"x"})"));
}

void TstWireKit::parseTimeForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // The shortest full form, "20240102-03:04:05", has 17 characters. A text below that length
    // yields the year 0 value instead of an error.
    QTest::addRow("16 characters is year 0") << "20240102-03:04:0" << Util::yearZero(true);
    QTest::addRow("none is year 0") << QString() << Util::yearZero(true);
    QTest::addRow("17 characters") << "20240102-03:04:05" << utc(2024, 1, 2, 3, 4, 5, 0);
    QTest::addRow("trailing point") << "20240102-03:04:05." << utc(2024, 1, 2, 3, 4, 5, 0);
    QTest::addRow("milliseconds") << "20240102-03:04:05.678" << utc(2024, 1, 2, 3, 4, 5, 678);
    // Regression: the fraction is a fraction of a second, not a count of ms.
    QTest::addRow("fraction .5 is 500 ms") << "20240102-03:04:05.5" << utc(2024, 1, 2, 3, 4, 5, 500);
    QTest::addRow("fraction .05 is 50 ms") << "20240102-03:04:05.05" << utc(2024, 1, 2, 3, 4, 5, 50);
    QTest::addRow("microseconds cut to ms") << "20240102-03:04:05.123456" << utc(2024, 1, 2, 3, 4, 5, 123);
    // An unreadable fraction counts as zero, whereas a non-digit in the date or time fields
    // throws.
    QTest::addRow("unreadable fraction is 0") << "20240102-03:04:05.x1" << utc(2024, 1, 2, 3, 4, 5, 0);
    // Fields are cut out by position, so the characters between them are not compared with
    // anything.
    QTest::addRow("other separators") << "20240102 03.04.05.678" << utc(2024, 1, 2, 3, 4, 5, 678);
    QTest::addRow("second 60 rolls over") << "20231231-23:59:60" << utc(2024, 1, 1, 0, 0, 0, 0);
    QTest::addRow("day 32 rolls over") << "20240132-00:00:00" << utc(2024, 2, 1, 0, 0, 0, 0);
}

void TstWireKit::parseTimeForms()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime parsed = Util::parseTime(text, true);
    QCOMPARE(parsed, expected);
    // QDateTime equality compares instants, so a local time at the same moment would pass the
    // check above. The time spec needs its own check.
    QCOMPARE(parsed.timeSpec(), Qt::UTC);
}

void TstWireKit::parseTimeRejectsNonDigits()
{
    // Each text has the full 17 characters, so it gets past the rule for short texts and fails on
    // its content: a letter O in the date, an x in the hour, a blank in the second.
    for (const char *bad : {"2024O102-03:04:05", "20240102-0x:04:05", "20240102-03:04: 5"}) {
        QVERIFY_THROWS_EXCEPTION(WireFormatError, Util::parseTime(QString::fromLatin1(bad)));
        QVERIFY_THROWS_EXCEPTION(WireFormatError, Util::parseTimeMs(bad));
    }
}

void TstWireKit::parseTimeFromBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("milliseconds") << "20240102-03:04:05.678";
    QTest::addRow("short is year 0") << "20240102-03:04:0";
    // These rows have no expected column, as the test takes the answer of parseTime. Month 0 of
    // 2024 is December 2023, so this text means 5 December 2023.
    QTest::addRow("month 0 is December before") << "20240005-00:00:00";
    QTest::addRow("month 13 is January after") << "20231305-00:00:00";
    QTest::addRow("day 0 is the last of the month before") << "20240300-00:00:00";
    // 2100 is divisible by 100 but not by 400, so it is no leap year and the date rolls over to 1
    // March.
    QTest::addRow("no 29 February in 2100") << "21000229-00:00:00";
    // 99 hours, 99 minutes and 99.999 seconds add up to 4 days and 04:40:39.999. Counted from 28
    // February of a leap year, that is 3 March.
    QTest::addRow("hour 99 rolls into days") << "20240228-99:99:99.999";
    QTest::addRow("year 1") << "00010101-00:00:00";
    QTest::addRow("year 0 before the calendar's start") << "00000615-12:00:00";
    // By position the year is "+202", the month "40" and the day "10". The test catches nothing,
    // so both readers have to accept the sign.
    QTest::addRow("sign in the date") << "+2024010-03:04:05";
    // A separator of several UTF-8 bytes is still one character.
    QTest::addRow("non-ASCII separator") << QStringLiteral("20240102\u201403:04:05.678");
    QTest::addRow("non-ASCII fourth separator") << QStringLiteral("20240102-03:04:05\u00e95");
    QTest::addRow("non-ASCII fraction") << QStringLiteral("20240102-03:04:05.\u0661");
    // The 23 digits of the fraction do not fit in a 64-bit integer, so it cannot be read as one
    // number and scaled down afterwards.
    QTest::addRow("long fraction") << "20240102-03:04:05.12345678901234567890123";
}

void TstWireKit::parseTimeFromBytes()
{
    // The byte reader of the quote path answers what the text reader does.
    QFETCH(QString, text);
    const QDateTime expected = Util::parseTime(text, true);
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(Util::parseTimeMs(std::string_view(utf8.constData(), size_t(utf8.size()))),
             expected.toMSecsSinceEpoch());
    // Only the date and time fields are compared here. The same wall clock time in local time and
    // in UTC is a different instant.
    QCOMPARE(Util::parseTime(text, false).time(), expected.time());
    QCOMPARE(Util::parseTime(text, false).date(), expected.date());
}

void TstWireKit::parseTimeMatchesCalendar()
{
    // Random field values, rolled over by integer arithmetic on the quote
    // path, against the calendar arithmetic of Util::calendarTime.
    QRandomGenerator random(20240229);
    for (int i = 0; i < 5000; ++i) {
        // The upper bound is exclusive, so years run from 1 to 9999 and the two-digit fields from
        // 0 to 99, which covers everything those fields can spell, valid or not.
        const int year = random.bounded(1, 10000);
        const int month = random.bounded(0, 100);
        const int day = random.bounded(0, 100);
        const int hour = random.bounded(0, 100);
        const int minute = random.bounded(0, 100);
        const int second = random.bounded(0, 100);
        const int millis = random.bounded(0, 1000);
        // Padding with zeros keeps each field at its fixed position: month 7 must become "07", or
        // everything after it would shift.
        const QString text = QStringLiteral("%1%2%3-%4:%5:%6.%7")
                                 .arg(year, 4, 10, QLatin1Char('0'))
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(hour, 2, 10, QLatin1Char('0'))
                                 .arg(minute, 2, 10, QLatin1Char('0'))
                                 .arg(second, 2, 10, QLatin1Char('0'))
                                 .arg(millis, 3, 10, QLatin1Char('0'));
        const QDateTime expected = Util::calendarTime(year, month, day, hour, minute, second, millis, true);
        const QByteArray utf8 = text.toLatin1();
        // Both readers are checked against the same calendar result. On a mismatch the text itself
        // is the failure message, which is enough to replay the case alone.
        if (Util::parseTime(text, true) != expected ||
            Util::parseTimeMs(std::string_view(utf8.constData(), size_t(utf8.size()))) !=
                expected.toMSecsSinceEpoch()) {
            QFAIL(qPrintable(text));
        }
    }
}

void TstWireKit::parseTimeOfDatesInTurn()
{
    // The quote path keeps the last date it read: a repeated date, a changed
    // one, one changed back, and texts refused or read by the general reader
    // in between all answer what the text reader does.
    const char *const texts[] = {"20240102-03:04:05.678", "20240102-23:59:59.999", "20240103-00:00:00",
                                 "20240102-00:00:01",     "20240102-0x:04:05",     "20240102-03:04:05",
                                 "2024010-03:04:05.1",    "20240102-03:04:06",     "00000615-12:00:00",
                                 "00000615-13:00:00",     "20240005-00:00:00",     "20240005-01:00:00"};
    for (const char *text : texts) {
        const QString wide = QString::fromLatin1(text);
        // An empty optional stands for a refused text. Both readers refusing counts as agreement,
        // while one refusing and the other answering is a mismatch.
        std::optional<qint64> expected;
        try {
            expected = Util::parseTime(wide, true).toMSecsSinceEpoch();
        } catch (const WireFormatError &) {
        }
        std::optional<qint64> read;
        try {
            // The order of the texts matters, because each call can meet the date kept from an
            // earlier one. Running the texts separately would not test that.
            read = Util::parseTimeMs(text);
        } catch (const WireFormatError &) {
        }
        QVERIFY2(read == expected, text);
    }
}

void TstWireKit::membersInOnePass()
{
    // Members are asked for by index into this list: 0 is "a", 1 is "bb", 2 is "list" and 3 is
    // "gone", which the document lacks. The member "x" is in the document but not asked for.
    constexpr std::array<std::string_view, 4> keys{"a", "bb", "list", "gone"};
    JsonDocument doc(R"({"x":1,"bb":null,"a":"first","list":[1],"a":2,"bb":"late"})");
    const JsonMembers members(doc.object(), keys);
    // The first member of a name counts, as with JsonObject::value.
    QCOMPARE(members.text(0), QStringLiteral("first"));
    QCOMPARE(members.text(0), doc.object().text("a"));
    // A null member is absent even when a later one of the name has a value.
    QVERIFY(!members.has(1));
    QCOMPARE(members.utf8(1), std::string_view());
    QCOMPARE(members.array(2).size(), 1);
    QVERIFY(!members.has(3));
    QCOMPARE(members.number(3, 7), 7.0);
    QVERIFY(!members.optObject(3));
    QVERIFY_THROWS_EXCEPTION(WireFormatError, members.requiredUtf8(3));
    // Absent members give defaults or nothing, but a member of the wrong type still throws: index
    // 0 holds a text, and index 2 a list where an object is wanted.
    QVERIFY_THROWS_EXCEPTION(WireFormatError, members.number(0));
    QVERIFY_THROWS_EXCEPTION(WireFormatError, members.optObject(2));
}

void TstWireKit::parseTimeZone()
{
    // Local time keeps the wall-clock fields of the text (the tests run in Tokyo).
    const QDateTime local = Util::parseTime(QStringLiteral("20240305-07:08:09.004"));
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    QCOMPARE(local.time(), QTime(7, 8, 9, 4));
    // Tokyo is nine hours ahead of UTC, so 07:08:09 there is 22:08:09 UTC on the day before.
    QCOMPARE(local.toUTC().time(), QTime(22, 8, 9, 4));
    QVERIFY(Util::isYearZero(Util::parseTime(QString())));
    QCOMPARE(Util::parseTime(QString()).timeSpec(), Qt::LocalTime);
}

void TstWireKit::formatTime()
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 4), Qt::LocalTime);
    QCOMPARE(Util::formatTime(t, false), QStringLiteral("20240305-07:08:09"));
    QCOMPARE(Util::formatTime(t, true), QStringLiteral("20240305-07:08:09.004"));
    // No conversion: a UTC value writes its UTC fields.
    QCOMPARE(Util::formatTime(t.toUTC(), false), QStringLiteral("20240304-22:08:09"));
    // The year is written without padding, so year 0 takes one digit and the text has 14
    // characters. Being shorter than 17, it reads back as year 0 through the rule for short texts.
    QCOMPARE(Util::formatTime(Util::yearZero(true), false), QStringLiteral("00101-00:00:00"));
    // The written text reads back to the same time.
    QCOMPARE(Util::parseTime(Util::formatTime(t, true)), t);
}

void TstWireKit::strToNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");

    QTest::addRow("empty") << "" << qint64(0) << 0.0;
    QTest::addRow("integer") << "42" << qint64(42) << 42.0;
    QTest::addRow("negative") << "-3" << qint64(-3) << -3.0;
    // strToInt does not cut off decimals: a text that is not an integer as a whole gives 0, not 1.
    // The same holds for "1e3", although its value is whole.
    QTest::addRow("decimal") << "1.25" << qint64(0) << 1.25;
    QTest::addRow("exponent") << "1e3" << qint64(0) << 1000.0;
    QTest::addRow("blanks around") << " 2.5 " << qint64(0) << 2.5;
    QTest::addRow("integer with blanks") << " 7 " << qint64(7) << 7.0;
    QTest::addRow("no number") << "abc" << qint64(0) << 0.0;
    QTest::addRow("comma decimal is no number") << "1,5" << qint64(0) << 0.0;
}

void TstWireKit::strToNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QCOMPARE(Util::strToInt(text), integer);
    QCOMPARE(Util::strToDouble(text), real);
}

void TstWireKit::evalBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    // Case is ignored for the words, and 2 counts as true just like 1.
    for (const char *yes : {"TRUE", "Yes", "Y", "y", "2", "1"}) {
        QTest::addRow("%s", yes) << QString::fromLatin1(yes) << true;
    }
    // -1 is false although it is not zero, and an unknown word is false instead of an error.
    for (const char *no : {"", "no", "false", "0", "-1", "maybe"}) {
        QTest::addRow("'%s'", no) << QString::fromLatin1(no) << false;
    }
}

void TstWireKit::evalBool()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QCOMPARE(Util::evalBool(text), value);
}

// The tests need no window system, so the main function creates only a QCoreApplication. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstWireKit)
#include "tst_wire_kit.moc"
