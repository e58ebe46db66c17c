#pragma once

#include "core/languages/multi_language.h"

#include <QString>

#include <functional>

class AppConfigs;
class SpUtils;

// Switches the interface language while the program runs: every text follows,
// the layout direction follows (right to left for Arabic), the choice is
// remembered in the preference "language" of `preferences` and the main
// window's chart is told through the listener the caller hands in. The
// language and direction in force are those of `configs`.
class MessagesController
{
public:
    static void changeLanguage(AppConfigs &configs, SpUtils &preferences, const QString &languageCode,
                               const QString &countryCode);
    // The language at a list position (a position outside the nine counts as
    // English), then `chartListener` hands it to the main window's chart
    // (MainDataManager::languageListener); none leaves the chart's language
    // as it is.
    static void changeLanguageToUse(AppConfigs &configs, SpUtils &preferences, int index,
                                    const std::function<void()> &chartListener = {});
};
