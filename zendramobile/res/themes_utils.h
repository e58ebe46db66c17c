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
// language it is given.
class ThemesUtils
{
public:
    // The default family follows the language at `languageIndex` (see
    // defaultFontFamilyForLanguageIndex()); without one, the system's.
    static ThemeData darkTheme(int languageIndex = -1);
    static ThemeData lightTheme(int languageIndex = -1);

    // The default family for a language position in the order enUS, zhCN,
    // zhHK, jaJP, esES, ptPT, thTH, idID, arAE: none for the Latin languages
    // and for a position outside the nine.
    static std::optional<QString> defaultFontFamilyForLanguageIndex(int languageIndex);
    static QStringList fontFamilyFallback();

    // Sets the loading overlay's style from the dark-theme flag of `configs`.
    static void configLoadingByTheme(const AppConfigs &configs);
    static LoadingOverlayStyle loadingOverlayStyle();
};
