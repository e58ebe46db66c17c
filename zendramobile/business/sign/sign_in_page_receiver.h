#pragma once

// The steps a sign-in hands back to its page once the trading server's first
// answer has chosen the route. SignInViewModel::signInKorrin takes the page
// as a weak reference: a page that has gone receives nothing.
class SignInPageReceiver
{
public:
    virtual ~SignInPageReceiver() = default;

    // The host uses the old process, or the login reply had no user record.
    virtual void signInOldProcess() = 0;
    // User record and white-label information present, no second factor.
    virtual void signInNewProcess() = 0;
    // User record without white-label information, no second factor.
    virtual void signInNewProcessAfterGetWLInfo() = 0;
    // The account needs a second factor.
    virtual void signIn2FAVerification() = 0;
};
