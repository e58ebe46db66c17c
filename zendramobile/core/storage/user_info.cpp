#include "core/storage/user_info.h"

#include "core/utils/string_utils.h"

#include <utility>

QString UserInfo::distinguish() const
{
    return StringUtils::generateMD5(hostUrl + QLatin1Char('.') + account);
}

namespace {

std::function<bool()> &serverKindKnown()
{
    static std::function<bool()> known;
    return known;
}

} // namespace

void UserInfo::setServerKindKnown(std::function<bool()> known)
{
    serverKindKnown() = std::move(known);
}

bool UserInfo::isLogin() const
{
    if (hostUrl.isEmpty() || account.isEmpty() || password.isEmpty() || token.isEmpty()) {
        return false;
    }
    const bool serverKnown = serverKindKnown() && serverKindKnown()();
    return serverKnown || !boToken.isEmpty() || newLoginProcess;
}

bool UserInfo::inBlacklist() const
{
#if ZENDRA_DEVELOPER_MENU
    return true;
#else
    return false;
#endif
}
