#pragma once

struct SessionContext;

// What the sign-in subsystem hooks into the layers below it, once, before
// start-up runs (AppEntry::start): the certificate record adapter of the
// record store, the JSON converters of its records (sign-in, KYC) and of the account
// preferences, the back-office re-sign-in of the HTTP layer, the masking of
// the trading session's credentials in HTTP logs, and the sign-in steps of
// the access-server switch.
class SignInRegistration
{
public:
    // Idempotent.
    static void install(SessionContext &context);
    // Tests only: removes the hooks again (the record adapter stays registered).
    static void uninstall();
    static bool isInstalled();
};
