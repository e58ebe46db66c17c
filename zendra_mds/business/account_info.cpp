/*
 * Turns the account replies of two server dialects into the same records: the constructors read
 * the native layout, the fromMT() functions the MT one. AccountInfo hands each sub-object of the
 * reply to the record that knows it. Fields start from their defaults, so a currency, domain or
 * login category that the reply lacks keeps its default.
 */
#include "zendra_mds/business/account_info.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/wire_format_error.h"

namespace {

// A domain is a number on the wire and kept as its decimal text.
QString domainText(const JsonObject &object, std::string_view key, const QString &fallback)
{
    // An absent member gives the fallback, and a kind other than number or text throws. Native
    // accounts without a domain thus end up with an empty setting.domain, linked ones with "-1".
    const auto member = object.value(key);
    if (!member) {
        return fallback;
    }
    if (!member->isNumber() && !member->isText()) {
        throw WireFormatError(QStringLiteral("member \"domain\": expected a number, got %1")
                                  .arg(QLatin1StringView(JsonValue::kindName(member->kind()))));
    }
    return member->textForm();
}

} // namespace

AcctSetting::AcctSetting(const JsonObject &object)
{
    if (const auto category = object.value("loginCate"); category && category->isInteger()) {
        loginCate = loginCategoryFrom(category->toInteger());
    }
    domain = domainText(object, "domain", domain);
    viewonly = object.optBool("viewonly");
    if (const auto currency = object.optText("SettlCurrency")) {
        settlCurrency = *currency;
    }
    demo = object.optBool("demo");
    minQtyOnOrdEntry = object.number("minQtyOnOrdEntry");
    margin.liquidation = object.number("liqdMrgnRt");
    margin.maintenance = object.number("mntnMrgnRt");
    margin.required = object.number("mrgnRt");
}

AcctSetting AcctSetting::fromMT(const JsonObject &reply)
{
    // Domain, currency and the read-only flag are all that is taken from an MT reply; the margin
    // rates, the minimum quantity and the demo flag stay at their defaults.
    AcctSetting setting;
    const JsonObject group = reply.object("ConGroup");
    setting.domain = group.text("group");
    if (const auto currency = group.optText("currency")) {
        setting.settlCurrency = *currency;
    }
    if (const auto readOnly = reply.object("UserInfo").optNumber("enable_read_only")) {
        // 1 gives true and 0 gives false; without the number the flag stays unset, which is not
        // the same as false.
        setting.viewonly = *readOnly > 0;
    }
    return setting;
}

AcctValue::AcctValue(const JsonObject &object)
{
    login = object.text("login");
    numTickets = int(object.truncated("numTickets"));
    bal = object.number("bal");
    clsPL = object.number("clsPL");
    commission = object.number("commission");
    margin.liquidation = object.number("liqdMrgn");
    margin.maintenance = object.number("mntnMrgn");
    margin.required = object.number("rqdMrgn");
}

AcctValue AcctValue::fromMT(const JsonObject &userInfo, const JsonObject &marginInfo)
{
    AcctValue value;
    value.login = userInfo.has("login") ? userInfo.textForm("login") : QStringLiteral("0");
    value.bal = userInfo.number("balance");
    value.margin.required = marginInfo.number("margin");
    return value;
}

void AcctValueCalculated::clear()
{
    netQtyBySecType.clear();
    positionValueBySecType.clear();
}

LinkedAccount LinkedAccount::from(const JsonObject &object)
{
    LinkedAccount account;
    account.login = object.text("login");
    account.domain = domainText(object, "domain", account.domain);
    return account;
}

AccountInfo::AccountInfo(const JsonObject &reply)
{
    const JsonObject settingObject = reply.object("AcctSetting");
    // The login travels inside "AcctSetting", but AcctSetting does not keep it, so it is read
    // here.
    login = settingObject.text("login");
    setting = AcctSetting(settingObject);
    value = AcctValue(reply.object("AcctVal"));
    parseLinkedAcct(reply);
    profile = Profile(reply.object("Profile"));
}

AccountInfo AccountInfo::fromMT(const JsonObject &reply)
{
    AccountInfo info;
    const JsonObject userInfo = reply.object("UserInfo");
    // The same rule as in AcctValue::fromMT(), so that info.login and info.value.login agree, also
    // when both fall back to "0".
    info.login = userInfo.has("login") ? userInfo.textForm("login") : QStringLiteral("0");
    info.setting = AcctSetting::fromMT(reply);
    info.value = AcctValue::fromMT(userInfo, reply.object("MarginInfo"));
    info.profile = Profile(reply.object("UserProfile"));
    info.isInverstor = reply.optBool("IsInverstor");
    return info;
}

void AccountInfo::parseLinkedAcct(const JsonObject &reply)
{
    const QList<LinkedAccount> accounts =
        reply.array("LinkedAccts").mapObjects("LinkedAccts", &LinkedAccount::from);
    for (const LinkedAccount &account : accounts) {
        linkedAccts.insert(account.login, account);
    }
}

QStringList AccountInfo::availableDomains() const
{
    QStringList domains{setting.domain};
    for (const auto &[linkedLogin, account] : linkedAccts.entries()) {
        // With an own domain "1" and linked domains "2", "1", "2" the result is "1", "2".
        if (!domains.contains(account.domain)) {
            domains.append(account.domain);
        }
    }
    return domains;
}

void AccountInfo::clear()
{
    // Login, setting and value survive; what goes is the calculated maps, the linked accounts and
    // the profile.
    calculated.clear();
    linkedAccts.clear();
    profile.clear();
}
