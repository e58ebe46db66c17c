#pragma once

struct SessionContext;

// What the account values install at start-up (AppEntry::start): the maker
// of the account page's data manager that GlobalDataManager holds, the
// Account tab of the book panel, the title bar's account strips and the
// commission-rates dialog of the Account tab.
class AssetRegistration
{
public:
    // Idempotent.
    static void install(SessionContext &context);
};
