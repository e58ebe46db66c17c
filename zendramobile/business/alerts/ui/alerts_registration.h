#pragma once

class AppStateUtils;
struct SessionContext;

// Installs the price alerts at start-up: the manager GlobalDataManager makes
// on first use, the Price alerts page of the book panel and the presenter of
// its notices (the window's message stack). Each sign-in's manager saves its
// counters when `appState` (start-up's, outliving the context's managers)
// reports the program leaving the foreground.
namespace AlertsRegistration {
void install(SessionContext &context, AppStateUtils &appState);
}
