/*
 * Builds the sign-up form's one-line log text, with fixed asterisks in place of both passwords.
 */
#include "business/sign/data/sign_up.h"

namespace {

// Keeps absent and empty apart in the text: an absent phone gives "phone=null", an empty one just
// "phone=".
QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

QString SignUp::toString() const
{
    // No country and a country without a dialling code both end as "crCode=null".
    const std::optional<QString> crCode = country ? country->dCode : std::nullopt;
    // The password members are masked: this text goes to logs.
    return QStringLiteral("host=") + orNull(host) + QStringLiteral(" crCode=") + orNull(crCode) +
           QStringLiteral(" userName=") + orNull(userName) + QStringLiteral(" phone=") + orNull(phone) +
           QStringLiteral(" phoneVer=") + orNull(phoneVer) + QStringLiteral(" email=") + orNull(email) +
           QStringLiteral(" password=***") + QStringLiteral(" passwordConf=***");
}
