/*
 * Makes the sign-in's back-office records known to the shared JSON converter registry, one call
 * per record type.
 */
#include "business/sign/data/sign_json_converters.h"

#include "business/sign/data/country_and_regions_entity.h"
#include "business/sign/data/security_2fa_check_entity.h"
#include "business/sign/data/security_2fa_enable_entity.h"
#include "business/sign/data/sign_in_pin_code_entity.h"
#include "business/sign/data/sign_up_req_entity.h"

void SignJsonConverters::registerAll()
{
    // The name is plain text that the compiler does not compare with the template argument, so
    // renaming a record means changing both. A new record needs a line of its own here.
    EntityJson::registerConverter<Security2faCheckEntity>(QStringLiteral("Security2faCheckEntity"));
    EntityJson::registerConverter<Security2faEnableEntity>(QStringLiteral("Security2faEnableEntity"));
    EntityJson::registerConverter<CountryAndRegionsEntity>(QStringLiteral("CountryAndRegionsEntity"));
    EntityJson::registerConverter<SignInPinCodeEntity>(QStringLiteral("SignInPinCodeEntity"));
    EntityJson::registerConverter<SignUpReqEntity>(QStringLiteral("SignUpReqEntity"));
}
