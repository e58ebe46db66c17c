#pragma once

#include "app/global/white_label_configs.h"
#include "core/languages/multi_language.h"

#include <QString>

#include <optional>

// Run-time configuration read by many parts of the program at the moment of
// use. Plain fields: start-up, the sign-in flow, the language switch and the
// theme switch write them; nothing here is persisted. Start-up owns the one
// the terminal uses and hands it in; a test makes its own.
class AppConfigs
{
public:
    // Its white-label record reads its options in `language`, also in a copy.
    AppConfigs() = default;
    AppConfigs(const AppConfigs &other)
        : AppConfigs()
    {
        *this = other;
    }
    AppConfigs &operator=(const AppConfigs &) = default;

    double signInLogoHeightRatio = 1.0;
    double signInLogoWidthRatio = 1.0;
    double indexLogoHeightRatio = 1.0;
    double indexLogoWidthRatio = 3.0;
    DirectionMode directionMode = DirectionMode::dLTR;
    MultiLanguage language = MultiLanguage::enUS;
    bool isDark = true;
    // Minimum interval between quote refreshes, 0 to 1,000 ms.
    int quoteThrottleMs = 0;
    // Shows the Live/Demo badge in the title bar.
    bool enableDemoStatus = false;
    // After the language, which it follows.
    WhiteLabelConfigs whiteLabelConfigs{language};
    // 0 for the own trading server, 4 or 5 for an MT4 or MT5 gateway ("MT mode" above 0).
    int serverVersion = 0;
    bool enableL2 = true;
    // The chart settings' storage address for this run (AFUrl::chartStorageApi):
    // the one the last sign-in's white-label settings gave, else the white
    // label's default, taken at its first read; none before either.
    std::optional<QString> chartStorageApi;

    // The "save logs" switch (kept by Session, cached by Log).
    bool saveLogs() const;

    // Reads the logo ratios "height:width" of the white-label options
    // "logoSizeHeightToWidthBigScreen" and "indexLogoSizeHeightToWidthBigScreen";
    // a piece that is missing or not a number keeps its ratio.
    void applyLogoRatios();
};
