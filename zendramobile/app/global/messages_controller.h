#pragma once

#include "core/languages/multi_language.h"

#include <QString>

#include <functional>

class AppConfigs;
class SpUtils;

// Switches the interface language while the program runs: every text follows,
// the layout direction follows (right to left for Arabic), the choice is
// remembered in the preference "language" of `preferences` and the chart is
// told. The language and direction in force are those of `configs`.
class MessagesController
{
public:
    static void changeLanguage(AppConfigs &configs, SpUtils &preferences, const QString &languageCode,
                               const QString &countryCode);
    // The language at a list position (a position outside the nine counts as
    // English); updateChart false leaves the chart's language as it is.
    static void changeLanguageToUse(AppConfigs &configs, SpUtils &preferences, int index,
                                    bool updateChart = true);

    // The main window's view model hands the new language to its chart here;
    // it installs this while it exists and removes it (nullptr) when it goes.
    static void setMainLanguageChangedListener(std::function<void()> listener);

    static void resetForTest();
};
