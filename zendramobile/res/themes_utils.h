#pragma once

#include "res/theme_data.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppConfigs;

// Look of the loading overlay (the modal progress layer).
enum class LoadingOverlayStyle { dark, light };

// Builds the two theme records of the desktop layout and the theme-wide font
// choices. Nothing is cached: every call builds anew from the tables and the
// stored language.
class ThemesUtils
{
public:
    static ThemeData darkTheme();
    static ThemeData lightTheme();

    // Default family for the stored language, none for the Latin languages.
    static std::optional<QString> defaultFontFamily();
    // The same for a language position in the order enUS, zhCN, zhHK, jaJP,
    // esES, ptPT, thTH, idID, arAE; a position outside counts as enUS.
    static std::optional<QString> defaultFontFamilyForLanguageIndex(int languageIndex);
    static QStringList fontFamilyFallback();

    // Sets the loading overlay's style from the dark-theme flag of `configs`.
    static void configLoadingByTheme(const AppConfigs &configs);
    static LoadingOverlayStyle loadingOverlayStyle();
};
