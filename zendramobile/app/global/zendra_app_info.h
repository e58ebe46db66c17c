#pragma once

#include <QString>

// The running program's package information; every text reads "Unknown"
// until start-up has loaded it.
struct PackageInfo
{
    QString appName = QStringLiteral("Unknown");
    QString packageName = QStringLiteral("Unknown");
    QString version = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
    QString buildSignature = QStringLiteral("Unknown");
};

class ZendraAppInfo
{
public:
    PackageInfo packageInfo;
    // Reported to the back office; it expects the terminal family's OS name.
    QString osName = QStringLiteral("windows");
    QString osVersion = defaultOsVersion();

    static QString defaultOsVersion();
};
