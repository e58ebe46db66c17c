#include "app/global/app_utils.h"

#include "app/global/app_configs.h"
#include "core/utils/time_utils.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

std::unique_ptr<AppUtils> &holder()
{
    static std::unique_ptr<AppUtils> utils;
    return utils;
}

} // namespace

AppUtils &AppUtils::instance()
{
    if (!holder()) {
        holder() = std::make_unique<AppUtils>();
    }
    return *holder();
}

void AppUtils::resetForTest()
{
    holder().reset();
}

int AppUtils::timezone() const
{
    if (m_serverTimeZoneSource) {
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

void AppUtils::setLanguage(MultiLanguage language)
{
    AppConfigs &configs = AppConfigs::instance();
    if (configs.language == language) {
        return;
    }
    configs.language = language;
    configs.directionMode =
        language.layoutDirection() == Qt::RightToLeft ? DirectionMode::dRTL : DirectionMode::dLTR;
    if (m_languageUsedListener) {
        m_languageUsedListener(language);
    }
}

void AppUtils::setLanguageUsedListener(std::function<void(MultiLanguage)> listener)
{
    m_languageUsedListener = std::move(listener);
}

bool AppUtils::judgeBreakPointPlatform(DeviceTypeBySize type, qreal screenWidth)
{
    switch (type) {
    case DeviceTypeBySize::phone:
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

bool AppUtils::judgeBreakPointPlatform(DeviceTypeBySize type) const
{
    qreal width = 0;
    if (m_screenSizeSource) {
        width = m_screenSizeSource().width();
    } else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
               QGuiApplication::primaryScreen()) {
        width = QGuiApplication::primaryScreen()->size().width();
    }
    return judgeBreakPointPlatform(type, width);
}

void AppUtils::setScreenSizeSource(std::function<QSizeF()> source)
{
    m_screenSizeSource = std::move(source);
}
