#pragma once

#include <QString>

#include <optional>

// The credentials of one trading session. Every log line of the client that
// may hold a request or a credential goes through getProtectedLog.
class LoginInfo
{
public:
    QString tok;
    QString account;
    QString password;
    // Base64 of SHA-256 of the upper-cased password; made on the first login
    // that signs with a certificate and kept until clear().
    std::optional<QString> passwordHash;
    QString mtSrvId = QStringLiteral("1");
    int wlInfoVer = 0;

    // The hash, made now when it is not there yet.
    QString ensurePasswordHash();
    static QString hashPassword(const QString &password);

    // The token, and (when both are known) the account, the password and its
    // hash, replaced by "***".
    QString getProtectedLog(const QString &text) const;

    // Token, account and password go; mtSrvId and wlInfoVer stay.
    void clear();
};
