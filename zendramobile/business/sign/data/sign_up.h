#pragma once

#include "business/sign/data/country_and_regions_entity.h"

#include <QString>

#include <optional>

// The sign-up form of the sign-in page's form holder. The desktop sign-in
// never fills it; it travels with the form holder.
struct SignUp
{
    std::optional<QString> host;
    std::optional<CountryAndRegionsEntity> country;
    std::optional<QString> userName;
    std::optional<QString> phone;
    std::optional<QString> phoneVer; // the phone verification code
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> passwordConf; // the repeated password

    // "host=… crCode=… userName=… phone=… phoneVer=… email=… password=*** passwordConf=***";
    // absent members read "null", the passwords never appear.
    QString toString() const;

    bool operator==(const SignUp &) const = default;
};
