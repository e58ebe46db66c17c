/*
 * Works out answers from the login record's fields: the account's key suffix, whether a sign-in
 * can be resumed, and the developer menu switch.
 */
#include "core/storage/user_info.h"

#include "core/utils/string_utils.h"

QString UserInfo::distinguish() const
{
    return StringUtils::generateMD5(hostUrl + QLatin1Char('.') + account);
}

bool UserInfo::isLogin(bool serverKindKnown) const
{
    if (hostUrl.isEmpty() || account.isEmpty() || password.isEmpty() || token.isEmpty()) {
        return false;
    }
    // With the four texts present, any one of these three is enough.
    return serverKindKnown || !boToken.isEmpty() || newLoginProcess;
}

bool UserInfo::inBlacklist() const
{
#if ZENDRA_DEVELOPER_MENU
    return true;
#else
    return false;
#endif
}
