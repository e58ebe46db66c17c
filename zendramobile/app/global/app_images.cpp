#include "app/global/app_images.h"

#include "app/global/app_configs.h"

QString AppImages::themeMode()
{
    return AppConfigs::instance().isDark ? QStringLiteral("dark") : QStringLiteral("light");
}
