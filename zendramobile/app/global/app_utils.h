#pragma once

#include "app/global/zendra_app_info.h"
#include "core/languages/multi_language.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Screen-width classes, lower bound included: [0, 550), [550, 800), [800, 1920), 1920 and more.
enum class DeviceTypeBySize { phone, tablet, desktop, web };

// Application information, the chart server address and a few platform
// answers. One instance for the whole run.
class AppUtils
{
public:
    static AppUtils &instance();
    static void resetForTest();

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

    // Makes the member the current language: its text direction becomes the
    // interface's, and the language-used listener (the views' loading overlay)
    // hears of it. Setting the language already in force does nothing.
    void setLanguage(MultiLanguage language);
    void setLanguageUsedListener(std::function<void(MultiLanguage)> listener);

    static bool judgeBreakPointPlatform(DeviceTypeBySize type, qreal screenWidth);
    // The same for the width of the application window (see setScreenSizeSource).
    bool judgeBreakPointPlatform(DeviceTypeBySize type) const;
    bool isDesktop() const { return judgeBreakPointPlatform(DeviceTypeBySize::desktop); }
    bool isWeb() const { return judgeBreakPointPlatform(DeviceTypeBySize::web); }
    // Installed by the main window: the logical size of the application's view.
    // Until then the primary screen's size stands in.
    void setScreenSizeSource(std::function<QSizeF()> source);

private:
    std::function<std::optional<int>()> m_serverTimeZoneSource;
    std::function<void(MultiLanguage)> m_languageUsedListener;
    std::function<QSizeF()> m_screenSizeSource;
};
