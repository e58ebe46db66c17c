#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// The user record of the trading-server login reply ("UserInfo"). It exists
// only when the reply carried all five members.
struct LoginUserInfo
{
    QString svrExecModeStr; // "svrExecMode": the server's execution mode
    bool enable2FA = false; // "Enable2FA"
    bool viewonly = false;  // "viewonly"
    bool enableKYC = false; // "EnableKYC"
    bool isDemo = false;    // "demo"

    // The record of a reply's "UserInfo" object; none when any of the five
    // members is missing or null. Switches given as texts ("true", "1") are
    // read as the JSON converter reads booleans.
    static std::optional<LoginUserInfo> fromReply(const QVariantMap &userInfo);

    // {"svrExecModeStr", "enable2FA", "viewonly", "enableKYC", "isDemo"} in this order.
    QByteArray toJson() const;

    bool operator==(const LoginUserInfo &) const = default;
};
