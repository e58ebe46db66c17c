/*
 * Checks the text, list, login pair, colour, font and image helpers by calling them directly and
 * comparing the results with fixed expected values. Where many inputs share one check, a slot
 * ending in _data fills a table and Qt Test runs the slot of the same name once for each row, with
 * QFETCH reading the columns by name. The slots hand nothing on to one another and can run in any
 * order.
 */
#include "app/global/app_configs.h"
#include "core/utils/color_utils.h"
#include "core/utils/image_extension.h"
#include "core/utils/list_string.h"
#include "core/utils/string_utils.h"
#include "core/utils/text_style_extension.h"
#include "core/utils/tuple2_ex.h"

#include <QtTest>

using LoginPair = Tuple2Ex::LoginPair;
using OptionalPair = std::optional<LoginPair>;
// addColumn and QFETCH pass values through Qt's meta-type system, so the optional pair is declared
// to it under its alias before loginPairJson_data uses it as a column.
Q_DECLARE_METATYPE(OptionalPair)

class TestStringUtils : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private Q_SLOTS:
    // Qt Test calls this after each slot and each data row, so a changed configuration does not
    // reach the next one.
    void cleanup() { m_configs = AppConfigs(); }

    void md5OfUtf8Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // A null text hashes as zero bytes and still gives a full digest, not an empty result.
        QTest::addRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        QTest::addRow("ascii") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
        // One character outside ASCII shows which bytes are hashed: in UTF-8 it is the three bytes
        // E4 B8 AD, while its UTF-16 form would give another digest.
        QTest::addRow("utf-8") << QStringLiteral("中") << QStringLiteral("aed1dfbc31703955e64806b799b67645");
    }

    void md5OfUtf8Bytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(StringUtils::generateMD5(text), digest);
    }

    void textTests_data()
    {
        // Names the predicate a row is meant for, so one table serves five functions. textTests
        // compares this text with its branches, and both must change together.
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        const QString english = QStringLiteral("firstEnglish");
        // In ASCII the underscore lies between Z and a, so a check for the span from A to z takes
        // it in. This row keeps that behaviour.
        QTest::addRow("underscore counts as English") << english << QStringLiteral("_x") << true;
        QTest::addRow("digit is not English") << english << QStringLiteral("1a") << false;
        QTest::addRow("empty is not English") << english << QString() << false;
        QTest::addRow("z is English") << english << QStringLiteral("zed") << true;
        // The brace directly follows z in ASCII. Together with the row above it fixes the upper
        // end of the accepted range.
        QTest::addRow("brace is not English") << english << QStringLiteral("{a") << false;
        const QString chinese = QStringLiteral("onlyChinese");
        // The two script checks differ on empty text: the Chinese one accepts it, the English one
        // below rejects it.
        QTest::addRow("empty is Chinese") << chinese << QString() << true;
        // U+3000 is the full-width ideographic space, accepted alongside the ordinary blank and
        // the slash.
        QTest::addRow("ideographs, blank, slash") << chinese << QStringLiteral("中文 /\u3000") << true;
        QTest::addRow("latin mixed in") << chinese << QStringLiteral("中a") << false;
        const QString latin = QStringLiteral("onlyEnglish");
        QTest::addRow("empty is not English only") << latin << QString() << false;
        QTest::addRow("words, blank, slash") << latin << QStringLiteral("Buy / Sell") << true;
        QTest::addRow("digit") << latin << QStringLiteral("abc1") << false;
        const QString emptyOrNull = QStringLiteral("emptyOrNull");
        QTest::addRow("null text") << emptyOrNull << QString() << true;
        // The literal word counts as no value in lower case alone. The next two rows show that
        // case matters and that blanks are not trimmed away.
        QTest::addRow("text null") << emptyOrNull << QStringLiteral("null") << true;
        QTest::addRow("text NULL") << emptyOrNull << QStringLiteral("NULL") << false;
        QTest::addRow("blank") << emptyOrNull << QStringLiteral(" ") << false;
        const QString password = QStringLiteral("validPwd");
        // Eight characters, but just two kinds of them. The accepted rows below have the same
        // length and three kinds, for example lower case, upper case and digits in abcD1234.
        QTest::addRow("lower and digits only") << password << QStringLiteral("abcd1234") << false;
        QTest::addRow("upper added") << password << QStringLiteral("abcD1234") << true;
        QTest::addRow("seven characters") << password << QStringLiteral("abD1234") << false;
        QTest::addRow("lower, digit, special") << password << QStringLiteral("abcdef1!") << true;
        // The same length and the same three kinds as the accepted abcdef1!, yet refused: the
        // place of the special character counts too.
        QTest::addRow("special before every word character")
            << password << QStringLiteral("!abcdef1") << false;
        QTest::addRow("lower and special only") << password << QStringLiteral("abcdefg!") << false;
        QTest::addRow("null") << password << QString() << false;
    }

    void textTests()
    {
        QFETCH(QString, test);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        bool result = false;
        if (test == QLatin1String("firstEnglish")) {
            result = StringUtils::isFirstCharEnglish(text);
        } else if (test == QLatin1String("onlyChinese")) {
            result = StringUtils::isOnlyChineseAndSpaces(text);
        } else if (test == QLatin1String("onlyEnglish")) {
            result = StringUtils::isOnlyEnglishAndSpaces(text);
        } else if (test == QLatin1String("emptyOrNull")) {
            result = StringUtils::isEmptyOrNull(text);
        } else {
            // Takes the password rows and also any name not matched above, so a new predicate
            // needs a branch of its own before this one.
            result = StringUtils::isValidPwd(text);
        }
        QCOMPARE(result, expected);
    }

    void capitalize()
    {
        QCOMPARE(StringUtils::firstLetterCapitalize(QStringLiteral("a")), QStringLiteral("A"));
        QCOMPARE(StringUtils::firstLetterCapitalize(QStringLiteral("order filled")),
                 QStringLiteral("Order filled"));
        // Empty text has no first letter to change and must come back empty. QString's comparison
        // treats null and empty as equal, so either passes.
        QCOMPARE(StringUtils::firstLetterCapitalize(QString()), QString());
    }

    void listToString_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<int>("indentation");
        QTest::addColumn<QString>("expected");
        // The indentation is put before every line, brackets included, so the entries stand no
        // deeper than the brackets around them.
        QTest::addRow("two texts") << QVariantList{QStringLiteral("a"), QStringLiteral("b")} << 2
                                   << QStringLiteral("  [\n  \"a\",\n  \"b\"\n  ]");
        QTest::addRow("empty") << QVariantList{} << 2 << QStringLiteral("  [\n  ]");
        // Scalars are written as quoted texts whatever their type. 3.0 keeps its decimal place
        // instead of shrinking to 3, and a null pointer becomes the word null.
        QTest::addRow("scalars") << QVariantList{qint64(1), 2.5, 3.0, true, QVariant::fromValue(nullptr)} << 0
                                 << QStringLiteral("[\n\"1\",\n\"2.5\",\n\"3.0\",\n\"true\",\n\"null\"\n]");
        // A nested list is written two blanks deeper than its parent: with 2 outside, its brackets
        // and entries start after 4.
        QTest::addRow("nested list") << QVariantList{QStringLiteral("a"), QVariantList{QStringLiteral("b")}}
                                     << 2 << QStringLiteral("  [\n  \"a\",\n    [\n    \"b\"\n    ]\n  ]");
    }

    void listToString()
    {
        QFETCH(QVariantList, list);
        QFETCH(int, indentation);
        QFETCH(QString, expected);
        QCOMPARE(ListString::listToString(list, indentation), expected);
    }

    void listToStringHandsNestedMapsToTheMapWriter()
    {
        QList<int> indentations;
        // The writer notes the indentation it is given and returns text without any, which shows
        // what the list writer adds itself. The captured reference is good for this slot's
        // duration.
        const ListString::MapWriter writer = [&indentations](const QVariantMap &map, int indentation) {
            indentations << indentation;
            return QStringLiteral("{%1}").arg(map.keys().join(QLatin1Char(',')));
        };
        const QVariantList list{QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("x")};
        QCOMPARE(ListString::listToString(list, 2, writer), QStringLiteral("  [\n  {k},\n  \"x\"\n  ]"));
        // One map in the list means one call, with 2 + 2 = 4. The blanks before {k} in the text
        // above are still the list's own 2.
        QCOMPARE(indentations, QList<int>{4});
        // Without a writer a map still shows what it holds.
        QCOMPARE(ListString::listToString({QVariantMap{{QStringLiteral("k"), 1}}}, 0),
                 QStringLiteral("[\n\"{\"k\":1}\"\n]"));
    }

    void loginPairJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptionalPair>("expected");
        // The C++ literal holds JSON in which the quote inside the password is escaped. Decoding
        // must give back the bare quote.
        QTest::addRow("both members")
            << QStringLiteral("{\"LOGIN_FIELD1\":\"1001\",\"LOGIN_FIELD2\":\"pw\\\"x\"}")
            << OptionalPair(LoginPair(QStringLiteral("1001"), QStringLiteral("pw\"x")));
        // An empty member is treated like a missing one: the result is no pair at all, not a pair
        // with an empty second half.
        QTest::addRow("empty password")
            << QStringLiteral("{\"LOGIN_FIELD1\":\"1001\",\"LOGIN_FIELD2\":\"\"}") << OptionalPair();
        QTest::addRow("missing login") << QStringLiteral("{\"LOGIN_FIELD2\":\"pw\"}") << OptionalPair();
        // Valid JSON of another shape and text that is no JSON both end in an empty optional.
        QTest::addRow("not an object") << QStringLiteral("[\"1001\",\"pw\"]") << OptionalPair();
        QTest::addRow("not JSON") << QStringLiteral("1001:pw") << OptionalPair();
    }

    void loginPairJson()
    {
        QFETCH(QString, json);
        QFETCH(OptionalPair, expected);
        QCOMPARE(Tuple2Ex::decodeFromJson(json), expected);
    }

    void loginPairRoundTrip()
    {
        // The quote and the backslash need escaping in JSON and the last letter lies outside
        // ASCII, so a slip in either direction of the round trip changes the text.
        const LoginPair pair(QStringLiteral("1001"), QStringLiteral("p\"w\\ü"));
        // Compared as text, so the order of the members and the absence of blanks are part of what
        // is checked.
        QCOMPARE(Tuple2Ex::encodeToJson({QStringLiteral("a"), QStringLiteral("b")}),
                 QStringLiteral("{\"LOGIN_FIELD1\":\"a\",\"LOGIN_FIELD2\":\"b\"}"));
        QCOMPARE(Tuple2Ex::decodeFromJson(Tuple2Ex::encodeToJson(pair)), OptionalPair(pair));
        // The map holds the raw password, without JSON escapes.
        QCOMPARE(Tuple2Ex::toMap(pair).value(QStringLiteral("LOGIN_FIELD2")).toString(), pair.second);
    }

    void colorInverse()
    {
        QCOMPARE(ColorUtils::getColorInverse(QColor(255, 0, 0)), QColor(0, 255, 255));
        // Each colour channel becomes 255 minus its value, while the alpha of 128 stays as it was.
        QCOMPARE(ColorUtils::getColorInverse(QColor(255, 255, 255, 128)), QColor(0, 0, 0, 128));
    }

    void textMeasurement()
    {
        // The checks compare measurements with each other instead of with fixed pixel counts, so
        // they do not hang on the exact metrics of the font in use.
        const QFont font(QStringLiteral("DejaVu Sans"), 12);
        // Empty text measures zero in both directions, not the height of one blank line.
        QCOMPARE(StringUtils::getSizeWithTextStyle(font, QString()), QSizeF(0, 0));
        const QSizeF oneLine = StringUtils::getSizeWithTextStyle(font, QStringLiteral("Market order filled"));
        QVERIFY(oneLine.width() > 0 && oneLine.height() > 0);
        // Half of the one-line width forces a break, so at least two lines result. The 0.01 below
        // allows for rounding in the floating-point heights.
        const QSizeF wrapped = StringUtils::getSizeWithTextStyle(font, QStringLiteral("Market order filled"),
                                                                 oneLine.width() / 2);
        QVERIFY(wrapped.width() <= oneLine.width() / 2);
        QVERIFY(wrapped.height() >= 2 * oneLine.height() - 0.01);
        // Lines beyond the 29th are not measured.
        const QString lines29 = QStringList(29, QStringLiteral("x")).join(QLatin1Char('\n'));
        // With 40 lines of the same letter the size must equal that of 29, in height as well as in
        // width.
        const QString lines40 = QStringList(40, QStringLiteral("x")).join(QLatin1Char('\n'));
        QCOMPARE(StringUtils::getSizeWithTextStyle(font, lines40),
                 StringUtils::getSizeWithTextStyle(font, lines29));
    }

    void styleVariantsChangeOnlyTheFamily()
    {
        // Point size and slant are set away from the defaults, so losing either while the family
        // is replaced would show.
        QFont style(QStringLiteral("Any"), 13);
        style.setItalic(true);
        const QFont bold = TextStyleExtension::robotoBold(style);
        QCOMPARE(bold.families(), QStringList{QStringLiteral("Roboto_Bold")});
        QCOMPARE(bold.pointSize(), 13);
        QVERIFY(bold.italic());
        QCOMPARE(TextStyleExtension::trebuchetMSBold(style).families(),
                 QStringList{QStringLiteral("Trebuchet_MS_Bold")});
        // An absent style stays absent and is not replaced by a default font.
        QCOMPARE(TextStyleExtensionOption::robotoRegular(std::nullopt), std::nullopt);
        QCOMPARE(TextStyleExtensionOption::robotoRegular(style)->families(),
                 QStringList{QStringLiteral("Roboto_Regular")});
    }

    void directionFollowsTheLayout()
    {
        // Red on the left and blue on the right: two pixels are enough to tell a mirrored image
        // from an unchanged one by reading the left pixel.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(0, 0, 255));
        const QString ltr = QStringLiteral("ltr");
        const QString rtl = QStringLiteral("rtl");
        QCOMPARE(StringUtils::curDirectionText(ltr, rtl, Qt::LeftToRight), ltr);
        QCOMPARE(ImageExtension::localized(image, Qt::LeftToRight).pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(StringUtils::curDirectionText(ltr, rtl, Qt::RightToLeft), rtl);
        QCOMPARE(ImageExtension::localized(image, Qt::RightToLeft).pixel(0, 0), qRgb(0, 0, 255));
        // The pixmap overload must mirror like the image one. A pixmap has no pixel access, so it
        // is turned back into an image to be read.
        QCOMPARE(ImageExtension::localized(QPixmap::fromImage(image), Qt::RightToLeft).toImage().pixel(0, 0),
                 qRgb(0, 0, 255));
    }
};

// Fonts and pixmaps need a GUI application object, which this macro creates before the slots run.
QTEST_MAIN(TestStringUtils)
#include "tst_string_utils.moc"
