/*
 * Checks that the shipped fonts are registered, that each design name draws with its own face,
 * that other scripts fall back to the right one, and that a family can be renamed inside the font
 * data. Font requests alone prove little, so the main checks lay out a text and look at the faces
 * that drew it. Registration belongs to the whole process: initTestCase() does it once for all the
 * tests, and the last one, about the CJK collection, needs that no earlier test has switched to a
 * language that loads it.
 */
#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/font_family_renamer.h"
#include "res/themes_utils.h"
#include "res/window_text_styles.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {

// A file that cannot be opened gives empty data, so callers check for that before they rely on the
// bytes.
QByteArray resourceBytes(const QString &family)
{
    QFile file(AppFonts::resourcePath(family));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The faces that actually draw a text in a font.
QList<QRawFont> drawingFaces(const QFont &font, const QString &text)
{
    // Laying the text out makes Qt choose a face for each stretch of it, fallbacks included,
    // whereas QFontInfo only tells which face matches the request. Glyph runs exist only once a
    // line has been created, and a text that needs several faces yields several runs.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QRawFont> faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        faces.append(run.rawFont());
    }
    return faces;
}

} // namespace

class TestResFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The empty list is the wanted answer both times.
        QCOMPARE(AppFonts::registerApplicationFonts(), QStringList());
        // Registering again adds nothing and fails nothing.
        QCOMPARE(AppFonts::registerApplicationFonts(), QStringList());
    }

    void everyFamilyIsShipped()
    {
        QCOMPARE(AppFonts::familyNames().size(), 10);
        for (const QString &family : AppFonts::familyNames()) {
            // The family is passed as the message, since a failure inside a loop would otherwise
            // not tell which one it was.
            QVERIFY2(QFile::exists(AppFonts::resourcePath(family)), qPrintable(family));
        }
        // An unknown name gets an empty path rather than some default font.
        QCOMPARE(AppFonts::resourcePath(QStringLiteral("Comic")), QString());
    }

    // A plain QFont of a design name draws with that name's file, whatever
    // weight it asks for: the face that draws carries the file's own OS/2
    // table (weight class, widths), which the renaming leaves alone.
    void familyNamesSelectTheirFace_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sample");
        // Latin letters and digits for the Latin faces. Thai and Arabic get samples in their own
        // script, as a character missing from a face would be drawn by another one and fail the
        // check.
        const QString latin = QStringLiteral("Belmor Trader 1.23456");
        QTest::addRow("Roboto_Regular") << AppFonts::robotoRegular << latin;
        QTest::addRow("Roboto_Medium") << AppFonts::robotoMedium << latin;
        QTest::addRow("Roboto_Bold") << AppFonts::robotoBold << latin;
        QTest::addRow("Trebuchet_MS") << AppFonts::trebuchetMs << latin;
        QTest::addRow("Trebuchet_MS_Bold") << AppFonts::trebuchetMsBold << latin;
        QTest::addRow("Inter_Regular") << AppFonts::interRegular << latin;
        QTest::addRow("Inter_Medium") << AppFonts::interMedium << latin;
        QTest::addRow("Noto_Sans_Thai_Regular") << AppFonts::notoSansThaiRegular << QStringLiteral("ภาษาไทย");
        QTest::addRow("Noto_Sans_Arabic_Regular")
            << AppFonts::notoSansArabicRegular << QStringLiteral("العربية");
    }
    void familyNamesSelectTheirFace()
    {
        QFETCH(QString, family);
        QFETCH(QString, sample);
        // Loading the bytes directly bypasses the font database, which gives a reference
        // independent of the name matching under test.
        const QByteArray shippedTable = QRawFont(resourceBytes(family), 20).fontTable("OS/2");
        // Without this, two missing tables would compare equal and the check below would prove
        // nothing.
        QVERIFY(!shippedTable.isEmpty());
        // Named by the build: registered as shipped, without a copy.
        QCOMPARE(FontFamilyRenamer::familyNames(resourceBytes(family)), QStringList{family});
        // Both weights are asked of every family, the bold ones too: the name must decide the
        // face, not the weight.
        for (const QFont::Weight weight : {QFont::Light, QFont::Normal}) {
            QFont font(family);
            font.setPixelSize(20);
            font.setWeight(weight);
            QCOMPARE(QFontInfo(font).family(), family);
            const QList<QRawFont> faces = drawingFaces(font, sample);
            // An empty list would let the loop below pass without checking anything.
            QVERIFY(!faces.isEmpty());
            for (const QRawFont &face : faces) {
                QCOMPARE(face.familyName(), family);
                // A matching name could still belong to another file, such as an installed font,
                // so the table is compared as well.
                QVERIFY(face.fontTable("OS/2") == shippedTable);
            }
        }
    }

    // The collection has no row in the test above because it keeps its own family name: the design
    // name is resolved to the name that the file carries.
    void chineseCollectionBySubstitution()
    {
        QFont font(AppFonts::notoSansScRegular);
        font.setPixelSize(16);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    }

    void fallbacksDrawOtherScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawnFamily");
        // Guards the other direction: fallbacks must not take over text that the main family can
        // draw.
        QTest::addRow("Latin in the role's family") << QStringLiteral("EURUSD") << AppFonts::robotoRegular;
        QTest::addRow("Chinese") << QStringLiteral("交易") << QStringLiteral("noto sans cjk sc");
        QTest::addRow("Thai") << QStringLiteral("ภาษาไทย") << AppFonts::notoSansThaiRegular;
        QTest::addRow("Arabic") << QStringLiteral("العربية") << AppFonts::notoSansArabicRegular;
    }
    void fallbacksDrawOtherScripts()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawnFamily);
        const ThemeData theme = ThemesUtils::darkTheme();
        // Taken from the theme rather than built from a family name, so that the fallbacks tested
        // are those the application's text gets.
        const QFont font = theme.textTheme.bodyMedium->font();
        const QList<QRawFont> faces = drawingFaces(font, text);
        QVERIFY(!faces.isEmpty());
        for (const QRawFont &face : faces) {
            // Case is ignored, so the "noto sans cjk sc" of the Chinese row also matches "Noto
            // Sans CJK SC".
            QCOMPARE(face.familyName().toLower(), drawnFamily.toLower());
        }
    }

    void renamedFontKeepsItsFace()
    {
        const QByteArray original = resourceBytes(AppFonts::robotoBold);
        QVERIFY(!original.isEmpty());
        QCOMPARE(FontFamilyRenamer::familyNames(original).value(0), AppFonts::robotoBold);
        const QByteArray renamed = FontFamilyRenamer::rename(original, QStringLiteral("Look Test Bold"));
        // The new name must be the only one left; a remaining old name could still be matched.
        QCOMPARE(FontFamilyRenamer::familyNames(renamed), QStringList{QStringLiteral("Look Test Bold")});
        const QRawFont raw(renamed, 20);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), QStringLiteral("Look Test Bold"));
        // The weight comes from the font's own tables, so 700 shows that renaming a bold face
        // leaves it bold.
        QCOMPARE(raw.weight(), 700);
        // Same outlines: the same glyph advances as the original face.
        const QRawFont plain(original, 20);
        // Indexes are compared first, because equal advances mean something only for the same
        // glyphs.
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Belmor"));
        QCOMPARE(glyphs, plain.glyphIndexesForString(QStringLiteral("Belmor")));
        QCOMPARE(raw.advancesForGlyphIndexes(glyphs), plain.advancesForGlyphIndexes(glyphs));
        // The CFF-outlined Inter too.
        const QByteArray inter =
            FontFamilyRenamer::rename(resourceBytes(AppFonts::interMedium), QStringLiteral("X"));
        QCOMPARE(FontFamilyRenamer::familyNames(inter), QStringList{QStringLiteral("X")});
    }

    void renamerRefusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray roboto = resourceBytes(AppFonts::robotoRegular);
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("text") << QByteArray("not a font at all, just some text");
        // A collection announces itself in its first bytes, so the start is enough and the 19 MB
        // need not be carried along.
        QTest::addRow("collection") << resourceBytes(AppFonts::notoSansScRegular).left(4096);
        // The header takes 12 bytes and each table record 16, so 40 bytes end inside the second
        // record (28 to 44).
        QTest::addRow("cut after the header") << roboto.left(40);
        QTest::addRow("cut in the middle") << roboto.left(roboto.size() / 2);
        QByteArray badCount = roboto;
        // Bytes 4 and 5 hold the table count, high byte first. With 0x7F in front it is at least
        // 32512, which at 16 bytes a record claims a directory of some 520 KB. The copy detaches
        // on writing, so the original stays intact.
        badCount[4] = char(0x7F);
        QTest::addRow("table count beyond the data") << badCount;
    }
    void renamerRefusesWhatItCannotRead()
    {
        QFETCH(QByteArray, data);
        // Empty output is how the renamer reports refusal; it must not hand back half-changed
        // data.
        QVERIFY(FontFamilyRenamer::rename(data, QStringLiteral("Anything")).isEmpty());
        QVERIFY(FontFamilyRenamer::familyNames(data).isEmpty());
    }

    // The 19 MB CJK collection is registered only when a language needs it
    // (while an installed face draws Chinese and Japanese, as here); the
    // other faces are there from the start.
    void cjkFaceWaitsForItsLanguage()
    {
        for (const QString &family : AppFonts::familyNames()) {
            if (family != AppFonts::notoSansScRegular) {
                QVERIFY2(AppFonts::isRegistered(family), qPrintable(family));
            }
        }
        // Must be asked before the collection is registered, as that would itself add a family for
        // Chinese.
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (chinese.isEmpty()) {
            // Without an installed Chinese face there is nothing to wait for, so this machine can
            // only check the early registration before skipping the rest.
            QVERIFY(AppFonts::isRegistered(AppFonts::notoSansScRegular));
            QSKIP("no installed face draws Chinese: the shipped one is registered from the start");
        }
        QVERIFY(!AppFonts::isRegistered(AppFonts::notoSansScRegular));
        // The next line checks at once, so registration has to happen within the language change
        // and not later from the event loop. Japanese uses the same collection as Chinese.
        Message::instance().setLocale(QStringLiteral("ja"), QStringLiteral("JP"));
        QVERIFY(AppFonts::isRegistered(AppFonts::notoSansScRegular));
        QFont font(AppFonts::notoSansScRegular);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
        // Puts the language back for whatever runs afterwards; the font itself stays registered.
        Message::resetForTest();
        // Registered once, it stays.
        QVERIFY(AppFonts::isRegistered(AppFonts::notoSansScRegular));
        // Registering everything again must also succeed once the collection was added late.
        QCOMPARE(AppFonts::registerApplicationFonts(), QStringList());
    }
};

// Unlike a core application, this one sets up the GUI side, which the font database needs.
QTEST_MAIN(TestResFonts)
#include "tst_res_fonts.moc"
