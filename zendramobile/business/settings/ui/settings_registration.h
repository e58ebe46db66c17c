#pragma once

struct SessionContext;

// What the settings install into the main window at start-up
// (AppEntry::start): the factory of the account-preference controller that
// GlobalDataManager::menuSettingsViewModel() makes.
class SettingsRegistration
{
public:
    // Idempotent.
    static void install(SessionContext &context);
};
