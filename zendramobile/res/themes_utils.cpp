/*
 * Builds the dark and light theme records from tables that hold both variants side by side. Each
 * row names its target field through a pointer to member, so one loop per table fills the record
 * and the brightness decides which column is used. The language index affects just the default
 * family; colours, sizes and the families of the text roles are the same for every language. The
 * loading overlay's style is separate, process-wide state that building a theme does not touch.
 */
#include "res/themes_utils.h"

#include "app/global/app_configs.h"
#include "res/app_fonts.h"
#include "res/argb.h"
#include "res/window_text_styles.h"

#include <array>

namespace {

using TextRole = std::optional<TextStyle> TextThemeData::*;

// One colour field with its value in each theme. The array length must equal the number of rows
// written: a larger length would add zeroed rows with a null role, and buildTheme would write
// through it. A new colour in ThemeData needs a row, or it stays an invalid QColor.
struct ThemeColorRow
{
    QColor ThemeData::*role;
    QRgb dark;
    QRgb light;
};

// The same layout for the colours of the nested scheme; a separate type is needed because a
// pointer to member is tied to its class.
struct SchemeColorRow
{
    QColor ColorSchemeData::*role;
    QRgb dark;
    QRgb light;
};

// One text role with its colour and size in each theme. The family is shared by both themes.
struct TextRoleRow
{
    TextRole role;
    QRgb darkColor;
    double darkSize;
    QRgb lightColor;
    double lightSize;
    // A reference, not a copy, so the string must live as long as the table. It also means that a
    // row cannot be left out of the list by mistake: an array with too few rows does not compile.
    const QString &family;
};

// Theme colours.
const std::array<ThemeColorRow, 12> kThemeColors{{
    {&ThemeData::scaffoldColor, 0xFF111111, 0xFFF6F6FB},
    {&ThemeData::cardColor, 0xFF000000, 0xFFF7F7F9},
    {&ThemeData::cardSurfaceColor, 0xFF222222, 0xFFC3C3D5},
    {&ThemeData::hoverColor, 0xFF071B27, 0xFFE4E4EB},
    {&ThemeData::dividerColor, 0xFF333333, 0xFFE7E7EE},
    {&ThemeData::shadowColor, 0xFF3E3E3E, 0xFF9797A6},
    {&ThemeData::primaryColor, 0xFFFFFFFF, 0xFF3C3C42},
    {&ThemeData::disabledColor, 0xFF999999, 0xFF79798E},
    {&ThemeData::highlightColor, 0x00000000, 0x00000000},
    {&ThemeData::splashColor, 0x00000000, 0x00000000},
    {&ThemeData::iconColor, 0xFFFFFFFF, 0xFF222222},
    {&ThemeData::textSelectionColor, 0x80FFFFFF, 0x80000000},
}};

// Colour scheme.
const std::array<SchemeColorRow, 19> kColorScheme{{
    {&ColorSchemeData::primary, 0xFF1B4351, 0xFF1DA2BB},
    {&ColorSchemeData::onPrimary, 0xFF115877, 0xFFB6B6D0},
    {&ColorSchemeData::primaryContainer, 0xFF111111, 0xFFD1D1DF},
    {&ColorSchemeData::secondary, 0xFFB8B8B8, 0xFF505059},
    {&ColorSchemeData::onSecondary, 0x00000000, 0x00000000},
    {&ColorSchemeData::secondaryContainer, 0xFF071B27, 0xFFE3E3E7},
    {&ColorSchemeData::onSecondaryContainer, 0xFF092835, 0xFFD1D1DF},
    {&ColorSchemeData::tertiary, 0x00000000, 0x00000000},
    {&ColorSchemeData::tertiaryContainer, 0xFF111111, 0xFFE4E4EB},
    {&ColorSchemeData::onTertiaryContainer, 0xFFFFFFFF, 0xFFBDBDBD},
    {&ColorSchemeData::error, 0xFFFF0000, 0xFFFF0000},
    {&ColorSchemeData::onError, 0xFFFFEB3B, 0xFFFFEB3B},
    {&ColorSchemeData::surface, 0xFF777777, 0xFF79798E},
    {&ColorSchemeData::onSurface, 0x00000000, 0x00000000},
    {&ColorSchemeData::surfaceContainer, 0xFF191919, 0xFFD6DEDE},
    {&ColorSchemeData::outline, 0xFF1B4351, 0xFF1DA2BB},
    {&ColorSchemeData::outlineVariant, 0xFF3A3A3A, 0xFFE7E7EE},
    {&ColorSchemeData::inverseSurface, 0x00000000, 0x00000000},
    {&ColorSchemeData::surfaceTint, 0x00000000, 0x00000000},
}};

// Main text theme. Body large and body medium are one size smaller in the
// light theme than in the dark one.
const std::array<TextRoleRow, 15> &mainTextRoles()
{
    // Local to the function, so the rows are bound on the first call and not during static
    // initialisation, whose order across source files is not fixed; the family strings come from
    // AppFonts.
    static const std::array<TextRoleRow, 15> rows{{
        {&TextThemeData::displayLarge, 0xFF999999, 15, 0xFF505059, 15, AppFonts::robotoRegular},
        {&TextThemeData::displayMedium, 0xFF999999, 14, 0xFF505059, 14, AppFonts::robotoRegular},
        {&TextThemeData::displaySmall, 0xFF999999, 13, 0xFF505059, 13, AppFonts::robotoRegular},
        {&TextThemeData::headlineLarge, 0xFFFFFFFF, 46, 0xFF3C3C42, 46, AppFonts::robotoBold},
        {&TextThemeData::headlineMedium, 0xFFFFFFFF, 44, 0xFF3C3C42, 44, AppFonts::robotoBold},
        {&TextThemeData::headlineSmall, 0xFFFFFFFF, 30, 0xFF3C3C42, 30, AppFonts::robotoBold},
        {&TextThemeData::titleLarge, 0xFFFFFFFF, 18, 0xFF3C3C42, 18, AppFonts::robotoRegular},
        {&TextThemeData::titleMedium, 0xFFFFFFFF, 15, 0xFF3C3C42, 15, AppFonts::robotoMedium},
        {&TextThemeData::titleSmall, 0xFFFFFFFF, 14, 0xFF3C3C42, 14, AppFonts::robotoMedium},
        {&TextThemeData::bodyLarge, 0xFF777777, 16, 0xFF79798E, 15, AppFonts::robotoRegular},
        {&TextThemeData::bodyMedium, 0xFF777777, 15, 0xFF79798E, 14, AppFonts::robotoRegular},
        {&TextThemeData::bodySmall, 0xFF777777, 13, 0xFF79798E, 13, AppFonts::robotoRegular},
        {&TextThemeData::labelLarge, 0xFF444444, 16, 0xFF9797A6, 16, AppFonts::robotoRegular},
        {&TextThemeData::labelMedium, 0xFF444444, 15, 0xFF9797A6, 15, AppFonts::robotoRegular},
        {&TextThemeData::labelSmall, 0xFF444444, 14, 0xFF9797A6, 14, AppFonts::robotoRegular},
    }};
    return rows;
}

// Primary text theme; headline large and headline medium stay unset. Display
// large is 15 in the dark theme and 16 in the light one.
const std::array<TextRoleRow, 13> &primaryTextRoles()
{
    // A local static for the same reason as in mainTextRoles(). The two headline roles without a
    // row remain empty optionals, so readers of this theme must test a role before using it.
    static const std::array<TextRoleRow, 13> rows{{
        {&TextThemeData::displayLarge, 0xFFFFFFFF, 15, 0xFF3C3C42, 16, AppFonts::trebuchetMs},
        {&TextThemeData::displayMedium, 0xFFFFFFFF, 14, 0xFF3C3C42, 14, AppFonts::trebuchetMs},
        {&TextThemeData::displaySmall, 0xFFFFFFFF, 13, 0xFF3C3C42, 13, AppFonts::trebuchetMs},
        {&TextThemeData::headlineSmall, 0xFF666666, 13, 0xFF9797A6, 13, AppFonts::robotoRegular},
        {&TextThemeData::titleLarge, 0xFF999999, 15, 0xFF505059, 15, AppFonts::robotoRegular},
        {&TextThemeData::titleMedium, 0xFF999999, 14, 0xFF505059, 14, AppFonts::robotoRegular},
        {&TextThemeData::titleSmall, 0xFF999999, 12, 0xFF505059, 12, AppFonts::robotoRegular},
        {&TextThemeData::bodyLarge, 0xFF999999, 14, 0xFF505059, 14, AppFonts::trebuchetMs},
        {&TextThemeData::bodyMedium, 0xFF444444, 13, 0xFF9797A6, 13, AppFonts::trebuchetMs},
        {&TextThemeData::bodySmall, 0xFFFFFFFF, 12, 0xFF3C3C42, 12, AppFonts::trebuchetMs},
        {&TextThemeData::labelLarge, 0xFF777777, 14, 0xFF79798E, 14, AppFonts::trebuchetMs},
        {&TextThemeData::labelMedium, 0xFF777777, 13, 0xFF79798E, 13, AppFonts::trebuchetMs},
        {&TextThemeData::labelSmall, 0xFF777777, 12, 0xFF79798E, 12, AppFonts::trebuchetMs},
    }};
    return rows;
}

// The length is a template parameter so that the tables of 15 and 13 rows share this code. For
// bodyLarge of the main table the dark theme takes 0xFF777777 at size 16, the light one 0xFF79798E
// at size 15.
template<std::size_t N>
TextThemeData buildTextTheme(const std::array<TextRoleRow, N> &rows, bool dark, const QStringList &fallback)
{
    TextThemeData theme;
    for (const TextRoleRow &row : rows) {
        const QColor color = argbColor(dark, row.darkColor, row.lightColor);
        const double size = dark ? row.darkSize : row.lightSize;
        // Each role carries the fallback list itself, because TextStyle::font() builds the family
        // list from the style's own family and fallbacks and drops those of the base font.
        theme.*row.role =
            WindowTextStyles::colorTextStyle(color, size, row.family).withFontFamilyFallback(fallback);
    }
    return theme;
}

// Starts from an empty record and fills it completely for one brightness; an index without a
// family of its own still gives a usable theme.
ThemeData buildTheme(Brightness brightness, int languageIndex)
{
    const bool dark = brightness == Brightness::dark;
    ThemeData theme;
    theme.brightness = brightness;
    for (const ThemeColorRow &row : kThemeColors) {
        theme.*row.role = argbColor(dark, row.dark, row.light);
    }
    for (const SchemeColorRow &row : kColorScheme) {
        theme.colorScheme.*row.role = argbColor(dark, row.dark, row.light);
    }
    // Has to be set before the two text themes, which copy this list into their roles.
    theme.fontFamilyFallback = ThemesUtils::fontFamilyFallback();
    theme.textTheme = buildTextTheme(mainTextRoles(), dark, theme.fontFamilyFallback);
    theme.primaryTextTheme = buildTextTheme(primaryTextRoles(), dark, theme.fontFamilyFallback);
    // Concerns only text whose style names no family, since the roles built above bring their own.
    // Index 6 gives the Thai face, and the default of -1 leaves the field unset.
    theme.fontFamily = ThemesUtils::defaultFontFamilyForLanguageIndex(languageIndex);
    return theme;
}

// Dark until configLoadingByTheme() is called for the first time.
LoadingOverlayStyle g_loadingOverlayStyle = LoadingOverlayStyle::dark;

} // namespace

