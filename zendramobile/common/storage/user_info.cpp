/*
 * Derives an account's identifier and login state from its own fields, the configuration and the
 * session.
 */
#include "common/storage/user_info.h"

#include "app/global/app_configs.h"

#include "common/storage/session.h"
#include "common/utils/string_utils.h"

QString UserInfo::distinguish() const
{
    return StringUtils::generateMD5(hostUrl + QLatin1Char('.') + account);
}

bool UserInfo::isLogin() const
{
    if (hostUrl.isEmpty() || account.isEmpty() || password.isEmpty() || token.isEmpty()) {
        return false;
    }
    // The four filled fields are not enough; one of these three conditions must hold as well.
    return AppConfigs::instance().serverVersion > 0 || !boToken.isEmpty() ||
           Session::instance().isNewLoginProcess;
}

bool UserInfo::inBlacklist() const
{
#if ZENDRA_DEVELOPER_MENU
    return true;
#else
    return false;
#endif
}
