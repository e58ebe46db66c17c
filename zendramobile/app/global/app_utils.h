#pragma once

#include "app/global/zendra_app_info.h"
#include "core/languages/multi_language.h"

#include <QString>

#include <functional>
#include <optional>

// Screen-width classes, lower bound included: [0, 550), [550, 800), [800, 1920), 1920 and more.
enum class DeviceTypeBySize { phone, tablet, desktop, web };

// Application information, the chart server address and the trading
// server's time zone. Start-up keeps the run's in the session context and
// hands it on; a test makes its own.
class AppUtils
{
public:
    ZendraAppInfo appInfo;
    // Address of the local chart web server; "" until it has started.
    QString chartServerUrl;

    // The trading server's offset in minutes from UTC, or TimeUtils::kDefaultTimeZone
    // while no trading-server client knows one.
    int timezone() const;
    // Installed by the trading-server bridge: the current client's server offset, if any.
    void setServerTimeZoneSource(std::function<std::optional<int>()> source);

    // "1.2.3.45" from version 1.2.3 and build 45; "1.2.3.0" when the version
    // already ends with the build number.
    QString getAboutVersion() const;
    // The application-system code sent to the back office.
    static QString getAppSys() { return QStringLiteral("9"); }
    QString getOSName() const;
    void updatePackageInfo(const PackageInfo &info);

    // Whether a logical width falls in the width class.
    static bool judgeBreakPointPlatform(DeviceTypeBySize type, qreal screenWidth);

private:
    std::function<std::optional<int>()> m_serverTimeZoneSource;
};