ThemeData ThemesUtils::darkTheme(int languageIndex)
{
    return buildTheme(Brightness::dark, languageIndex);
}

ThemeData ThemesUtils::lightTheme(int languageIndex)
{
    return buildTheme(Brightness::light, languageIndex);
}

std::optional<QString> ThemesUtils::defaultFontFamilyForLanguageIndex(int languageIndex)
{
    // Positions: 0 enUS, 1 zhCN, 2 zhHK, 3 jaJP, 4 esES, 5 ptPT, 6 thTH, 7 idID, 8 arAE.
    switch (languageIndex) {
    // Simplified Chinese, Hong Kong Chinese and Japanese share one face.
    case 1:
    case 2:
    case 3:
        return AppFonts::notoSansScRegular;
    case 6:
        return AppFonts::notoSansThaiRegular;
    case 8:
        return AppFonts::notoSansArabicRegular;
    // Covers the Latin languages, for example 4 (esES), as well as -1 and anything above 8, so
    // callers need not check the range first.
    default:
        return std::nullopt;
    }
}

QStringList ThemesUtils::fontFamilyFallback()
{
    // The order matters: TextStyle::font() appends the list as it stands, and the first family
    // that has a glyph supplies it.
    return {AppFonts::notoSansScRegular, AppFonts::notoSansThaiRegular, AppFonts::notoSansArabicRegular};
}

void ThemesUtils::configLoadingByTheme(const AppConfigs &configs)
{
    // Copies the flag at this moment and keeps no link to the configuration, so it has to be
    // called again after the flag changes.
    g_loadingOverlayStyle = configs.isDark ? LoadingOverlayStyle::dark : LoadingOverlayStyle::light;
}

LoadingOverlayStyle ThemesUtils::loadingOverlayStyle()
{
    return g_loadingOverlayStyle;
}
