/*
 * Checks the values of the dark and light themes and how they reach the running application:
 * colours, text roles, fonts, button styles, sizes, palette and loading overlay. ThemesUtils
 * builds the two theme records, CurrentTheme holds the one on show, and the getters without a
 * theme argument follow it, so tests call show() before they ask. The default font depends on a
 * stored language: storeLanguage writes it to a fresh preferences store, LanguageUtils turns it
 * into an index, and show() takes that index. cleanup resets the theme and the configuration but
 * not the store, so tests that store a language empty it themselves.
 */
#include "app/global/app_configs.h"
#include "core/languages/language_utils.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "res/app_fonts.h"
#include "res/button_styles.h"
#include "res/colors/settings_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/dimens.h"
#include "res/double_ext.h"
#include "res/text_styles.h"
#include "res/themes_utils.h"
#include "res/window_button_styles.h"
#include "res/window_text_styles.h"
#include "res/zd_color.h"
#include "support/test_env.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using ColorGetter = std::function<QColor()>;
using ThemeColorGetter = std::function<QColor(const ThemeData &)>;
using RoleGetter = std::function<std::optional<TextStyle>(const ThemeData &)>;
using OptionalFamily = std::optional<QString>;
using StoredLanguage = std::optional<QStringList>;
// Needed for the test columns, as values travel through Qt's meta-type system. The two optional
// types let a row say "no value", which differs from an empty string or an empty list.
Q_DECLARE_METATYPE(ColorGetter)
Q_DECLARE_METATYPE(ThemeColorGetter)
Q_DECLARE_METATYPE(RoleGetter)
Q_DECLARE_METATYPE(OptionalFamily)
Q_DECLARE_METATYPE(StoredLanguage)

namespace {

// Reduces a colour to 0xAARRGGBB with 8 bits a channel, so that it can be compared with a literal.
// Comparing QColor objects directly would also compare their colour model and finer channel
// values. Expected literals must include the alpha byte.
QRgb rgba(const QColor &color)
{
    return color.rgba();
}

} // namespace

