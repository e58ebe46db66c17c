/*
 * Formats the version and OS texts from appInfo, asks an installed source for the server's time
 * zone at each call and sorts screen widths into classes.
 */
#include "app/global/app_utils.h"

#include "core/utils/time_utils.h"

int AppUtils::timezone() const
{
    if (m_serverTimeZoneSource) {
        // A source without an offset falls through to the default; an offset of 0 is a real answer
        // and is returned.
        if (const std::optional<int> minutes = m_serverTimeZoneSource()) {
            return *minutes;
        }
    }
    return TimeUtils::kDefaultTimeZone();
}

void AppUtils::setServerTimeZoneSource(std::function<std::optional<int>()> source)
{
    m_serverTimeZoneSource = std::move(source);
}

QString AppUtils::getAboutVersion() const
{
    const QString &version = appInfo.packageInfo.version;
    const QString &build = appInfo.packageInfo.buildNumber;
    if (version.endsWith(QLatin1Char('.') + build)) {
        return version + QStringLiteral(".0");
    }
    return version + QLatin1Char('.') + build;
}

QString AppUtils::getOSName() const
{
    return appInfo.osName + QLatin1Char(' ') + appInfo.osVersion;
}

void AppUtils::updatePackageInfo(const PackageInfo &info)
{
    appInfo.packageInfo = info;
}

bool AppUtils::judgeBreakPointPlatform(DeviceTypeBySize type, qreal screenWidth)
{
    switch (type) {
    case DeviceTypeBySize::phone:
        // A negative width falls in no class.
        return screenWidth >= 0 && screenWidth < 550;
    case DeviceTypeBySize::tablet:
        return screenWidth >= 550 && screenWidth < 800;
    case DeviceTypeBySize::desktop:
        return screenWidth >= 800 && screenWidth < 1920;
    case DeviceTypeBySize::web:
        return screenWidth >= 1920;
    }
    return false;
}
