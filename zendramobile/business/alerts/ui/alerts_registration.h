#pragma once

struct SessionContext;

// Installs the price alerts at start-up: the manager GlobalDataManager makes
// on first use, the Price alerts page of the book panel and the presenter of
// its notices (the window's message stack).
namespace AlertsRegistration {
void install(SessionContext &context);
}
