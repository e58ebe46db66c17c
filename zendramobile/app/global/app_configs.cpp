#include "app/global/app_configs.h"

#include "core/storage/user_info.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

namespace {

AppConfigs &storage()
{
    // Until the configuration exists its server version is 0, which is what
    // the stored sign-in reads while no answer is installed.
    static AppConfigs configs = [] {
        UserInfo::setServerKindKnown([] { return storage().serverVersion > 0; });
        return AppConfigs();
    }();
    return configs;
}

// "h:w" -> the ratios; pieces that do not read as numbers leave theirs unchanged.
void readRatios(const QVariant &option, double &height, double &width)
{
    if (option.metaType().id() != QMetaType::QString) {
        return;
    }
    const QStringList pieces = option.toString().split(QLatin1Char(':'));
    if (!pieces.isEmpty()) {
        height = NumberFormat::parseDouble(pieces.at(0)).value_or(height);
    }
    if (pieces.size() >= 2) {
        width = NumberFormat::parseDouble(pieces.at(1)).value_or(width);
    }
}

} // namespace

AppConfigs &AppConfigs::instance()
{
    return storage();
}

void AppConfigs::resetForTest()
{
    storage() = AppConfigs();
}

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
