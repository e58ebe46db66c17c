#pragma once

// Registers the sign-in's back-office records with the JSON converter
// registry (JsonConvert) under their type names: SignUpReqEntity,
// SignInPinCodeEntity, CountryAndRegionsEntity, Security2faEnableEntity and
// Security2faCheckEntity. Called once at start-up; calling again is harmless.
class SignJsonConverters
{
public:
    static void registerAll();
};