// The theme on show is a singleton that outlives a single test, so a leftover choice would reach
// the next one without cleanup. initTestCase runs once, before the other slots, and prepares the
// store they share.
class TestResTheme : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private:
    // Declared before m_store and so destroyed after it: the store is closed while its environment
    // still stands.
    IsolatedTestEnvironment m_env;
    // The preferences store the language is read from, made anew (on an
    // emptied file) for each language stored.
    std::unique_ptr<SpUtils> m_store;

    // With no value the store is left open but without a language, which is the state tests put
    // back when they finish. A failed QVERIFY in here returns from this helper only, not from the
    // calling test.
    void storeLanguage(const StoredLanguage &stored)
    {
        // The old store is the one that knows its file, so the path is read before the store goes.
        // On the first call there is no store, the path stays empty and nothing is removed.
        const QString path = m_store ? m_store->filePath() : QString();
        // Closed before the file is removed, so that no live store still holds it or writes to it
        // afterwards.
        m_store.reset();
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
        m_store = std::make_unique<SpUtils>();
        // init() is a coroutine. waitFor runs an event loop until it finishes, so that the store
        // can be checked and written to right after.
        QCoro::waitFor(m_store->init());
        QVERIFY(m_store->isOpen());
        if (stored) {
            QVERIFY(m_store->setListString(PreferenceKeys::language, *stored));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first store is created. The key is a fixed 32 bytes, so runs don't differ
        // by it.
        AESUtils::setMasterKey(QByteArray(32, 'k'));
        // From here on m_store is set, so tests may dereference it without a check.
        storeLanguage(std::nullopt);
    }

    // Runs after each data row too. The preferences store is left as it is.
    void cleanup()
    {
        CurrentTheme::resetForTest();
        m_configs = AppConfigs();
    }

    // Colours of the theme record, both columns, including the oddities of
    // the tables (transparent roles, the half-opaque selection colour).
    void themeColors_data()
    {
        // The getter takes the theme as its argument, so a single row reads both records and
        // nothing has to be shown.
        QTest::addColumn<ThemeColorGetter>("get");
        QTest::addColumn<QRgb>("dark");
        QTest::addColumn<QRgb>("light");
        // The typed parameters matter. Qt Test checks the type of each streamed value against its
        // column, and 0x00000000 on its own is an int and a lambda has its own type; passing them
        // through here turns them into QRgb and ThemeColorGetter.
        const auto row = [](const char *name, ThemeColorGetter get, QRgb dark, QRgb light) {
            QTest::addRow("%s", name) << get << dark << light;
        };
        row(
            "scaffold", [](const ThemeData &t) { return t.scaffoldColor; }, 0xFF111111, 0xFFF6F6FB);
        row(
            "card", [](const ThemeData &t) { return t.cardColor; }, 0xFF000000, 0xFFF7F7F9);
        row(
            "card surface", [](const ThemeData &t) { return t.cardSurfaceColor; }, 0xFF222222, 0xFFC3C3D5);
        row(
            "hover", [](const ThemeData &t) { return t.hoverColor; }, 0xFF071B27, 0xFFE4E4EB);
        row(
            "divider", [](const ThemeData &t) { return t.dividerColor; }, 0xFF333333, 0xFFE7E7EE);
        row(
            "shadow", [](const ThemeData &t) { return t.shadowColor; }, 0xFF3E3E3E, 0xFF9797A6);
        row(
            "primary", [](const ThemeData &t) { return t.primaryColor; }, 0xFFFFFFFF, 0xFF3C3C42);
        row(
            "disabled", [](const ThemeData &t) { return t.disabledColor; }, 0xFF999999, 0xFF79798E);
        row(
            "highlight transparent", [](const ThemeData &t) { return t.highlightColor; }, 0x00000000,
            0x00000000);
        row(
            "splash transparent", [](const ThemeData &t) { return t.splashColor; }, 0x00000000, 0x00000000);
        row(
            "icon", [](const ThemeData &t) { return t.iconColor; }, 0xFFFFFFFF, 0xFF222222);
        // Alpha 0x80 is 128 of 255, about half. The base colour turns from white in the dark theme
        // to black in the light one.
        row(
            "text selection half opaque", [](const ThemeData &t) { return t.textSelectionColor; }, 0x80FFFFFF,
            0x80000000);
        row(
            "scheme primary", [](const ThemeData &t) { return t.colorScheme.primary; }, 0xFF1B4351,
            0xFF1DA2BB);
        row(
            "scheme on primary", [](const ThemeData &t) { return t.colorScheme.onPrimary; }, 0xFF115877,
            0xFFB6B6D0);
        row(
            "scheme on secondary container",
            [](const ThemeData &t) { return t.colorScheme.onSecondaryContainer; }, 0xFF092835, 0xFFD1D1DF);
        row(
            "scheme on tertiary container",
            [](const ThemeData &t) { return t.colorScheme.onTertiaryContainer; }, 0xFFFFFFFF, 0xFFBDBDBD);
        // This role has the same colour in both themes, so the equal columns are intended.
        row(
            "scheme on error", [](const ThemeData &t) { return t.colorScheme.onError; }, 0xFFFFEB3B,
            0xFFFFEB3B);
        row(
            "scheme surface container", [](const ThemeData &t) { return t.colorScheme.surfaceContainer; },
            0xFF191919, 0xFFD6DEDE);
        row(
            "scheme outline variant", [](const ThemeData &t) { return t.colorScheme.outlineVariant; },
            0xFF3A3A3A, 0xFFE7E7EE);
        row(
            "scheme surface tint transparent", [](const ThemeData &t) { return t.colorScheme.surfaceTint; },
            0x00000000, 0x00000000);
    }
    void themeColors()
    {
        QFETCH(ThemeColorGetter, get);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        // Both records are built directly, so the theme on show plays no part in this test.
        QCOMPARE(rgba(get(ThemesUtils::darkTheme())), dark);
        QCOMPARE(rgba(get(ThemesUtils::lightTheme())), light);
    }

    // Text roles: colour, size and family per theme; sizes that differ
    // between the themes are the documented ones.
    void textRoles_data()
    {
        // The getters return an optional because a text theme may leave a role unset.
        QTest::addColumn<RoleGetter>("get");
        QTest::addColumn<QRgb>("darkColor");
        QTest::addColumn<double>("darkSize");
        QTest::addColumn<QRgb>("lightColor");
        QTest::addColumn<double>("lightSize");
        QTest::addColumn<QString>("family");
        // Also converts the sizes: a plain 15 would be streamed as an int, which doesn't match a
        // double column.
        const auto row = [](const char *name, RoleGetter get, QRgb dc, double ds, QRgb lc, double ls,
                            const QString &family) {
            QTest::addRow("%s", name) << get << dc << ds << lc << ls << family;
        };
        row(
            "main display large", [](const ThemeData &t) { return t.textTheme.displayLarge; }, 0xFF999999, 15,
            0xFF505059, 15, AppFonts::robotoRegular);
        // The bold look comes from the font family alone: textRoles expects weight 400 here, as it
        // does for the other rows.
        row(
            "main headline large bold", [](const ThemeData &t) { return t.textTheme.headlineLarge; },
            0xFFFFFFFF, 46, 0xFF3C3C42, 46, AppFonts::robotoBold);
        row(
            "main title medium", [](const ThemeData &t) { return t.textTheme.titleMedium; }, 0xFFFFFFFF, 15,
            0xFF3C3C42, 15, AppFonts::robotoMedium);
        row(
            "main body large 16 then 15", [](const ThemeData &t) { return t.textTheme.bodyLarge; },
            0xFF777777, 16, 0xFF79798E, 15, AppFonts::robotoRegular);
        row(
            "main body medium 15 then 14", [](const ThemeData &t) { return t.textTheme.bodyMedium; },
            0xFF777777, 15, 0xFF79798E, 14, AppFonts::robotoRegular);
        row(
            "main label small", [](const ThemeData &t) { return t.textTheme.labelSmall; }, 0xFF444444, 14,
            0xFF9797A6, 14, AppFonts::robotoRegular);
        // Here the light theme has the larger size, 16 against 15, the other way round from the
        // two body rows above.
        row(
            "primary display large 15 then 16",
            [](const ThemeData &t) { return t.primaryTextTheme.displayLarge; }, 0xFFFFFFFF, 15, 0xFF3C3C42,
            16, AppFonts::trebuchetMs);
        row(
            "primary headline small", [](const ThemeData &t) { return t.primaryTextTheme.headlineSmall; },
            0xFF666666, 13, 0xFF9797A6, 13, AppFonts::robotoRegular);
        row(
            "primary title small", [](const ThemeData &t) { return t.primaryTextTheme.titleSmall; },
            0xFF999999, 12, 0xFF505059, 12, AppFonts::robotoRegular);
        row(
            "primary body medium", [](const ThemeData &t) { return t.primaryTextTheme.bodyMedium; },
            0xFF444444, 13, 0xFF9797A6, 13, AppFonts::trebuchetMs);
        row(
            "primary body small", [](const ThemeData &t) { return t.primaryTextTheme.bodySmall; }, 0xFFFFFFFF,
            12, 0xFF3C3C42, 12, AppFonts::trebuchetMs);
    }
    void textRoles()
    {
        QFETCH(RoleGetter, get);
        QFETCH(QRgb, darkColor);
        QFETCH(double, darkSize);
        QFETCH(QRgb, lightColor);
        QFETCH(double, lightSize);
        QFETCH(QString, family);
        const std::optional<TextStyle> dark = get(ThemesUtils::darkTheme());
        const std::optional<TextStyle> light = get(ThemesUtils::lightTheme());
        // Has to come before the lines below, because dereferencing an empty optional is
        // undefined.
        QVERIFY(dark && light);
        QCOMPARE(rgba(*dark->color), darkColor);
        QCOMPARE(*dark->fontSize, darkSize);
        QCOMPARE(rgba(*light->color), lightColor);
        QCOMPARE(*light->fontSize, lightSize);
        // These fields are the same for all rows and both themes, so they have no columns. The
        // height is a factor of the font size: 15 pixels give a line of 15 * 1.4 = 21.
        for (const TextStyle &style : {*dark, *light}) {
            QCOMPARE(*style.fontFamily, family);
            QCOMPARE(*style.fontWeight, 400);
            QCOMPARE(*style.height, 1.4);
            QCOMPARE(*style.letterSpacing, 0.0);
            QCOMPARE(style.fontFamilyFallback, ThemesUtils::fontFamilyFallback());
        }
    }

    // Every colour a view writes text in is opaque in both themes; the
    // transparent roles (on surface, on secondary, tertiary, ...) are never
    // a text colour.
    void textColoursAreOpaque()
    {
        for (const ThemeData &theme : {ThemesUtils::darkTheme(), ThemesUtils::lightTheme()}) {
            // Pointers avoid copying the text themes. They stay valid because the braced list of
            // the outer loop keeps its theme records alive until that loop ends.
            for (const TextThemeData *texts : {&theme.textTheme, &theme.primaryTextTheme}) {
                for (const std::optional<TextStyle> &role :
                     {texts->displayLarge, texts->displayMedium, texts->displaySmall, texts->headlineLarge,
                      texts->headlineMedium, texts->headlineSmall, texts->titleLarge, texts->titleMedium,
                      texts->titleSmall, texts->bodyLarge, texts->bodyMedium, texts->bodySmall,
                      texts->labelLarge, texts->labelMedium, texts->labelSmall}) {
                    // An unset role is allowed and skipped; primaryTextTheme has two of them. A
                    // role that is set must have a colour, which is checked before its alpha is
                    // read.
                    if (role) {
                        QVERIFY(role->color);
                        QCOMPARE(role->color->alpha(), 255);
                    }
                }
            }
            for (const QColor &color : {theme.primaryColor, theme.iconColor, theme.colorScheme.primary,
                                        theme.colorScheme.secondary, theme.colorScheme.error}) {
                QCOMPARE(color.alpha(), 255);
            }
            // Widgets take their text colours from the palette and not from the roles, so the
            // palette's text entries are checked on their own.
            const QPalette palette = theme.palette();
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
                QCOMPARE(palette.color(QPalette::Active, role).alpha(), 255);
            }
        }
    }

    void primaryTextThemeLeavesTwoRolesUnset()
    {
        for (const ThemeData &theme : {ThemesUtils::darkTheme(), ThemesUtils::lightTheme()}) {
            // A view can't take these two headline sizes from primaryTextTheme without handling
            // the empty value. The main text theme has both, and headlineSmall is set in either.
            QVERIFY(!theme.primaryTextTheme.headlineLarge);
            QVERIFY(!theme.primaryTextTheme.headlineMedium);
            QVERIFY(theme.primaryTextTheme.headlineSmall);
            QVERIFY(theme.textTheme.headlineLarge && theme.textTheme.headlineMedium);
        }
    }

    void defaultFontFamilyByLanguage_data()
    {
        QTest::addColumn<StoredLanguage>("stored");
        QTest::addColumn<OptionalFamily>("family");
        // No family means that the theme names no default font. What the application then uses is
        // checked in languageChangeRefreshesDefaultFamily.
        QTest::addRow("nothing stored") << StoredLanguage() << OptionalFamily();
        QTest::addRow("English") << StoredLanguage({"en", "US"}) << OptionalFamily();
        QTest::addRow("Simplified Chinese")
            << StoredLanguage({"zh", "CN"}) << OptionalFamily(AppFonts::notoSansScRegular);
        QTest::addRow("Traditional Chinese")
            << StoredLanguage({"zh", "HK"}) << OptionalFamily(AppFonts::notoSansScRegular);
        QTest::addRow("Japanese uses the Chinese face")
            << StoredLanguage({"ja", "JP"}) << OptionalFamily(AppFonts::notoSansScRegular);
        QTest::addRow("Thai") << StoredLanguage({"th", "TH"})
                              << OptionalFamily(AppFonts::notoSansThaiRegular);
        QTest::addRow("Arabic") << StoredLanguage({"ar", "AE"})
                                << OptionalFamily(AppFonts::notoSansArabicRegular);
        QTest::addRow("Indonesian") << StoredLanguage({"id", "ID"}) << OptionalFamily();
        // A stored language that isn't supported must end like nothing stored: no family, and no
        // error.
        QTest::addRow("none of the nine") << StoredLanguage({"de", "DE"}) << OptionalFamily();
    }
    void defaultFontFamilyByLanguage()
    {
        QFETCH(StoredLanguage, stored);
        QFETCH(OptionalFamily, family);
        // Follows the whole chain: the stored list gives an index, the index gives a family. For
        // {"th", "TH"} that is the Thai face, and both theme records and the shown one must carry
        // it.
        storeLanguage(stored);
        const int language = LanguageUtils::indexOfSelectLanguage(*m_store);
        QCOMPARE(ThemesUtils::defaultFontFamilyForLanguageIndex(language), family);
        // Both records follow the language they are built for, and so does
        // the record the root's rebuild shows.
        QCOMPARE(ThemesUtils::darkTheme(language).fontFamily, family);
        QCOMPARE(ThemesUtils::lightTheme(language).fontFamily, family);
        CurrentTheme::instance().show(false, language);
        QCOMPARE(CurrentTheme::data().fontFamily, family);
        CurrentTheme::resetForTest();
        // The roles keep their own families whatever the language.
        QCOMPARE(*ThemesUtils::darkTheme().textTheme.titleSmall->fontFamily, AppFonts::robotoMedium);
        // cleanup doesn't touch the store, so the language is taken out here, before the next row
        // or test.
        storeLanguage(std::nullopt);
    }

    void zdColorDesktop_data()
    {
        QTest::addColumn<ColorGetter>("get");
        QTest::addColumn<QRgb>("dark");
        QTest::addColumn<QRgb>("light");
        // The QRgb() casts set the column type. 0x4D777777 fits into an int and would be streamed
        // as one, while 0x99777777 is already unsigned.
        QTest::addRow("thumbColor") << ColorGetter(&ZDColor::thumbColor) << QRgb(0x99777777)
                                    << QRgb(0x4D777777);
        QTest::addRow("primaryButtonTextColor")
            << ColorGetter(&ZDColor::primaryButtonTextColor) << QRgb(0xFFFFFFFF) << QRgb(0xFFF7F7F9);
        QTest::addRow("expandListHoverColor")
            << ColorGetter(&ZDColor::expandListHoverColor) << QRgb(0xFF223033) << QRgb(0xFFE4E4EB);
        QTest::addRow("primaryGreenColor")
            << ColorGetter(&ZDColor::primaryGreenColor) << QRgb(0xFF33FF00) << QRgb(0xFF18B004);
        QTest::addRow("orderButtonHoverColor")
            << ColorGetter(&ZDColor::orderButtonHoverColor) << QRgb(0xFF215870) << QRgb(0xFF1DA2BB);
        QTest::addRow("otherSecondTextColor")
            << ColorGetter(&ZDColor::otherSecondTextColor) << QRgb(0xFF666666) << QRgb(0xFF79798E);
        QTest::addRow("otherLineColor")
            << ColorGetter(&ZDColor::otherLineColor) << QRgb(0xFF222222) << QRgb(0xFFE7E7EE);
        QTest::addRow("otherThirdTextColor")
            << ColorGetter(&ZDColor::otherThirdTextColor) << QRgb(0xFFB9B9B9) << QRgb(0xFF505059);
        QTest::addRow("loadingBackgroundColor")
            << ColorGetter(&ZDColor::loadingBackgroundColor) << QRgb(0xFF111111) << QRgb(0xFFDEDEE6);
        QTest::addRow("copyrightColor")
            << ColorGetter(&ZDColor::copyrightColor) << QRgb(0xFF313332) << QRgb(0xFF6A6A7A);
        QTest::addRow("loadingProgressColor")
            << ColorGetter(&ZDColor::loadingProgressColor) << QRgb(0x40295D71) << QRgb(0xFFE7E7EE);
        // Wrapped in a lambda because this getter returns a style and only its colour is compared.
        QTest::addRow("themeTextStyle colour")
            << ColorGetter([] { return *WindowTextStyles::themeTextStyle().color; }) << QRgb(0xFF777777)
            << QRgb(0xFF79798E);
    }
    void zdColorDesktop()
    {
        QFETCH(ColorGetter, get);
        QFETCH(QRgb, dark);
        QFETCH(QRgb, light);
        // One getter is called under both themes in turn, so a colour remembered from the first
        // call would fail the second check.
        CurrentTheme::instance().show(true);
        QCOMPARE(rgba(get()), dark);
        CurrentTheme::instance().show(false);
        QCOMPARE(rgba(get()), light);
    }

    void namedTextStyles()
    {
        // The name says FFD91200; the style draws green.
        QCOMPARE(rgba(*WindowTextStyles::text12GreenFFD91200().color), QRgb(0xFF33FF00));
        QCOMPARE(*WindowTextStyles::text12GreenFFD91200().fontSize, 12.0);
        QCOMPARE(rgba(*WindowTextStyles::text14BlueFF33B5E6().color), QRgb(0xFF33B5E6));
        QCOMPARE(rgba(*WindowTextStyles::text16redFFFF0000().color), QRgb(0xFFFF0000));
        QCOMPARE(*WindowTextStyles::text16redFFFF0000().fontSize, 16.0);
        QCOMPARE(*WindowTextStyles::text15TrebuchetMSWhiteFFFFFFFF().fontFamily, AppFonts::trebuchetMs);
        QCOMPARE(*WindowTextStyles::text15TrebuchetMSWhiteFFFFFFFF().fontWeight, 400);
        // Compact styles leave weight and family to the text around them.
        const TextStyle &toast = TextStyles::text16WhiteFFF0F4FC();
        QCOMPARE(rgba(*toast.color), QRgb(0xFFF0F4FC));
        QCOMPARE(*toast.height, 1.4);
        // Unset is different from a default value here: font() fills these fields from the base
        // font it is given, as textStyleFont shows.
        QVERIFY(!toast.fontWeight && !toast.fontFamily);
        QCOMPARE(*TextStyles::text18BlueFF196AF1().fontSize, 18.0);
        // Equal addresses show that the getter returns one lasting object, so keeping a reference,
        // as toast does above, is fine after the call.
        QCOMPARE(&TextStyles::text14BlueFF196AF1(), &TextStyles::text14BlueFF196AF1());
    }

    void styleMakers()
    {
        // The two makers get the same arguments but have different defaults: weight 400 in Roboto
        // for the desktop one, 300 in Inter for the compact one.
        const TextStyle desktop = WindowTextStyles::colorTextStyle(Qt::red, 13);
        QCOMPARE(*desktop.fontWeight, 400);
        QCOMPARE(*desktop.fontFamily, AppFonts::robotoRegular);
        const TextStyle compact = TextStyles::colorTextStyle(Qt::red, 13);
        QCOMPARE(*compact.fontWeight, 300);
        QCOMPARE(*compact.fontFamily, AppFonts::interRegular);
        QCOMPARE(*TextStyles::colorTextStyle(Qt::red, 13, {.isBold = true}).fontWeight, 600);

        CurrentTheme::instance().show(true);
        QCOMPARE(rgba(*TextStyles::themeTextStyle(14).color), QRgb(0xFFF0F4FC));
        CurrentTheme::instance().show(false);
        QCOMPARE(rgba(*TextStyles::themeTextStyle(14).color), QRgb(0xFF2A2C35));
        // Despite its name, whiteColor is the colour used while the light theme is on show: it
        // replaces 0xFF2A2C35 here.
        QCOMPARE(rgba(*TextStyles::themeTextStyle(14, {.whiteColor = QColor(Qt::blue)}).color),
                 QRgb(0xFF0000FF));
        // The size is given as in colorTextStyle, but the default weight is 400 here and not 300.
        QCOMPARE(*TextStyles::themeTextStyle(14).fontWeight, 400);
    }

    void textStyleFont()
    {
        TextStyle style = WindowTextStyles::colorTextStyle(Qt::white, 13, AppFonts::robotoMedium)
                              .withFontFamilyFallback(ThemesUtils::fontFamilyFallback());
        const QFont font = style.font();
        // The style's own family comes first, then the fallbacks in their order. Qt goes through
        // the list in that order to find a font for a character, so the order is part of the
        // result.
        QCOMPARE(font.families(),
                 QStringList({AppFonts::robotoMedium, AppFonts::notoSansScRegular,
                              AppFonts::notoSansThaiRegular, AppFonts::notoSansArabicRegular}));
        // The size is set in pixels and not in points, so it doesn't depend on the screen's
        // resolution.
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(font.weight(), QFont::Normal);
        // The line height is the font size times the height factor, 13 * 1.4 = 18.2.
        QCOMPARE(style.lineHeight(), 13 * 1.4);

        // Unset fields come from the text around it.
        QFont base(QStringLiteral("Inter_Regular"));
        // Light differs from the usual Normal, so the check below can tell an inherited weight
        // from a default one.
        base.setWeight(QFont::Light);
        const QFont inherited = TextStyles::text16WhiteFFF0F4FC().font(base);
        QCOMPARE(inherited.family(), QStringLiteral("Inter_Regular"));
        QCOMPARE(inherited.weight(), QFont::Light);
        QCOMPARE(inherited.pixelSize(), 16);

        // Fields set in the argument win and the others stay: the size goes from 13 to 18 while
        // the family is kept, because the argument leaves it unset.
        const TextStyle merged = style.merge(TextStyle{.fontSize = 18});
        QCOMPARE(*merged.fontSize, 18.0);
        QCOMPARE(*merged.fontFamily, AppFonts::robotoMedium);
    }

    void blueButtonStyle()
    {
        // The colours come from the theme on show when the style is made, so the light checks
        // further down make new styles after the switch.
        CurrentTheme::instance().show(true);
        const ButtonStyle dark = WindowButtonStyles::blueButtonStyle(300);
        QCOMPARE(rgba(dark.background), QRgb(0xFF115877));
        QCOMPARE(rgba(dark.backgroundFor(true, true)), QRgb(0xFF115877));
        // With the first flag false the disabled background is returned.
        QCOMPARE(rgba(dark.backgroundFor(false, false)), QRgb(0xFF003D52));
        QCOMPARE(rgba(dark.foregroundFor(false)), QRgb(0xFF777777));
        QCOMPARE(rgba(dark.overlayFor(true, true)), QRgb(0xFF115877));
        // Only the width is passed; height 47 and radius 8 are defaults. The light grey button
        // below replaces them with 30 and 4.
        QCOMPARE(dark.fixedSize, QSizeF(300, 47));
        QCOMPARE(dark.borderRadius, 8.0);
        QCOMPARE(*dark.textStyle.fontFamily, AppFonts::robotoMedium);
        QCOMPARE(*dark.textStyle.height, 1.25);
        QCOMPARE(rgba(*dark.textStyle.color), QRgb(0xFFFFFFFF));
        // Grey normal changes only the light theme.
        const ButtonStyle darkGray = WindowButtonStyles::blueButtonStyle(300, {.isGrayNormal = true});
        QCOMPARE(darkGray.background, dark.background);
        QCOMPARE(darkGray.backgroundDisabled, dark.backgroundDisabled);
        QCOMPARE(darkGray.foreground, dark.foreground);

        CurrentTheme::instance().show(false);
        QCOMPARE(rgba(WindowButtonStyles::blueButtonStyle(300).background), QRgb(0xFF1DA2BB));
        const ButtonStyle lightGray =
            WindowButtonStyles::blueButtonStyle(120, {.borderRadius = 4, .height = 30, .isGrayNormal = true});
        QCOMPARE(rgba(lightGray.background), QRgb(0xFFB6B6D0));
        QCOMPARE(rgba(lightGray.foregroundFor(false)), QRgb(0xFFFFFFFF));
        QCOMPARE(lightGray.fixedSize, QSizeF(120, 30));
        QCOMPARE(lightGray.borderRadius, 4.0);
        const TextStyle given = WindowTextStyles::colorTextStyle(Qt::black, 12);
        // A given text style is used whole: its colour, size and family all stay, and nothing of
        // the button's own text style is mixed in.
        QCOMPARE(WindowButtonStyles::blueButtonStyle(100, {.btnTextStyle = given}).textStyle, given);
    }

    void greyAndCompactButtonStyles()
    {
        CurrentTheme::instance().show(true);
        const ButtonStyle grey = WindowButtonStyles::greyButtonStyle();
        QCOMPARE(rgba(grey.background), QRgb(0xFF7C7C7C));
        QCOMPARE(rgba(grey.backgroundDisabled), QRgb(0xFFC0C0D4));
        QCOMPARE(grey.fixedSize, QSizeF(207, 47));
        const ButtonStyle compact = ButtonStyles::blueButtonStyle(200);
        QCOMPARE(rgba(compact.background), QRgb(0xFF196AF1));
        QCOMPARE(rgba(compact.backgroundFor(true, true)), QRgb(0x802755A1));
        // The first flag outweighs the second: with it false the disabled colour is returned, not
        // the 0x802755A1 that both flags together give.
        QCOMPARE(rgba(compact.backgroundFor(false, true)), QRgb(0xFF2A2C35));
        QCOMPARE(rgba(compact.foreground), QRgb(0xFFF0F4FC));
        QCOMPARE(compact.borderRadius, 10.0);
        QCOMPARE(*compact.textStyle.fontSize, 18.0);
        QCOMPARE(*compact.textStyle.fontFamily, AppFonts::interMedium);
        QCOMPARE(*compact.textStyle.height, 1.25);
        CurrentTheme::instance().show(false);
        QCOMPARE(rgba(ButtonStyles::blueButtonStyle(200).foregroundFor(false)), QRgb(0xFF95979B));
        // The option replaces the default text size of 18 checked above.
        QCOMPARE(*ButtonStyles::blueButtonStyle(200, {.btnTextSize = 14}).textStyle.fontSize, 14.0);
    }

    // The widths are plain numbers, so the test runs the same on any screen. The rows at 799 and
    // 800 hold the limit from both sides: 800 itself already counts as wide.
    void sizesFollowScreenWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("titleBar");
        QTest::addColumn<double>("icon");
        QTest::addColumn<double>("iconWidth");
        QTest::addRow("799 is narrow") << 799.0 << 44.0 << 22.0 << 22.0;
        QTest::addRow("800 is desktop") << 800.0 << 54.0 << 26.0 << 26.0;
        QTest::addRow("1920 is web") << 1920.0 << 54.0 << 26.0 << 26.0;
        QTest::addRow("phone") << 400.0 << 44.0 << 22.0 << 22.0;
    }
    void sizesFollowScreenWidth()
    {
        QFETCH(double, width);
        QFETCH(double, titleBar);
        QFETCH(double, icon);
        QFETCH(double, iconWidth);
        QCOMPARE(Dimens::kTitleBarHeight(width), titleBar);
        QCOMPARE(Dimens::universalIconHeight(width), icon);
        QCOMPARE(DoubleExt::fw(22, width), iconWidth);
        // The second argument is what a wide screen adds: 5 + 1 = 6 from 800 on, and plain 5 below
        // it.
        QCOMPARE(DoubleExt::fh(5, 1, width), width >= 800 ? 6.0 : 5.0);
        QCOMPARE(DoubleExt::isWideScreen(width), width >= 800);
    }

    // Unless given, the width is the primary screen's.
    void sizesFollowThePrimaryScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // Stops here if there is no screen, since the next line would dereference a null pointer.
        QVERIFY(screen);
        const qreal width = screen->size().width();
        QCOMPARE(DoubleExt::screenWidth(), width);
        QCOMPARE(DoubleExt::isWideScreen(), width >= 800);
        // The real width differs between machines, so the default is compared with the call that
        // names the width and not with a literal.
        QCOMPARE(Dimens::kTitleBarHeight(), Dimens::kTitleBarHeight(width));
        QCOMPARE(DoubleExt::fw(22), DoubleExt::fw(22, width));
    }

    // Texts drawn on a filled button read in both themes: the contrast of the
    // text with its ground is at least 4.5 to 1. The light theme's enabled
    // APPLY of the settings window was dark text on dark teal.
    void buttonTextsReadOnTheirGrounds()
    {
        // Relative luminance as in the WCAG contrast rule: each channel is first made linear, then
        // weighted. The weights add up to 1, so white gives 1 and black 0.
        const auto luminance = [](const QColor &colour) {
            const auto channel = [](double c) {
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
                   0.0722 * channel(colour.blueF());
        };
        // The lighter colour goes on top of the fraction, so the order of the arguments doesn't
        // matter. White and black give (1 + 0.05) / (0 + 0.05) = 21, equal colours give 1.
        const auto contrast = [&luminance](const QColor &a, const QColor &b) {
            const double la = luminance(a);
            const double lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Holds getters and not colours, because both colours have to be read again after each
        // change of theme. A further button is covered by adding a line to the array.
        struct Pair
        {
            const char *name;
            std::function<QColor()> text;
            std::function<QColor()> ground;
        };
        const Pair pairs[] = {
            {"settings APPLY while a change waits", &SettingsColors::buttonText,
             &SettingsColors::applyActive},
        };
        const bool wasDark = CurrentTheme::isDark();
        for (const bool dark : {true, false}) {
            CurrentTheme::instance().show(dark);
            for (const Pair &pair : pairs) {
                const double ratio = contrast(pair.text(), pair.ground());
                // The four texts are filled in by one arg() call, and the second call puts the
                // ratio into the place left, %5, with two decimals.
                QVERIFY2(ratio >= 4.5,
                         qPrintable(QStringLiteral("%1, %2 theme: %3 on %4 is %5:1")
                                        .arg(QString::fromLatin1(pair.name),
                                             dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                             pair.text().name(), pair.ground().name())
                                        .arg(ratio, 0, 'f', 2)));
            }
        }
        // A failed check returns before this line; cleanup then resets the theme.
        CurrentTheme::instance().show(wasDark);
    }

    void switchingTheme()
    {
        CurrentTheme &theme = CurrentTheme::instance();
        QApplication *application = qobject_cast<QApplication *>(QCoreApplication::instance());
        QVERIFY(application);
        // Links the theme to the application, so that show() changes its palette and font too. The
        // spy is made afterwards and so counts only signals sent from there on.
        theme.attachTo(application);
        QSignalSpy changed(&theme, &CurrentTheme::themeChanged);
        QWidget plainWidget; // made before the switch: it must follow it

        // The dark theme is on show until something else is shown.
        QVERIFY(CurrentTheme::isDark());
        // Nothing has been shown yet, so the dark palette must have come from attachTo itself.
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFF111111));
        QCOMPARE(DesktopImages::commonClose(),
                 QStringLiteral("assets/images/desktop_images/common_close_dark.png"));

        theme.show(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!CurrentTheme::isDark());
        QCOMPARE(rgba(CurrentTheme::data().scaffoldColor), QRgb(0xFFF6F6FB));
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFFF6F6FB));
        QCOMPARE(QApplication::palette().color(QPalette::Text).rgba(), QRgb(0xFF3C3C42));
        // Delivers what is still queued, so that the new palette has reached the widget before it
        // is read.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(plainWidget.palette().color(QPalette::Window).rgba(), QRgb(0xFFF6F6FB));
        // The disabled text takes the theme's disabledColor, which is 0xFF79798E in the light
        // table above.
        QCOMPARE(plainWidget.palette().color(QPalette::Disabled, QPalette::Text).rgba(), QRgb(0xFF79798E));
        QCOMPARE(rgba(ZDColor::primaryGreenColor()), QRgb(0xFF18B004));
        QCOMPARE(DesktopImages::commonClose(),
                 QStringLiteral("assets/images/desktop_images/common_close_light.png"));

        // Showing the theme already on show repaints nothing.
        theme.show(false);
        // The count is still 1: a second show(false) sends no signal.
        QCOMPARE(changed.count(), 1);

        theme.show(true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), QRgb(0xFF111111));
        // Ends the link, so that themes shown by later tests don't restyle the application.
        theme.attachTo(nullptr);
    }

    void languageChangeRefreshesDefaultFamily()
    {
        CurrentTheme &theme = CurrentTheme::instance();
        QApplication *application = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Read before attachTo, which may change the application's font. It is the family expected
        // again at the end.
        const QString systemFamily = QApplication::font().family();
        theme.attachTo(application);
        QSignalSpy changed(&theme, &CurrentTheme::themeChanged);

        storeLanguage(QStringList{"th", "TH"});
        theme.show(true, LanguageUtils::indexOfSelectLanguage(*m_store));
        // The theme was dark already, so this signal comes from the language alone: a new language
        // must count as a change even when the theme stays.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QApplication::font().families().value(0), AppFonts::notoSansThaiRegular);
        // The whole fallback list follows the default family, without duplicates being removed:
        // Thai, then Simplified Chinese, Thai and Arabic.
        QCOMPARE(QApplication::font().families().mid(1), ThemesUtils::fontFamilyFallback());

        storeLanguage(QStringList{"en", "US"});
        theme.show(true, LanguageUtils::indexOfSelectLanguage(*m_store));
        QCOMPARE(changed.count(), 2);
        // English names no default family, so the font has to return to the system's and not stay
        // Thai.
        QCOMPARE(QApplication::font().families().value(0), systemFamily);
        theme.attachTo(nullptr);
        // Empties the store for the tests that follow, as cleanup won't.
        storeLanguage(std::nullopt);
    }

    void loadingOverlayFollowsTheFlag()
    {
        // No stored theme: the flag starts dark.
        ThemesUtils::configLoadingByTheme(m_configs);
        QCOMPARE(ThemesUtils::loadingOverlayStyle(), LoadingOverlayStyle::dark);
        m_configs.isDark = false;
        // Called again after the flag has changed, because this call is what carries the flag over
        // to the overlay style.
        ThemesUtils::configLoadingByTheme(m_configs);
        QCOMPARE(ThemesUtils::loadingOverlayStyle(), LoadingOverlayStyle::light);
        // The overlay follows the flag, not the theme still on show.
        QVERIFY(CurrentTheme::isDark());
    }
};

// With Qt Widgets linked in, this creates a QApplication, which the palette tests need for their
// cast and for plainWidget.
QTEST_MAIN(TestResTheme)
#include "tst_res_theme.moc"
