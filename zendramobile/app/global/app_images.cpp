/*
 * Picks the theme word in image file names from isDark.
 */
#include "app/global/app_images.h"

#include "app/global/app_configs.h"

QString AppImages::themeMode(const AppConfigs &configs)
{
    return configs.isDark ? QStringLiteral("dark") : QStringLiteral("light");
}
