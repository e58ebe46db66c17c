/*
 * Answers the log switch from Log and turns white-label options of the form "height:width" into
 * the logo ratios that WhiteLabelImages multiplies by.
 */
#include "app/global/app_configs.h"

#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

namespace {

// "h:w" -> the ratios; pieces that do not read as numbers leave theirs unchanged.
void readRatios(const QVariant &option, double &height, double &width)
{
    // A key the record lacks arrives as an invalid QVariant and ends here, with both ratios as
    // they were.
    if (option.metaType().id() != QMetaType::QString) {
        return;
    }
    const QStringList pieces = option.toString().split(QLatin1Char(':'));
    if (!pieces.isEmpty()) {
        height = NumberFormat::parseDouble(pieces.at(0)).value_or(height);
    }
    // "2" sets the height to 2 and keeps the width; "1:3" sets 1 and 3.
    if (pieces.size() >= 2) {
        width = NumberFormat::parseDouble(pieces.at(1)).value_or(width);
    }
}

} // namespace

bool AppConfigs::saveLogs() const
{
    return Log::saveEnabled();
}

void AppConfigs::applyLogoRatios()
{
    readRatios(whiteLabelConfigs.getOptionValueBy(QStringLiteral("logoSizeHeightToWidthBigScreen")),
               signInLogoHeightRatio, signInLogoWidthRatio);
    readRatios(whiteLabelConfigs.getOptionValueBy(QStringLiteral("indexLogoSizeHeightToWidthBigScreen")),
               indexLogoHeightRatio, indexLogoWidthRatio);
}
