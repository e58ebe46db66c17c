#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/profile.h"
#include "zendra_mds/util/ordered_map.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class JsonObject;

// Three margin figures: rates in AcctSetting, amounts in AcctValue.
struct Margin
{
    double liquidation = 0;
    double maintenance = 0;
    double required = 0;
};

struct AcctSetting
{
    LoginCategory loginCate = LoginCategory::regular;
    QString domain;
    std::optional<bool> viewonly;
    QString settlCurrency = QStringLiteral("USD");
    std::optional<bool> demo;
    double minQtyOnOrdEntry = 0;
    Margin margin;

    AcctSetting() = default;
    // Native "AcctSetting".
    explicit AcctSetting(const JsonObject &object);
    // MT: "ConGroup" group and currency, "UserInfo" read-only flag.
    static AcctSetting fromMT(const JsonObject &reply);
};

struct AcctValue
{
    QString login;
    int numTickets = 0;
    double bal = 0;
    double clsPL = 0;
    double commission = 0;
    Margin margin;

    AcctValue() = default;
    // Native "AcctVal".
    explicit AcctValue(const JsonObject &object);
    // MT: "UserInfo" login and balance, "MarginInfo" margin.
    static AcctValue fromMT(const JsonObject &userInfo, const JsonObject &marginInfo);
};

// Values the client computes from the positions (filled by the account pool).
struct AcctValueCalculated
{
    double equity = 0;
    double unrealizedPL = 0;
    double totalPL = 0;
    double freeMargin = 0;
    double buyingPower = 0;
    double leverage = 0;
    double marginLevel = 0;
    double positionValue = 0;
    double marginRatio = 0;
    OrderedMap<QString, double> netQtyBySecType;
    OrderedMap<QString, double> positionValueBySecType;

    // Empties the two maps; the figures keep their values.
    void clear();
};

struct LinkedAccount
{
    QString login;
    QString domain = QStringLiteral("-1");

    static LinkedAccount from(const JsonObject &object);
};

struct AccountInfo
{
    QString login;
    AcctSetting setting;
    AcctValue value;
    AcctValueCalculated calculated;
    OrderedMap<QString, LinkedAccount> linkedAccts;
    Profile profile;
    // MT only: an investor (read-only) login.
    std::optional<bool> isInverstor;

    AccountInfo() = default;
    // Native: "AcctSetting" (with "login"), "AcctVal", "LinkedAccts", "Profile".
    explicit AccountInfo(const JsonObject &reply);
    // MT "GetAcctInfo": "UserInfo", "ConGroup", "MarginInfo", "UserProfile",
    // "IsInverstor".
    static AccountInfo fromMT(const JsonObject &reply);

    // The account's own domain first, then the linked accounts' domains, each once.
    QStringList availableDomains() const;

    void clear();

private:
    void parseLinkedAcct(const JsonObject &reply);
};

using AccountInfoPtr = std::shared_ptr<AccountInfo>;
