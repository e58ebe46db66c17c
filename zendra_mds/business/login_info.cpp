/*
 * Keeps a session's credentials, derives the password hash on demand and masks the secrets in text
 * bound for the log.
 */
#include "zendra_mds/business/login_info.h"

#include <QCryptographicHash>

namespace {
const QString kMasked = QStringLiteral("***");
}

QString LoginInfo::hashPassword(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
}

QString LoginInfo::ensurePasswordHash()
{
    // The kept hash is not tied to the password it came from, so clear() must run before another
    // password is set.
    if (!passwordHash) {
        passwordHash = hashPassword(password);
    }
    return *passwordHash;
}

QString LoginInfo::getProtectedLog(const QString &text) const
{
    if (text.isEmpty()) {
        return text;
    }
    QString result = text;
    // An empty search text would match at every position, so an empty value is skipped.
    if (!tok.isEmpty()) {
        result.replace(tok, kMasked);
    }
    if (!account.isEmpty() && !password.isEmpty()) {
        result.replace(account, kMasked);
        result.replace(password, kMasked);
        if (passwordHash && !passwordHash->isEmpty()) {
            result.replace(*passwordHash, kMasked);
        }
    }
    return result;
}

void LoginInfo::clear()
{
    tok.clear();
    account.clear();
    password.clear();
    passwordHash.reset();
}
