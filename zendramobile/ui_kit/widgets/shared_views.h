#pragma once

struct HttpHooks;
class AppConfigs;
class LoadingOverlay;

// Connects the shared views to the layers below them at start-up: the
// loading overlay covers HTTP requests that ask for it, and the language
// switch installs the overlay's own animation while Arabic is in force.
class SharedViews
{
public:
    // The overlay is the one the terminal shows; it outlives the install, as
    // it does the HTTP client whose hooks are filled in. Its animation starts
    // as the language in force in `configs` wants it.
    static void install(LoadingOverlay &overlay, HttpHooks &http, const AppConfigs &configs);
    // Tests only: takes every hook away again.
    static void uninstall(HttpHooks &http);
};
