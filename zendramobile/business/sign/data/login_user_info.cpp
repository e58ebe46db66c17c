/*
 * Reads the login reply's user object on an all-or-nothing basis and writes the record out under
 * its own member names. The two key sets differ ("svrExecMode" against "svrExecModeStr"), so the
 * output of toJson cannot be fed back to fromReply.
 */
#include "business/sign/data/login_user_info.h"

#include "business/common/back_office/entity_json.h"

namespace {

// Keeps a missing key apart from a false one, which QVariant::toBool would not; fromReply relies
// on this to reject incomplete replies.
std::optional<bool> flag(const QVariantMap &json, const char *key)
{
    return JsonConvert::instance().convert<bool>(json.value(QLatin1String(key)));
}

} // namespace

std::optional<LoginUserInfo> LoginUserInfo::fromReply(const QVariantMap &userInfo)
{
    const std::optional<QString> mode =
        JsonConvert::instance().convert<QString>(userInfo.value(QStringLiteral("svrExecMode")));
    const std::optional<bool> enable2FA = flag(userInfo, "Enable2FA");
    const std::optional<bool> viewonly = flag(userInfo, "viewonly");
    const std::optional<bool> enableKYC = flag(userInfo, "EnableKYC");
    const std::optional<bool> demo = flag(userInfo, "demo");
    // These test presence, not value: `!demo` holds when "demo" could not be read, while a "demo"
    // of false passes.
    if (!mode || !enable2FA || !viewonly || !enableKYC || !demo) {
        return std::nullopt;
    }
    // The values are matched by position, so they must follow the declaration order of the struct;
    // two swapped booleans would still compile.
    return LoginUserInfo{*mode, *enable2FA, *viewonly, *enableKYC, *demo};
}

QByteArray LoginUserInfo::toJson() const
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("svrExecModeStr").string(QStringView(svrExecModeStr));
    writer.key("enable2FA").boolean(enable2FA);
    writer.key("viewonly").boolean(viewonly);
    writer.key("enableKYC").boolean(enableKYC);
    writer.key("isDemo").boolean(isDemo);
    writer.endObject();
    return writer.finish().text;
}
